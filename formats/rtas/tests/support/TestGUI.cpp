#include "formats/rtas/tests/support/TestGUI.h"

#include "gui/macos/RuntimeClasses.h"
#include "platform/appkit/AppKit.h"
#include "platform/appkit/Services.h"

using namespace Tavrel::Platform;

namespace TavrelExt {
namespace RTASPlugin {
namespace Testing {

namespace {

void DrawRect(id self, SEL, NSRect)
{
    const CGFloat red = ((CTestGUI::kColour >> 16) & 0xFF) / 255.0;
    const CGFloat green = ((CTestGUI::kColour >> 8) & 0xFF) / 255.0;
    const CGFloat blue = (CTestGUI::kColour & 0xFF) / 255.0;
    Send<void>(Send<id>(NSColor::GetNativeClass(), "colorWithDeviceRed:green:blue:alpha:", red, green, blue, CGFloat(1)),
               "setFill");
    NSRectFill(Send<NSRect>(self, "bounds"));
}

const char* const kOwnerVariable = "m_testGUIOwner";

void MouseDown(id self, SEL, NSEvent*)
{
    void* owner = nullptr;
    object_getInstanceVariable(self, kOwnerVariable, &owner);
    if (CTestGUI* gui = static_cast<CTestGUI*>(owner))
        gui->Resize(Tavrel::Core::C2DSize(gui->GetSize().width + CTestGUI::kGrowWidth,
                                          gui->GetSize().height + CTestGUI::kGrowHeight));
}

// Named after the image that holds this code: a plug-in that carries the
// test editor may be loaded and unloaded, and its class goes with it.
Class GetViewClass()
{
    static Class cls = [] {
        using namespace Tavrel::GUI::OSX;
        char* name = MakeUniqueClassName("CTestGUI_FilledView");
        Class c = GetClassByName(name);
        if (c == nullptr)
        {
            c = AllocateRuntimeClass(name, GetClassName(NSView::GetNativeClass()));
            AddMethod(c, "drawRect:", &DrawRect);
            AddMethod(c, "mouseDown:", &MouseDown);
            AddBindingVariable(c, kOwnerVariable);
            RegisterRuntimeClass(c);
        }
        delete[] name;
        return c;
    }();
    return cls;
}

} // namespace

CTestGUI::CTestGUI() : m_size(120, 80) {}

CTestGUI::~CTestGUI() { RemoveView(); }

void CTestGUI::RemoveView()
{
    if (m_view == nullptr)
        return;
    id view = static_cast<id>(m_view);
    object_setInstanceVariable(view, kOwnerVariable, nullptr);
    Send<void>(view, "removeFromSuperview");
    Send<void>(view, "release");
    m_view = nullptr;
}

bool CTestGUI::Open(void* parent)
{
    ++m_opens;
    RemoveView();
    m_parent = parent;
    if (parent == nullptr)
        return false;
    id view = Send<id>(Send<id>(GetViewClass(), "alloc"), "initWithFrame:",
                       NSMakeRect(0, 0, m_size.width, m_size.height));
    object_setInstanceVariable(view, kOwnerVariable, this);
    Send<void>(static_cast<id>(parent), "addSubview:", view);
    m_view = view;
    return true;
}

void CTestGUI::Close()
{
    ++m_closes;
    RemoveView();
    m_parent = nullptr;
}

void CTestGUI::Resize(const Tavrel::Core::C2DSize& size)
{
    m_size = size;
    if (m_view != nullptr)
        Send<void>(static_cast<id>(m_view), "setFrameSize:", NSMakeSize(size.width, size.height));
    m_sizeChanged.Notify();
}

} // namespace Testing
} // namespace RTASPlugin
} // namespace TavrelExt
