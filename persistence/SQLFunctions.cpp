#include "persistence/SQLFunctions.h"

void registerSQLFunctions(sqlite3*)
{
}
