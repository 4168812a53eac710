/*
 * Copies the translation, example and category-name fields between the entities and the
 * category-file records through two pair tables. Each table runs in both directions: the visitor
 * lambda's parameter order decides which side is assigned. Every assignment is unconditional, so
 * an absent value on the source side makes the target absent.
 */
#include "transfer/FlavorSpecificJsonFieldsReaderWriter.h"

#include "persistence/Category.h"
#include "persistence/Word.h"
#include "transfer/ExportJson.h"

namespace {

// (word column, record field) pairs of the build's languages.
template <class W, class J, class Visit>
void wordPairs(W& word, J& json, Visit&& visit)
{
    visit(word.rus, json.translationRus);
    visit(word.eng, json.translationEng);
    visit(word.tur, json.translationTur);
    visit(word.spa, json.translationSpa);
    visit(word.por, json.translationPor);
    visit(word.ita, json.translationIta);
    visit(word.fra, json.translationFra);
    visit(word.ukr, json.translationUkr);
    visit(word.examplesRus, json.examplesRus);
    visit(word.examplesEng, json.examplesEng);
    visit(word.examplesTur, json.examplesTur);
    visit(word.examplesSpa, json.examplesSpa);
    visit(word.examplesPor, json.examplesPor);
    visit(word.examplesIta, json.examplesIta);
    visit(word.examplesFra, json.examplesFra);
    visit(word.examplesUkr, json.examplesUkr);
}

template <class C, class J, class Visit>
void namePairs(C& category, J& json, Visit&& visit)
{
    visit(category.nameEng, json.nameEng);
    visit(category.nameRus, json.nameRus);
    visit(category.nameTur, json.nameTur);
    visit(category.nameSpa, json.nameSpa);
    visit(category.namePor, json.namePor);
    visit(category.nameIta, json.nameIta);
    visit(category.nameFra, json.nameFra);
    visit(category.nameUkr, json.nameUkr);
}

} // namespace

void FlavorSpecificJsonFieldsReaderWriter::writeWordFields(const Word& word, ExportWordJson& json)
{
    // wordPairs always passes the word first and the record second; this lambda assigns from the
    // word into the record.
    wordPairs(word, json, [](const auto& from, auto& to) { to = from; });
}

void FlavorSpecificJsonFieldsReaderWriter::readWordFields(const ExportWordJson& json, Word& word)
{
    wordPairs(word, json, [](auto& to, const auto& from) { to = from; });
    // examplesAsObjects is cleared after the examples columns are replaced, so it does not keep
    // values that predate the new columns.
    word.examplesAsObjects.reset();
}

void FlavorSpecificJsonFieldsReaderWriter::writeCategoryNames(const Category& category, ExportCategoryJson& json)
{
    // Only the eight names listed in namePairs are copied. The record's kor, ara, deu, jpn, zhs
    // and zht names are left as they are in both directions.
    namePairs(category, json, [](const auto& from, auto& to) { to = from; });
}

void FlavorSpecificJsonFieldsReaderWriter::readCategoryNames(const ExportCategoryJson& json, Category& category)
{
    namePairs(category, json, [](auto& to, const auto& from) { to = from; });
}
