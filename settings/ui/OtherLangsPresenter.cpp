/*
 * Builds the sibling-course list from four localized arrays read by index. A course is marked
 * installed when the shared opener can open its URL scheme, and each row's payload carries the
 * store link and the scheme. A tap reads the payload back: an installed course opens by its
 * scheme, and any other opens by its store link if that is a web address. open goes through the
 * opener's openUrl when it is set, otherwise to the system for web addresses, and on failure asks
 * the view to show the not-opened alert.
 */
#include "settings/ui/OtherLangsPresenter.h"

#include "core/Environment.h"
#include "core/Localization.h"
#include "platform/base/Log.h"
#include "platform/kit/Image.h"
#include "platform/services/SystemActions.h"
#include "settings/ui/OtherLangsAdapterDelegate.h"
#include "settings/ui/TextFormat.h"

#include <algorithm>

OtherLangsOpener& otherLangsOpener()
{
    // A function-local static, created on the first call and shared by every caller, so filling it
    // once at start serves all presenters.
    static OtherLangsOpener opener;
    return opener;
}

void OtherLangsPresenter::attach(OtherLangsView& view)
{
    Presenter::attach(view);
    // The list is built only here, so installed states reflect the moment of attaching.
    view.updateSections(buildSections());
}

std::string OtherLangsPresenter::storeLink(const std::string& address, const std::string& providerToken, const std::string& bundleIdentifier)
{
    return address + "?pt=" + providerToken + "&ct=" + bundleIdentifier + ".ios" + "&mt=8";
}

bool OtherLangsPresenter::isWebAddress(const std::string& url)
{
    // rfind from position 0 matches only at the start, which makes this a prefix test.
    auto startsWith = [&url](const char* prefix) { return url.rfind(prefix, 0) == 0; };
    if (!startsWith("https://") && !startsWith("http://"))
        return false;
    const size_t hostStart = url.find("://") + 3;
    if (hostStart >= url.size() || url[hostStart] == '/')
        return false;
    // Any space, control character or DEL anywhere rejects the address, so links must arrive
    // percent-encoded.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; });
}

bool OtherLangsPresenter::isInstalled(const std::string& urlScheme) const
{
    // The desktop answers only for the course schemes the bundle declares.
    auto& canOpen = otherLangsOpener().canOpenUrl;
    // Without a canOpenUrl function, every course counts as not installed.
    return canOpen && canOpen(urlScheme + "://");
}

std::vector<SectionItem> OtherLangsPresenter::buildSections() const
{
    // Missing info values become empty strings, which still yield a link, just with empty pt or
    // ct.
    const std::string ct = Environment::infoValue("CFBundleIdentifier", "");
    const std::string token = Environment::infoValue("LexafyStoreProviderToken", "");
    const auto codes = settings_ui::localizedArrayOrEmpty("other_langs_codes");
    const auto names = settings_ui::localizedArrayOrEmpty("other_langs_names");
    const auto links = settings_ui::localizedArrayOrEmpty("other_langs_links");
    const auto schemes = settings_ui::localizedArrayOrEmpty("other_langs_url_schemes");
    // A row needs an entry in every array; arrays of unequal length give rows for the shortest.
    const size_t count = std::min({ codes.size(), names.size(), links.size(), schemes.size() });
    std::vector<ListItemPtr> rows;
    for (size_t i = 0; i < count; ++i) {
        const bool installed = isInstalled(schemes[i]);
        const std::string flagName = "ic_flag_" + codes[i];
        // The requested size matches the cell's 32-point flag. A failed lookup gives a false
        // image, which becomes no flag and an empty flagName.
        platform::kit::Image image = platform::kit::Image::named(flagName, 32);
        std::optional<platform::kit::Image> flag = image ? std::optional(image) : std::nullopt;
        // The scheme is also the row id, so schemes are expected to be unique within the list.
        rows.push_back(makeItem<OtherLangsAdapterDelegate::Item>(schemes[i], names[i],
            localized(installed ? "other_langs_installed" : "other_langs_click_to_download"), flag, flag ? flagName : "",
            Payload { storeLink(links[i], token, ct), schemes[i] }));
    }
    std::vector<SectionItem> sections;
    sections.emplace_back(std::move(rows), "other_flavors");
    return sections;
}

void OtherLangsPresenter::onItemClicked(const ListItem& item)
{
    // Rows of another type, or rows whose payload is not a Payload, are ignored.
    auto* row = dynamic_cast<const OtherLangsAdapterDelegate::Item*>(&item);
    if (!row)
        return;
    auto* payload = std::any_cast<Payload>(&row->payload);
    if (!payload)
        return;
    // The store link goes along only so the failure alert can show it.
    if (isInstalled(payload->urlScheme)) {
        open(payload->urlScheme + "://", row->title, payload->link);
        return;
    }
    // A store link that is not a web address is neither opened nor reported.
    if (isWebAddress(payload->link))
        open(payload->link, row->title, payload->link);
}

void OtherLangsPresenter::open(const std::string& url, const std::string& courseName, const std::string& storeLink)
{
    // The alert appears only on failure and only while a view is attached. It shows the store link
    // only when that link is a web address.
    auto result = onMainLoop([this, courseName, storeLink](bool opened) {
        if (!opened && view())
            view()->showCourseNotOpened(courseName, isWebAddress(storeLink) ? storeLink : std::string());
    });
    // A filled openUrl receives every address, web or course scheme, and the fallback below is
    // skipped.
    if (auto& open = otherLangsOpener().openUrl) {
        open(url, result);
        return;
    }
    // Without an opener only web addresses reach the system. A course scheme is just logged,
    // result is never called, and no alert appears.
    if (isWebAddress(url))
        platform::systemActions().openUrl(url, result);
    else
        platform::log("Other courses: nothing opens " + url);
}
