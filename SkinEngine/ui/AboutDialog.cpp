/*
 * Shows a skin as the whole content of a modal panel. Product data and defines are gathered first;
 * OnCreate then turns them into the title and the skin's variables, registers the close action and
 * opens the skin. Size changes travel from the skin widget back to the window, while a click on
 * the close action goes through the window's thread invoker before ClosePosted runs.
 */
#include "SkinEngine/ui/AboutDialog.h"

#include "datamodel/controls/Action.h"
#include "foundation/system/ThreadInvoker.h"

namespace Tavrel {
namespace AppEngine {

namespace {

// The command of "CloseWindow": the window is not closed from inside the
// action's run (the skin's button is still handling its click) but posted
// to the window's thread, whose invoker drops the post if the window goes
// first.
class CPostCloseCommand : public Core::ICommand
{
public:
    explicit CPostCloseCommand(GUI::CWindow& window, Core::ICommand& close) : m_window(window), m_close(close) {}
    void Execute() override
    {
        // Without an invoker nothing is posted and the window stays open.
        if (System::IThreadInvoker* invoker = m_window.GetThreadInvoker())
            invoker->InvokeAsync(&m_close, false);
    }

private:
    GUI::CWindow& m_window;
    Core::ICommand& m_close;
};

} // namespace

CGUISkinAboutDialog::CGUISkinAboutDialog(const char* skinPath)
    : GUI::CWidgetEventsTarget(*GUI::CWindow::GetEventsTarget()), m_skinPath(skinPath != nullptr ? skinPath : ""),
      m_sizeCommand(this, &CGUISkinAboutDialog::OnSkinSizeChanged), m_closeCommand(this, &CGUISkinAboutDialog::ClosePosted)
{
    // Connected before any skin is opened, so a size change raised during the load already reaches
    // the window.
    m_skinWidget.GetSizeChangedEventProvider().Connect(m_sizeCommand);
}

CGUISkinAboutDialog::~CGUISkinAboutDialog()
{
    BeginTeardown();
    // The skin widget is declared last and so destroyed first; disconnecting here keeps its
    // destruction from calling back into a half-destroyed dialog.
    m_skinWidget.GetSizeChangedEventProvider().DisconnectAll(&m_sizeCommand);
}

// OnCreate reads the copy once, so a later call changes neither title nor defines.
void CGUISkinAboutDialog::SetProductInfo(const DataModel::Objects::IConstProductInfo& info) { m_productInfo.CopyFrom(info); }

void CGUISkinAboutDialog::DefineVariable(const char* name, const char* value)
{
    m_skinWidget.GetUIFactory().GetHandler().GetModelFactory().GetDefines().SetValue(name, value);
}

void CGUISkinAboutDialog::RunModal() { GUI::CWindow::RunModal(); }

bool CGUISkinAboutDialog::CreateNative(GUI::NativeWindowHandle owner) { return CreateNativePanel(owner); }

bool CGUISkinAboutDialog::OnCreate(const GUI::IWindowCreateEvent& event)
{
    SetCloseOnEscape(true);
    GUI::CWidgetEventsTarget::OnCreate(event);
    Core::CCharString title("About ");
    // A null name leaves the title as "About ".
    title.Append(m_productInfo.GetName() != nullptr ? m_productInfo.GetName() : "");
    SetTitle(title.GetString());
    GUI::IWidget* parent = GetContent();
    if (parent == nullptr)
        return false;
    const auto text = [](const char* value) { return value != nullptr ? value : ""; };
    DefineVariable("SOFTWARE_NAME", text(m_productInfo.GetName()));
    DefineVariable("SOFTWARE_VERSION", text(m_productInfo.GetVersion()));
    DefineVariable("SOFTWARE_COPYRIGHT", text(m_productInfo.GetCopyright()));
    DefineVariable("SOFTWARE_COMMENT", text(m_productInfo.GetComment()));
    auto* action = new DataModel::Objects::CAction(new CPostCloseCommand(*this, m_closeCommand), true);
    // Registered before Open so that the action exists while the skin loads.
    m_skinWidget.GetSkinUI()->GetSkinModel().AddAction("CloseWindow", action, nullptr, true);
    return m_skinWidget.Open(*parent, m_skinPath.GetString(), true);
}

void CGUISkinAboutDialog::OnSkinSizeChanged()
{
    // Without a content view the new size is ignored.
    if (GUI::IWidget* content = GetContent())
        content->SetSize(m_skinWidget.GetSize());
}

void CGUISkinAboutDialog::ClosePosted() { DestroySystemObject(); }

} // namespace AppEngine
} // namespace Tavrel
