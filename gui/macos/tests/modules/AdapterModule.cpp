// A module that carries its own copy of the native layer and adopts views
// with it, for unloading while an adopted view lives on.

#include "gui/macos/WidgetAdapter.h"
#include "gui/macos/WindowAdapter.h"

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

extern "C" __attribute__((visibility("default"))) void* TestModuleAdoptWindow(void* window)
{
    return Tavrel::GUI::OSX::GetOrAdoptWindow(window);
}
