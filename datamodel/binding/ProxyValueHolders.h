#pragma once

// The value holders of the multi-thread parameter and string proxies. A
// proxy keeps two: the current value (what its readers see, changed on the
// proxy's thread only) and the pending value (the latest one taken on the
// source's thread). Each operation says on which side it runs.

#include "foundation/core/CharString.h"
#include "foundation/system/CriticalSection.h"

#include <atomic>
#include <cstring>

namespace Tavrel {
namespace DataModel {
namespace Objects {

// One number, exchanged between the two threads without a lock. Values are
// taken to be finite: NaN gets no particular treatment.
class CParamFloatValueHolder
{
public:
    typedef double ValueType;

    CParamFloatValueHolder() : m_value(0.0) {}
    CParamFloatValueHolder(const CParamFloatValueHolder&) = delete;
    CParamFloatValueHolder& operator=(const CParamFloatValueHolder&) = delete;

    double GetValue() const { return m_value.load(); }

    // Construction: the source's first value.
    void Initialize(double value) { m_value.store(value); }

    // Pending holder, source thread: takes the source's value; true when it
    // differs from the current one.
    bool TakeFromSource(double value, const CParamFloatValueHolder& current)
    {
        m_value.store(value);
        return value != current.GetValue();
    }

    // Current holder, proxy thread: takes the pending value over; true when
    // that changed it.
    bool TakeOver(const CParamFloatValueHolder& pending)
    {
        const double value = pending.GetValue();
        if (value == m_value.load())
            return false;
        m_value.store(value);
        return true;
    }

    // Current holder, proxy thread: a value written on the proxy side; true
    // when it differs.
    bool Replace(double value)
    {
        if (value == m_value.load())
            return false;
        m_value.store(value);
        return true;
    }

private:
    std::atomic<double> m_value;
};

// A text with a section of its own. A null text is held as the empty text.
// The pending holder's text is written and read under its section; the
// current holder's section guards the current text against the source
// thread's comparison (its own thread reads it without the section). Lock
// order: pending before current.
class CStringValueHolder
{
public:
    typedef const char* ValueType;

    CStringValueHolder() = default;
    CStringValueHolder(const CStringValueHolder&) = delete;
    CStringValueHolder& operator=(const CStringValueHolder&) = delete;

    // Current holder, its own thread: valid until the text next changes.
    const char* GetValue() const { return m_text.GetString(); }

    // Construction, on the source thread before the proxy is in use.
    void Initialize(const char* text)
    {
        Core::CAutoLock guard(m_section);
        m_text.Assign(text != nullptr ? text : "", false);
    }

    // Pending holder, source thread: takes the source's text (its buffer is
    // kept, so a text that fits allocates nothing); true when it differs
    // from the current one.
    bool TakeFromSource(const char* text, const CStringValueHolder& current)
    {
        Core::CAutoLock guard(m_section);
        m_text.Assign(text != nullptr ? text : "", false);
        Core::CAutoLock currentGuard(current.m_section);
        return std::strcmp(m_text.GetString(), current.m_text.GetString()) != 0;
    }

    // Current holder, proxy thread: takes the pending text over; true when
    // that changed it.
    bool TakeOver(const CStringValueHolder& pending)
    {
        {
            Core::CAutoLock guard(pending.m_section);
            m_scratch.Assign(pending.m_text, false);
        }
        return Replace(m_scratch.GetString());
    }

    // Current holder, proxy thread: a text written on the proxy side; true
    // when it differs.
    bool Replace(const char* text)
    {
        if (text == nullptr)
            text = "";
        if (std::strcmp(text, m_text.GetString()) == 0)
            return false;
        Core::CAutoLock guard(m_section);
        m_text.Assign(text, false);
        return true;
    }

private:
    Core::CCharString m_text;
    // The current holder's copy of the pending text, made under the pending
    // holder's section and compared without it.
    Core::CCharString m_scratch;
    mutable System::CCriticalSection m_section;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
