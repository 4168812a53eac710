#pragma once

#include "platform/kit/AttributedText.h"
#include "platform/kit/Color.h"
#include "platform/kit/Font.h"
#include "platform/kit/Image.h"
#include "ui/RowDelegate.h"

#include <any>
#include <functional>
#include <optional>
#include <string>

namespace platform::kit {
class ImageView;
class Label;
class TextView;
}

// The rows that only show text: plain or attributed text, section titles, text from HTML with
// links, an icon beside a text, and the attribution line. Cells are built in code and owned by the
// table; delegates by the list's adapter. Main thread.

class TextAdapterDelegateCell : public CustomizedTableViewCell {
public:
    TextAdapterDelegateCell();
    const char* className() const override { return "TextAdapterDelegateCell"; }
    platform::kit::Label* textView = nullptr;
    double marginLeft = 16;
    double marginRight = 16;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class TextAdapterDelegate : public RowDelegate<TextAdapterDelegate, TextAdapterDelegateCell> {
public:
    // The cell's background style.
    struct CellBackground {
        enum class Kind { Custom, Foreground, DialogForeground, Clear } kind = Kind::Clear;
        platform::kit::Color color; // Custom only
        static CellBackground custom(platform::kit::Color c) { return { Kind::Custom, c }; }
        static CellBackground foreground() { return { Kind::Foreground, {} }; }
        static CellBackground dialogForeground() { return { Kind::DialogForeground, {} }; }
        static CellBackground clear() { return { Kind::Clear, {} }; }
        bool operator==(const CellBackground& o) const { return kind == o.kind && (kind != Kind::Custom || color == o.color); }
    };

    class Item : public ListItem {
    public:
        Item(std::string id, platform::kit::Font font, std::optional<std::string> text = std::nullopt,
            std::optional<platform::kit::AttributedText> attributedText = std::nullopt,
            std::optional<platform::kit::Color> textColor = std::nullopt, CellBackground background = CellBackground::clear(),
            platform::kit::TextAlignment textAlignment = platform::kit::TextAlignment::Left, double marginLeft = 16,
            double marginRight = 16, bool hasBottomDivider = false);
        std::optional<std::string> text;
        std::optional<platform::kit::AttributedText> attributedText;
        std::optional<platform::kit::Color> textColor;
        CellBackground background;
        platform::kit::Font font;
        platform::kit::TextAlignment textAlignment;
        double marginLeft;
        double marginRight;
        bool hasBottomDivider; // carried, neither compared nor applied
        bool isContentTheSame(const ListItem& other) const override;
    };

    std::string identifier() const override { return "TextAdapterDelegate"; }
    void bindItem(TextAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

class TitleAdapterDelegateCell : public CustomizedTableViewCell {
public:
    TitleAdapterDelegateCell();
    const char* className() const override { return "TitleAdapterDelegateCell"; }
    platform::kit::Label* titleLabel = nullptr;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class TitleAdapterDelegate : public RowDelegate<TitleAdapterDelegate, TitleAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::string title);
        std::string title;
        bool isContentTheSame(const ListItem& other) const override;
    };
    // Titles longer than this many characters take the smaller bold font.
    static constexpr size_t kLongTitle = 27;
    std::string identifier() const override { return "TitleAdapterDelegate"; }
    void bindItem(TitleAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

class TextHtmlAdapterDelegateCell : public CustomizedTableViewCell {
public:
    TextHtmlAdapterDelegateCell();
    const char* className() const override { return "TextHtmlAdapterDelegateCell"; }
    platform::kit::TextView* textView = nullptr;
    // The text as shown: the item's text with the row's font, colours and openable links.
    platform::kit::AttributedText shownText;
    double paddingLeft = 0;
    double paddingRight = 0;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
    // Return and Space open the text's one link, or offer its links by their words: a key cannot
    // point at one as a tap does.
    bool keyCommand(const std::string& key) override;
};

// Text built from HTML through the toolkit's safe subset. A tapped link opens only when it is an
// http, https or mailto address.
class TextHtmlAdapterDelegate : public RowDelegate<TextHtmlAdapterDelegate, TextHtmlAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, platform::kit::AttributedText attrStringFromHtml, platform::kit::Color backgroundColor,
            platform::kit::Font font, bool hasPadding = false, std::optional<platform::kit::Color> textColor = std::nullopt);
        platform::kit::AttributedText attrStringFromHtml;
        bool hasPadding;
        std::optional<platform::kit::Color> textColor;
        platform::kit::Color backgroundColor;
        platform::kit::Font font;
        bool isContentTheSame(const ListItem& other) const override;
    };
    // Parses `html` with the toolkit's safe subset (links limited to http, https and mailto).
    static platform::kit::AttributedText attributedTextFromHtml(const std::string& html, const platform::kit::Font& font);
    // Whether a link may be opened: http, https and mailto addresses only.
    static bool isOpenableLink(const std::string& url);
    // Opens a tapped link; the default hands allowed links to the platform. Tests replace it.
    static std::function<void(const std::string& url)>& linkOpener();
    // The text as a row shows it: all in `font`, openable links in the accent colour and
    // underlined, other links dropped, the rest in `textColor` when given (else as it came).
    static platform::kit::AttributedText shownText(const platform::kit::AttributedText& text, const platform::kit::Font& font,
        const std::optional<platform::kit::Color>& textColor);
    // Hands a link tapped in `view` to linkOpener when it is openable; the view itself opens none.
    static void routeLinkTaps(platform::kit::TextView& view);

    std::string identifier() const override { return "TextHtmlAdapterDelegate"; }
    void bindItem(TextHtmlAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

class TextWithImageTopAlignedAdapterDelegateCell : public CustomizedTableViewCell {
public:
    TextWithImageTopAlignedAdapterDelegateCell();
    const char* className() const override { return "TextWithImageTopAlignedAdapterDelegateCell"; }
    platform::kit::Label* textView = nullptr;
    platform::kit::ImageView* customImageView = nullptr;
    double imageLeftPadding = 16;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class TextWithImageTopAlignedAdapterDelegate
    : public RowDelegate<TextWithImageTopAlignedAdapterDelegate, TextWithImageTopAlignedAdapterDelegateCell> {
public:
    enum class TextStyle { Regular, RegularBold };
    class Item : public ListItem {
    public:
        Item(std::string id, std::string text, platform::kit::Image image, TextStyle textStyle, double textAlpha,
            double imageLeftPadding);
        std::string text;
        platform::kit::Image image;
        TextStyle textStyle;
        double textAlpha;
        double imageLeftPadding;
        bool isContentTheSame(const ListItem& other) const override;
    };
    std::string identifier() const override { return "TextWithImageTopAlignedAdapterDelegate"; }
    void bindItem(TextWithImageTopAlignedAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

class PoweredByAdapterDelegateCell : public CustomizedTableViewCell {
public:
    PoweredByAdapterDelegateCell();
    const char* className() const override { return "PoweredByAdapterDelegateCell"; }
    platform::kit::Label* textView = nullptr;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class PoweredByAdapterDelegate : public RowDelegate<PoweredByAdapterDelegate, PoweredByAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::string text, std::any payload = {});
        std::string text;
        std::any payload; // read back by the screen; not compared
        bool isContentTheSame(const ListItem& other) const override;
    };
    std::string identifier() const override { return "PoweredByAdapterDelegate"; }
    void bindItem(PoweredByAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

// A title with an optional subtitle, dequeued by its users under "TitleCell".
class TitleCell : public CustomizedTableViewCell {
public:
    TitleCell();
    const char* className() const override { return "TitleCell"; }
    platform::kit::Label* titleView = nullptr;
    platform::kit::Label* subtitleView = nullptr;
    double titleBottomMargin = 0;
    // Shows the subtitle (8 pt below the title) or hides it for an absent or empty text.
    void setSubtitle(const std::optional<std::string>& text);
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};
