#pragma once

#include "persistence/Example.h"
#include "persistence/NativeLanguage.h"
#include "persistence/SQLTable.h"
#include "persistence/SQLValue.h"

#include <optional>
#include <string>
#include <vector>

// Row object of table "word": one vocabulary item with its spelling, part of speech, picture,
// learning state in both card directions (recognition _rec, reproduction _rep) and translations
// and examples in eight languages. A copyable value; holders that must see each other's changes
// share it through a pointer. `makeCopy` gives an unsaved copy.
class Word : public SQLTable {
public:
    static std::string tableName() { return "word"; }
    static std::string keyName() { return "id"; }
    static constexpr double kNewEase = 2.5;

    Word(); // a new, unsaved word with the values of a new row
    explicit Word(const Row& row); // raises RowFormatError for a row that cannot be a word

    ColumnValues values() const override;
    // The stored columns but the key, in the table's order, and this word's values for them in the
    // same order: the rows of an insert of many words, without a map per word.
    static const std::vector<std::string>& insertColumns();
    void appendInsertValues(SQLParams& params) const;
    std::string table() const override { return tableName(); }
    void didInsert(int64_t rowId) override { id = rowId; }

    // A new, unsaved copy. With `resetLearning` the twelve learning fields take new-word values.
    Word makeCopy(bool resetLearning) const;

    const std::string& word() const { return m_word; }
    // Assigning the word clears the cached form without articles.
    void setWord(std::string word);

    // Per-language access (empty text / no-op for NativeLanguage::None).
    std::string translation(NativeLanguage language) const;
    void setTranslation(const std::optional<std::string>& text, NativeLanguage language);
    // Decoded examples of the language, cached per object (one list, whatever language asked).
    const std::vector<Example>& examples(NativeLanguage language);
    void setExamples(const std::vector<Example>& examples, NativeLanguage language);

    std::optional<int64_t> id;
    std::optional<std::string> extSource;
    std::optional<std::string> extSourceId;
    std::optional<std::string> wordWithoutArticles; // cache, not stored
    std::optional<int64_t> partsOfSpeech;
    std::optional<int64_t> region;
    std::optional<std::string> transcription;
    std::optional<int64_t> pictureId;
    int64_t queueRecognition { 0 };
    int64_t queueReproduction { 0 };
    std::optional<int64_t> tsLastRecognition;
    std::optional<int64_t> tsLastReproduction;
    std::optional<int64_t> intervalRecognition;
    std::optional<int64_t> intervalReproduction;
    int64_t stepRecognition { 0 };
    int64_t stepReproduction { 0 };
    double efRecognition { kNewEase };
    double efReproduction { kNewEase };
    int64_t failsRecognition { 0 };
    int64_t failsReproduction { 0 };
    std::optional<std::string> rus;
    std::optional<std::string> examplesRus;
    std::optional<std::string> eng;
    std::optional<std::string> examplesEng;
    std::optional<std::string> tur;
    std::optional<std::string> examplesTur;
    std::optional<std::string> spa;
    std::optional<std::string> examplesSpa;
    std::optional<std::string> por;
    std::optional<std::string> examplesPor;
    std::optional<std::string> ita;
    std::optional<std::string> examplesIta;
    std::optional<std::string> fra;
    std::optional<std::string> examplesFra;
    std::optional<std::string> ukr;
    std::optional<std::string> examplesUkr;
    std::optional<std::vector<Example>> examplesAsObjects; // cache, not stored

private:
    friend class SQLTable;
    // The column table: every (column name, member) pair, in the table's order.
    template <typename Self, typename Visit>
    static void columns(Self& self, Visit&& visit);

    std::optional<std::string>* translationField(NativeLanguage language);
    std::optional<std::string>* examplesField(NativeLanguage language);

    std::string m_word;
};
