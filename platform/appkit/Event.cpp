#include "platform/appkit/AppKit.h"

using namespace Tavrel::Platform;

namespace {

NSPoint s_mouseLocation{0, 0};

NSPoint MouseLocation(id, SEL) { return NSEvent::GetMouseLocation(); }

} // namespace

NSEvent::NSEvent(Class cls) : CObject(cls) {}

NSEvent::~NSEvent()
{
    if (characters != nullptr)
        characters->Release();
    if (charactersIgnoringModifiers != nullptr)
        charactersIgnoringModifiers->Release();
    if (window != nullptr)
        window->Release();
}

Class NSEvent::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSEvent::BuildClass()
{
    Class cls = AllocateNativeClass<NSEvent>("NSEvent", GetRootClass());
    AddMethod<&NSEvent::Type>(cls, "type");
    AddMethod<&NSEvent::ModifierFlags>(cls, "modifierFlags");
    AddMethod<&NSEvent::LocationInWindow>(cls, "locationInWindow");
    AddMethod<&NSEvent::Characters>(cls, "characters");
    AddMethod<&NSEvent::CharactersIgnoringModifiers>(cls, "charactersIgnoringModifiers");
    AddMethod<&NSEvent::ClickCount>(cls, "clickCount");
    AddMethod<&NSEvent::ButtonNumber>(cls, "buttonNumber");
    AddMethod<&NSEvent::DeltaX>(cls, "deltaX");
    AddMethod<&NSEvent::DeltaY>(cls, "deltaY");
    AddMethod<&NSEvent::KeyCode>(cls, "keyCode");
    AddMethod<&NSEvent::Timestamp>(cls, "timestamp");
    AddMethod<&NSEvent::Window>(cls, "window");
    AddMethod(object_getClass(cls), "mouseLocation", &MouseLocation);
    objc_registerClassPair(cls);
    return cls;
}

void NSEvent::SetWindow(NSWindow* newWindow)
{
    if (newWindow != nullptr)
        newWindow->Retain();
    if (window != nullptr)
        window->Release();
    window = newWindow;
}

void NSEvent::SetCharacters(const std::u16string& text, const std::u16string& ignoringModifiers)
{
    NSString* made = NSString::CreateWithUnits(text);
    NSString* madeIgnoring = NSString::CreateWithUnits(ignoringModifiers);
    if (characters != nullptr)
        characters->Release();
    if (charactersIgnoringModifiers != nullptr)
        charactersIgnoringModifiers->Release();
    characters = made;
    charactersIgnoringModifiers = madeIgnoring;
}

NSPoint NSEvent::GetMouseLocation() { return s_mouseLocation; }

void NSEvent::SetMouseLocation(NSPoint location) { s_mouseLocation = location; }

static const bool s_eventClassMade = NSEvent::GetNativeClass() != nullptr && NSApplication::GetNativeClass() != nullptr;
