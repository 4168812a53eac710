/*
 * Reports a broken list setup as a fatal platform error.
 */
#include "ui/DiffAdapterDelegate.h"

#include "platform/base/Bundle.h"

void diffAdapterProgrammingError(const std::string& message)
{
    platform::fatal(message);
}
