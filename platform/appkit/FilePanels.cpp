#include "platform/appkit/FilePanels.h"

#include "platform/appkit/FilePanelWindow.h"
#include "platform/objc/Diagnostics.h"

using namespace Tavrel::Platform;

namespace {

IFilePanelResponder* g_responder = nullptr;

std::vector<std::string> Texts(NSArray* array)
{
    std::vector<std::string> texts;
    if (array != nullptr)
    {
        for (id object : array->GetObjects())
            texts.push_back(NSString::TextOf(object));
    }
    return texts;
}

} // namespace

NSSavePanel::NSSavePanel(Class cls) : NSPanel(cls) {}

NSSavePanel::~NSSavePanel()
{
    m_window.reset();
    if (m_filename != nullptr)
        m_filename->Release();
    if (m_allowedTypes != nullptr)
        m_allowedTypes->Release();
}

Class NSSavePanel::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSSavePanel::BuildClass()
{
    Class cls = AllocateNativeClass<NSSavePanel>("NSSavePanel", NSPanel::GetNativeClass());
    AddMethod<&NSSavePanel::RunModalForDirectoryFile>(cls, "runModalForDirectory:file:");
    AddMethod<&NSSavePanel::Filename>(cls, "filename");
    AddMethod<&NSSavePanel::SetAllowedFileTypes>(cls, "setAllowedFileTypes:");
    AddMethod<&NSSavePanel::SetTreatsFilePackagesAsDirectories>(cls, "setTreatsFilePackagesAsDirectories:");
    AddMethod<&NSSavePanel::PanelOk>(cls, "filePanelOk:");
    AddMethod<&NSSavePanel::PanelCancel>(cls, "filePanelCancel:");
    AddMethod<&NSSavePanel::PanelUp>(cls, "filePanelUp:");
    AddMethod<&NSSavePanel::SendEventMethod>(cls, "sendEvent:");
    AddMethod<&NSSavePanel::WindowShouldClose>(cls, "windowShouldClose:");
    objc_registerClassPair(cls);
    return cls;
}

void NSSavePanel::SetResponder(IFilePanelResponder* responder) { g_responder = responder; }

bool NSSavePanel::IsOpenPanel() const { return dynamic_cast<const NSOpenPanel*>(this) != nullptr; }

void NSSavePanel::SetAllowedFileTypes(NSArray* types)
{
    if (types != nullptr)
        types->Retain();
    if (m_allowedTypes != nullptr)
        m_allowedTypes->Release();
    m_allowedTypes = types;
}

NSInteger NSSavePanel::RunModalForDirectoryFile(NSString* directory, NSString* file)
{
    return Run(directory, file, m_allowedTypes);
}

NSInteger NSSavePanel::RunModalForDirectoryFileTypes(NSString* directory, NSString* file, NSArray* types)
{
    return Run(directory, file, types);
}

NSInteger NSSavePanel::Run(NSString* directory, NSString* file, NSArray* types)
{
    m_runDirectory = directory != nullptr ? directory->GetUTF8() : "";
    m_runFile = file != nullptr ? file->GetUTF8() : "";
    m_typesGiven = types != nullptr;
    m_runTypes = Texts(types);
    std::string chosen;
    NSInteger answer = NSCancelButton;
    if (g_responder != nullptr)
        answer = g_responder->OnRunPanel(this, chosen);
    else if (NSWindow::GetPresenter() != nullptr)
    {
        if (!m_window)
            m_window = std::make_unique<CFilePanelWindow>(*this);
        Retain();
        answer = m_window->Run(m_runDirectory, m_runFile, m_typesGiven, m_runTypes, chosen);
        Release();
    }
    else
        ReportMessage(EMessageLevel::kWarning, "The panel \"%s\" is cancelled (no display to show it on).",
                      GetTitle());
    if (answer != NSOKButton)
        return NSCancelButton;
    if (m_filename != nullptr)
        m_filename->Release();
    m_filename = NSString::Create(chosen.c_str());
    return NSOKButton;
}

void NSSavePanel::PanelOk(id)
{
    if (m_window)
        m_window->Ok();
}

void NSSavePanel::PanelCancel(id)
{
    if (m_window)
        m_window->Cancel();
}

void NSSavePanel::PanelUp(id)
{
    if (m_window)
        m_window->Up();
}

void NSSavePanel::SendEventMethod(NSEvent* event)
{
    if (m_window && event != nullptr && event->type == NSKeyDown && event->characters != nullptr)
    {
        const std::u16string units = event->characters->GetUnits();
        if (units.size() == 1 && m_window->TakeKey(units[0]))
            return;
    }
    SendEvent(event);
}

bool NSSavePanel::WindowShouldClose(id)
{
    if (m_window)
        m_window->Cancel();
    return false;
}

NSOpenPanel::NSOpenPanel(Class cls) : NSSavePanel(cls) {}

Class NSOpenPanel::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSOpenPanel::BuildClass()
{
    Class cls = AllocateNativeClass<NSOpenPanel>("NSOpenPanel", NSSavePanel::GetNativeClass());
    AddMethod<&NSSavePanel::RunModalForDirectoryFileTypes>(cls, "runModalForDirectory:file:types:");
    AddMethod<&NSSavePanel::SetCanChooseDirectories>(cls, "setCanChooseDirectories:");
    AddMethod<&NSSavePanel::SetCanChooseFiles>(cls, "setCanChooseFiles:");
    objc_registerClassPair(cls);
    return cls;
}

static const bool s_panelClassesMade = NSOpenPanel::GetNativeClass() != nullptr;
