#include "transfer/ApkgImportPresenter.h"

#include "core/Analytics.h"
#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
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
    observe(selectedModelIdsSubject.asObservable(), [this](const std::set<std::string>& selected) {
        if (this->view())
            this->view()->setImportWordsCount(selectedNotesCount(selected));
        showList();
    });
}

int64_t ApkgImportPresenter::selectedNotesCount(const std::set<std::string>& selected) const
{
    int64_t count = 0;
    for (const auto& [id, model] : m_reader.models())
        if (selected.contains(id))
            count += model->notesCount;
    return count;
}

void ApkgImportPresenter::loadPackage(const std::string& path)
{
    if (!isAttached())
        return;
    ApkgReader::Progress progress = onMainLoop([this](double fraction) {
        if (view())
            view()->setLoadingProgress(fraction);
    });
    // A screen closed mid-read drops the result; the next read clears the folder first.
    run(
        m_reader.removeUnzippedFolderStream().andThen(m_reader.readPackage(path, progress)), [this] { packageLoaded(); },
        [this](const rx::Error& error) {
            if (view())
                view()->showError(error, true);
        });
}

void ApkgImportPresenter::packageLoaded()
{
    fieldsProviders.clear();
    m_notes.clear();
    std::set<std::string> ids;
    for (const auto& [id, model] : m_reader.models()) {
        fieldsProviders.emplace(id, std::make_unique<ApkgFieldsProvider>(id));
        ids.insert(id);
    }
    m_loaded = true;
    for (auto& [id, provider] : fieldsProviders) {
        // The providers live as long as this presenter.
        observe(provider->previewNoteSubject.asObservable(), [this, id](const ApkgReader::Note& note) {
            m_notes[id] = note;
            showList();
        });
        observe(provider->selectedFieldsSubject.asObservable(), [this](const ApkgFieldsProvider::Selection&) { showList(); });
    }
    selectedModelIdsSubject.onNext(ids);
    for (const auto& [id, model] : m_reader.models())
        if (!model->previewNotes.empty())
            fieldsProviders.at(id)->setPreviewNote(model->previewNotes.front());
}

void ApkgImportPresenter::showList()
{
    if (!m_loaded || !view())
        return;
    std::vector<ModelRows> rows;
    for (const auto& [id, provider] : fieldsProviders) {
        const auto& model = *m_reader.models().at(id);
        if (model.previewNotes.empty())
            continue; // nothing to map
        auto note = m_notes.find(id);
        const auto& selection = provider->selectedFieldsSubject.value();
        if (note == m_notes.end() || selection.empty())
            return; // the list waits for every type's rows
        rows.emplace_back(id, provider->makeRows(note->second, selection));
    }
    view()->showSections(makeSections(rows, selectedModelIdsSubject.value()));
}

std::vector<SectionItem> ApkgImportPresenter::makeSections(const std::vector<ModelRows>& rows, const std::set<std::string>& selected) const
{
    const bool many = rows.size() >= 2;
    const std::string description = many
        ? localizedFormat("import_apkg_mapping_desc_many_types", int64_t(rows.size()))
        : localized("import_apkg_mapping_desc");
    std::vector<SectionItem> sections { SectionItem({ makeItem<TextAdapterDelegate::Item>("top_text", Fonts::mediumText(), description,
                                                       std::nullopt, ColorScheme::textNormal(), TextAdapterDelegate::CellBackground::clear(),
                                                       platform::kit::TextAlignment::Left, 16, 16, false) },
        "top_text") };
    size_t position = 0;
    for (const auto& [id, modelRows] : rows) {
        ++position;
        const auto& model = *m_reader.models().at(id);
        std::vector<ListItemPtr> items;
        if (many) {
            const std::string count = localizedFormat("n_words", model.notesCount);
            const std::string title = model.name.empty()
                ? settings_ui::formatWithTexts(localized("import_model_number_words_count"), { std::to_string(position), count })
                : settings_ui::formatWithTexts(localized("import_model_name_words_count"), { model.name, count });
            items.push_back(makeItem<SwitchAdapterDelegate::Item>("switch_" + id, title, selected.contains(id), std::nullopt, false, true, std::any(id)));
        }
        items.insert(items.end(), modelRows.begin(), modelRows.end());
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
    if (auto* row = dynamic_cast<const ApkgFieldPickerAdapterDelegate::Item*>(&item)) {
        auto provider = fieldsProviders.find(sectionId);
        auto model = m_reader.models().find(sectionId);
        if (provider == fieldsProviders.end() || model == m_reader.models().end() || model->second->previewNotes.empty())
            return;
        lastClickedItem = std::make_shared<ApkgFieldPickerAdapterDelegate::Item>(*row);
        lastCLickedItemSectionId = sectionId;
        const auto& note = model->second->previewNotes.front();
        std::vector<std::string> titles, subtitles, values;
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
        const std::string selected = current != selection.end() ? current->second : (values.empty() ? "" : values.front());
        if (view())
            view()->showFieldPicker(localized("import_apkg_field") + " - " + row->wordFieldName, titles, subtitles, values, selected);
    } else if (auto* toggle = dynamic_cast<const SwitchAdapterDelegate::Item*>(&item)) {
        lastClickedItem = nullptr;
        lastCLickedItemSectionId = sectionId;
        if (auto* id = std::any_cast<std::string>(&toggle->payload))
            this->toggle(*id, std::nullopt);
    }
}

void ApkgImportPresenter::toggle(const std::string& modelId, std::optional<bool> on)
{
    auto selected = selectedModelIdsSubject.value();
    const bool join = on.value_or(!selected.contains(modelId));
    if (join)
        selected.insert(modelId);
    else
        selected.erase(modelId);
    selectedModelIdsSubject.onNext(selected);
}

void ApkgImportPresenter::onSwitchToggled(const ListItem& item, bool on)
{
    if (auto* toggle = dynamic_cast<const SwitchAdapterDelegate::Item*>(&item))
        if (auto* id = std::any_cast<std::string>(&toggle->payload))
            this->toggle(*id, on);
}

void ApkgImportPresenter::onFieldChosen(const std::string& value)
{
    if (!lastClickedItem || !lastCLickedItemSectionId)
        return;
    if (auto provider = fieldsProviders.find(*lastCLickedItemSectionId); provider != fieldsProviders.end())
        provider->second->selectField(lastClickedItem->id, value);
}

void ApkgImportPresenter::importWords()
{
    if (!view())
        return;
    view()->showWordsPreparingProgress();
    ApkgReader::Mappings mappings;
    const auto selected = selectedModelIdsSubject.value();
    for (const auto& [id, model] : m_reader.models()) {
        if (!selected.contains(id) || !fieldsProviders.contains(id))
            continue;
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
