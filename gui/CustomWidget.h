#pragma once

// Full widgets that can be created: CCustomWidget, the base of widgets whose
// look and input the application supplies (by overriding GetGraphics and
// the three target getters), and CIsolationWidget, a plain container view
// that draws nothing and leaves every event to the platform's defaults.
// Both create a plain view of the platform's base view class inside their
// parent widget's view.

#include "gui/macos/NativeWidget.h"

namespace Tavrel {
namespace GUI {

class CCustomWidget : public CWidget
{
public:
    // The option is kept for the creation of the view; this platform does
    // not use it.
    explicit CCustomWidget(bool creationOption = false) : m_creationOption(creationOption) {}

    bool CreateInWidget(IWidget& parent) override;
    bool GetCreationOption() const { return m_creationOption; }

private:
    bool m_creationOption;
};

class CIsolationWidget : public CWidget
{
public:
    CIsolationWidget() = default;

    bool CreateInWidget(IWidget& parent) override;
    // In a native view that belongs to no framework widget (a host's).
    bool CreateInNativeView(NativeViewHandle parent) { return CreateNativeView(parent); }
};

} // namespace GUI
} // namespace Tavrel
