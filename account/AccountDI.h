#pragma once

class AccountRepository;
class AccountService;

// The account layer's shared services, each made once on first use and kept for the life of the
// process. Tests replace them with `override`, whose objects they own and keep while in use.
class AccountDI {
public:
    AccountDI() = delete;

    // Over the shared AccountDefaults and settings; the API base as configured at first use.
    static AccountService& accountService();
    static AccountRepository& accountRepository();

    // Replaces the shared service and repository (nullptr: back to the process's own). Main thread.
    static void override(AccountService* service, AccountRepository* repository);
};
