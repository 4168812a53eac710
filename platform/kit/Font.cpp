#include "platform/kit/Font.h"

#include "platform/kit/Application.h"
#include "platform/kit/Color.h"
#include "platform/kit/QtBackend_p.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>

#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace platform::kit {

QPaintDevice* textDevice()
{
    static QImage* device = [] {
        Application::ensure();
        auto* image = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        setKitResolution(*image);
        return image;
    }();
    return device;
}

void setKitResolution(QImage& image)
{
    // 72 dpi: one typographic point per device unit.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
}

const QFont& toQt(const Font& f)
{
    using Key = std::tuple<std::string, double, int, bool>;
    static std::map<Key, QFont> cache;
    // Text is laid out on the main thread and, for PDF files, on one background thread. Entries
    // are never removed, so a returned reference stays valid without the lock.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    Key key { f.family, f.size, int(f.weight), f.italic };
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    Application::ensure();
    QFont q;
    QStringList families { QString::fromStdString(f.family) };
    if (f.family != "Material Icons") {
        families << "Inter" << "Noto Sans" << "WenQuanYi Micro Hei" << "Noto Color Emoji";
    }
    q.setFamilies(families);
    q.setPointSizeF(f.size);
    q.setWeight(QFont::Weight(int(f.weight)));
    q.setItalic(f.italic);
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setKerning(true);
    return cache.emplace(key, q).first->second;
}

double Font::lineHeight() const
{
    QFontMetricsF m(toQt(*this), textDevice());
    return m.ascent() + m.descent() + m.leading();
}

double Font::ascent() const
{
    return QFontMetricsF(toQt(*this), textDevice()).ascent();
}

double Font::descent() const
{
    return QFontMetricsF(toQt(*this), textDevice()).descent();
}

} // namespace platform::kit
