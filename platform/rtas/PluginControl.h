#pragma once

// The controls an instance shows the host: each has an identifier, a 32-bit
// control value (the whole signed range spans the control's travel), a
// default, a number of steps, names of any length the host asks for and a
// text for any control value. The library owns the controls an instance
// adds.
//
// The current control value is written by the host's main thread and by the
// plug-in on any thread, and read anywhere: it is atomic.

#include <atomic>
#include <cstdint>
#include <string>

class CPluginControl
{
public:
    // The current value before anything sets it.
    static constexpr int32_t kUnsetValue = INT32_MIN;

    CPluginControl();
    CPluginControl(const CPluginControl&) = delete;
    CPluginControl& operator=(const CPluginControl&) = delete;
    virtual ~CPluginControl();

    virtual uint32_t GetID() const = 0;
    virtual int32_t GetDefaultValue() const = 0;
    virtual void SetDefaultValue(int32_t value) = 0;
    virtual int32_t GetStepsCount() const = 0;
    // The control value a typed text stands for: true with `value` set, or
    // false (value untouched) for a text the control does not understand.
    virtual bool TextToControlValue(const char* text, int32_t* value) const = 0;
    virtual bool AcceptsCharacter(char key) const = 0;
    // The name in at most `length` characters, with its terminating zero,
    // into `name`, which holds length + 1 bytes.
    virtual void WriteName(char* name, int32_t length) const = 0;
    virtual bool IsContinuous() const = 0;
    // The text of a control value, as WriteName.
    virtual void WriteValueText(char* text, int32_t length, int32_t value) const = 0;
    virtual bool IsAutomatable() const = 0;

    int32_t GetValue() const { return m_value.load(std::memory_order_acquire); }
    void SetValue(int32_t value) { m_value.store(value, std::memory_order_release); }

protected:
    // Copies `text` (at most `length` characters) with its terminating zero
    // into the host's buffer of length + 1 bytes; nothing for a null buffer
    // or a length below 1.
    static void CopyText(const std::string& text, char* buffer, int32_t length);

private:
    std::atomic<int32_t> m_value;
};

// A switch: off is the lowest control value, on the highest, so that any
// value above 0 counts as on.
class CPluginControl_OnOff : public CPluginControl
{
public:
    static constexpr int32_t kOff = INT32_MIN;
    static constexpr int32_t kOn = INT32_MAX;

    // `names`: the name's forms, longest first, joined by "\n".
    CPluginControl_OnOff(uint32_t id, const char* names, bool defaultOn, bool automatable);
    ~CPluginControl_OnOff() override;

    uint32_t GetID() const override { return m_id; }
    int32_t GetDefaultValue() const override { return m_defaultOn ? kOn : kOff; }
    void SetDefaultValue(int32_t value) override { m_defaultOn = value > 0; }
    int32_t GetStepsCount() const override { return 2; }
    // "on"/"off" in any letter case, "1"/"0".
    bool TextToControlValue(const char* text, int32_t* value) const override;
    bool AcceptsCharacter(char) const override { return true; }
    // The longest form that fits, else the shortest cut to the length.
    void WriteName(char* name, int32_t length) const override;
    bool IsContinuous() const override { return false; }
    // "on" or "off".
    void WriteValueText(char* text, int32_t length, int32_t value) const override;
    bool IsAutomatable() const override { return m_automatable; }

private:
    uint32_t m_id;
    std::string m_names;
    bool m_defaultOn;
    bool m_automatable;
};
