/*
 * Shares one host pointer between threads; release and acquire publish its finished state.
 */
#include "platform/rtl/loop_host.h"

#include <atomic>

namespace {
std::atomic<TLoopHost*> g_host{nullptr};
}

TLoopHost* GetLoopHost() { return g_host.load(std::memory_order_acquire); }

void SetLoopHost(TLoopHost* host) { g_host.store(host, std::memory_order_release); }
