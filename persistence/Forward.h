/*
 * Declares the persistence library's classes, structs and one scoped enum by name only, so headers
 * can hold pointers or references to them without including their definitions.
 */
#pragma once

// Forward declarations of the persistence library's classes.

class AbstractMigration;
class Audio;
class Category;
class DailyGoal;
class DatabaseManager;
class Example;
class ExtraWordFieldsFiller;
class Log;
class Picture;
class PreferenceAccess;
class SQLTable;
class SQLiteBase;
class SQLiteCursor;
class SearchWord;
class Settings;
class Word;
class WordAudio;
class WordCardData;
class WordCategory;
struct DatabaseEnvironment;
struct User;
struct WordWithCategories;
struct WordWithCategoriesIds;
struct WordWithLogsIds;
enum class NativeLanguage;
