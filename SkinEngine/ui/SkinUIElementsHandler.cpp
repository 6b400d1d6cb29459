/*
 * Turns the cell elements of a skin document into layout cells and keeps the nesting context for
 * the other UI elements. Start handlers push text style, cell and host entries that end handlers
 * pop; the getters return the top of a stack or, when it is empty, a field of the root record.
 * That record can be captured and restored, so another handler set can continue at the same place
 * with the same style. Registration must precede parsing, and at the end of the skin the model is
 * built before layout is switched and the queued commands run.
 */
#include "SkinEngine/ui/SkinUIElementsHandler.h"
#include "SkinEngine/ui/SkinUIItemKit.h"

#include "SkinEngine/bindings/LayoutBindings.h"
#include "SkinEngine/ui/SkinCustomActions.h"
#include "SkinEngine/ui/ElementAttributes.h"
#include "SkinEngine/ui/WindowController.h"
#include "gui/macos/ResourcesManager.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;
using namespace ElementAttributes;

namespace {

// Copies property by property through the interface, so it works between different implementations
// of a font description. Only the properties listed here travel; a new one must be added here or
// assigned records will keep their old value.
void AssignFontDescription(Graphics::IFontDescription& target, const Graphics::IFontDescription& source)
{
    target.SetFamilyName(source.GetFamilyName());
    target.SetSize(source.GetSize(), source.GetSizeMode());
    target.SetQuality(source.GetQuality());
    target.SetWeight(source.GetWeight());
    target.SetItalic(source.IsItalic());
    target.SetUnderline(source.IsUnderline());
    target.SetExtraStyle(source.HasExtraStyle());
}

// A relative size ("50%"): a number at the start and "%" as the last
// character. -1 otherwise.
float ReadPercentage(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    // The empty-string test must come before the last-character test, since a length of 0 minus 1
    // would index far outside the string.
    if (value == nullptr || *value == 0 || value[std::strlen(value) - 1] != '%')
        return -1.0f;
    char* end = nullptr;
    const double number = std::strtod(value, &end);
    // Nothing numeric was read, as for "%" alone. For "50%" the parse stops at the percent sign
    // and the result is 0.5.
    if (end == value)
        return -1.0f;
    return static_cast<float>(number * 0.01);
}

} // namespace

// ---------------------------------------------------------------------------
// The record

CSkinUIElementsHandler::CHandlerState::CHandlerState() : defaultFont(Graphics::GetDefaultFontDescription())
{
    defaultFont.SetWeight(400);
}

// The fields are listed by hand here and again in the assignment operator. A field added to the
// record must go into both, or captured states silently lose it.
CSkinUIElementsHandler::CHandlerState::CHandlerState(const CHandlerState& other)
    : rootCell(other.rootCell), rootCellInsertion(other.rootCellInsertion), rootTable(other.rootTable),
      rootTableInsertion(other.rootTableInsertion), rootHost(other.rootHost), lastClosedHost(other.lastClosedHost),
      root3DParent(other.root3DParent), rootWindowController(other.rootWindowController), defaultFont(other.defaultFont),
      defaultSizeMode(other.defaultSizeMode), defaultAngle(other.defaultAngle), defaultColor(other.defaultColor),
      lightWidgetsAllowed(other.lightWidgetsAllowed)
{
}

CSkinUIElementsHandler::CHandlerState&
CSkinUIElementsHandler::CHandlerState::operator=(const CHandlerState& other)
{
    if (this == &other)
        return *this;
    rootCell = other.rootCell;
    rootCellInsertion = other.rootCellInsertion;
    rootTable = other.rootTable;
    rootTableInsertion = other.rootTableInsertion;
    rootHost = other.rootHost;
    lastClosedHost = other.lastClosedHost;
    root3DParent = other.root3DParent;
    rootWindowController = other.rootWindowController;
    // The font is assigned through its properties, unlike the copy constructor, which copies the
    // description object as a whole.
    AssignFontDescription(defaultFont, other.defaultFont);
    defaultSizeMode = other.defaultSizeMode;
    defaultAngle = other.defaultAngle;
    defaultColor = other.defaultColor;
    lightWidgetsAllowed = other.lightWidgetsAllowed;
    return *this;
}

// ---------------------------------------------------------------------------
// Custom widget elements: the bridge's parser, with the element's context
// kept balanced when the widget could not be placed.

class CSkinUIElementsHandler::CCustomWidgetElement
{
public:
    CCustomWidgetElement(CSkinUIElementsHandler& handler, const char* name,
                         std::shared_ptr<ICustomWidgetFactory> factory)
        : m_handler(handler), m_parser(handler, name, std::move(factory))
    {
    }

    const char* GetElementName() const { return m_parser.GetElementName(); }
    const std::shared_ptr<ICustomWidgetFactory>& GetFactory() const { return m_parser.GetFactory(); }
    bool OnPreParse(const Attributes& attributes) { return m_parser.OnPreParse(attributes); }

    bool OnStart(const Attributes& attributes)
    {
        // The sizes are noted before the parse because the widget's parser is given the handler
        // set as its host and may push onto these stacks through it. Comparing afterwards shows
        // which pushes did not happen, for instance when the parse gave up early.
        const std::size_t fonts = m_handler.m_fonts.size();
        const std::size_t cells = m_handler.m_cells.size();
        const std::size_t hosts = m_handler.m_hosts.size();
        const bool result = m_parser.OnParse(attributes);
        // The end pops a text style, a cell and a host entry: what was not
        // pushed is pushed empty.
        if (m_handler.m_fonts.size() == fonts)
            m_handler.PushTextStyle(attributes, false);
        if (m_handler.m_cells.size() == cells)
            m_handler.m_cells.push_back(nullptr);
        // An empty entry also hides the hosts below it: elements nested in a widget that was not
        // placed find a host with no window and no widget, not the host of the enclosing element.
        if (m_handler.m_hosts.size() == hosts)
            m_handler.PushHostEntry(SHostEntry());
        return result;
    }

private:
    CSkinUIElementsHandler& m_handler;
    CCustomWidgetParser m_parser;
};

// ---------------------------------------------------------------------------
// Construction

CSkinUIElementsHandler::CSkinUIElementsHandler(Core::IMessageLog* log, CSkinParser* parser, ISkinUI* skin,
                                               GUI::CResourcesManager* resources, ISkinUI* parentSkin)
    : m_log(log), m_parser(parser), m_skin(skin), m_parentSkin(parentSkin),
      m_resources(resources != nullptr ? resources : &GUI::CResourcesManager::GetInstance()),
      m_modelFactory(log, parser, &skin->GetSkinModel(), nullptr)
{
    // Needs m_resources and the default record, both initialised before the constructor body. The
    // shared font mirrors m_state.defaultFont, and RestoreHandlerState keeps the two in step.
    m_defaultFont = std::make_unique<Graphics::CSharedFont>(GetFontManager(), m_state.defaultFont);
    if (parentSkin != nullptr)
        m_modelFactory.SetParentModel(&parentSkin->GetSkinModel());
    m_modelFactory.SetSkinGesture(skin);
    // The skin's own action types: dialogs, message boxes, links, object
    // files and the object clipboard.
    RegisterSkinCustomActions(m_modelFactory);
    // No custom widget is known yet at this point, so their elements enter the parser's table only
    // when RegisterElementHandlers is called again after RegisterCustomWidget.
    RegisterElementHandlers();
}

// Defined here and not in the header because the vector of unique pointers to CCustomWidgetElement
// can only be destroyed where that class is complete.
CSkinUIElementsHandler::~CSkinUIElementsHandler() = default;

Graphics::CFontManager& CSkinUIElementsHandler::GetFontManager() const { return m_resources->GetFontManager(); }

void CSkinUIElementsHandler::Log(int type, const char* text) const
{
    if (m_log != nullptr)
        m_log->Log(type, text, 0);
}

// The command keeps a plain pointer to this handler set, so the parser must not dispatch elements
// through it once the set is gone.
void CSkinUIElementsHandler::AddStart(const char* name, bool (CSkinUIElementsHandler::*member)(const Attributes&))
{
    m_parser->AddElementStartHandler(
        name, new Core::TArgReturnCommand<CSkinUIElementsHandler, bool, const Attributes&>(this, member));
}

void CSkinUIElementsHandler::AddEnd(const char* name, bool (CSkinUIElementsHandler::*member)())
{
    m_parser->AddElementEndHandler(name, new Core::TReturnCommand<CSkinUIElementsHandler, bool>(this, member));
}

void CSkinUIElementsHandler::RegisterElementHandlers()
{
    m_modelFactory.RegisterElementHandlers();
    // In a skin the SKIN element is the model's root: its end builds the
    // model once. A MODEL element inside it only groups model elements, so
    // its end must not run the build phases a second time (the script model
    // can be built only once, and its links would miss what follows).
    AddEnd("MODEL", &CSkinUIElementsHandler::OnNestedModelEnd);
    // The UI elements, in the order of the element table.
    AddStart("COLUMN", &CSkinUIElementsHandler::OnColumnStart);
    // One end handler serves columns, rows, cells and layer stacks, because their start handlers
    // all go through BeginGroupCell and push the same entries.
    AddEnd("COLUMN", &CSkinUIElementsHandler::EndGroupCell);
    AddStart("ROW", &CSkinUIElementsHandler::OnRowStart);
    AddEnd("ROW", &CSkinUIElementsHandler::EndGroupCell);
    AddStart("CELL", &CSkinUIElementsHandler::OnCellStart);
    AddEnd("CELL", &CSkinUIElementsHandler::EndGroupCell);
    AddStart("LAYER_STACK", &CSkinUIElementsHandler::OnLayerStackStart);
    AddEnd("LAYER_STACK", &CSkinUIElementsHandler::EndGroupCell);
    RegisterLayoutElementHandlers();
    RegisterWidgetElementHandlers();
    RegisterCollectionElementHandlers();
    RegisterMenuElementHandlers();
    RegisterPadElementHandlers();
    RegisterParamTextElementHandlers();
    RegisterRulerElementHandlers();
    RegisterParamControlElementHandlers();
    RegisterWindowElementHandlers();
    RegisterTextElementHandlers();
    RegisterActionButtonElementHandlers();
    RegisterGraphElementHandlers();
    Register3DElementHandlers();
    for (const auto& element : m_customWidgets)
    {
        // A widget registered under an empty name gets no handlers, but it stays in the list and
        // is still shared with item kits.
        if (*element->GetElementName() == 0)
            continue;
        m_parser->AddElementStartHandler(
            element->GetElementName(),
            new Core::TArgReturnCommand<CCustomWidgetElement, bool, const Attributes&>(
                element.get(), &CCustomWidgetElement::OnStart));
        // The widget end pops a host entry as well as the text style and the cell, which is why
        // CCustomWidgetElement::OnStart fills in whatever the widget left out.
        AddEnd(element->GetElementName(), &CSkinUIElementsHandler::OnWidgetEnd);
    }
}

void CSkinUIElementsHandler::RegisterCustomWidgetPreParseHandlers()
{
    for (const auto& element : m_customWidgets)
    {
        if (*element->GetElementName() == 0)
            continue;
        m_parser->AddElementStartHandler(element->GetElementName(),
                                         new Core::TArgReturnCommand<CCustomWidgetElement, bool, const Attributes&>(
                                             element.get(), &CCustomWidgetElement::OnPreParse));
    }
}

bool CSkinUIElementsHandler::RegisterCustomWidget(const char* name, ICustomWidgetFactory* factory, bool owned)
{
    // A factory that is not owned gets a deleter that does nothing. Its owner must keep it alive
    // as long as this handler set and every item kit it was shared with, since shared copies do
    // not extend its life.
    return RegisterCustomWidget(name, owned ? std::shared_ptr<ICustomWidgetFactory>(factory)
                                            : std::shared_ptr<ICustomWidgetFactory>(factory, [](ICustomWidgetFactory*) {}));
}

bool CSkinUIElementsHandler::RegisterCustomWidget(const char* name, std::shared_ptr<ICustomWidgetFactory> factory)
{
    m_customWidgets.push_back(std::make_unique<CCustomWidgetElement>(*this, name, std::move(factory)));
    return true;
}

// Only the name and the factory are passed on. The element object itself refers to this handler
// set and its stacks, so it cannot serve another one.
void CSkinUIElementsHandler::ShareCustomWidgets(CSkinUIItemKit& kit) const
{
    for (const auto& element : m_customWidgets)
        kit.AddCustomWidget(element->GetElementName(), element->GetFactory());
}

// ---------------------------------------------------------------------------
// Element context

Layout::IGroupLayoutCell* CSkinUIElementsHandler::GetCurrentLayoutCell() const
{
    // Only an empty stack falls back to the root cell. A null entry on top is returned as null, so
    // a child of an element without a group cell has no parent cell.
    return m_cells.empty() ? m_state.rootCell : m_cells.back();
}

const Graphics::CSharedFont& CSkinUIElementsHandler::GetCurrentFont() const
{
    // The reference belongs to the top entry or to the default font; do not keep it past the pop
    // of the element that pushed it.
    return m_fonts.empty() ? *m_defaultFont : *m_fonts.back().font;
}

int CSkinUIElementsHandler::GetFontSizeMode() const
{
    return m_fonts.empty() ? m_state.defaultSizeMode : m_fonts.back().sizeMode;
}

Graphics::CColor CSkinUIElementsHandler::GetCurrentColor() const
{
    return m_colors.empty() ? m_state.defaultColor : m_colors.back();
}

double CSkinUIElementsHandler::GetCurrentAngle() const
{
    return m_angles.empty() ? m_state.defaultAngle : m_angles.back();
}

const CSkinUIElementsHandler::SHostEntry& CSkinUIElementsHandler::GetCurrentHost() const
{
    return m_hosts.empty() ? m_state.rootHost : m_hosts.back();
}

ISkinWidgetOpenList& CSkinUIElementsHandler::GetCurrentOpenList()
{
    // Here a null entry counts as no controller, unlike in the cell stack. The search then goes
    // straight to the root controller and skips the entries further down.
    if (!m_windowControllers.empty() && m_windowControllers.back() != nullptr)
        return *m_windowControllers.back();
    if (m_state.rootWindowController != nullptr)
        return *m_state.rootWindowController;
    return *this;
}

// The three stacks are pushed together by PushTextStyle and must be popped together. Each is
// tested separately so that a surplus end element does no harm to an empty stack.
void CSkinUIElementsHandler::PopTextStyle()
{
    if (!m_fonts.empty())
        m_fonts.pop_back();
    if (!m_angles.empty())
        m_angles.pop_back();
    if (!m_colors.empty())
        m_colors.pop_back();
}

void CSkinUIElementsHandler::PopElementContext()
{
    PopTextStyle();
    if (!m_cells.empty())
        m_cells.pop_back();
}

void CSkinUIElementsHandler::ClearElementContext()
{
    // False destroys the queued commands without running them. The root record is left as it is,
    // so the getters return its values once the stacks are empty.
    m_openCommands.RunAll(false);
    m_postOpenCommands.clear();
    m_cells.clear();
    m_hosts.clear();
    m_fonts.clear();
    m_angles.clear();
    m_colors.clear();
    m_windowControllers.clear();
    m_tables.clear();
    m_topLevelCells.clear();
    m_3DParents.clear();
    // Only a skin that ended told its collections to forget this list; the
    // collections of any other may be gone already.
    m_rootListItemFactories.clear();
    m_currentPopupMenu = nullptr;
    m_menuItems.clear();
}

CSkinUIElementsHandler::CHandlerState CSkinUIElementsHandler::CaptureHandlerState() const
{
    CHandlerState state(m_state);
    // The insertion point is asked of the cell itself, because children added since the record was
    // stored have moved it on. Copying the stored value would put later content before them.
    if (state.rootCell != nullptr)
        state.rootCellInsertion = state.rootCell->GetInsertionPoint();
    if (state.rootTable != nullptr)
        state.rootTableInsertion = state.rootTable->GetInsertionPoint();
    // The live value is kept in m_lastClosedHost; the field in m_state is only as recent as the
    // last restore.
    state.lastClosedHost = m_lastClosedHost;
    return state;
}

// Replaces the roots and defaults only. Entries still on the stacks keep precedence over them, so
// the new roots show only where a stack is empty.
void CSkinUIElementsHandler::RestoreHandlerState(const CHandlerState& state)
{
    m_state = state;
    m_defaultFont->SetDescription(state.defaultFont);
    // This moves the insertion point of the cell itself, which other handler sets may be using as
    // well. The cells named in the record must therefore still exist when it is restored.
    if (m_state.rootCell != nullptr)
        m_state.rootCell->SetInsertionPoint(state.rootCellInsertion);
    if (m_state.rootTable != nullptr)
        m_state.rootTable->SetInsertionPoint(state.rootTableInsertion);
    m_lastClosedHost = state.lastClosedHost;
}

void CSkinUIElementsHandler::PushWindowController(ISkinWidgetOpenList* controller)
{
    m_windowControllers.push_back(controller);
}

void CSkinUIElementsHandler::PopWindowController()
{
    if (!m_windowControllers.empty())
        m_windowControllers.pop_back();
}

void CSkinUIElementsHandler::SetState(const AppEngine::CHandlerState& state)
{
    if (state.rest != nullptr)
    {
        // The cast is unchecked: a non-null rest must hold this class's own record, as GetState
        // produces it.
        RestoreHandlerState(*static_cast<const CHandlerState*>(state.rest.get()));
        return;
    }
    CHandlerState fresh;
    // Without a full record only the place is known. A cell that cannot hold children becomes a
    // null root, and style and hosts start from the defaults of a fresh record.
    fresh.rootCell = dynamic_cast<Layout::IGroupLayoutCell*>(state.cell);
    if (fresh.rootCell != nullptr)
        fresh.rootCellInsertion = fresh.rootCell->GetInsertionPoint();
    RestoreHandlerState(fresh);
}

AppEngine::CHandlerState CSkinUIElementsHandler::GetState() const
{
    AppEngine::CHandlerState state;
    state.cell = m_state.rootCell;
    // The record is a snapshot behind a pointer to const. Whoever holds the state can restore it
    // several times, and elements parsed later do not change it.
    state.rest = std::make_shared<const CHandlerState>(CaptureHandlerState());
    return state;
}

// ---------------------------------------------------------------------------
// Text style

void CSkinUIElementsHandler::PushTextStyle(const Attributes& attributes, bool resetFont)
{
    // The new entry starts as a copy of the current font, so attributes that are not given are
    // inherited and changes never reach the enclosing element.
    SFontEntry entry{std::make_unique<Graphics::CSharedFont>(GetCurrentFont()), GetFontSizeMode()};
    // Only the description is reset; size mode, colour and angle are still inherited. The default
    // is taken as it stands, without the weight of 400 that a fresh record sets.
    if (resetFont)
        entry.font->SetDescription(Graphics::GetDefaultFontDescription());
    ReadFontAttributes(entry.font->GetDescription(), entry.sizeMode, attributes);
    const Graphics::CColor color = CNamedAttributesUtilities::GetColor(attributes, "text_color", GetCurrentColor());
    const double angle = CNamedAttributesUtilities::GetDouble(attributes, "font_escapement", GetCurrentAngle());
    m_fonts.push_back(std::move(entry));
    m_colors.push_back(color);
    m_angles.push_back(angle);
}

void CSkinUIElementsHandler::ReadFontAttributes(Graphics::IFontDescription& font, int& sizeMode,
                                                const Attributes& attributes)
{
    if (const char* face = attributes.GetValue("font_face"))
        font.SetFamilyName(face);
    const int inherited = sizeMode;
    // Any other word, or none, keeps the inherited mode.
    const int mode = Is(attributes, "font_size_mode", "character") ? 1 : inherited;

    // "font_height" stands in for a "font_size" that does not start with a
    // number; the size is read the same way from either.
    const char* text = attributes.GetValue("font_size");
    char* end = nullptr;
    long number = text != nullptr ? std::strtol(text, &end, 10) : 0;
    // When strtol consumes nothing, end equals text. That is how a value such as "large" is told
    // apart from a real 0.
    if (text == nullptr || end == text)
    {
        text = attributes.GetValue("font_height");
        number = text != nullptr ? std::strtol(text, &end, 10) : 0;
    }
    if (text != nullptr && end != text)
    {
        const long current = font.GetSize();
        long size = number;
        bool relative = false;
        if (std::strchr(text, '%') != nullptr)
        {
            // Integer arithmetic drops the fraction: "150%" of a current size of 15 gives 2250 /
            // 100 = 22.
            size = current * number / 100;
            relative = true;
        }
        if (std::strchr(text, '+') != nullptr || std::strchr(text, '-') != nullptr)
        {
            // The sign is already part of the parsed number, so addition serves both directions:
            // with a current size of 12, "+3" gives 15 and "-3" gives 9. A result below 0 is held
            // at 0.
            size = current + number;
            if (size < 0)
                size = 0;
            relative = true;
        }
        // A relative size is computed from the inherited number, which was measured in the old
        // mode, while the result is stored in the new one. It is still applied; only a warning is
        // logged.
        if (relative && mode != inherited)
        {
            std::string message = m_parser->GetCurrentElementName();
            message += " font_size=";
            message += text;
            message += ": mixing font size modes may result in unexpected font size";
            Log(Core::IMessageLog::kWarning, message.c_str());
        }
        font.SetSize(static_cast<int>(size), mode);
    }
    // Stored even when no size was given, so nested elements inherit the mode.
    sizeMode = mode;

    // For this and the words below, -1 lies outside the listed values and means that nothing was
    // recognised; the inherited setting then stays.
    const int weight = ReadWord(attributes, "font_weight", {{"bold", 700}, {"normal", 400}}, -1);
    if (weight != -1)
        font.SetWeight(weight);
    const int underline = ReadWord(attributes, "text_decoration", {{"underline", 1}, {"none", 0}}, -1);
    if (underline != -1)
        font.SetUnderline(underline == 1);
    const int italic = ReadWord(attributes, "font_style", {{"italic", 1}, {"normal", 0}}, -1);
    if (italic != -1)
        font.SetItalic(italic == 1);
    const int quality = ReadWord(
        attributes, "font_quality", {{"default", 0}, {"anti_alias", 1}, {"cleartype", 2}, {"no_anti_alias", 3}}, -1);
    if (quality != -1)
        font.SetQuality(quality);
}

// ---------------------------------------------------------------------------
// Cells

bool CSkinUIElementsHandler::OnCellStart(const Attributes& attributes)
{
    return BeginGroupCell(attributes, ReadLayoutType(attributes));
}

bool CSkinUIElementsHandler::BeginGroupCell(const Attributes& attributes, int layoutType)
{
    PushTextStyle(attributes, false);
    const int width = CNamedAttributesUtilities::GetInt(attributes, "width", 0);
    const int height = CNamedAttributesUtilities::GetInt(attributes, "height", 0);
    const int margin = CNamedAttributesUtilities::GetInt(attributes, "margin", 0);
    // "margin" is the fallback for each direction: margin 8 with h_margin 2 gives 2 horizontally
    // and 8 vertically.
    const int hMargin = CNamedAttributesUtilities::GetInt(attributes, "h_margin", margin);
    const int vMargin = CNamedAttributesUtilities::GetInt(attributes, "v_margin", margin);
    const int spacing = CNamedAttributesUtilities::GetInt(attributes, "spacing", 0);
    Layout::CGroupLayoutCell* cell = new Layout::CGroupLayoutCell(width, height, hMargin, vMargin, spacing, layoutType);
    const bool read = ReadGroupCellAttributes(*cell, attributes);
    // Read a second time with -1 as the fallback, because the 0 used for construction cannot tell
    // a missing size from an explicit 0. A side at -1 is fitted to the content.
    const int requestedWidth = CNamedAttributesUtilities::GetInt(attributes, "width", -1);
    const int requestedHeight = CNamedAttributesUtilities::GetInt(attributes, "height", -1);
    cell->SetFitWidth(requestedWidth == -1);
    cell->SetFitHeight(requestedHeight == -1);
    cell->SetExplicitSize(Core::C2DSize(requestedWidth, requestedHeight));
    // Reading and pushing are separate statements so that the cell is pushed even when its
    // attributes failed. Joining them in one short-circuit expression could leave EndGroupCell
    // popping the cell of the enclosing element.
    const bool pushed = PushLayoutCell(cell, attributes);
    return read && pushed;
}

bool CSkinUIElementsHandler::EndGroupCell()
{
    PopElementContext();
    return true;
}

// Adds the cell to its parent when there is one, but pushes an entry in every case, null included,
// so that the end handler always has its own entry to pop.
bool CSkinUIElementsHandler::PushLayoutCell(Layout::ILayoutCell* cell, const Attributes& attributes)
{
    Layout::IGroupLayoutCell* parent = GetCurrentLayoutCell();
    bool result = true;
    if (parent != nullptr && cell != nullptr)
        result = ReadLayoutOptions(parent->AddChild(cell, Layout::CLayoutOptions(), true), attributes);
    // Cells deeper in the tree are reached through their parent, so only those directly under the
    // root, or with no parent at all, are given to the skin. The parentless ones are also
    // remembered, because OnSkinEnd cannot reach them through a root cell.
    if (cell != nullptr && (parent == nullptr || parent == m_state.rootCell))
    {
        m_skin->AddLayoutCell(cell);
        if (parent == nullptr)
            m_topLevelCells.push_back(cell);
    }
    // A cell that cannot hold children yields null here. Cells nested inside it then have no
    // parent and are treated as top-level ones.
    m_cells.push_back(dynamic_cast<Layout::IGroupLayoutCell*>(cell));
    return result;
}

namespace {

// The attributes every cell with children reads; nothing published.
void ApplyCellAttributes(Layout::IGroupLayoutCell& cell, const Containers::IConstNamedAttributes& attributes)
{
    // Without one of the two words the value is 1, between left at 0 and right at 2; the vertical
    // direction works the same way.
    const int hAlign = ReadWord(attributes, "internal_h_align", {{"left", 0}, {"right", 2}}, 1);
    const int vAlign = ReadWord(attributes, "internal_v_align", {{"top", 0}, {"bottom", 2}}, 1);
    cell.SetInternalAlign(Core::C2DPoint(hAlign, vAlign));
    // Only the word "false" switches the display off; a missing attribute leaves it on.
    cell.SetDisplay(!Is(attributes, "display", "false"));
    cell.SetOffset(Core::C2DVector(CNamedAttributesUtilities::GetInt(attributes, "h_offset", 0),
                                   CNamedAttributesUtilities::GetInt(attributes, "v_offset", 0)));
    cell.SetMinSize(Core::C2DSize(CNamedAttributesUtilities::GetInt(attributes, "min_width", -1),
                                  CNamedAttributesUtilities::GetInt(attributes, "min_height", -1)));
    cell.SetMaxSize(Core::C2DSize(CNamedAttributesUtilities::GetInt(attributes, "max_width", -1),
                                  CNamedAttributesUtilities::GetInt(attributes, "max_height", -1)));
}

SLayoutRanges ReadLayoutRanges(const Containers::IConstNamedAttributes& attributes)
{
    // The structure's own initial values serve as fallbacks, so a range attribute that is not
    // given changes nothing.
    SLayoutRanges ranges;
    ranges.minHMargin = CNamedAttributesUtilities::GetInt(attributes, "min_h_margin", ranges.minHMargin);
    ranges.maxHMargin = CNamedAttributesUtilities::GetInt(attributes, "max_h_margin", ranges.maxHMargin);
    ranges.minVMargin = CNamedAttributesUtilities::GetInt(attributes, "min_v_margin", ranges.minVMargin);
    ranges.maxVMargin = CNamedAttributesUtilities::GetInt(attributes, "max_v_margin", ranges.maxVMargin);
    ranges.minSpacing = CNamedAttributesUtilities::GetInt(attributes, "min_spacing", ranges.minSpacing);
    ranges.maxSpacing = CNamedAttributesUtilities::GetInt(attributes, "max_spacing", ranges.maxSpacing);
    return ranges;
}

} // namespace

// For cells known only by their interface. It publishes without the group-specific object and does
// not read "reflow"; ReadGroupCellAttributes does both.
bool CSkinUIElementsHandler::ReadCellAttributes(Layout::IGroupLayoutCell& cell, const Attributes& attributes)
{
    ApplyCellAttributes(cell, attributes);
    return PublishLayoutCellProperties(Model(), RequiredIds(), attributes.GetValue("id"), cell, &cell, nullptr,
                                       ReadLayoutRanges(attributes));
}

bool CSkinUIElementsHandler::ReadGroupCellAttributes(Layout::CGroupLayoutCell& cell, const Attributes& attributes)
{
    ApplyCellAttributes(cell, attributes);
    cell.SetReflow(Is(attributes, "reflow", "true"));
    return PublishLayoutCellProperties(Model(), RequiredIds(), attributes.GetValue("id"), cell, &cell, &cell,
                                       ReadLayoutRanges(attributes));
}

bool CSkinUIElementsHandler::ReadLayoutOptions(Layout::ILayoutOptions* options, const Attributes& attributes)
{
    // No options object means there is nothing to set, which does not count as a failure of the
    // element.
    if (options == nullptr)
        return true;
    const int hAlign = ReadWord(attributes, "h_align", {{"left", 0}, {"right", 2}}, -1);
    if (hAlign != -1)
        options->SetHAlign(hAlign);
    const int vAlign = ReadWord(attributes, "v_align", {{"top", 0}, {"bottom", 2}}, -1);
    if (vAlign != -1)
        options->SetVAlign(vAlign);
    // Presence is tested instead of a reserved value, since 0 and negative numbers can be real
    // positions.
    if (attributes.GetValue("h_position") != nullptr)
        options->SetHPosition(CNamedAttributesUtilities::GetInt(attributes, "h_position", 0));
    if (attributes.GetValue("v_position") != nullptr)
        options->SetVPosition(CNamedAttributesUtilities::GetInt(attributes, "v_position", 0));
    // Only values ending in "%" set a relative size: "50%" gives 0.5, while "120" gives -1 and
    // leaves the option alone. The exact comparison works because -1 is returned as a constant.
    const float width = ReadPercentage(attributes, "width");
    if (width != -1.0f)
        options->SetRelativeWidth(width);
    const float height = ReadPercentage(attributes, "height");
    if (height != -1.0f)
        options->SetRelativeHeight(height);
    if (attributes.GetValue("flex") != nullptr)
        options->SetFlex(CNamedAttributesUtilities::GetFloat(attributes, "flex", 0.0f));
    return PublishLayoutOptions(Model(), RequiredIds(), attributes.GetValue("id"), *options);
}

// ---------------------------------------------------------------------------
// Open lists and the end of the skin

bool CSkinUIElementsHandler::OnSkinStart(const Attributes& attributes, bool preCompile)
{
    m_modelFactory.ApplyModelAttributes(attributes, preCompile);
    return true;
}

bool CSkinUIElementsHandler::OnSkinEnd()
{
    // Read once before the model is built, so that the layout step and the open commands below act
    // on the same answer.
    const bool preCompile = IsPreCompile();
    bool success = m_modelFactory.OnModelEnd();
    if (!preCompile)
    {
        // A cell whose layout is off holds only cells whose layout is off
        // (a new cell starts so): switching it off again would walk every
        // cell below it, once for each collection item built into it.
        if (m_state.rootCell != nullptr && (m_endOfSkinLayout || m_state.rootCell->IsLayoutEnabled()))
            m_state.rootCell->EnableLayout(m_endOfSkinLayout);
        for (Layout::ILayoutCell* cell : m_topLevelCells)
            cell->EnableLayout(m_endOfSkinLayout);
        m_topLevelCells.clear();
    }
    Log(Core::IMessageLog::kInfo, "Building widgets...");
    // In the pre-compile mode nothing native is made.
    m_openCommands.RunAll(!preCompile);
    Log(Core::IMessageLog::kInfo, "Executing Post Open Commands");
    std::vector<std::unique_ptr<Core::TIReturnCommand<bool>>> postOpen;
    // The queue is moved out before it runs. A command that queues another one then appends to the
    // emptied member and does not disturb this loop.
    postOpen.swap(m_postOpenCommands);
    for (auto& command : postOpen)
        success = command->Execute() && success;
    ForgetRootOpenListOfCollections();
    return success;
}

} // namespace AppEngine
} // namespace Tavrel
