/*
 * Keeps the gallery's page registry and builds the plain backdrop screen that pages draw over.
 */
#include "tools/uigallery/GalleryPages.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/Label.h"
#include "platform/kit/ViewController.h"

using namespace platform::kit;

namespace uigallery {

// A function-local static is built on its first call, so registrations made by static objects in
// other files can append to it whatever their initialisation order.
std::vector<GalleryPage>& galleryPages()
{
    static std::vector<GalleryPage> pages;
    return pages;
}

namespace {

class Backdrop final : public ViewController {
public:
    explicit Backdrop(std::string title) : m_title(std::move(title)) { }
    void viewDidLoad() override
    {
        view().setBackgroundColor(ColorScheme::mainBackground());
        auto label = std::make_unique<Label>(m_title);
        label->setFont(Fonts::title());
        label->setTextColor(ColorScheme::textNormal());
        m_label = view().addSubview(std::move(label));
    }
    void viewWillAppear(bool) override
    {
        // The title sits 16 below the safe area's top with 20 of margin on each side, so a
        // 390-wide view gives a 350-wide label.
        double top = view().safeAreaInsets().top + 16;
        m_label->setFrame({ 20, top, view().bounds().width() - 40, 40 });
    }

private:
    std::string m_title;
    Label* m_label = nullptr;
};

} // namespace

std::unique_ptr<ViewController> makeBackdrop(const std::string& title)
{
    return std::make_unique<Backdrop>(title);
}

} // namespace uigallery
