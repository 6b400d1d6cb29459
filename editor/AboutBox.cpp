/*
 * Shows the about box and opens the maker's web pages, the manual and the legal information
 * outside the editor. DisplayAbout runs the about skin as a modal dialog when its file exists and
 * the dialog can be created; otherwise ShowAboutMessage builds the same kind of information as
 * plain text. Web pages go through OpenMakerPage, local documents through the two path getters.
 * The core's data paths and product info may be null, so each use tests the pointer first.
 */
#include "editor/AboutBox.h"

#include "SkinEngine/ui/AboutDialog.h"
#include "audio/plugin/FilePaths.h"
#include "foundation/system/FilePath.h"
#include "gui/NativeFacade.h"
#include "gui/macos/OpenDocument.h"

#include <string>

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

const char* const kMaker = "Orvane Audio";
const char* const kUnnamedProduct = "This Plug-in";

// Turns a null text into an empty one, so that the callers need a single empty() test for both
// cases.
std::string Text(const char* text) { return text != nullptr ? text : ""; }

std::string MakerSite() { return std::string("https://") + DSP::kMakerWebSiteHost; }

} // namespace

void CEditorAboutBox::DisplayAbout()
{
    const IAudioPluginDataPath* paths = m_connections.GetDataPath();
    if (paths != nullptr && System::CFilePath::Exists(paths->GetAboutFilePath()))
    {
        AppEngine::CGUISkinAboutDialog dialog(paths->GetAboutFilePath());
        dialog.SetVisible(false);
        if (const DSP::IConstFilterProductInfo* product = m_connections.GetProductInfo())
        {
            // The product and the SKIN_ variables are set before CreateNative, so that they are in
            // place when the dialog's skin is created.
            dialog.SetProductInfo(*product);
            const std::string name = Text(m_skinWidget.GetName());
            const std::string author = Text(m_skinWidget.GetAuthor());
            dialog.DefineVariable("SKIN_NAME", name.empty() ? "No Name" : name.c_str());
            dialog.DefineVariable("SKIN_AUTHOR", author.empty() ? "Unknown" : author.c_str());
            dialog.DefineVariable("SKIN_ENGINE_VERSION", Text(m_skinWidget.GetEngineVersion()).c_str());
        }
        // A window whose skin did not load has been closed by the platform
        // already: there is nothing to run, and the message takes over.
        const bool created = dialog.CreateNative(m_skinWidget.GetNativeWindow());
        if (created && dialog.GetNativeHandle() != nullptr)
        {
            GUI::CenterWindow(dialog);
            dialog.SetVisible(true);
            dialog.RunModal();
        }
        // Runs on both outcomes: after the modal loop has ended, and after a creation that failed
        // and left the dialog unused.
        dialog.DestroySystemObject();
        if (created)
            return;
    }
    ShowAboutMessage();
}

void CEditorAboutBox::ShowAboutMessage()
{
    const DSP::IConstFilterProductInfo* product = m_connections.GetProductInfo();
    const std::string name = product != nullptr ? Text(product->GetName()) : kUnnamedProduct;
    std::string text = name;
    // The version is added when there is one: name "Synth" with version "1.2" gives "Synth
    // (v1.2)", and an empty version gives just "Synth".
    if (product != nullptr && !Text(product->GetVersion()).empty())
        text += " (v" + Text(product->GetVersion()) + ")";
    text += "\n";
    text += std::string("\nDeveloped by ") + kMaker + "\n" + MakerSite();
    text += "\n";
    const struct
    {
        const char* label;
        std::string value;
    } skinLines[] = {
        {"\nSkin: ", Text(m_skinWidget.GetName())},
        {"\nSkin design: ", Text(m_skinWidget.GetAuthor())},
        {"\nSkin comment: ", Text(m_skinWidget.GetComment())},
    };
    // Skin texts that are empty lose their whole line, label included, since each label brings its
    // own line break.
    for (const auto& line : skinLines)
        if (!line.value.empty())
            text += line.label + line.value;
    text += "\nTUIML engine version: " + Text(m_skinWidget.GetEngineVersion());
    if (product != nullptr)
        text += "\n\nCopyright " + Text(product->GetCopyright());
    GUI::ShowInformationMessage(m_skinWidget.GetNativeWindow(), text.c_str(), ("About " + name).c_str());
}

// The path must begin with "/", because the site text ends with the host name: "/Skins/" gives the
// site followed by "/Skins/?plugin".
void CEditorAboutBox::OpenMakerPage(const char* path)
{
    const std::string address = MakerSite() + path + "?plugin";
    System::OpenDocument(address.c_str(), nullptr);
}

void CEditorAboutBox::OpenSkinsWebPage() { OpenMakerPage("/Skins/"); }

void CEditorAboutBox::OpenWebsite() { OpenMakerPage("/"); }

void CEditorAboutBox::GetManualPath(Core::CCharString& path) const
{
    if (const IAudioPluginDataPath* paths = m_connections.GetDataPath())
        path = paths->GetManualFilePath();
}

void CEditorAboutBox::GetLegalInformationPath(Core::CCharString& path) const
{
    if (const IAudioPluginDataPath* paths = m_connections.GetDataPath())
        path = paths->GetLegalInformationPath();
}

void CEditorAboutBox::OpenManual()
{
    Core::CCharString path;
    GetManualPath(path);
    System::OpenDocument(path.GetString(), nullptr);
}

void CEditorAboutBox::OpenLegalInformation()
{
    Core::CCharString path;
    GetLegalInformationPath(path);
    System::OpenDocument(path.GetString(), nullptr);
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
