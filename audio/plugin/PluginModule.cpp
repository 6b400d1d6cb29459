#include "audio/plugin/PluginModule.h"

#include "audio/plugin/ProductHooks.h"
#include "foundation/core/CharString.h"
#include "foundation/system/CriticalSection.h"

// The hooks this code calls are referred to weakly: in a process without a
// product they are absent, and then null.
#pragma weak GetPluginPackageInfo
#pragma weak CreatePluginGUI
#pragma weak GetPluginProductInfo
#pragma weak GetDefaultOutputDataRefreshRate
#pragma weak GetPluginOptions

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

// An address inside this library, for a process without a product.
void FrameworkAnchor()
{
}

System::CCriticalSection& OverrideLock()
{
    static System::CCriticalSection lock;
    return lock;
}

Core::CCharString& Override()
{
    static Core::CCharString path;
    return path;
}

} // namespace

System::CModule GetPluginModule()
{
    if (&::GetPluginPackageInfo != nullptr)
        return System::CModule::GetModuleOf(reinterpret_cast<const void*>(&::GetPluginPackageInfo));
    return System::CModule::GetModuleOf(reinterpret_cast<const void*>(&FrameworkAnchor));
}

const IPackageInfo* GetProductPackageInfo()
{
    if (&::GetPluginPackageInfo == nullptr)
        return nullptr;
    return &::GetPluginPackageInfo();
}

bool FillDefinitionFromProduct(CAudioPluginDefinition& definition)
{
    if (&::GetPluginPackageInfo == nullptr || &::GetPluginProductInfo == nullptr ||
        &::GetDefaultOutputDataRefreshRate == nullptr || &::GetPluginOptions == nullptr)
        return false;
    // A process built without the product's editor (a renderer) has none.
    definition.gui = &::CreatePluginGUI != nullptr ? ::CreatePluginGUI() : nullptr;
    definition.productInfo = &::GetPluginProductInfo();
    definition.packageInfo = &::GetPluginPackageInfo();
    definition.refreshRate = ::GetDefaultOutputDataRefreshRate();
    definition.options = ::GetPluginOptions();
    return true;
}

void SetPluginDataPathOverride(const char* path)
{
    Core::CCharString text(path);
    // The folder is named without a trailing "/", as the computed one is.
    int length = text.GetLength();
    while (length > 1 && text.GetString()[length - 1] == '/')
        --length;
    text.Truncate(length);
    Core::CAutoLock guard(OverrideLock());
    Override() = text;
}

char* GetPluginDataPathOverride()
{
    Core::CAutoLock guard(OverrideLock());
    if (Override().GetLength() == 0)
        return nullptr;
    return Override().Duplicate();
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
