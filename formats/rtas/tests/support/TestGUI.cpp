#include "formats/rtas/tests/support/TestGUI.h"

#include "foundation/system/Module.h"
#include "gui/macos/RuntimeClasses.h"
#include "platform/appkit/AppKit.h"
#include "platform/appkit/Services.h"

#include <stdexcept>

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

// The view class is this image's own: named after the image that holds this
// code (a plug-in that carries the test editor, or a test program) and
// disposed when the image goes, so that a copy of the plug-in loaded later
// never finds a class whose methods point into a copy that was unloaded.
struct CViewClass
{
    CViewClass();
    ~CViewClass()
    {
        if (cls != nullptr)
            Tavrel::GUI::OSX::DisposeRuntimeClass(cls);
    }
    CViewClass(const CViewClass&) = delete;
    CViewClass& operator=(const CViewClass&) = delete;

    Class cls = nullptr;
};

CViewClass::CViewClass()
{
    using namespace Tavrel::GUI::OSX;
    const Tavrel::System::CModule image = Tavrel::System::CModule::GetModuleOf(reinterpret_cast<const void*>(&DrawRect));
    Tavrel::Core::CCharString name("CTestGUI_FilledView");
    Tavrel::Core::CCharString suffix;
    suffix.Format("_%p", image.GetBaseAddress());
    name.Append(suffix);
    Class c = AllocateRuntimeClass(name.GetBuffer(), GetClassName(NSView::GetNativeClass()));
    if (c == nullptr)
        return;
    AddMethod(c, "drawRect:", &DrawRect);
    AddMethod<&MouseDown>(c, "mouseDown:");
    AddBindingVariable(c, kOwnerVariable);
    RegisterRuntimeClass(c);
    cls = c;
}

Class GetViewClass()
{
    // Made on first use, after the class registry it registers with, so it
    // is cleaned up before that registry, whichever way the image goes.
    static CViewClass viewClass;
    return viewClass.cls;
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
    if (m_openThrows)
        throw std::runtime_error("the test editor does not open");
    RemoveView();
    m_parent = m_openFails ? nullptr : parent;
    if (m_parent == nullptr)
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
