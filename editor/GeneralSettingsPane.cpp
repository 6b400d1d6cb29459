/*
 * Creates, lays out and takes down the controls of a settings page, each bound directly to a value
 * supplied by the caller. The constructor makes the bindings, and OnCreate builds the visible
 * content through BuildContent once there is a native view. ClearContent undoes the enable links
 * when the view closes and again on destruction. The use-global-skin flag drives the enabled state
 * of the path controls through m_enableLink, whose targets are kept in m_enableValues.
 */
#include "editor/GeneralSettingsPane.h"

#include "editor/SettingsControls.h"
#include "graphics/FontManager.h"
#include "gui/GroupLayoutCell.h"
#include "gui/WidgetLayoutCell.h"
#include "gui/macos/FileDialogs.h"

#include <filesystem>
#include <system_error>

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

// The cell is allocated here and handed to a parent cell through AddChild with true; nothing in
// the pane deletes it.
Layout::CGroupLayoutCell* NewRow(int spacing)
{
    return new Layout::CGroupLayoutCell(0, 0, 0, 0, spacing, Layout::kLayoutRow);
}

GUI::CWidgetLayoutCell* CellOf(GUI::IWidget& widget)
{
    return new GUI::CWidgetLayoutCell(&widget, 0, 0, 0, Layout::kLayoutColumn);
}

GUI::CLightWidgetLayoutCell* CellOf(GUI::ILightWidget& widget)
{
    return new GUI::CLightWidgetLayoutCell(&widget, 0, 0, 0, Layout::kLayoutColumn);
}

bool NamesFile(const char* path)
{
    if (path == nullptr || *path == '\0')
        return false;
    // The error code form reports a failed lookup as false instead of throwing. A folder also
    // gives false.
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::u8path(path), error);
}

} // namespace

CGeneralSettingsPane::CGeneralSettingsPane(DataModel::CCaptureText& skinPath, CBoolSettingValue* useGlobalSkin,
                                           CDoubleSettingValue* refreshRate)
    : GUI::CWidgetEventsTarget(*GUI::CWidget::GetEventsTarget()),
      m_skinPath(skinPath),
      m_host(NewSettingsBackground(), true),
      m_pathBox(&skinPath),
      m_pathLabel(true),
      m_globalSkinLabel(true),
      m_rateLabel(true),
      m_hzLabel(true),
      m_browseCommand(this, &CGeneralSettingsPane::OnBrowse)
{
    const Graphics::IFont& font = Graphics::GetDefaultFont();
    SetUpSettingsLabel(m_pathLabel, "Skin file path:", font);
    SetUpSettingsLabel(m_globalSkinLabel, "Use global skin", font);
    SetUpSettingsLabel(m_rateLabel, "Output data refresh rate:", font);
    SetUpSettingsLabel(m_hzLabel, "Hz", font);
    m_browseButton.GetClickedEventProvider().Connect(m_browseCommand);
    if (useGlobalSkin != nullptr)
    {
        // The path box and "Browse..." are enabled exactly while the flag is
        // off.
        m_enableLink = std::make_unique<DataModel::Objects::CMultipleCaptureParamLink>();
        m_enableLink->SetEnabled(true);
        m_enableLink->SetReverse(true);
        m_flagValue.reset(CreateBoolValue(*useGlobalSkin));
        m_enableLink->AddSource(m_flagValue.get());
        m_globalSkinBox = std::make_unique<DataModel::GUIWidgets::CGUISysParamCheckBox>(*m_flagValue);
    }
    if (refreshRate != nullptr)
    {
        m_rateValue.reset(CreateDoubleValue(*refreshRate, MakeRefreshRateValueInfo()));
        m_rateBox = std::make_unique<DataModel::GUIWidgets::CGUISysParamTextEditBox>(*m_rateValue);
    }
}

CGeneralSettingsPane::~CGeneralSettingsPane()
{
    // The host is a member, so the pane must let go of it before it is destroyed.
    SetContent(nullptr, false);
    // Members are destroyed in reverse order of declaration, so the command would go before the
    // button and leave it connected to a dead object.
    m_browseButton.GetClickedEventProvider().DisconnectAll(&m_browseCommand);
    ClearContent();
    // The controls go before the values they are bound to, the link before
    // its source.
    m_rateBox.reset();
    m_globalSkinBox.reset();
    // Left to the declaration order, the flag value would be destroyed before the link that still
    // has it as its source.
    m_enableLink.reset();
    m_rateValue.reset();
    m_flagValue.reset();
    DestroySystemObject();
}

bool CGeneralSettingsPane::OnCreate(const GUI::IWindowCreateEvent& event)
{
    GUI::CWidgetEventsTarget::OnCreate(event);
    BuildContent();
    return true;
}

void CGeneralSettingsPane::OnClose(const GUI::IEvent& event)
{
    // The content is detached before the base class handles the closing, the reverse of the order
    // in OnCreate.
    ClearContent();
    GUI::CWidgetEventsTarget::OnClose(event);
}

GUI::LightWidgets::CTextLightWidget* CGeneralSettingsPane::AttachLabel(GUI::LightWidgets::CTextLightWidget& label)
{
    // Added with false because the label is a member of the pane and not the root widget's to
    // delete.
    m_host.GetRootWidget()->AddChild(&label, false);
    return &label;
}

void CGeneralSettingsPane::BuildContent()
{
    m_host.CreateInWidget(*this);
    SetContent(&m_host, false);

    // The cells are needed only while this method runs: they set the bounds of the controls and
    // then go out of scope.
    Layout::CGroupLayoutCell root(0, 0, 15, 5, 5, Layout::kLayoutColumn);
    const Layout::CLayoutOptions left = SettingsAligned(0, 1);
    const Layout::CLayoutOptions centred;

    if (m_globalSkinBox != nullptr)
    {
        Layout::CGroupLayoutCell* row = NewRow(5);
        root.AddChild(row, left, true);
        m_globalSkinBox->CreateInWidget(m_host);
        m_globalSkinBox->Invalidate();
        row->AddChild(CellOf(*m_globalSkinBox), centred, true);
        row->AddChild(CellOf(*AttachLabel(m_globalSkinLabel)), centred, true);
    }
    // One more spacing before the path label.
    root.AddChild(NewSettingsColumn(), centred, true);
    root.AddChild(CellOf(*AttachLabel(m_pathLabel)), left, true);

    Layout::CGroupLayoutCell* pathRow = NewRow(10);
    root.AddChild(pathRow, left, true);
    m_pathBox.CreateInWidget(m_host);
    m_pathBox.SetSize(Core::C2DSize(500, 20));
    m_pathBox.Invalidate();
    AddEnableTarget(m_pathBox);
    pathRow->AddChild(CellOf(m_pathBox), centred, true);
    m_browseButton.CreateInWidget(m_host);
    m_browseButton.SetTitle("Browse...");
    m_browseButton.Invalidate();
    AddEnableTarget(m_browseButton);
    pathRow->AddChild(CellOf(m_browseButton), centred, true);

    if (m_rateBox != nullptr)
    {
        Layout::CGroupLayoutCell* row = NewRow(5);
        root.AddChild(row, left, true);
        row->AddChild(CellOf(*AttachLabel(m_rateLabel)), centred, true);
        m_rateBox->CreateInWidget(m_host);
        m_rateBox->Invalidate();
        // Only the width is fixed; the height stays the one the box already has.
        m_rateBox->SetSize(Core::C2DSize(35, m_rateBox->GetSize().height));
        DataModel::Controls::CParamTextControl& text = m_rateBox->GetTextControl();
        // Shown without decimals, so a rate of 59.94 appears as 60. The unit is a separate label,
        // so the template holds the number alone.
        text.GetConverter().SetFormat("%.0f");
        text.GetConverter().SetTemplate("{value}");
        m_rateBox->Invalidate();
        row->AddChild(CellOf(*m_rateBox), centred, true);
        row->AddChild(CellOf(*AttachLabel(m_hzLabel)), centred, true);
    }

    // Laid out once: the controls keep what this gives them.
    root.ValidateSize();
    root.Place(Core::C2DPoint(0, 0), Core::C2DPoint(0, 0));
    m_host.SetSize(root.GetSize());
}

void CGeneralSettingsPane::AddEnableTarget(Core::IEnable& widget)
{
    if (m_enableLink == nullptr)
        return;
    // The link gets a plain pointer, so the wrapper is stored first. Each one has its own
    // allocation, so its address stays valid when the vector grows.
    m_enableValues.emplace_back(CreateEnableValue(widget, &widget.GetEnabledChangedEvent()));
    // An effective link writes the new target at once, so the widget
    // takes the flag's state now.
    m_enableLink->AddTarget(m_enableValues.back().get());
}

void CGeneralSettingsPane::ClearContent()
{
    if (m_enableLink != nullptr)
    {
        // The targets go; the flag stays the source.
        m_enableLink->Disconnect();
        m_enableLink->AddSource(m_flagValue.get());
    }
    m_enableValues.clear();
    m_host.ReleaseFocus();
}

void CGeneralSettingsPane::OnBrowse()
{
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.AddFilter("Skin Files (*.xml)", "*.xml");
    const char* current = m_skinPath.GetValue();
    // A path that names no existing file is ignored, and the dialog opens without a preselected
    // file.
    if (NamesFile(current))
        dialog.SetFileName(current);
    char* chosen = nullptr;
    if (dialog.Show(GUI::GetWindowFromNativeWindow(GetNativeWindow()), &chosen))
        m_skinPath.SetValue(chosen);
    // The buffer is released here whether or not a file was chosen; after a cancel that left it
    // null, delete[] does nothing.
    delete[] chosen;
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
