/*
 * Hands out the account service and repository: an object set by `override` wins, else a
 * function-local static made on first call and kept for the process. The repository's static is
 * always built over the process's own service, never over an overriding one.
 */
#include "account/AccountDI.h"

#include "account/ServerAccountService.h"
#include "core/AccountDefaults.h"
#include "core/DI.h"
#include "settings/SettingsDI.h"

namespace {

AccountService* g_service = nullptr;
AccountRepository* g_repository = nullptr;

ServerAccountService& processService()
{
    static ServerAccountService instance(AccountDefaults::shared(), SettingsDI::settingsDefaults());
    return instance;
}

AccountRepository& processRepository()
{
    static AccountRepository instance(processService(), AccountDefaults::shared(), &DI::remoteConfig());
    return instance;
}

} // namespace

AccountService& AccountDI::accountService() { return g_service ? *g_service : processService(); }

AccountRepository& AccountDI::accountRepository() { return g_repository ? *g_repository : processRepository(); }

void AccountDI::override(AccountService* service, AccountRepository* repository)
{
    g_service = service;
    g_repository = repository;
}
