// The skin engine is one shared library that every module of the process
// uses, and it registers its skin model backend with the plug-in framework
// it links. A plug-in module carries a framework of its own, inside it: the
// module registers the same backend with that one when it loads, so that
// its instances build their plug-in models, and takes it back when it
// unloads.

#include "SkinEngine/model/SkinModelBackend.h"
#include "audio/plugin/SkinModelBackend.h"

namespace {

struct CSkinModelRegistration
{
    CSkinModelRegistration()
    {
        Tavrel::Audio::Plugin::RegisterSkinModelBackend(&Tavrel::AppEngine::CSkinModelBackend::GetShared());
    }
    ~CSkinModelRegistration()
    {
        if (Tavrel::Audio::Plugin::GetSkinModelBackend() == &Tavrel::AppEngine::CSkinModelBackend::GetShared())
            Tavrel::Audio::Plugin::RegisterSkinModelBackend(nullptr);
    }
} g_skinModelRegistration;

} // namespace
