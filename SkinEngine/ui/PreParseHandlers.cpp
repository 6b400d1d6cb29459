/*
 * Walks the id-bearing attributes of the UI elements and adds the ids they hold to the required-id
 * set of the handler's model factory; no widget is built here. RegisterPreParseHandlers installs
 * one handler per element name: the plain cases come from a table, while sub-skins, windows and
 * 3-D views go to methods of this class. A sub-skin's document is parsed by a parser and factory
 * that live for one call, and the ids gathered there are then enumerated into the outer set. A
 * window takes the same path once its attributes have been turned into those of its content.
 */
#include "SkinEngine/ui/PreParseHandlers.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"

#include "SkinEngine/ui/ElementAttributes.h"
#include "SkinEngine/ui/SkinData.h"
#include "SkinEngine/ui/SkinUIFactory.h"
#include "foundation/containers/NamedAttributes.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace Tavrel {
namespace AppEngine {

using namespace ElementAttributes;

namespace {

// Adds the value of each named attribute (absent: nothing; empty: the
// empty id) or of each id of a ";"-separated list.
class CPreParseRequire : public virtual CSkinParser::IStartHandler
{
public:
    CPreParseRequire(CSkinModelFactory& factory, std::initializer_list<const char*> names, bool lists)
        : m_factory(factory), m_names(names), m_lists(lists)
    {
    }

    bool Execute(const Containers::IConstNamedAttributes& attributes) override
    {
        // The loop runs through all names and the result is true whatever it finds, so an element
        // without one of the attributes does not fail here.
        for (const char* name : m_names)
        {
            if (m_lists)
                m_factory.AddIdsFromList(attributes.GetValue(name), nullptr);
            else
                m_factory.RequireObjectFromAttribute(attributes, name);
        }
        return true;
    }

private:
    CSkinModelFactory& m_factory;
    // Holds the pointers, not the characters, so the names must outlive the handler; the table
    // passes string literals.
    std::vector<const char*> m_names;
    bool m_lists;
};

// Pairs every element of a row with every attribute of it: the row of GRID and GRID_3D makes two
// handlers, each reading the three param info ids.
struct SPreParseRow
{
    std::initializer_list<const char*> elements;
    std::initializer_list<const char*> attributes;
    // The attributes hold ";"-separated lists of ids.
    bool lists;
};

// In the order of registration; a later row wins for a name given twice.
const SPreParseRow kPreParseRows[] = {
    {{"TEXT", "TEXT_FIELD", "TEXT_EDIT_BOX", "TOOLTIP"}, {"string_id"}, false},
    {{"CANVAS"}, {"requires"}, true},
    {{"IMAGE_PARAM_BUTTON", "IMAGE_PARAM_TOGGLE_SWITCH", "INVISIBLE_PARAM_TOGGLE_SWITCH", "IMAGE_PARAM_SLIDER",
      "IMAGE_PARAM_METER", "IMAGE_PARAM_LINEAR_METER", "IMAGE_PARAM_KNOB", "IMAGE_PARAM_MENU_BUTTON",
      "INVISIBLE_PARAM_MENU_BUTTON", "PARAM_TEXT", "PARAM_TEXT_EDIT_BOX", "INVISIBLE_PARAM_BUTTON",
      "PARAM_TEXT_CONTROL", "PARAM_TOOLTIP", "SYSTEM_PARAM_CHECKBOX", "SYSTEM_PARAM_DROPDOWN_LIST"},
     {"param_id"},
     false},
    {{"XYZ_PARAM_SCRATCH_PAD", "XYZ_IMAGE_PARAM_JOYSTICK", "XY_PARAM_PAD"},
     {"x_param_id", "y_param_id", "z_param_id"},
     false},
    {{"XY_ZOOM_SELECT_PAD"},
     {"x_param_id", "y_param_id", "x_zoom_param_id", "y_zoom_param_id", "x_offset_param_id", "y_offset_param_id"},
     false},
    {{"COLOR_SCALE", "RULER"}, {"param_info_id"}, false},
    {{"GRID", "GRID_3D"}, {"x_param_info_id", "y_param_info_id", "z_param_info_id"}, false},
    {{"CURVE_GRAPH"}, {"curve_id"}, false},
    {{"XY_CURVES_GRAPH"}, {"x_curve_id", "y_curve_id"}, false},
    {{"CURVE_GRID", "CURVE_XSCALE", "CURVE_YSCALE", "CURVE_OVER_TIME_COLOR_MAP"}, {"curve_id"}, false},
    {{"SURFACE_COLORMAP_2DPLOT", "COLOR_SURFACE_3D"}, {"surface_id"}, false},
    {{"IMAGE_ACTION_BUTTON", "INVISIBLE_ACTION_BUTTON", "SYSTEM_ACTION_BUTTON"}, {"action_id", "action"}, false},
    {{"MENU_ITEM"}, {"action_id", "action", "checked_param_id"}, false},
    {{"FILE_SELECT_MENU"},
     {"file_path_string_id", "file_name_string_id", "root_path_index_param_id", "checked_param_id"},
     false},
    {{"XY_CURVES_3D"}, {"x_curve_id", "y_curve_id"}, false},
    {{"GL_OBJECT_3D"}, {"requires"}, true},
};

// A skin that only learns what its document requires: the host of a
// sub-skin's pre-parse.
class CPreParsedSkin : public virtual ISkinWidget
{
public:
    explicit CPreParsedSkin(Core::IMessageLog* log) : m_skin(nullptr, nullptr, log) {}
    // The host never counts as loaded, and nothing in this class raises the loaded event.
    bool IsLoaded() const override { return false; }
    Core::IEventProvider& GetLoadedEvent() override { return m_loaded; }
    double GetWindowOpacity() const override { return 1.0; }
    void SetWindowOpacity(double) override {}
    const ISkinUI* GetSkinUI() const override { return &m_skin; }
    ISkinUI* GetSkinUI() override { return &m_skin; }

private:
    CGUISkinData m_skin;
    Core::CEventProvider m_loaded;
};

} // namespace

void CSkinUIPreParseHandlers::AddStart(const char* name, bool (CSkinUIPreParseHandlers::*start)(const Attributes&))
{
    // The command calls back through a plain pointer to this object, which therefore has to live
    // as long as the parser may call its handlers.
    m_handler.GetParser().AddElementStartHandler(
        name, new Core::TArgReturnCommand<CSkinUIPreParseHandlers, bool, const Attributes&>(this, start));
}

void CSkinUIPreParseHandlers::RegisterPreParseHandlers()
{
    AddStart("TUIML_WIDGET", &CSkinUIPreParseHandlers::PreParseSubSkin);
    AddStart("TUIML_WINDOW", &CSkinUIPreParseHandlers::PreParseWindow);
    for (const SPreParseRow& row : kPreParseRows)
    {
        // Each element name gets a handler object of its own with its own copy of the row's
        // attribute names, so no two registrations share one.
        for (const char* element : row.elements)
            m_handler.GetParser().AddElementStartHandler(
                element, new CPreParseRequire(m_handler.GetModelFactory(), row.attributes, row.lists));
    }
    AddStart("VIEW_3D", &CSkinUIPreParseHandlers::PreParseViewpoint);
}

bool CSkinUIPreParseHandlers::PreParseViewpoint(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (!IsGiven(id) || !Is(attributes, "persistent_viewpoint", "true"))
        return true;
    // An id of "cam" requires six ids, from "cam.transform.tx" to "cam.transform.rz".
    for (const char* coordinate : {"tx", "ty", "tz", "rx", "ry", "rz"})
        m_handler.RequiredIds()->AddId((std::string(id) + ".transform." + coordinate).c_str());
    return true;
}

bool CSkinUIPreParseHandlers::PreParseSubSkin(const Attributes& attributes)
{
    const char* src = attributes.GetValue("src");
    const char* inner = attributes.GetValue("innerTUIML");
    // A sub-skin with neither a file nor an inline document adds nothing and counts as success.
    // When both are given, the file wins and the inline text is not read.
    if (!IsGiven(src) && !IsGiven(inner))
        return true;
    Core::IMessageLog* log = m_handler.GetMessageLog();
    CPreParsedSkin host(log);
    // The nested parser falls back to the outer parser's target log when the handler has no log;
    // the host and the factory still get the null.
    CSkinParser parser(log != nullptr ? log : m_handler.GetParser().GetTargetLog());
    bool result;
    {
        // The factory is given pointers to the parser and the host, so both are declared before it
        // and outlive it.
        CSkinUIFactory factory(log, &parser, &host, m_handler.GetResources(), nullptr);
        if (IsGiven(src))
        {
            // The path is resolved by the outer parser, the one reading the document that contains
            // the src attribute, and not by the new one.
            Core::CCharString path;
            m_handler.GetParser().ResolvePath(src, path);
            result = factory.PreParseSkinFile(path.GetString());
        }
        else
            result = factory.PreParseSkinString(inner);
        // The collected set belongs to the factory, so it has to be read before this block ends.
        // After a failed parse nothing is passed on, and the caller gets false.
        if (result)
            factory.GetHandler().GetModelFactory().GetRequiredIds().EnumerateIds(
                *m_handler.RequiredIds(), m_handler.Model().GetName(), nullptr);
    }
    return result;
}

bool CSkinUIPreParseHandlers::PreParseWindow(const Attributes& attributes)
{
    Containers::CNamedAttributes content;
    // The content keeps the window's src and innerTUIML, which is how the sub-skin step finds the
    // document.
    CSkinUIElementsHandler::MakeWindowContentAttributes(content, attributes);
    return PreParseSubSkin(content);
}

} // namespace AppEngine
} // namespace Tavrel
