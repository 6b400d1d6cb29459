// The library's own handling of the editor view and of parameter blocks for
// the host.

#include "platform/rtas/EffectProcess.h"

void CProcess::GetViewSize(Rect* size)
{
    if (size != nullptr && m_view != nullptr)
        *size = m_view->GetRect();
}

CPlugInView* CProcess::CreateView() { return nullptr; }

void CProcess::AttachView(GrafPtr port)
{
    if (m_view != nullptr)
        m_view->SetPort(port);
}

CPlugInView* CProcess::OpenView()
{
    CPlugInView* view = CreateView();
    delete m_view;
    m_view = view;
    return m_view;
}

void CProcess::CloseView()
{
    AttachView(nullptr);
    delete m_view;
    m_view = nullptr;
}

int32_t CProcess::SendHostRequest(const void* block, int32_t length)
{
    if (m_host == nullptr || !m_host->RecordHostRequest(block, length))
        return kHostRequestRefused;
    return 0;
}
