/*
 * Builds and lays out the two account cells of the menu and binds their items. Both cells share
 * the main background, no selection highlight, a tinted avatar at the left and a fixed 64-point
 * height. The sign-in cell adds a button; the user cell adds an e-mail label and a tap on the
 * whole cell. On each bind the delegates copy the item's id, its text and the listener into the
 * reused cell, and taps report back through that listener with the bound id.
 */
#include "account/ui/AccountRows.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/Button.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"

#include <algorithm>

using namespace platform::kit;

namespace {

constexpr double kAvatarSize = 40;
constexpr double kRowHeight = 64;

void prepareCell(CustomizedTableViewCell& cell)
{
    cell.selectionStyle = CellSelectionStyle::None;
    cell.setBackgroundColor(ColorScheme::mainBackground());
}

ImageView* addAvatar(CustomizedTableViewCell& cell)
{
    ImageView* avatar = cell.contentView().addSubview(std::make_unique<ImageView>());
    avatar->setImage(Image::named("ic_avatar", kAvatarSize));
    avatar->setTintColor(ColorScheme::textLight());
    return avatar;
}

// Left inset 16, centred vertically: in a 64-high row, y = 32 - 20 = 12.
Rect avatarFrame(const Rect& bounds) { return { 16, bounds.midY() - kAvatarSize / 2, kAvatarSize, kAvatarSize }; }

} // namespace

SignInAdapterDelegateCell::SignInAdapterDelegateCell()
{
    prepareCell(*this);
    avatarImage = addAvatar(*this);
    signInButton = contentView().addSubview(std::make_unique<Button>());
    signInButton->setFont(Fonts::smallBold());
    signInButton->setTintColor(ColorScheme::mainAccent());
    signInButton->setAccessibilityIdentifier("menu_sign_in_button");
    // The cell owns the button, so the handler may hold the cell.
    signInButton->onTap([this] { signInClicked(); });
}

void SignInAdapterDelegateCell::signInClicked()
{
    // Until the cell is bound, itemId is empty and the listener is null, so a tap on a fresh cell
    // reports nothing.
    if (listener && itemId)
        listener->onSignInClicked(*itemId);
}

void SignInAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    avatarImage->setFrame(avatarFrame(b));
    Size button = signInButton->sizeThatFits({});
    // Content starts after the 16-point inset, the 40-point avatar and a 12-point gap: 16 + 40 +
    // 12 = 68.
    double left = 16 + kAvatarSize + 12;
    // The button keeps its natural width unless the row is too narrow: in a 320-wide row it is at
    // most 320 - 68 - 16 = 236 wide.
    signInButton->setFrame({ left, b.midY() - button.height / 2, std::min(button.width, b.width() - left - 16), button.height });
}

Size SignInAdapterDelegateCell::sizeThatFits(Size size) const { return { size.width, kRowHeight }; }

SignInAdapterDelegate::Item::Item(std::string id, std::string title)
    : ListItem(std::move(id))
    , title(std::move(title))
{
}

bool SignInAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = dynamic_cast<const Item*>(&other);
    // The same id and title count as unchanged content; an item of another type never matches.
    return o && o->id == id && o->title == title;
}

void SignInAdapterDelegate::bindItem(SignInAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.itemId = item.id;
    cell.listener = listener;
    cell.signInButton->setTitle(item.title);
    cell.setNeedsLayout();
}

UserAdapterDelegateCell::UserAdapterDelegateCell()
{
    prepareCell(*this);
    avatarImage = addAvatar(*this);
    emailLabel = contentView().addSubview(std::make_unique<Label>());
    emailLabel->setFont(Fonts::mediumText());
    emailLabel->setTextColor(ColorScheme::textNormal());
    // The cell owns its recogniser, so the handler may hold the cell.
    addGesture(std::make_unique<TapGestureRecognizer>([this](GestureRecognizer& g) {
        // Only a finished tap counts; other recogniser states, such as a cancelled touch, do
        // nothing.
        if (g.state() == GestureState::Ended)
            handleTap();
    }));
}

void UserAdapterDelegateCell::handleTap()
{
    if (listener)
        listener->onUserClicked(itemId);
}

void UserAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    avatarImage->setFrame(avatarFrame(b));
    double left = 16 + kAvatarSize + 12;
    Size label = emailLabel->sizeThatFits({ b.width() - left - 16, b.height() });
    // The label's width is clamped at zero, so a very narrow row gives no negative frame.
    emailLabel->setFrame({ left, b.midY() - label.height / 2, std::max(0.0, b.width() - left - 16), label.height });
}

Size UserAdapterDelegateCell::sizeThatFits(Size size) const { return { size.width, kRowHeight }; }

UserAdapterDelegate::Item::Item(std::string id, std::string email)
    : ListItem(std::move(id))
    , email(std::move(email))
{
}

bool UserAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = dynamic_cast<const Item*>(&other);
    return o && o->id == id && o->email == email;
}

void UserAdapterDelegate::bindItem(UserAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.emailLabel->setText(item.email);
    cell.listener = listener;
    cell.itemId = item.id;
    cell.setNeedsLayout();
}
