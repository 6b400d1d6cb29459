#include "gui/hosting/vst/VSTEditorAdapter.h"

#include "gui/NativeFacade.h"
#include "gui/macos/AutoreleasePoolScope.h"
#include "platform/appkit/EmbeddedXWindows.h"

#include <cstdint>

namespace Tavrel {
namespace Audio {
namespace VSTHost {

namespace {

// What a plug-in answers canDo "hasCockosViewAsConfig" with when it takes
// the view itself as its editor's parent.
constexpr VstIntPtr kTakesViewAnswer = static_cast<VstIntPtr>(0xbeef0000u);

// The side of the window of an editor that has not told its size yet.
constexpr int kUnknownSide = 64;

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
    : m_polling(true), m_effect(effect), m_size(0, 0), m_parent(nullptr), m_takesView(false), m_editorOpen(false),
      m_xWindow(0)
{
}

CVSTEditorAdapter::~CVSTEditorAdapter() { Close(); }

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
    const VstIntPtr answer =
        m_effect->dispatcher(m_effect, effCanDo, 0, 0, const_cast<char*>("hasCockosViewAsConfig"), 0.0f);
    m_takesView = answer == kTakesViewAnswer;
    OpenEditor();
    return true;
}

void CVSTEditorAdapter::OpenEditor()
{
    if (m_parent == nullptr || m_editorOpen)
        return;
    void* editorParent = m_parent;
    if (!m_takesView)
    {
        // Some plug-ins tell their size only once their editor is open; the
        // window needs a size of its own to be on the display at all.
        if (m_size.width <= 0 || m_size.height <= 0)
            SetSize(Core::C2DSize(kUnknownSide, kUnknownSide));
        m_xWindow = Platform::CreateEmbeddedXWindow(static_cast<NSView*>(m_parent));
        if (m_xWindow == 0)
            return;
        editorParent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(m_xWindow));
    }
    m_editorOpen = true;
    m_effect->dispatcher(m_effect, effEditOpen, 0, 0, editorParent, 0.0f);
    ReadRect();
}

void CVSTEditorAdapter::Close()
{
    CAutoreleasePoolScope pool;
    if (m_editorOpen)
        m_effect->dispatcher(m_effect, effEditClose, 0, 0, nullptr, 0.0f);
    m_editorOpen = false;
    m_parent = nullptr;
    if (m_xWindow != 0)
        Platform::DestroyEmbeddedXWindow(m_xWindow);
    m_xWindow = 0;
    SetSize(Core::C2DSize(0, 0));
}

void CVSTEditorAdapter::RefreshSize()
{
    OpenEditor();
    m_effect->dispatcher(m_effect, effIdle, 0, 0, nullptr, 0.0f);
    if (m_editorOpen)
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
    if (m_xWindow != 0 && m_parent != nullptr)
        Platform::FitEmbeddedXWindow(m_xWindow, static_cast<NSView*>(m_parent));
}

} // namespace VSTHost
} // namespace Audio
} // namespace Tavrel
