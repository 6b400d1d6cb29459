// A module that carries its own copy of the native layer and adopts views
// with it, for unloading while an adopted view lives on.

#include "gui/macos/WidgetAdapter.h"

extern "C" {

__attribute__((visibility("default"))) void* TestModuleAdopt(void* view)
{
    return Tavrel::GUI::OSX::GetOrAdoptWidget(view);
}

__attribute__((visibility("default"))) int TestModuleAdapterCount()
{
    return Tavrel::GUI::OSX::GetWidgetAdapterCount();
}

} // extern "C"
