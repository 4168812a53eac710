/*
 * Tests ApkgFieldsProvider, which maps a preview note's text fields onto the word, transcription
 * and translation rows of the field picker, and tests that picker's row item and cell. The
 * provider publishes each preview note on previewNoteSubject and keeps the picks in
 * selectedFieldsSubject. makeRows builds rows from a note and those picks, and
 * mappedWordTextFields reports the mapping that import will use. Row ids are the constructor's
 * prefix followed by the cell name, as in "17cell_word".
 */
#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "platform/kit/Label.h"
#include "transfer/ApkgFieldsProvider.h"

#include <gtest/gtest.h>

namespace {

// There are three text fields, and the last one is empty, so the tests can see the defaults settle
// on Front and Back while Extra can still be picked by hand.
ApkgReader::Note previewNote()
{
    ApkgReader::Note note;
    note.guid = "g";
    note.textFields = { { "Front", "Haus" }, { "Back", "дом" }, { "Extra", "" } };
    return note;
}

// Holds only the id, shown value and field name of a row, so whole row lists can be compared with
// ==.
struct RowView {
    std::string id;
    std::string value;
    std::string name;
    bool operator==(const RowView&) const = default;
};

std::vector<RowView> view(const ApkgFieldsProvider::Rows& rows)
{
    std::vector<RowView> out;
    for (const auto& row : rows)
        out.push_back({ row->id, row->fieldValue, row->apkgFieldName });
    return out;
}

} // namespace

TEST(ApkgFieldsProviderTest, ThePreviewNoteGivesTheDefaultAndPicksChangeOneRow)
{
    ApkgFieldsProvider provider("17");
    std::vector<ApkgReader::Note> notes;
    // Collects each note the provider publishes, so a single setPreviewNote can be checked to
    // publish exactly once.
    auto subscription = provider.previewNoteSubject.subscribe([&](const ApkgReader::Note& note) { notes.push_back(note); });
    const auto note = previewNote();
    provider.setPreviewNote(note);
    ASSERT_EQ(notes.size(), 1u);
    const std::string leaveEmpty = localized("import_apkg_leave_field_empty");
    // With no pick, word and translation take Front and Back, while transcription shows the
    // localized leave-empty text and has no field name.
    EXPECT_EQ(view(provider.makeRows(note, provider.selectedFieldsSubject.value())), (std::vector<RowView> {
        { "17cell_word", "Haus", "Front" }, { "17cell_transcription", leaveEmpty, "" }, { "17cell_translation", "дом", "Back" } }));
    EXPECT_EQ(provider.mappedWordTextFields(), (ApkgMappedWordTextFields { "Front", "", "Back" }));

    // The same field may fill two rows, so choosing Front for the translation is accepted and
    // shows up in the mapping.
    provider.selectField("17cell_translation", "Front");
    EXPECT_EQ(provider.mappedWordTextFields(), (ApkgMappedWordTextFields { "Front", "", "Front" }));
    provider.selectField("17cell_translation", "Back");
    provider.selectField("17cell_transcription", "Extra");
    // The Extra field is empty, so the transcription row shows an empty value rather than the
    // leave-empty text.
    EXPECT_EQ(view(provider.makeRows(note, provider.selectedFieldsSubject.value())), (std::vector<RowView> {
        { "17cell_word", "Haus", "Front" }, { "17cell_transcription", "", "Extra" }, { "17cell_translation", "дом", "Back" } }));
    // An empty name clears the transcription pick. The row goes back to the leave-empty text and
    // is marked optional, while the word row stays required.
    provider.selectField("17cell_transcription", "");
    const auto rows = provider.makeRows(note, provider.selectedFieldsSubject.value());
    EXPECT_EQ(rows[1]->fieldValue, leaveEmpty);
    EXPECT_TRUE(rows[1]->isOptional);
    EXPECT_FALSE(rows[0]->isOptional);
    EXPECT_EQ(provider.mappedWordTextFields(), (ApkgMappedWordTextFields { "Front", "", "Back" }));

    // A new preview note resets word and translation but keeps the transcription pick.
    provider.selectField("17cell_transcription", "Extra");
    provider.setPreviewNote(note);
    EXPECT_EQ(provider.mappedWordTextFields(), (ApkgMappedWordTextFields { "Front", "Extra", "Back" }));
}

// Import pressed at once must not store each word as its own translation: the translation takes
// the first text field after the word's, even an empty one; a note of one text field has no other.
TEST(ApkgFieldsProviderTest, TheDefaultTranslationIsAnotherFieldThanTheWord)
{
    // Each case gives the text fields of one note and the mapping expected from them as word,
    // transcription and translation field names.
    const struct {
        const char* name;
        ApkgReader::TextFields fields;
        ApkgMappedWordTextFields mapped;
    } cases[] = {
        { "one text field", { { "Text", "Haus" } }, { "Text", "", "Text" } },
        { "two text fields", { { "Deutsch", "Haus" }, { "Englisch", "house" } }, { "Deutsch", "", "Englisch" } },
        { "the second one empty", { { "Front", "Haus" }, { "Back", "" }, { "Extra", "house" } }, { "Front", "", "Back" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ApkgFieldsProvider provider("1");
        ApkgReader::Note note;
        note.guid = "g";
        note.textFields = c.fields;
        provider.setPreviewNote(note);
        EXPECT_EQ(provider.mappedWordTextFields(), c.mapped);
        // The translation row must name the same field that mappedWordTextFields reports, so what
        // the picker shows matches what is imported.
        const auto rows = provider.makeRows(note, provider.selectedFieldsSubject.value());
        EXPECT_EQ(rows[2]->apkgFieldName, c.mapped.translationApkgModelFieldName);
    }
}

TEST(ApkgFieldsProviderTest, ANoteWithoutTextFieldsGivesEmptyChoices)
{
    ApkgFieldsProvider provider("1");
    ApkgReader::Note note;
    // The note has neither guid nor fields. The provider must still build all three rows, with
    // empty names and values, instead of failing on the missing fields.
    provider.setPreviewNote(note);
    const auto rows = provider.makeRows(note, provider.selectedFieldsSubject.value());
    EXPECT_EQ(rows[0]->apkgFieldName, "");
    EXPECT_EQ(rows[0]->fieldValue, "");
    EXPECT_EQ(provider.mappedWordTextFields().workApkgModelFieldName, "");
    // makeWord reads the fields named by the mapping, and since every name is empty, the word
    // comes out with no text.
    const Word word = provider.mappedWordTextFields().makeWord(note.textFields, "g", NativeLanguage::Russian);
    EXPECT_TRUE(word.word().empty());
}

TEST(ApkgFieldPickerRowTest, ItemsDifferByEveryShownFieldAndTheCellShowsTheChoice)
{
    using Item = ApkgFieldPickerAdapterDelegate::Item;
    // isContentTheSame must return false when any one of the five constructor arguments after the
    // id changes, as the four cases below check one by one.
    const Item base("w", "Haus", "Front", "Word", false);
    EXPECT_TRUE(base.isContentTheSame(Item("w", "Haus", "Front", "Word", false)));
    EXPECT_FALSE(base.isContentTheSame(Item("w", "Hause", "Front", "Word", false)));
    EXPECT_FALSE(base.isContentTheSame(Item("w", "Haus", "Back", "Word", false)));
    EXPECT_FALSE(base.isContentTheSame(Item("w", "Haus", "Front", "Wort", false)));
    EXPECT_FALSE(base.isContentTheSame(Item("w", "Haus", "Front", "Word", true)));

    ApkgFieldPickerAdapterDelegate delegate;
    ApkgFieldPickerAdapterDelegateCell cell;
    // A required row with a field name shows the field title and the normal text color.
    delegate.bindItem(cell, base, false);
    EXPECT_FALSE(cell.apkgFieldTitleLabel->isHidden());
    EXPECT_EQ(cell.apkgFieldTitleLabel->text(), localized("import_apkg_field"));
    EXPECT_EQ(cell.fieldValueLabel->textColor(), ColorScheme::textNormal());
    // An optional row with no field name hides the title and draws the value in the light color.
    delegate.bindItem(cell, Item("t", "leave empty", "", "Transcription", true), true);
    EXPECT_TRUE(cell.apkgFieldTitleLabel->isHidden());
    EXPECT_EQ(cell.fieldValueLabel->textColor(), ColorScheme::textLight());
    // Even at a width of 375, the cell must report a height of at least 56.
    EXPECT_GE(cell.sizeThatFits({ 375, 0 }).height, 56);
}
