// A plug-in of its own for the clipboard tests: it carries its own copy of
// the clipboard code (and of the process-wide clipboard object), as a
// plug-in built apart from the host does.

#include "serialization/Clipboard.h"

extern "C" __attribute__((visibility("default"))) int ClipboardModuleChangeCount()
{
    return Tavrel::System::GetClipboard()->GetChangeCount();
}

extern "C" __attribute__((visibility("default"))) bool ClipboardModuleClear()
{
    return Tavrel::System::GetClipboard()->Clear();
}

extern "C" __attribute__((visibility("default"))) void* ClipboardModuleInstance()
{
    return Tavrel::System::GetClipboard();
}

extern "C" __attribute__((visibility("default"))) bool ClipboardModulePut(const char* text, const char* type)
{
    return Tavrel::System::GetClipboard()->SetData(text, static_cast<int>(__builtin_strlen(text)), type);
}
