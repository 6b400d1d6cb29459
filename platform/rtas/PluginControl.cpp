/*
 * Implements the text handling shared by controls and the two-state switch built on it. The switch
 * turns typed text into one of its two extreme values, and turns any value back into text by its
 * sign. Names and value texts both leave through CopyText, which does the cutting and termination.
 */
#include "platform/rtas/PluginControl.h"

#include <cstring>

namespace {

bool EqualsIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
    {
        const char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        const char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y)
            return false;
    }
    // At least one text has ended here, so this is true only if both have: "on" against "one"
    // compares the terminator with 'e' and fails.
    return *a == *b;
}

} // namespace

CPluginControl::CPluginControl() : m_value(kUnsetValue) {}

CPluginControl::~CPluginControl() = default;

void CPluginControl::CopyText(const std::string& text, char* buffer, int32_t length)
{
    if (buffer == nullptr || length < 1)
        return;
    // At most `length` characters are copied, so the zero lands at index `length` at the latest,
    // the last byte of the buffer.
    const std::size_t count = text.size() < static_cast<std::size_t>(length) ? text.size()
                                                                             : static_cast<std::size_t>(length);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
}

CPluginControl_OnOff::CPluginControl_OnOff(uint32_t id, const char* names, bool defaultOn, bool automatable)
    : m_id(id), m_names(names != nullptr ? names : ""), m_defaultOn(defaultOn), m_automatable(automatable)
{
    // Virtual calls in a constructor resolve to this class, so an override of GetDefaultValue
    // further down would not be used here.
    SetValue(GetDefaultValue());
}

CPluginControl_OnOff::~CPluginControl_OnOff() = default;

bool CPluginControl_OnOff::TextToControlValue(const char* text, int32_t* value) const
{
    if (text == nullptr || value == nullptr)
        return false;
    if (EqualsIgnoringCase(text, "on") || std::strcmp(text, "1") == 0)
    {
        *value = kOn;
        return true;
    }
    if (EqualsIgnoringCase(text, "off") || std::strcmp(text, "0") == 0)
    {
        *value = kOff;
        return true;
    }
    return false;
}

void CPluginControl_OnOff::WriteName(char* name, int32_t length) const
{
    std::string shortest;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = m_names.find('\n', start);
        const std::string form = m_names.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Takes the first form that fits, which is the longest only because the forms are ordered.
        // For "Bypass\nByp\nBp", length 4 gives "Byp"; length 1 fits none, and the last form is
        // cut to "B".
        if (form.size() <= static_cast<std::size_t>(length > 0 ? length : 0))
        {
            CopyText(form, name, length);
            return;
        }
        shortest = form;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    CopyText(shortest, name, length);
}

void CPluginControl_OnOff::WriteValueText(char* text, int32_t length, int32_t value) const
{
    // Zero counts as off, matching SetDefaultValue.
    CopyText(value > 0 ? "on" : "off", text, length);
}
