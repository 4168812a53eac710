#pragma once

#include "persistence/NativeLanguage.h"
#include "persistence/Word.h"
#include "platform/rx/Single.h"
#include "transfer/CategoryToImportData.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BaseDefaults;

// Turns one row's fields into a word: two fields are word and translation, three word,
// transcription and translation; from four on, pairs of example and its translation follow the
// translation. Nothing when the word or the translation is empty.
class CSVWordReader {
public:
    static std::optional<Word> makeWord(const std::vector<std::string>& fields, NativeLanguage language);
    // The same into a new word `word`; false (the word half-filled) when the row makes none.
    static bool makeWord(const std::vector<std::string>& fields, NativeLanguage language, Word& word);
};

// Reads a CSV word file (UTF-8, rows of fields separated by ";", double-quote quoting that may span
// line breaks, no header)
// into a new custom category named after the file. Runs on the thread that subscribes.
//
// One shared instance (TransferDI::csvWordsReader()) lives for the process.
class CSVWordsReader {
public:
    explicit CSVWordsReader(const BaseDefaults& settings);
    virtual ~CSVWordsReader() = default;

    // The longest field a row may hold, in bytes: far more than any word, translation or example,
    // and small enough that a row's words cost little whatever the file holds.
    static constexpr size_t kMaxFieldBytes = 64 * 1024;

    // A row holds a field over kMaxFieldBytes. `row` counts the file's rows from 1, empty ones
    // included, a quoted line break staying within its row.
    struct FieldTooLong {
        size_t row { 0 };
    };

    // Fails with the reading error naming the file (also for text that is not UTF-8 or a file over
    // 256 MB), with the long-field message naming the file and the row, with the no-words message
    // when no row makes a word, or with the too-many-words message past ImportWordList::kMaxWords
    // words; the file's access ends on every path.
    virtual rx::Single<std::shared_ptr<const CategoryToImportData>> read(std::string path) const;

    // The words of the rows in their order, packed as each row is read; throws FieldTooLong at the
    // first row with a field over kMaxFieldBytes, before that field is copied whole.
    ImportWordList parseRows(std::string_view text) const;
    // Throws FieldTooLong (its row left 0) for a field over `maxFieldBytes`.
    static std::vector<std::string> parseLine(std::string_view line, char separator = ';', char quote = '"',
        size_t maxFieldBytes = kMaxFieldBytes);
    std::shared_ptr<const CategoryToImportData> makeCategory(ImportWordList words, const std::string& path) const;

    // The most words a file may give (tests read the refusal with a smaller figure).
    size_t maxWords = ImportWordList::kMaxWords;

private:
    // `row` is the number of the row before `text`; it ends at the last row read.
    void parseRows(std::string_view text, NativeLanguage language, ImportWordList& words, size_t& row) const;

    const BaseDefaults& m_settings;
};
