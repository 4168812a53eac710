/*
 * Keeps the process-wide table pointer in an atomic, so installing it and reading it need no lock.
 */
#include "core/SettingsTable.h"

#include <atomic>

namespace {
std::atomic<SettingsTable*> g_shared { nullptr };
}

SettingsTable* SettingsTable::shared()
{
    return g_shared.load(std::memory_order_acquire);
}

void SettingsTable::setShared(SettingsTable* table)
{
    g_shared.store(table, std::memory_order_release);
}
