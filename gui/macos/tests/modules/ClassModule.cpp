// A module that carries its own copy of the native layer's class code, for
// loading twice from two paths.

#include "gui/macos/RuntimeClasses.h"
#include "platform/appkit/AppKit.h"

using namespace Tavrel::GUI::OSX;

namespace {

int s_marker = 0;

void* Marker(id, SEL) { return &s_marker; }

Class Build(Class superclass, const char* fullName)
{
    Class cls = AllocateRuntimeClass(fullName, GetClassName(superclass));
    Tavrel::Platform::AddMethod(cls, "moduleMarker", &Marker);
    AddBindingVariable(cls, GetWidgetBindingName());
    RegisterRuntimeClass(cls);
    return cls;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) const char* TestModuleMakeViewClass()
{
    return class_getName(GetOrBuildRuntimeClass("CWidget", NSView::GetNativeClass(), &Build));
}

__attribute__((visibility("default"))) void* TestModuleMarker() { return &s_marker; }

__attribute__((visibility("default"))) const char* TestModuleBindingName() { return GetWidgetBindingName(); }

} // extern "C"
