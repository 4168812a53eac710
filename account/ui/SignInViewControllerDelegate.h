#pragma once

// Told once when the account flow has closed after a completed sign-in (by e-mail, Apple, Google,
// a confirmed sign-up or a linked account). Not told when the learner cancels the flow. The
// implementer (the menu) outlives the flow it presents. Main thread.
class SignInViewControllerDelegate {
public:
    virtual ~SignInViewControllerDelegate() = default;
    virtual void onSignedIn() = 0;
};
