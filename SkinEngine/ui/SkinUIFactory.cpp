/*
 * Loads a skin, from a file or from text, into an existing widget by parsing the source twice. The
 * first pass reads the skin's name and the ids it requires; the second builds the background, root
 * widget and layout through m_handler, which both passes and the SKIN callbacks share. Within the
 * second pass the SKIN start callback opens the root widget's contexts and the end callback closes
 * them, so the two must agree through m_lightRoot on how many were opened. A per-thread list of
 * running loads stops a skin from loading itself through its sub-skins.
 */
#include "SkinEngine/ui/SkinUIFactory.h"

#include "SkinEngine/bindings/SkinWidgetBindings.h"
#include "SkinEngine/bindings/WidgetBindings.h"
#include "SkinEngine/model/ConnectCommands.h"
#include "SkinEngine/reader/ModelState.h"
#include "SkinEngine/ui/ElementAttributes.h"
#include "SkinEngine/ui/EmptyGraphics.h"
#include "graphics/ColorDrawer.h"
#include "graphics/ImageDrawers.h"
#include "gui/LightWidgets.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;
using namespace ElementAttributes;
typedef Containers::IConstNamedAttributes Attributes;

namespace {

// The skin files whose loads run on this thread, outermost first: the
// guards on the stack own the paths. Plain storage, so that a library
// unloaded while the thread lives leaves nothing to destroy.
thread_local const std::string* t_loadingFiles[CSkinUIFactory::kMaxNesting];
// Number of used slots in t_loadingFiles. CNestingGuard checks it against kMaxNesting before
// writing, so the array is never overrun, and slots at or above the count may hold stale pointers
// that must not be read.
thread_local int t_loadingCount = 0;

// Empty for none (a skin text).
std::string CanonicalPath(const char* path)
{
    // Resolving links and relative parts lets two spellings of one file compare equal, such as
    // "skins/../a.xml" and "a.xml". With a null second argument realpath allocates the result,
    // hence the free below.
    char* resolved = path != nullptr ? ::realpath(path, nullptr) : nullptr;
    // A path that cannot be resolved is used as given, so it can still be matched against the same
    // spelling.
    if (resolved == nullptr)
        return path != nullptr ? path : "";
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// Sets the skin widget's right-click action to the one of an id once the
// link pass has every action in the dictionary.
class CRightClickActionCommand : public virtual IBuildCommand
{
public:
    CRightClickActionCommand(const IConstSkinDynamicObjectsDictionary& dictionary, ISkinWidget& widget,
                             const char* id)
        : m_dictionary(dictionary), m_widget(widget), m_id(id)
    {
    }
    bool Execute() override
    {
        // The lookup waits until Execute because the action may not be in the dictionary yet when
        // the SKIN element is read. An id with no matching action makes the command return false
        // and leaves the widget as it was.
        auto* action = GetDictionaryObject<DataModel::Objects::IConstAction>(m_dictionary, m_id.GetString(), true);
        if (action == nullptr)
            return false;
        m_widget.SetRightClickAction(action);
        return true;
    }

private:
    // Held by reference, as is the widget: both must still exist when the link pass runs the
    // command.
    const IConstSkinDynamicObjectsDictionary& m_dictionary;
    ISkinWidget& m_widget;
    Core::CCharString m_id;
};

// A closed skin leaves no right-click action set on its widget.
class CClearRightClickActionCommand : public virtual Core::ICommand
{
public:
    explicit CClearRightClickActionCommand(ISkinWidget& widget) : m_widget(widget) {}
    void Execute() override { m_widget.SetRightClickAction(nullptr); }

private:
    ISkinWidget& m_widget;
};

} // namespace

// Keeps the file on the thread's list of loading files while it lives;
// refuses (false from IsAccepted) a file already on the list or a list
// that is full.
class CSkinUIFactory::CNestingGuard
{
public:
    CNestingGuard(const char* path, Core::IMessageLog* log) : m_path(CanonicalPath(path))
    {
        // A skin text (no path) cannot lead back to itself, but counts.
        bool loading = false;
        // An empty path skips the comparison, so one text inside another is refused only by the
        // depth limit. A file is compared with every outer load, not just the nearest: when a
        // loads b and b loads a, the second a matches slot 0.
        for (int i = 0; i < t_loadingCount && !m_path.empty(); ++i)
            loading = loading || *t_loadingFiles[i] == m_path;
        if (loading || t_loadingCount >= kMaxNesting)
        {
            if (log != nullptr)
            {
                std::string message = "'" + (m_path.empty() ? std::string("innerTUIML") : m_path) + "': ";
                message += loading ? "this skin is already being loaded; a sub-skin cannot load it again"
                                   : "sub-skins are nested too deeply";
                log->Log(Core::IMessageLog::kError, message.c_str(), 0);
            }
            return;
        }
        // The list keeps a pointer into this guard, which therefore must stay where it was built;
        // copying is deleted for that reason. Guards are locals of the load methods, so they end
        // in reverse order and lowering the count always drops the guard's own slot.
        t_loadingFiles[t_loadingCount++] = &m_path;
        m_accepted = true;
    }
    ~CNestingGuard()
    {
        // A refused guard took no slot. Lowering the count for it would drop the entry of an outer
        // load that is still running.
        if (m_accepted)
            --t_loadingCount;
    }
    CNestingGuard(const CNestingGuard&) = delete;
    CNestingGuard& operator=(const CNestingGuard&) = delete;

    bool IsAccepted() const { return m_accepted; }

private:
    std::string m_path;
    bool m_accepted = false;
};

// The parser and the widget are used at once and must not be null; log and parentSkin may be. The
// handlers set here last only until the next parser Reset, and each pass registers its own set
// after resetting.
CSkinUIFactory::CSkinUIFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinWidget* widget,
                               GUI::CResourcesManager* resources, ISkinUI* parentSkin)
    : m_log(log), m_parser(parser), m_widget(widget), m_parentSkin(parentSkin),
      m_handler(log, parser, widget->GetSkinUI(), resources, parentSkin)
{
    ResetHandler();
    m_parser->AddElementStartHandler("SKIN", new Core::TArgReturnCommand<CSkinUIFactory, bool, const Attributes&>(
                                                 this, &CSkinUIFactory::OnSkinElementStart));
    m_parser->AddElementEndHandler("SKIN",
                                   new Core::TReturnCommand<CSkinUIFactory, bool>(this, &CSkinUIFactory::OnSkinElementEnd));
}

CSkinUIFactory::~CSkinUIFactory()
{
    ResetHandler();
    // The reader owns the handlers bound to this factory and its handler
    // set: none may outlive them.
    m_parser->Reset();
}

void CSkinUIFactory::Log(int type, const char* text) const
{
    if (m_log != nullptr)
        m_log->Log(type, text, 0);
}

// Puts the handler set back to a default state with no open element context, so nothing of an
// earlier load is carried on.
void CSkinUIFactory::ResetHandler()
{
    m_handler.RestoreHandlerState(CSkinUIElementsHandler::CHandlerState());
    m_handler.ClearElementContext();
}

// ---------------------------------------------------------------------------
// The passes

bool CSkinUIFactory::PreParse(ParseFunction parse, const char* source, const char* message)
{
    // Reset comes first because it drops the handlers of the previous pass. Root name, handlers
    // and defines must all be in place again before the parse call at the end.
    m_parser->Reset();
    m_parser->SetRootElementName("SKIN");
    Log(Core::IMessageLog::kInfo, message);
    m_parser->AddElementStartHandler("SKIN", new Core::TArgReturnCommand<CSkinUIFactory, bool, const Attributes&>(
                                                 this, &CSkinUIFactory::OnSkinElementPreParse));
    m_handler.RegisterPreParseHandlers();
    m_handler.GetModelFactory().PushDefinesToParser();
    // The member pointer lets files and texts share one pass: source is a path for ParseFile and
    // the skin itself for ParseText.
    return (m_parser->*parse)(source);
}

// Runs the second pass. It returns the parser's result and logs a fatal error on failure, so
// callers need not log that again.
bool CSkinUIFactory::Build(ParseFunction parse, const char* source, const char* message, CModelState* state)
{
    Log(Core::IMessageLog::kInfo, message);
    m_parser->Reset();
    m_parser->SetRootElementName("SKIN");
    m_parser->AddElementStartHandler("SKIN", new Core::TArgReturnCommand<CSkinUIFactory, bool, const Attributes&>(
                                                 this, &CSkinUIFactory::OnSkinElementStart));
    m_parser->AddElementEndHandler("SKIN",
                                   new Core::TReturnCommand<CSkinUIFactory, bool>(this, &CSkinUIFactory::OnSkinElementEnd));
    m_handler.RegisterElementHandlers();
    CSkinModelFactory& model = m_handler.GetModelFactory();
    model.PushDefinesToParser();
    // The state is lent to the model factory only for the length of the parse. It is taken back
    // before the result is looked at, so a failed parse leaves no pointer to the caller's object
    // either.
    model.SetPendingState(state);
    const bool result = (m_parser->*parse)(source);
    model.SetPendingState(nullptr);
    if (!result)
        Log(Core::IMessageLog::kError, "Fatal error: skin loading failed");
    return result;
}

bool CSkinUIFactory::LoadSkinFile(const char* path, CModelState* state)
{
    // The guard spans both passes, so a sub-skin loaded during either one is checked against this
    // file.
    CNestingGuard guard(path, m_log);
    if (!guard.IsAccepted())
    {
        Log(Core::IMessageLog::kError, "Fatal error: skin loading failed");
        m_preParsed = false;
        return false;
    }
    // An earlier PreParseSkinFile makes this pass unnecessary. The flag does not record which file
    // was read, so the caller must give both calls the same path. It serves one load: every way
    // out of this method leaves it false, and the next load parses twice again unless it is
    // pre-parsed anew.
    if (!m_preParsed)
    {
        m_preParsed = PreParse(&CSkinParser::ParseFile, path, "Pre-Parsing the model...");
        if (!m_preParsed)
        {
            Log(Core::IMessageLog::kError, "Fatal error: skin loading failed");
            return false;
        }
    }
    const bool result = Build(&CSkinParser::ParseFile, path, "Parsing the skin...", state);
    m_preParsed = false;
    return result;
}

bool CSkinUIFactory::PreParseSkinFile(const char* path)
{
    CNestingGuard guard(path, m_log);
    // A refused guard skips the parse and leaves the flag false. The slot is given up on return,
    // so the later load takes its own and does not collide with this one.
    m_preParsed = guard.IsAccepted() && PreParse(&CSkinParser::ParseFile, path, "Pre-Parsing the model...");
    return m_preParsed;
}

bool CSkinUIFactory::LoadSkinString(const char* text, CModelState* state)
{
    // The text takes a slot as well, so files loaded from inside it are still compared with the
    // files outside it.
    CNestingGuard guard(nullptr, m_log);
    if (!guard.IsAccepted())
    {
        Log(Core::IMessageLog::kError, "Fatal error: skin loading failed");
        return false;
    }
    if (!m_preParsed)
        m_preParsed = PreParse(&CSkinParser::ParseText, text, "Pre-Parsing the skin...");
    return Build(&CSkinParser::ParseText, text, "Parsing the string...", state);
}

bool CSkinUIFactory::PreParseSkinString(const char* text)
{
    CNestingGuard guard(nullptr, m_log);
    m_preParsed = guard.IsAccepted() && PreParse(&CSkinParser::ParseText, text, "Pre-Parsing the skin...");
    return m_preParsed;
}

// ---------------------------------------------------------------------------
// The root element

bool CSkinUIFactory::OnSkinElementPreParse(const Attributes& attributes)
{
    m_handler.GetModelFactory().GetModel().SetName(attributes.GetValue("id"));
    // The right-click action is bound by id in the link pass, as every
    // object a skin names: the host publishes it only when it is required.
    const char* action = attributes.GetValue("right_click_action");
    // An empty value names no object, so there is nothing to require; ReadRightClickAction gives
    // that case the model's missing action.
    if (action != nullptr && *action != 0)
        m_handler.GetModelFactory().GetRequiredIds().AddId(action);
    return true;
}

// Sets or queues the right-click action and returns whether the background has to be sensitive. A
// missing attribute clears the action and returns whether one was set before, which is why current
// is read first. An empty one sets the missing action and returns false. An id returns true at
// once, although the action itself is only set in the link pass.
bool CSkinUIFactory::ReadRightClickAction(const Attributes& attributes)
{
    DataModel::Objects::IConstAction* current = m_widget->GetRightClickAction();
    const char* id = attributes.GetValue("right_click_action");
    if (id == nullptr)
    {
        m_widget->SetRightClickAction(nullptr);
        return current != nullptr;
    }
    ISkinModel& model = m_handler.GetModelFactory().GetModel();
    bool sensitive = false;
    if (*id == 0)
        m_widget->SetRightClickAction(&model.GetMissingAction());
    else
    {
        m_handler.GetModelFactory().QueueLinkCommand(
            new CRightClickActionCommand(model.GetObjectsDictionary(), *m_widget, id));
        sensitive = true;
    }
    m_handler.GetSkin().AddCloseCommand(new CClearRightClickActionCommand(*m_widget));
    return sensitive;
}

// Picks the root's look: an image if one loads, else a colour, else empty graphics. size is
// written only for an image that is not repeated, so the caller must initialise it; fit is always
// written and tells whether the root may take its size from the layout.
Graphics::I2DGraphics* CSkinUIFactory::CreateBackground(const Attributes& attributes, bool sensitive,
                                                        Core::C2DSize& size, bool& fit)
{
    Graphics::ISharedBitmap* image = nullptr;
    Graphics::ISharedBitmap* mouseMask = nullptr;
    m_handler.LoadMaskedImage(attributes, {"background_image"}, &image, &mouseMask);
    Graphics::I2DGraphics* graphics = nullptr;
    fit = true;
    if (image != nullptr)
    {
        Graphics::CImageGraphics* look = new Graphics::CImageGraphics(sensitive);
        look->SetImage(*image, mouseMask);
        const bool repeat = Is(attributes, "repeat", "true");
        if (repeat)
            look->SetDrawMode(1);
        // Tested after repeat, so stretch decides the draw mode when both are true. The size still
        // follows repeat: such an image gives no size of its own and fit stays true.
        if (Is(attributes, "stretch", "true"))
            look->SetDrawMode(2);
        if (!repeat)
        {
            // Without repeat the image sets the size: a 300 by 200 bitmap gives size 300 by 200
            // and turns fitting off.
            size = look->GetImageSize();
            fit = false;
        }
        graphics = look;
    }
    else if (attributes.GetValue("background_color") != nullptr || m_handler.GetCurrentLayoutCell() == nullptr)
    {
        // Reached for an explicit colour, or when no layout cell surrounds the skin; without the
        // attribute the colour is black. A skin inside a cell that names no colour gets the empty
        // graphics below instead.
        graphics = new Graphics::CColorDrawer(
            CNamedAttributesUtilities::GetColor(attributes, "background_color", Graphics::CColor(0, 0, 0)), sensitive);
    }
    if (graphics == nullptr)
        graphics = new Graphics::C2DEmptyGraphics(Core::C2DSize(0, 0), true, sensitive);
    // Both bitmaps belong to this method and are released on every path; either may be null, which
    // delete accepts.
    delete image;
    delete mouseMask;
    return graphics;
}

void CSkinUIFactory::ReadWindowOpacity(const Attributes& attributes)
{
    const char* text = attributes.GetValue("window.opacity");
    if (text == nullptr || *text == 0)
        return;
    // A percent sign anywhere in the text selects the scale: "50%" becomes 50 * 0.01 = 0.5, and
    // "0.5" is taken as it is. The clamp then turns "150%" into 1.0, and also a plain "50", since
    // it has no sign. A missing or empty attribute leaves the widget's opacity alone.
    double opacity = std::strchr(text, '%') != nullptr
                         ? CNamedAttributesUtilities::GetDouble(attributes, "window.opacity", 100.0) * 0.01
                         : CNamedAttributesUtilities::GetDouble(attributes, "window.opacity", 1.0);
    opacity = std::min(1.0, std::max(0.0, opacity));
    m_widget->SetWindowOpacity(opacity);
}

bool CSkinUIFactory::PublishWindowObjects()
{
    ISkinModel& model = m_handler.GetModelFactory().GetModel();
    ISkinModelExposure* required = &m_handler.GetModelFactory().GetRequiredIds();
    bool ok = true;
    // An opacity published already (by the host, or by an earlier load into
    // the same model) stays.
    if (model.GetObjectsDictionary().GetObject("window.opacity") == nullptr)
        ok = PublishSkinWindowOpacity(model, required, *m_widget) && ok;
    // The call stands before "&& ok" so that it runs even if publishing the opacity failed. The
    // same order is used wherever ok is gathered in this file: later steps still happen, and one
    // failure is enough to make the result false.
    ok = PublishSkinLoaded(model, required, *m_widget) && ok;
    return ok;
}

bool CSkinUIFactory::OnSkinElementStart(const Attributes& attributes)
{
    CSkinModelFactory& modelFactory = m_handler.GetModelFactory();
    bool ok = modelFactory.ApplyModelAttributes(attributes, false);
    if (m_parentSkin != nullptr)
        m_handler.GetSkin().SetRefreshPriority(m_parentSkin->GetRefreshPriority());
    m_handler.PushTextStyle(attributes, false);

    m_widget->SetShowInfo(Is(attributes, "show_info", "true"));
    // The defaults differ: warnings show unless the attribute is "false", while info shows only if
    // it is "true".
    m_widget->SetShowWarnings(!Is(attributes, "show_warnings", "false"));
    m_widget->SetName(attributes.GetValue("name"));
    m_widget->SetAuthor(attributes.GetValue("author"));
    m_widget->SetComment(attributes.GetValue("comment"));
    m_widget->SetEngineVersion(GetLanguageVersion());
    m_widget->SetLanguageVersion(attributes.GetValue("language_version"));
    // "normal" gives 1, "high" gives 2 and any other text 0. Without the attribute the widget
    // keeps the priority it has.
    if (const char* priority = attributes.GetValue("refresh_priority"))
        m_widget->SetRefreshPriority(std::strcmp(priority, "normal") == 0 ? 1
                                     : std::strcmp(priority, "high") == 0 ? 2
                                                                          : 0);

    // Has to precede CreateBackground, which builds the sensitivity into the graphics object.
    const bool sensitive = ReadRightClickAction(attributes);
    Core::C2DSize size(0, 0);
    bool fit = true;
    Graphics::I2DGraphics* background = CreateBackground(attributes, sensitive, size, fit);

    GUI::IWidget* native = m_widget->GetWidget();
    GUI::ILightWidget* light = m_widget->GetLightWidget();
    const int width = CNamedAttributesUtilities::GetInt(attributes, "width", -1);
    const int height = CNamedAttributesUtilities::GetInt(attributes, "height", -1);
    if ((native != nullptr || light != nullptr) && (width != -1 || height != -1))
    {
        const Core::C2DSize current = native != nullptr ? native->GetSize() : light->GetSize();
        // One explicit dimension is enough to replace the whole size, the other coming from the
        // widget as it is now. A 640 by 480 widget with width="400" gives 400 by 480. The value -1
        // stands for not given.
        size = Core::C2DSize(width != -1 ? width : current.width, height != -1 ? height : current.height);
    }
    // Each axis fits on its own: with a colour background and only width given, the width is fixed
    // and the height still fits.
    const bool fitWidth = width == -1 && fit;
    const bool fitHeight = height == -1 && fit;

    CSkinUIElementsHandler::CHandlerState rootState;
    rootState.lightWidgetsAllowed = !Is(attributes, "light_mode", "false");
    // Taken before any host is pushed, because pushing changes the current cell. Non-null means
    // the skin is built inside a layout that already exists.
    Layout::IGroupLayoutCell* existingRoot = m_handler.GetCurrentLayoutCell();
    Layout::IGroupLayoutCell* widgetCell = nullptr;
    // A native widget that may hold light widgets becomes a plain host, pushed with no attributes,
    // and a light widget inside it carries the skin's attributes, size and background. Otherwise
    // the given widget takes them itself, the native one first if there are both.
    if (rootState.lightWidgetsAllowed && !Is(attributes, "system_widget", "true") && light == nullptr &&
        native != nullptr)
    {
        // Remembered for OnSkinElementEnd, which must close the light root as well as its host.
        m_lightRoot = true;
        const Containers::CNamedAttributes none;
        ok = m_handler.PushWidgetHost(native, none, Core::C2DSize(0, 0), true, true, false) && ok;
        widgetCell = m_handler.GetCurrentLayoutCell();
        GUI::LightWidgets::CGraphicsLightWidget* root = new GUI::LightWidgets::CGraphicsLightWidget(background, true);
        ok = m_handler.PlaceLightWidget(root, attributes, false, size, fitWidth, fitHeight, true, 1) && ok;
    }
    else
    {
        m_lightRoot = false;
        m_widget->SetBackgroundGraphics(background);
        if (native != nullptr)
        {
            ok = m_handler.ApplyWidgetAttributes(*native, attributes) && ok;
            ok = m_handler.PushWidgetHost(native, attributes, size, fitWidth, fitHeight, true) && ok;
            widgetCell = m_handler.GetCurrentLayoutCell();
        }
        else if (light != nullptr)
        {
            ok = m_handler.PlaceLightWidget(light, attributes, true, size, fitWidth, fitHeight, true, 0) && ok;
        }
    }

    // Nothing lays out before the end of the skin.
    if (existingRoot != nullptr)
        existingRoot->EnableLayout(false);
    else if (widgetCell != nullptr)
    {
        // With no outer cell, the cell of the skin's own host becomes the root. Its insertion
        // point is read only now, after the light root has been placed, and restoring the state
        // hands both to the handler together with the light_mode choice.
        widgetCell->EnableLayout(false);
        rootState.rootCell = widgetCell;
        rootState.rootCellInsertion = widgetCell->GetInsertionPoint();
        m_handler.RestoreHandlerState(rootState);
    }

    // The opacity published is what the widget took.
    ReadWindowOpacity(attributes);
    // Only a skin without a parent publishes the window's objects; a sub-skin leaves them to the
    // outer one.
    if (m_parentSkin == nullptr)
        ok = PublishWindowObjects() && ok;
    return ok;
}

bool CSkinUIFactory::OnSkinElementEnd()
{
    // Closes in reverse order of opening: the innermost widget first, then the host if a light
    // root was placed in it. OnSkinEnd comes last and runs even when one of these failed.
    bool ok = m_handler.OnWidgetEnd();
    if (m_lightRoot)
        ok = m_handler.OnWidgetEnd() && ok;
    return m_handler.OnSkinEnd() && ok;
}

} // namespace AppEngine
} // namespace Tavrel
