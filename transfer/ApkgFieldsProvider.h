#pragma once

#include "platform/rx/BehaviorSubject.h"
#include "platform/rx/PublishSubject.h"
#include "transfer/ApkgFieldPickerAdapterDelegate.h"
#include "transfer/ApkgReader.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The learner's choice, for one note type of a package, of the note fields that give the word, its
// transcription and its translation: a default from the type's preview note, the three rows that
// show the choice, and the mapping handed to the reader. One per note type, made by the import
// screen's presenter after a read. Main thread.
class ApkgFieldsProvider {
public:
    using Selection = std::map<std::string, std::string>; // row id to note field name
    using Rows = std::vector<std::shared_ptr<const ApkgFieldPickerAdapterDelegate::Item>>;

    explicit ApkgFieldsProvider(std::string idPrefix);

    // The default choice (the word: the note's first text field in field order; the translation:
    // its second one, or the first when it has only one), then the note. A note without text
    // fields gives empty choices, and so no words.
    void setPreviewNote(const ApkgReader::Note& note);
    // A pick; the empty name is the optional row's leave-empty choice.
    void selectField(const std::string& rowId, const std::string& fieldName);
    ApkgMappedWordTextFields mappedWordTextFields() const;
    Rows makeRows(const ApkgReader::Note& note, const Selection& selection) const;

    std::string wordRowId() const { return idPrefix + "cell_word"; }
    std::string transcriptionRowId() const { return idPrefix + "cell_transcription"; }
    std::string translationRowId() const { return idPrefix + "cell_translation"; }

    const std::string idPrefix;
    rx::BehaviorSubject<Selection> selectedFieldsSubject { Selection {} };
    rx::PublishSubject<ApkgReader::Note> previewNoteSubject;
};
