#include "persistence/Word.h"

#include "learning/SRS.h"

Word::Word() = default;

Word::Word(const Row& row)
    : SQLTable(row)
{
    id = optionalInt(row, "id");
    extSource = optionalText(row, "ext_source");
    extSourceId = optionalText(row, "ext_source_id");
    m_word = requiredText(row, "word");
    partsOfSpeech = optionalInt(row, "pos");
    region = optionalInt(row, "reg");
    transcription = optionalText(row, "transcription");
    pictureId = optionalInt(row, "picture_id");
    queueRecognition = requiredInt(row, "q_rec");
    queueReproduction = requiredInt(row, "q_rep");
    tsLastRecognition = optionalInt(row, "t_rec");
    tsLastReproduction = optionalInt(row, "t_rep");
    intervalRecognition = optionalInt(row, "i_rec");
    intervalReproduction = optionalInt(row, "i_rep");
    stepRecognition = requiredInt(row, "s_rec");
    stepReproduction = requiredInt(row, "s_rep");
    efRecognition = requiredReal(row, "e_rec");
    efReproduction = requiredReal(row, "e_rep");
    failsRecognition = requiredInt(row, "f_rec");
    failsReproduction = requiredInt(row, "f_rep");
    rus = optionalText(row, "rus");
    examplesRus = optionalText(row, "examples_rus");
    eng = optionalText(row, "eng");
    examplesEng = optionalText(row, "examples_eng");
    tur = optionalText(row, "tur");
    examplesTur = optionalText(row, "examples_tur");
    spa = optionalText(row, "spa");
    examplesSpa = optionalText(row, "examples_spa");
    por = optionalText(row, "por");
    examplesPor = optionalText(row, "examples_por");
    ita = optionalText(row, "ita");
    examplesIta = optionalText(row, "examples_ita");
    fra = optionalText(row, "fra");
    examplesFra = optionalText(row, "examples_fra");
    ukr = optionalText(row, "ukr");
    examplesUkr = optionalText(row, "examples_ukr");
}

ColumnValues Word::values() const
{
    return ColumnValues {
        { "id", optionalValue(id) },
        { "ext_source", optionalValue(extSource) },
        { "ext_source_id", optionalValue(extSourceId) },
        { "word", m_word },
        { "pos", optionalValue(partsOfSpeech) },
        { "reg", optionalValue(region) },
        { "transcription", optionalValue(transcription) },
        { "picture_id", optionalValue(pictureId) },
        { "q_rec", queueRecognition },
        { "q_rep", queueReproduction },
        { "t_rec", optionalValue(tsLastRecognition) },
        { "t_rep", optionalValue(tsLastReproduction) },
        { "i_rec", optionalValue(intervalRecognition) },
        { "i_rep", optionalValue(intervalReproduction) },
        { "s_rec", stepRecognition },
        { "s_rep", stepReproduction },
        { "e_rec", efRecognition },
        { "e_rep", efReproduction },
        { "f_rec", failsRecognition },
        { "f_rep", failsReproduction },
        { "rus", optionalValue(rus) },
        { "examples_rus", optionalValue(examplesRus) },
        { "eng", optionalValue(eng) },
        { "examples_eng", optionalValue(examplesEng) },
        { "tur", optionalValue(tur) },
        { "examples_tur", optionalValue(examplesTur) },
        { "spa", optionalValue(spa) },
        { "examples_spa", optionalValue(examplesSpa) },
        { "por", optionalValue(por) },
        { "examples_por", optionalValue(examplesPor) },
        { "ita", optionalValue(ita) },
        { "examples_ita", optionalValue(examplesIta) },
        { "fra", optionalValue(fra) },
        { "examples_fra", optionalValue(examplesFra) },
        { "ukr", optionalValue(ukr) },
        { "examples_ukr", optionalValue(examplesUkr) },
    };
}

void Word::setWord(std::string word)
{
    m_word = std::move(word);
    wordWithoutArticles.reset();
}

Word Word::makeCopy(bool resetLearning) const
{
    Word copy(*this);
    copy.id.reset();
    copy.wordWithoutArticles.reset();
    copy.examplesAsObjects.reset();
    if (resetLearning)
        SRS::WordFields::from(Word {}).apply(copy);
    return copy;
}

std::optional<std::string>* Word::translationField(NativeLanguage language)
{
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
    auto* field = const_cast<Word*>(this)->translationField(language);
    return field && *field ? **field : std::string();
}

void Word::setTranslation(const std::optional<std::string>& text, NativeLanguage language)
{
    if (auto* field = translationField(language))
        *field = text;
}

const std::vector<Example>& Word::examples(NativeLanguage language)
{
    static const std::vector<Example> kNone;
    if (examplesAsObjects)
        return *examplesAsObjects;
    auto* field = examplesField(language);
    if (!field)
        return kNone;
    if (!*field) {
        examplesAsObjects.emplace();
        return *examplesAsObjects;
    }
    examplesAsObjects = Example::decode(**field).value_or(std::vector<Example> {});
    return *examplesAsObjects;
}

void Word::setExamples(const std::vector<Example>& examples, NativeLanguage language)
{
    std::vector<Example> kept;
    for (const auto& example : examples)
        if (!example.o.empty() || !example.t.empty())
            kept.push_back(example);
    std::string text = Example::encode(kept);
    examplesAsObjects = std::move(kept);
    if (auto* field = examplesField(language))
        *field = std::move(text);
}
