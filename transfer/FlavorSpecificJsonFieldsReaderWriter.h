#pragma once

class Category;
class Word;
struct ExportCategoryJson;
struct ExportWordJson;

// Copies the native-language columns of this build between the entities and the category-file
// records: every column unconditionally, so an absent source value makes the target absent.
class BaseFlavorSpecificJsonFieldsReaderWriter {
public:
    virtual ~BaseFlavorSpecificJsonFieldsReaderWriter() = default;
};

class FlavorSpecificJsonFieldsReaderWriter : public BaseFlavorSpecificJsonFieldsReaderWriter {
public:
    // The translations rus … ukr and their eight examples columns.
    static void writeWordFields(const Word& word, ExportWordJson& json);
    static void readWordFields(const ExportWordJson& json, Word& word);
    // The names eng, rus, tur, spa, por, ita, fra, ukr.
    static void writeCategoryNames(const Category& category, ExportCategoryJson& json);
    static void readCategoryNames(const ExportCategoryJson& json, Category& category);
};
