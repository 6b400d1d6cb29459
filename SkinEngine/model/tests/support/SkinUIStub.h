#pragma once

// A loaded skin that keeps nothing, for fakes that care about a few of its
// operations only: the lists ignore what they get, the gesture counts as
// ISkinUI says, and the model is the derived class's.

#include "SkinEngine/model/UICollectionItems.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace ModelTests {

class CSkinUIStub : public virtual AppEngine::ISkinUI
{
public:
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_begin; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_end; }
    bool IsCaptured() const override { return m_captures > 0; }
    void BeginCapture() override
    {
        if (m_captures++ == 0)
            m_begin.Notify();
    }
    void EndCapture() override
    {
        if (m_captures > 0 && --m_captures == 0)
            m_end.Notify();
    }
    void AddFontFile(const char*) override {}
    void AddOwnedObject(GUI::IObject*) override {}
    void AddOwnedWidget(GUI::IWidget*) override {}
    void AddLightWidget(GUI::ILightWidget*) override {}
    void AddLayoutCell(Layout::ILayoutCell*) override {}
    void AddTableRow(Layout::ITableLayoutRow*) override {}
    void AddCloseCommand(Core::ICommand* command) override { delete command; }
    void AddCaptureSource(Core::IConstCapture*) override {}
    void RemoveCaptureSource(Core::IConstCapture*) override {}
    int GetRefreshPriority() const override { return 0; }
    void SetRefreshPriority(int) override {}
    void Disconnect() override {}

private:
    mutable Core::CEventProvider m_begin;
    mutable Core::CEventProvider m_end;
    int m_captures = 0;
};

} // namespace ModelTests
} // namespace Tavrel
