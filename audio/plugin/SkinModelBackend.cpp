/*
 * Keeps the one registered backend pointer in an atomic, so registering and looking up may happen
 * on different threads; a later registration replaces the earlier one.
 */
#include "audio/plugin/SkinModelBackend.h"

#include <atomic>

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

std::atomic<ISkinModelBackend*>& Backend()
{
    static std::atomic<ISkinModelBackend*> backend{nullptr};
    return backend;
}

} // namespace

void RegisterSkinModelBackend(ISkinModelBackend* backend) { Backend().store(backend); }

ISkinModelBackend* GetSkinModelBackend() { return Backend().load(); }

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
