/*
 * Answers the host's questions about the view and passes view calls between the library's base
 * process and the view helper. Size queries and port changes reach the helper once one is adopted;
 * without it the base process alone answers. ResizeHostView works the other way: it sets the
 * library view's rectangle, then builds the fixed-layout request and hands it to the host.
 */
#include "formats/rtas/RTASPluginView.h"

#include "formats/rtas/RTASEffectProcess.h"
#include "formats/rtas/RTASViewHelper.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace TavrelExt {
namespace RTASPlugin {

namespace {

void Put32(unsigned char* block, std::size_t offset, uint32_t value) { std::memcpy(block + offset, &value, 4); }

int16_t ToRectCoordinate(int value)
{
    // Clamped before the cast, since a larger int would not fit: 40000 becomes 32767 and -5
    // becomes 0.
    return static_cast<int16_t>(std::min<int>(std::max<int>(value, 0), std::numeric_limits<int16_t>::max()));
}

} // namespace

Rect GetViewRectOfSize(int width, int height) { return Rect{0, 0, ToRectCoordinate(height), ToRectCoordinate(width)}; }

CRTASPluginView::~CRTASPluginView() = default;

void BuildWindowResizeRequest(int32_t hostProcessRef, unsigned char (&block)[kWindowResizeRequestBytes])
{
    // Bytes 24 to 35 are not written below, so their zeros come from here.
    std::memset(block, 0, sizeof(block));
    const uint32_t reference = static_cast<uint32_t>(hostProcessRef);
    Put32(block, 0, reference);
    Put32(block, 4, 0x53455456u);  // 'SETV'
    Put32(block, 8, 0x574E5253u);  // 'WNRS'
    Put32(block, 12, 0x4447444Eu); // 'DGDN'
    Put32(block, 16, 0x50726F63u); // 'Proc'
    Put32(block, 20, reference);
    const uint16_t length = static_cast<uint16_t>(kWindowResizeRequestBytes);
    std::memcpy(block + 36, &length, sizeof(length));
}

void CRTASEffectProcess::GetViewSize(Rect* size)
{
    if (m_viewHelper != nullptr && size != nullptr)
        m_viewHelper->GetViewSize(size);
    else
        CProcess::GetViewSize(size);
}

CPlugInView* CRTASEffectProcess::CreateView() { return new CRTASPluginView(m_core.GetGUI()); }

void CRTASEffectProcess::AttachView(GrafPtr port)
{
    // The base process sees the port first. A null port is passed on as well, and the helper takes
    // it as a detach.
    CProcess::AttachView(port);
    if (m_viewHelper != nullptr)
        m_viewHelper->AttachToHostWindow(port);
}

void CRTASEffectProcess::AdoptViewHelper(std::unique_ptr<IRTASViewHelper> helper) { m_viewHelper = std::move(helper); }

bool CRTASEffectProcess::ResizeHostView(int width, int height)
{
    CPlugInView* view = GetPlugInView();
    if (view == nullptr)
        return false;
    view->SetRect(GetViewRectOfSize(width, height));
    unsigned char block[kWindowResizeRequestBytes];
    BuildWindowResizeRequest(GetHostProcessRef(), block);
    // What the host does with the request is its own matter.
    SendHostRequest(block, static_cast<int32_t>(sizeof(block)));
    // True means a view existed and the request was sent, not that the host agreed.
    return true;
}

} // namespace RTASPlugin
} // namespace TavrelExt
