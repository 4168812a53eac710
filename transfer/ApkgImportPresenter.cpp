/*
 * Drives the package import screen. It reads the package on the shared reader and keeps one
 * ApkgFieldsProvider per note type. From these it builds the list sections, and it hands the
 * chosen mappings to the reader's import. loadPackage runs the read, and its result goes to
 * packageLoaded, which rebuilds the providers and the observers that redraw the count and list.
 * Clicks and toggles change selectedModelIdsSubject or a provider's selection, and those changes
 * redraw the screen. Handlers call reloadIfCleanedUp, which reads the package again once the
 * reader's readNumber no longer matches this screen's read.
 */
#include "transfer/ApkgImportPresenter.h"

#include "core/Analytics.h"
#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/rx/Rx.h"
#include "settings/ui/TextFormat.h"
#include "transfer/CategoryToImportProvider.h"
#include "ui/TextRows.h"
#include "ui/ToggleRows.h"
#include "words/ChosenPictureAdapterDelegate.h"

#include <any>

ApkgImportPresenter::ApkgImportPresenter(ApkgReader& reader, CategoryToImportProvider& provider)
    : m_reader(reader)
    , m_provider(provider)
{
}

ApkgImportPresenter::~ApkgImportPresenter() = default;

void ApkgImportPresenter::attach(ApkgImportView& view)
{
    Presenter::attach(view);
    m_loading = false; // a read started under an earlier attachment delivers nothing now
    // Each new set of selected note types redraws both the word count and the list.
    observe(selectedModelIdsSubject.asObservable(), [this](const std::set<std::string>&) {
        showCount();
        showList();
    });
}

int64_t ApkgImportPresenter::selectedNotesCount(const std::set<std::string>& selected) const
{
    int64_t count = 0;
    for (const auto& [id, model] : m_models) {
        auto provider = fieldsProviders.find(id);
        // Only selected types that have a provider count, each by what its current field mapping
        // makes importable.
        if (selected.contains(id) && provider != fieldsProviders.end())
            count += model->importableNotesCount(provider->second->mappedWordTextFields());
    }
    return count;
}

void ApkgImportPresenter::showCount()
{
    if (view())
        view()->setImportWordsCount(selectedNotesCount(selectedModelIdsSubject.value()));
}

void ApkgImportPresenter::loadPackage(const std::string& path)
{
    // Without a view nothing could show the reading state, so the call is dropped.
    if (!isAttached())
        return;
    m_path = path;
    m_loading = true;
    view()->setReading(true);
    ApkgReader::Progress progress = onMainLoop([this](double fraction) {
        if (view())
            view()->setLoadingProgress(fraction);
    });
    // The note types are taken on the reader's thread, right after its read.
    ApkgReader* reader = &m_reader; // the process's shared reader
    // The readNumber and the models are taken together right after the read, so the stored number
    // belongs to these models.
    auto loaded = rx::Single<Loaded>::fromCallable([reader] { return Loaded { reader->readNumber(), reader->models() }; });
    // A screen closed mid-read drops the result; the next read clears the folder first.
    run(
        m_reader.removeUnzippedFolderStream().andThen(m_reader.readPackage(path, progress)).andThen(loaded),
        [this](const Loaded& result) {
            // m_loading is cleared on both outcomes so reloadIfCleanedUp stops deferring to this
            // read.
            m_loading = false;
            if (view())
                view()->setReading(false);
            packageLoaded(result);
        },
        [this](const rx::Error& error) {
            m_loading = false;
            if (!view())
                return;
            view()->setReading(false);
            view()->showError(error, true);
        });
}

// True only when a package was loaded and no other read has changed the reader's readNumber since:
// a stored 3 against a reader at 4 means another read replaced it.
bool ApkgImportPresenter::readerHoldsPackage() const { return m_loaded && m_reader.readNumber() == m_readNumber; }

bool ApkgImportPresenter::reloadIfCleanedUp()
{
    if (m_loading)
        return true; // a read is on its way: nothing reaches the reader before it ends
    // Nothing loaded yet, or the reader still holds it: there is nothing to redo, and false is
    // returned.
    if (!m_loaded || readerHoldsPackage())
        return false;
    platform::log("The package reader was cleaned up behind its screen: the package is read again");
    // m_loaded goes false so showList and importWords hold off until the new read ends.
    m_loaded = false;
    if (view())
        view()->showLoading();
    loadPackage(m_path);
    // True tells importWords that the reader is busy and the import has to wait.
    return true;
}

void ApkgImportPresenter::onAppear() { reloadIfCleanedUp(); }

void ApkgImportPresenter::packageLoaded(const Loaded& loaded)
{
    // A read again keeps the learner's choices for the note types it finds again.
    const bool again = !fieldsProviders.empty();
    // The old selections are copied out before the providers are cleared, since clearing destroys
    // them.
    const auto previouslySelected = selectedModelIdsSubject.value();
    std::map<std::string, ApkgFieldsProvider::Selection> previousFields;
    for (const auto& [id, provider] : fieldsProviders)
        previousFields.emplace(id, provider->selectedFieldsSubject.value());

    m_models = loaded.models;
    m_readNumber = loaded.readNumber;
    fieldsProviders.clear();
    m_notes.clear();
    std::set<std::string> ids;
    for (const auto& [id, model] : m_models) {
        fieldsProviders.emplace(id, std::make_unique<ApkgFieldsProvider>(id));
        // On a first read every type starts selected; on a later one only types selected before
        // stay selected, and newly found types start off.
        if (!again || previouslySelected.contains(id))
            ids.insert(id);
    }
    // m_loaded is set before the subjects fire below, so showList builds on these providers.
    m_loaded = true;
    for (auto& [id, provider] : fieldsProviders) {
        // The providers live as long as this presenter.
        observe(provider->previewNoteSubject.asObservable(), [this, id](const ApkgReader::Note& note) {
            m_notes[id] = note;
            showList();
        });
        observe(provider->selectedFieldsSubject.asObservable(), [this](const ApkgFieldsProvider::Selection&) {
            showCount();
            showList();
        });
    }
    // The types are published before any preview note, so the count and list drawn next already
    // see them.
    selectedModelIdsSubject.onNext(ids);
    for (const auto& [id, model] : m_models) {
        if (model->previewNotes.empty())
            continue;
        auto& provider = *fieldsProviders.at(id);
        // setPreviewNote publishes a default selection and the note; a selection kept from the
        // earlier read then replaces the default and reaches the count and list through the
        // observer above.
        provider.setPreviewNote(model->previewNotes.front());
        if (auto previous = previousFields.find(id); previous != previousFields.end())
            provider.selectedFieldsSubject.onNext(previous->second);
    }
}

void ApkgImportPresenter::showList()
{
    if (!m_loaded || !view())
        return;
    std::vector<ModelRows> rows;
    for (const auto& [id, provider] : fieldsProviders) {
        const auto& model = *m_models.at(id);
        // A type without a preview note gets no section.
        if (model.previewNotes.empty())
            continue; // nothing to map
        auto note = m_notes.find(id);
        const auto& selection = provider->selectedFieldsSubject.value();
        // If any type with a preview note still lacks its note or selection, nothing is shown, so
        // every type's section appears at once.
        if (note == m_notes.end() || selection.empty())
            return; // the list waits for every type's rows
        rows.emplace_back(id, provider->makeRows(note->second, selection));
    }
    view()->showSections(makeSections(rows, selectedModelIdsSubject.value()));
}

std::vector<SectionItem> ApkgImportPresenter::makeSections(const std::vector<ModelRows>& rows, const std::set<std::string>& selected) const
{
    // With two or more types each section gets a switch with its type's word count, and the
    // description uses the many-types text with the number of sections.
    const bool many = rows.size() >= 2;
    const std::string description = many
        ? localizedFormat("import_apkg_mapping_desc_many_types", int64_t(rows.size()))
        : localized("import_apkg_mapping_desc");
    std::vector<SectionItem> sections { SectionItem({ makeItem<TextAdapterDelegate::Item>("top_text", Fonts::mediumText(), description,
                                                       std::nullopt, ColorScheme::textNormal(), TextAdapterDelegate::CellBackground::clear(),
                                                       platform::kit::TextAlignment::Left, 16, 16, false) },
        "top_text") };
    // position numbers the sections from 1 for titles of unnamed types: the second unnamed type is
    // titled with 2.
    size_t position = 0;
    for (const auto& [id, modelRows] : rows) {
        ++position;
        const auto& model = *m_models.at(id);
        std::vector<ListItemPtr> items;
        if (many) {
            auto provider = fieldsProviders.find(id);
            const int64_t words = provider == fieldsProviders.end() ? 0 : model.importableNotesCount(provider->second->mappedWordTextFields());
            const std::string count = localizedFormat("n_words", words);
            const std::string title = model.name.empty()
                ? settings_ui::formatWithTexts(localized("import_model_number_words_count"), { std::to_string(position), count })
                : settings_ui::formatWithTexts(localized("import_model_name_words_count"), { model.name, count });
            // The type id rides in the switch's payload and is read back in onListItemClick and
            // onSwitchToggled.
            items.push_back(makeItem<SwitchAdapterDelegate::Item>("switch_" + id, title, selected.contains(id), std::nullopt, false, true, std::any(id)));
        }
        items.insert(items.end(), modelRows.begin(), modelRows.end());
        // The picture row shows the preview note's file for the type's first picture field, when
        // the note has that field.
        if (!model.pictureFields.empty() && !model.previewNotes.empty()) {
            const auto& pictures = model.previewNotes.front().pictureFields;
            if (auto it = pictures.find(model.pictureFields.front()); it != pictures.end())
                items.push_back(makeItem<ChosenPictureAdapterDelegate::Item>("picture", std::nullopt, std::nullopt,
                    platform::kit::Image::load(it->second.string()), false));
        }
        sections.emplace_back(std::move(items), id);
    }
    return sections;
}

void ApkgImportPresenter::onListItemClick(const ListItem& item, const std::string& sectionId)
{
    // The rows and switches act on this screen's own note types; only the reader's state may be
    // gone, and then the package is read again.
    reloadIfCleanedUp();
    if (auto* row = dynamic_cast<const ApkgFieldPickerAdapterDelegate::Item*>(&item)) {
        auto provider = fieldsProviders.find(sectionId);
        auto model = m_models.find(sectionId);
        if (provider == fieldsProviders.end() || model == m_models.end() || model->second->previewNotes.empty())
            return;
        // A copy of the row is kept because the pick arrives later through onFieldChosen, which
        // needs the row id and section.
        lastClickedItem = std::make_shared<ApkgFieldPickerAdapterDelegate::Item>(*row);
        lastCLickedItemSectionId = sectionId;
        const auto& note = model->second->previewNotes.front();
        std::vector<std::string> titles, subtitles, values;
        // The optional row offers leave-empty first, with the empty value that selectField takes
        // as that choice.
        if (row->isOptional) {
            titles.push_back(localized("import_apkg_leave_field_empty"));
            subtitles.push_back("");
            values.push_back("");
        }
        for (const auto& field : model->second->textFields)
            if (const std::string* value = note.text(field)) {
                titles.push_back(value->empty() ? "-" : *value);
                subtitles.push_back(field);
                values.push_back(field);
            }
        const auto& selection = provider->second->selectedFieldsSubject.value();
        auto current = selection.find(row->id);
        // With no entry for the row the first offered value is preselected; for the optional row
        // that is leave-empty.
        const std::string selected = current != selection.end() ? current->second : (values.empty() ? "" : values.front());
        if (view())
            view()->showFieldPicker(localized("import_apkg_field") + " - " + row->wordFieldName, titles, subtitles, values, selected);
    } else if (auto* toggle = dynamic_cast<const SwitchAdapterDelegate::Item*>(&item)) {
        // Clearing the remembered row makes a later onFieldChosen do nothing.
        lastClickedItem = nullptr;
        lastCLickedItemSectionId = sectionId;
        if (auto* id = std::any_cast<std::string>(&toggle->payload))
            this->toggle(*id, std::nullopt);
    }
}

void ApkgImportPresenter::toggle(const std::string& modelId, std::optional<bool> on)
{
    auto selected = selectedModelIdsSubject.value();
    // With no explicit state the switch flips: a selected type is removed, an unselected one
    // added.
    const bool join = on.value_or(!selected.contains(modelId));
    if (join)
        selected.insert(modelId);
    else
        selected.erase(modelId);
    selectedModelIdsSubject.onNext(selected);
}

void ApkgImportPresenter::onSwitchToggled(const ListItem& item, bool on)
{
    reloadIfCleanedUp();
    if (auto* toggle = dynamic_cast<const SwitchAdapterDelegate::Item*>(&item))
        if (auto* id = std::any_cast<std::string>(&toggle->payload))
            this->toggle(*id, on);
}

void ApkgImportPresenter::onFieldChosen(const std::string& value)
{
    if (!lastClickedItem || !lastCLickedItemSectionId)
        return;
    // The pick still goes into the current provider, and a read started by the reload carries it
    // over in packageLoaded.
    reloadIfCleanedUp();
    if (auto provider = fieldsProviders.find(*lastCLickedItemSectionId); provider != fieldsProviders.end())
        provider->second->selectField(lastClickedItem->id, value);
}

void ApkgImportPresenter::importWords()
{
    // A read in progress or just started stops the import, since the mappings have to match the
    // models the reader holds.
    if (!view() || reloadIfCleanedUp() || !m_loaded)
        return;
    view()->showWordsPreparingProgress();
    ApkgReader::Mappings mappings;
    const auto selected = selectedModelIdsSubject.value();
    for (const auto& [id, model] : m_models) {
        if (!selected.contains(id) || !fieldsProviders.contains(id))
            continue;
        // Only the first picture field and the first audio field of a type are mapped; the empty
        // name means none.
        mappings[id] = ApkgReader::MappedWordFields { .pictureApkgModelFieldName = model->pictureFields.empty() ? "" : model->pictureFields.front(),
            .audioApkgModelFieldName = model->audioFields.empty() ? "" : model->audioFields.front(),
            .mappedWordTextFields = fieldsProviders.at(id)->mappedWordTextFields() };
    }
    ApkgReader::Progress progress = onMainLoop([this](double fraction) {
        if (view())
            view()->setWordsPreparingProgress(fraction);
    });
    run(
        m_reader.importNotes(std::move(mappings), progress),
        [this](const std::shared_ptr<const CategoryToImportData>& data) {
            Analytics::logEvent("import_apkg_prepare_success");
            // The data goes into the shared provider before the view check, so the prepared words
            // are kept even if the screen is gone.
            m_provider.data = data;
            m_provider.type = CategoryToImportProvider::ImportType::Data;
            if (!view())
                return;
            view()->hideWordsPreparingProgress();
            view()->openImportCategory();
        },
        [this](const rx::Error& error) {
            Analytics::logEvent("import_apkg_prepare_error");
            if (!view())
                return;
            view()->hideWordsPreparingProgress();
            view()->showError(error, false);
        });
}
