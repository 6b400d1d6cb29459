#include "gui/hosting/vst/VSTEditorAdapter.h"

#include "gui/NativeFacade.h"
#include "gui/hosting/CarbonChildWindow.h"
#include "gui/macos/AutoreleasePoolScope.h"
#include "platform/carbon/Windows.h"

namespace Tavrel {
namespace Audio {
namespace VSTHost {

namespace {

// What a plug-in answers canDo "hasCockosViewAsConfig" with when it takes
// the view itself as its editor's parent.
constexpr VstIntPtr kTakesViewAnswer = static_cast<VstIntPtr>(0xbeef0000u);

// The hosting core makes its editors through this library while it is
// loaded.
struct CRegisterMaker
{
    CRegisterMaker() { SetVSTEditorMaker(&CVSTEditorAdapter::Make); }
    ~CRegisterMaker()
    {
        if (GetVSTEditorMaker() == &CVSTEditorAdapter::Make)
            SetVSTEditorMaker(nullptr);
    }
};
const CRegisterMaker s_registerMaker;

} // namespace

IVSTEditor* CVSTEditorAdapter::Make(AEffect* effect) { return new CVSTEditorAdapter(effect); }

CVSTEditorAdapter::CVSTEditorAdapter(AEffect* effect)
    : m_polling(true), m_effect(effect), m_size(0, 0), m_parent(nullptr), m_carbonWindow(nullptr),
      m_visibilityCommand(this, &CVSTEditorAdapter::OnParentVisibilityChanged)
{
    m_notifier.GetVisibleEventProvider().Connect(m_visibilityCommand);
}

CVSTEditorAdapter::~CVSTEditorAdapter()
{
    m_notifier.GetVisibleEventProvider().DisconnectAll(&m_visibilityCommand);
    Close();
}

void CVSTEditorAdapter::ReadRect()
{
    ERect* rect = nullptr;
    m_effect->dispatcher(m_effect, effEditGetRect, 0, 0, &rect, 0.0f);
    if (rect != nullptr)
        SetSize(Core::C2DSize(rect->right - rect->left, rect->bottom - rect->top));
}

bool CVSTEditorAdapter::Open(void* parent)
{
    CAutoreleasePoolScope pool;
    Close();
    ReadRect();
    m_parent = parent;

    void* editorParent = parent;
    const VstIntPtr answer =
        m_effect->dispatcher(m_effect, effCanDo, 0, 0, const_cast<char*>("hasCockosViewAsConfig"), 0.0f);
    if (answer != kTakesViewAnswer)
    {
        NSView* view = static_cast<NSView*>(parent);
        m_carbonWindow = GUI::CreateCarbonChildWindow(view, m_size);
        editorParent = GUI::GetCarbonWindowRef(m_carbonWindow);
        GUI::FitCarbonWindowToWidget(m_carbonWindow, view);
        m_notifier.SetWindow(static_cast<NSWindow*>(GUI::GetNativeViewWindow(parent)));
    }
    m_effect->dispatcher(m_effect, effEditOpen, 0, 0, editorParent, 0.0f);
    ReadRect();

    if (m_carbonWindow != nullptr && m_parent != nullptr)
    {
        GUI::FitCarbonWindowToWidget(m_carbonWindow, static_cast<NSView*>(m_parent));
        FollowOwnerVisibility();
    }
    return true;
}

void CVSTEditorAdapter::Close()
{
    CAutoreleasePoolScope pool;
    if (m_parent != nullptr)
    {
        m_effect->dispatcher(m_effect, effEditClose, 0, 0, nullptr, 0.0f);
        m_parent = nullptr;
    }
    m_notifier.SetWindow(nullptr);
    GUI::CloseCarbonChildWindow(m_carbonWindow);
    SetSize(Core::C2DSize(0, 0));
}

void CVSTEditorAdapter::RefreshSize()
{
    m_effect->dispatcher(m_effect, effIdle, 0, 0, nullptr, 0.0f);
    m_effect->dispatcher(m_effect, effEditIdle, 0, 0, nullptr, 0.0f);
    if (m_polling.load())
        ReadRect();
}

void CVSTEditorAdapter::SetSize(const Core::C2DSize& size)
{
    if (!(size != m_size))
        return;
    m_size = size;
    m_sizeChangedEvent.Notify();
    if (m_carbonWindow != nullptr && m_parent != nullptr)
        GUI::FitCarbonWindowToWidget(m_carbonWindow, static_cast<NSView*>(m_parent));
}

void CVSTEditorAdapter::FollowOwnerVisibility() { GUI::FollowCarbonOwnerVisibility(m_carbonWindow); }

void CVSTEditorAdapter::OnParentVisibilityChanged()
{
    if (m_carbonWindow != nullptr)
        FollowOwnerVisibility();
}

} // namespace VSTHost
} // namespace Audio
} // namespace Tavrel
