#pragma once

// The plug-in's about box: a small utility panel whose whole content is the
// about skin, loaded by a skin widget when the window is created. The
// window is titled "About " and the product's name; the skin reads the
// product's texts as the defines SOFTWARE_NAME, SOFTWARE_VERSION,
// SOFTWARE_COPYRIGHT and SOFTWARE_COMMENT (set last, so they win over
// equally named ones the owner defined), and finds the action
// "CloseWindow", which closes the panel once the action has returned. The
// window takes the skin's size, and follows it when the skin resizes.
// Escape and the close box close it too.
//
// The owner sets the product and its own defines, creates the window,
// runs it with RunModal (which returns when the window closes) and
// destroys the dialog. GUI thread only.

#include "SkinEngine/ui/SkinWidget.h"
#include "datamodel/objects/ProductInfo.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "gui/macos/NativeWindow.h"

namespace Tavrel {
namespace AppEngine {

class CGUISkinAboutDialog : public GUI::CWindow, public GUI::CWidgetEventsTarget
{
public:
    explicit CGUISkinAboutDialog(const char* skinPath);
    CGUISkinAboutDialog(const CGUISkinAboutDialog&) = delete;
    CGUISkinAboutDialog& operator=(const CGUISkinAboutDialog&) = delete;
    ~CGUISkinAboutDialog() override;

    void SetProductInfo(const DataModel::Objects::IConstProductInfo& info);
    // A define the skin sees when it loads.
    void DefineVariable(const char* name, const char* value);
    // Returns when the window has closed.
    void RunModal() override;
    void OnSkinSizeChanged();

    bool CreateNative(GUI::NativeWindowHandle owner) override;
    GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }
    // Loads the skin into the window's content; false without a content
    // view or when the skin fails to load.
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;

    CGUISkinWidget& GetSkinWidget() { return m_skinWidget; }
    const DataModel::Objects::CProductInfo& GetProductInfo() const { return m_productInfo; }

private:
    // Runs on the window's thread after the action that asked for it.
    void ClosePosted();

    Core::CCharString m_skinPath;
    DataModel::Objects::CProductInfo m_productInfo;
    Core::TCommand<CGUISkinAboutDialog> m_sizeCommand;
    // What the "CloseWindow" action posts; a post still queued when the
    // window goes is dropped with the window's invoker.
    Core::TCommand<CGUISkinAboutDialog> m_closeCommand;
    CGUISkinWidget m_skinWidget;
};

} // namespace AppEngine
} // namespace Tavrel
