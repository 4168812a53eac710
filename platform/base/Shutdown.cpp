/*
 * One process-wide atomic flag, set by beginShutdown and read by isShuttingDown; it must be
 * lock-free so a signal handler may touch it.
 */
#include "platform/base/Shutdown.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<bool> g_shuttingDown { false };
static_assert(std::atomic<bool>::is_always_lock_free);
} // namespace

void beginShutdown() { g_shuttingDown.store(true, std::memory_order_release); }

bool isShuttingDown() { return g_shuttingDown.load(std::memory_order_acquire); }

void resetShutdownForTesting() { g_shuttingDown.store(false, std::memory_order_release); }

} // namespace platform
