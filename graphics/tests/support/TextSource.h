#pragma once

// An observable text for drawers under test: every SetValue notifies.

#include <string>

#include "foundation/core/EventProvider.h"
#include "foundation/core/Value.h"

namespace Tavrel {
namespace Graphics {
namespace Testing {

class CTextSource : public Core::TIConstValue<const char*>
{
public:
    explicit CTextSource(const char* text) : m_text(text) {}

    Core::IEventProvider& GetValueChangedEvent() const override { return m_changed; }
    const char* GetValue() const override { return m_text.c_str(); }

    void SetValue(const char* text)
    {
        m_text = text;
        m_changed.Notify();
    }

    bool HasListeners() const { return m_changed.HasListeners(); }

private:
    std::string m_text;
    mutable Core::CEventProvider m_changed;
};

} // namespace Testing
} // namespace Graphics
} // namespace Tavrel
