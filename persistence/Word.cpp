/*
 * Carries the word row object between the database and its readers. The single column table in
 * `columns` drives reading a row, the column-value map and the batched insert, so their names and
 * values always come in one order. The per-language accessors map a NativeLanguage to a
 * translation or examples member. Examples are decoded on first request and cached in
 * `examplesAsObjects`, which `setExamples` refreshes.
 */
#include "persistence/Word.h"

#include "learning/rules/SRS.h"

#include <string_view>

Word::Word() = default;

// Each visit pairs a column with its member in table order. `insertColumns` and
// `appendInsertValues` both walk this list, so a new column needs only one line here to reach
// reads, updates and inserts.
template <typename Self, typename Visit>
void Word::columns(Self& self, Visit&& visit)
{
    visit("id", self.id);
    visit("ext_source", self.extSource);
    visit("ext_source_id", self.extSourceId);
    visit("word", self.m_word);
    visit("pos", self.partsOfSpeech);
    visit("reg", self.region);
    visit("transcription", self.transcription);
    visit("picture_id", self.pictureId);
    visit("q_rec", self.queueRecognition);
    visit("q_rep", self.queueReproduction);
    visit("t_rec", self.tsLastRecognition);
    visit("t_rep", self.tsLastReproduction);
    visit("i_rec", self.intervalRecognition);
    visit("i_rep", self.intervalReproduction);
    visit("s_rec", self.stepRecognition);
    visit("s_rep", self.stepReproduction);
    visit("e_rec", self.efRecognition);
    visit("e_rep", self.efReproduction);
    visit("f_rec", self.failsRecognition);
    visit("f_rep", self.failsReproduction);
    visit("rus", self.rus);
    visit("examples_rus", self.examplesRus);
    visit("eng", self.eng);
    visit("examples_eng", self.examplesEng);
    visit("tur", self.tur);
    visit("examples_tur", self.examplesTur);
    visit("spa", self.spa);
    visit("examples_spa", self.examplesSpa);
    visit("por", self.por);
    visit("examples_por", self.examplesPor);
    visit("ita", self.ita);
    visit("examples_ita", self.examplesIta);
    visit("fra", self.fra);
    visit("examples_fra", self.examplesFra);
    visit("ukr", self.ukr);
    visit("examples_ukr", self.examplesUkr);
}

Word::Word(const Row& row)
    : SQLTable(row)
{
    readColumns(*this, row);
}

ColumnValues Word::values() const
{
    return columnValues(*this);
}

const std::vector<std::string>& Word::insertColumns()
{
    // Built once per process from a default word whose values are ignored; only the visited names
    // matter.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        Word word;
        columns(word, [&](const char* column, const auto&) {
            // The key is left out so the database assigns the id.
            if (std::string_view(column) != keyName())
                list.emplace_back(column);
        });
        return list;
    }();
    return names;
}

void Word::appendInsertValues(SQLParams& params) const
{
    columns(*this, [&](const char* column, const auto& field) {
        // Skips exactly the column `insertColumns` skips, so the nth parameter always belongs to
        // the nth name.
        if (std::string_view(column) == keyName())
            return;
        // Optional members go through optionalValue; plain numbers are added as they are.
        if constexpr (requires { field.has_value(); })
            params.push_back(optionalValue(field));
        else
            params.emplace_back(field);
    });
}

void Word::setWord(std::string word)
{
    m_word = std::move(word);
    // Otherwise the cached form without articles would still describe the old spelling.
    wordWithoutArticles.reset();
}

Word Word::makeCopy(bool resetLearning) const
{
    Word copy(*this);
    // No id makes the copy an unsaved row. The caches are cleared so they are derived again from
    // the copied texts.
    copy.id.reset();
    copy.wordWithoutArticles.reset();
    copy.examplesAsObjects.reset();
    if (resetLearning)
        SRS::WordFields::from(Word {}).apply(copy);
    return copy;
}

std::optional<std::string>* Word::translationField(NativeLanguage language)
{
    // Only Russian, English and Turkish have members here; the other stored languages cannot be
    // reached this way.
    switch (language) {
    case NativeLanguage::Russian:
        return &rus;
    case NativeLanguage::English:
        return &eng;
    case NativeLanguage::Turkish:
        return &tur;
    case NativeLanguage::None:
        break;
    }
    return nullptr;
}

std::optional<std::string>* Word::examplesField(NativeLanguage language)
{
    switch (language) {
    case NativeLanguage::Russian:
        return &examplesRus;
    case NativeLanguage::English:
        return &examplesEng;
    case NativeLanguage::Turkish:
        return &examplesTur;
    case NativeLanguage::None:
        break;
    }
    return nullptr;
}

std::string Word::translation(NativeLanguage language) const
{
    // The cast only lets the shared lookup run; nothing is written. An absent field or a null text
    // both give "".
    auto* field = const_cast<Word*>(this)->translationField(language);
    return field && *field ? **field : std::string();
}

void Word::setTranslation(const std::optional<std::string>& text, NativeLanguage language)
{
    if (auto* field = translationField(language))
        *field = text;
}

// The cache is checked before the language, so a second call returns the first decoded list even
// for another language.
const std::vector<Example>& Word::examples(NativeLanguage language)
{
    static const std::vector<Example> kNone;
    if (examplesAsObjects)
        return *examplesAsObjects;
    auto* field = examplesField(language);
    // A language without a field gets a shared empty list, and nothing is cached.
    if (!field)
        return kNone;
    if (!*field) {
        examplesAsObjects.emplace();
        return *examplesAsObjects;
    }
    // Text that fails to decode is cached as an empty list, so it is not decoded again on the next
    // call.
    examplesAsObjects = Example::decode(**field).value_or(std::vector<Example> {});
    return *examplesAsObjects;
}

void Word::setExamples(const std::vector<Example>& examples, NativeLanguage language)
{
    // Keeps examples that have an original or a translation: of {o:"a", t:""} and {o:"", t:""}
    // only the first stays.
    std::vector<Example> kept;
    for (const auto& example : examples)
        if (!example.o.empty() || !example.t.empty())
            kept.push_back(example);
    std::string text = Example::encode(kept);
    // The cache is set even when the language has no field, so `examples` then returns this list.
    examplesAsObjects = std::move(kept);
    if (auto* field = examplesField(language))
        *field = std::move(text);
}
