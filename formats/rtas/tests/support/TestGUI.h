#pragma once

// A small editor object for the tests of the editor window: opened in a
// native parent view, it fills that view with one colour (a custom view of
// its own), has a size the test sets, and counts its opens and closes. A
// left click on it grows it by kGrowWidth x kGrowHeight, as an editor that
// opens a panel does, so that a host that reaches it only through the
// screen can make it resize.

#include "audio/plugin/PluginGUI.h"

#include <cstdint>

namespace TavrelExt {
namespace RTASPlugin {
namespace Testing {

class CTestGUI : public Tavrel::Audio::Plugin::IPluginGUI
{
public:
    // The colour as 0xRRGGBB.
    static constexpr std::uint32_t kColour = 0x2080E0;
    static constexpr int kGrowWidth = 20;
    static constexpr int kGrowHeight = 10;

    CTestGUI();
    ~CTestGUI() override;

    void SetConnections(const Tavrel::Audio::Plugin::IPluginGUIConnections*) override {}
    bool Open(void* parent) override;
    void Close() override;
    void SetVisible(bool visible) override { m_visible = visible; }
    Tavrel::Core::C2DSize GetSize() const override { return m_size; }
    Tavrel::Core::IEventProvider& GetSizeChangedEvent() const override { return m_sizeChanged; }
    Tavrel::Core::IEventProvider& GetStateChangedEvent() const override { return m_stateChanged; }
    double GetOpacity() const override { return m_opacity; }
    Tavrel::Core::IEventProvider& GetOpacityChangedEvent() const override { return m_opacityChanged; }
    void BeginStateChange() override {}
    void EndStateChange() override {}
    bool Serialize(Tavrel::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Tavrel::Serialization::IReadDataStream&) override { return true; }

    // Changes the size and tells the listeners.
    void Resize(const Tavrel::Core::C2DSize& size);
    // Changes the opacity and tells the listeners.
    void SetOpacity(double opacity)
    {
        m_opacity = opacity;
        m_opacityChanged.Notify();
    }
    void* GetParent() const { return m_parent; }
    bool IsVisible() const { return m_visible; }
    int GetOpens() const { return m_opens; }
    int GetCloses() const { return m_closes; }
    // Whether Open refuses every parent, as an editor that cannot be built.
    void SetOpenFails(bool fails) { m_openFails = fails; }
    // Whether Open throws, as an editor whose construction throws.
    void SetOpenThrows(bool throws) { m_openThrows = throws; }
    // Set in the environment when the test plug-in makes its editor, the
    // editor's Open throws.
    static constexpr const char* kThrowingEditorVariable = "TAVREL_TEST_EDITOR_THROWS";

private:
    void RemoveView();

    Tavrel::Core::C2DSize m_size;
    void* m_parent = nullptr;
    void* m_view = nullptr; // one reference
    bool m_visible = false;
    bool m_openFails = false;
    bool m_openThrows = false;
    int m_opens = 0;
    int m_closes = 0;
    mutable Tavrel::Core::CEventProvider m_sizeChanged;
    mutable Tavrel::Core::CEventProvider m_stateChanged;
    double m_opacity = 1.0;
    mutable Tavrel::Core::CEventProvider m_opacityChanged;
};

} // namespace Testing
} // namespace RTASPlugin
} // namespace TavrelExt
