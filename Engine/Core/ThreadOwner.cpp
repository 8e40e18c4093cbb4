/*
 * Passes the entry name of a failed thread check to one process-wide handler, held in an atomic
 * since the check fails on whichever thread made the call.
 */
#include "Engine/Core/ThreadOwner.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace Engine {

namespace {

void Abort(const char* entry)
{
    std::fprintf(stderr, "%s was called off its owning thread\n", entry);
    std::abort();
}

std::atomic<ThreadOwner::Handler> g_handler{&Abort};

} // namespace

ThreadOwner::Handler ThreadOwner::SetHandler(Handler handler)
{
    return g_handler.exchange(handler ? handler : &Abort);
}

void ThreadOwner::Violated(const char* entry)
{
    g_handler.load()(entry);
}

} // namespace Engine
