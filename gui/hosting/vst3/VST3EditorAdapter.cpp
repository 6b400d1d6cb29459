#include "gui/hosting/vst3/VST3EditorAdapter.h"

#include "gui/macos/AutoreleasePoolScope.h"
#include "platform/vst3/VST3Interface.h"

namespace Tavrel {
namespace Audio {
namespace VST3Host {

namespace {

// The hosting core makes its editors through this library while it is
// loaded.
struct CRegisterMaker
{
    CRegisterMaker() { SetVST3EditorMaker(&CVST3EditorAdapter::Make); }
    ~CRegisterMaker()
    {
        if (GetVST3EditorMaker() == &CVST3EditorAdapter::Make)
            SetVST3EditorMaker(nullptr);
    }
};
const CRegisterMaker s_registerMaker;

} // namespace

IVST3Editor* CVST3EditorAdapter::Make(Steinberg::IPlugView* view) { return new CVST3EditorAdapter(view); }

CVST3EditorAdapter::CVST3EditorAdapter(Steinberg::IPlugView* view) : m_view(view), m_size(0, 0), m_parent(nullptr)
{
    if (m_view != nullptr)
    {
        m_view->addRef();
        m_view->setFrame(this);
    }
}

CVST3EditorAdapter::~CVST3EditorAdapter()
{
    if (m_parent != nullptr && m_view != nullptr)
    {
        CAutoreleasePoolScope pool;
        m_view->removed();
    }
    m_parent = nullptr;
    SetSize(Core::C2DSize(0, 0));
    ReleaseView();
}

Steinberg::tresult CVST3EditorAdapter::queryInterface(const Steinberg::TUID iid, void** obj)
{
    if (obj == nullptr)
        return Steinberg::kInvalidArgument;
    if (Steinberg::IidEqual(iid, Steinberg::IPlugFrame::iid))
    {
        addRef();
        *obj = static_cast<Steinberg::IPlugFrame*>(this);
        return Steinberg::kResultOk;
    }
    return VST3FUnknown::queryInterface(iid, obj);
}

void CVST3EditorAdapter::SetSize(const Core::C2DSize& size)
{
    if (!(size != m_size))
        return;
    m_size = size;
    m_sizeChangedEvent.Notify();
}

void CVST3EditorAdapter::UpdateSize(const Steinberg::ViewRect& rect)
{
    SetSize(Core::C2DSize(rect.getWidth(), rect.getHeight()));
}

void CVST3EditorAdapter::ReadViewSize()
{
    Steinberg::ViewRect rect;
    if (m_view->getSize(&rect) == Steinberg::kResultOk)
        UpdateSize(rect);
}

Steinberg::tresult CVST3EditorAdapter::resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize)
{
    if (view == nullptr || view != m_view || newSize == nullptr)
        return Steinberg::kInvalidArgument;
    UpdateSize(*newSize);
    return Steinberg::kResultOk;
}

bool CVST3EditorAdapter::Open(void* parent)
{
    if (!IsViewSupported(m_view))
        return false;
    CAutoreleasePoolScope pool;
    if (m_parent != nullptr)
        Close();
    m_parent = parent;
    ReadViewSize();
    const bool attached = m_view->attached(parent, kPlatformTypeNSView) == Steinberg::kResultOk;
    ReadViewSize();
    return attached;
}

void CVST3EditorAdapter::Close()
{
    if (m_parent != nullptr && m_view != nullptr)
    {
        CAutoreleasePoolScope pool;
        m_view->removed();
    }
    m_parent = nullptr;
    SetSize(Core::C2DSize(0, 0));
}

void CVST3EditorAdapter::ReleaseView()
{
    if (m_view == nullptr)
        return;
    Steinberg::IPlugView* view = m_view;
    m_view = nullptr;
    view->setFrame(nullptr);
    view->release();
}

void CVST3EditorAdapter::Detach()
{
    Close();
    ReleaseView();
}

} // namespace VST3Host
} // namespace Audio
} // namespace Tavrel
