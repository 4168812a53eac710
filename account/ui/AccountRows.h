/*
 * Declares the cells, row delegates and listener interfaces for the menu's sign-in and user rows.
 * Each delegate holds a fixed listener pointer that its bindItem copies into the cell. The cell
 * then calls that listener with the id bound last, so a reused cell reports the row it currently
 * shows.
 */
#pragma once

#include "ui/RowDelegate.h"

#include <optional>
#include <string>

namespace platform::kit {
class Button;
class ImageView;
class Label;
}

// The menu's two account rows: "sign in" while nobody is signed in (only its button reacts) and
// the signed-in user's e-mail (a tap anywhere on it). Cells are owned by the table, delegates by
// the menu's adapter; the listener is the menu, which outlives both. Main thread.

class SignInAdapterDelegateListener {
public:
    virtual ~SignInAdapterDelegateListener() = default;
    virtual void onSignInClicked(const std::string& itemId) = 0;
};

class UserAdapterDelegateListener {
public:
    virtual ~UserAdapterDelegateListener() = default;
    virtual void onUserClicked(const std::string& itemId) = 0;
};

class SignInAdapterDelegateCell : public CustomizedTableViewCell {
public:
    SignInAdapterDelegateCell();
    const char* className() const override { return "SignInAdapterDelegateCell"; }

    platform::kit::ImageView* avatarImage = nullptr;
    platform::kit::Button* signInButton = nullptr;
    SignInAdapterDelegateListener* listener = nullptr;
    // Optional, unlike the user cell's id, so an unbound sign-in cell can tell that it has no row
    // yet and stays silent on a tap.
    std::optional<std::string> itemId;

    void signInClicked();
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class SignInAdapterDelegate : public RowDelegate<SignInAdapterDelegate, SignInAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::string title);
        std::string title; // the button's
        bool isContentTheSame(const ListItem& other) const override;
    };

    explicit SignInAdapterDelegate(SignInAdapterDelegateListener* listener) : listener(listener) { }
    // The const pointer fixes the listener for the delegate's life. It may be null, in which case
    // bound cells get null and ignore taps.
    SignInAdapterDelegateListener* const listener;

    std::string identifier() const override { return "SignInAdapterDelegate"; }
    // isUpdate is ignored: a fresh bind and an update set the same fields.
    void bindItem(SignInAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

class UserAdapterDelegateCell : public CustomizedTableViewCell {
public:
    UserAdapterDelegateCell();
    const char* className() const override { return "UserAdapterDelegateCell"; }

    platform::kit::ImageView* avatarImage = nullptr;
    platform::kit::Label* emailLabel = nullptr;
    UserAdapterDelegateListener* listener = nullptr;
    // Empty until bound; the listener is also null until then, so an unbound cell reports nothing.
    std::string itemId;

    void handleTap();
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class UserAdapterDelegate : public RowDelegate<UserAdapterDelegate, UserAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::string email);
        std::string email;
        bool isContentTheSame(const ListItem& other) const override;
    };

    explicit UserAdapterDelegate(UserAdapterDelegateListener* listener) : listener(listener) { }
    UserAdapterDelegateListener* const listener;

    std::string identifier() const override { return "UserAdapterDelegate"; }
    void bindItem(UserAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};
