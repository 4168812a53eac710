/*
 * Holds, for one note type, the learner's mapping from word rows to note fields, and turns it into
 * picker rows. setPreviewNote seeds the mapping from a note and publishes the note. selectField
 * overwrites one row's choice. Both publish a fresh copy of the whole map through
 * selectedFieldsSubject, whose current value mappedWordTextFields and the presenter read. makeRows
 * builds the three rows from a note and a selection snapshot without touching either subject.
 */
#include "transfer/ApkgFieldsProvider.h"

#include "core/Localization.h"

namespace {

std::string firstTextField(const ApkgReader::Note& note)
{
    // front().first is the name of the first text field; the empty name stands for no choice.
    return note.textFields.empty() ? std::string() : note.textFields.front().first;
}

std::string entry(const ApkgFieldsProvider::Selection& selection, const std::string& key)
{
    auto it = selection.find(key);
    // A missing row id reads as the empty name, the same as the leave-empty pick.
    return it == selection.end() ? std::string() : it->second;
}

} // namespace

ApkgFieldsProvider::ApkgFieldsProvider(std::string idPrefix)
    : idPrefix(std::move(idPrefix))
{
}

void ApkgFieldsProvider::setPreviewNote(const ApkgReader::Note& note)
{
    // Starts from the current map, so a transcription already chosen survives; only word and
    // translation are overwritten.
    Selection selection = selectedFieldsSubject.value();
    // The translation is another field than the word's where the note has one: the same field
    // would store each word as its own translation.
    const std::string first = firstTextField(note);
    selection[wordRowId()] = first;
    selection[translationRowId()] = note.textFields.size() >= 2 ? note.textFields[1].first : first;
    // The selection goes out before the note, so the list drawn on the note's arrival already
    // finds a selection in place.
    selectedFieldsSubject.onNext(selection);
    previewNoteSubject.onNext(note);
}

void ApkgFieldsProvider::selectField(const std::string& rowId, const std::string& fieldName)
{
    Selection selection = selectedFieldsSubject.value();
    selection[rowId] = fieldName;
    selectedFieldsSubject.onNext(selection);
}

ApkgMappedWordTextFields ApkgFieldsProvider::mappedWordTextFields() const
{
    const Selection selection = selectedFieldsSubject.value();
    return { entry(selection, wordRowId()), entry(selection, transcriptionRowId()), entry(selection, translationRowId()) };
}

ApkgFieldsProvider::Rows ApkgFieldsProvider::makeRows(const ApkgReader::Note& note, const Selection& selection) const
{
    const std::string first = firstTextField(note);
    auto textRow = [&](const std::string& rowId, const char* label) {
        auto it = selection.find(rowId);
        // A word or translation row without an entry shows the first text field rather than
        // nothing.
        const std::string name = it == selection.end() ? first : it->second;
        const std::string* value = note.text(name);
        return makeItem<ApkgFieldPickerAdapterDelegate::Item>(rowId, value ? *value : std::string(), name, localized(label), false);
    };
    const std::string transcription = entry(selection, transcriptionRowId());
    // An empty transcription is the leave-empty choice: the row then shows the localized
    // leave-empty text as its value and an empty field name, which hides its title.
    const std::string* transcriptionValue = transcription.empty() ? nullptr : note.text(transcription);
    return {
        textRow(wordRowId(), "edit_word_label_word"),
        makeItem<ApkgFieldPickerAdapterDelegate::Item>(transcriptionRowId(),
            transcriptionValue ? *transcriptionValue : localized("import_apkg_leave_field_empty"), transcription,
            localized("edit_word_label_transcription"), true),
        textRow(translationRowId(), "edit_word_label_translation"),
    };
}
