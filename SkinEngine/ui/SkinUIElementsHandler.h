#pragma once

// The UI part of a skin document turned into layout cells, widgets and
// windows. The handler set registers one start and one end handler per UI
// element with the skin reader, beside the model factory it embeds (model
// and UI elements of one document go through the same reader in the same
// pass), and keeps where each element belongs as its element context: one
// stack per kind (layout cells, hosts, fonts, text angles, text colours,
// window controllers, ...), pushed by an element's start handler and
// popped by its end handler. An empty stack stands for its root value; the
// roots and defaults form one record (CHandlerState) that can be taken from
// one handler set and given to another, so that the items of a collection
// and the content of a sub-skin are built into the same place, with the
// same inherited style, as the element that declared them.
//
// The elements come in families (layout, widgets, collections, menus, pads,
// parameter texts and controls, rulers, windows, texts, action buttons,
// graphs, 3-D), each a class of its own (CSkinUIElementFamily) that the
// handler set owns in the order of the element table and that keeps the
// state only its elements share (the 3-D parents, the open menus, the
// tables, ...). What every family uses stays here: the element context,
// placement, shared attributes and bindings.
//
// Every start handler pushes exactly what its end handler pops; an element
// that fails early pushes empty entries, so the nesting stays balanced. A
// false handler result never stops the reader: it only makes the pass fail.
// A pop on an empty stack does nothing.
//
// The handler set is also the skin's root open list: what can only be
// finished once the native widgets exist is queued there (or on the window
// controller of the enclosing window) and runs when the skin ends.
//
// Used only by the thread that reads the skin document; nothing is locked.

#include "SkinEngine/model/CustomWidgetBridge.h"
#include "SkinEngine/model/SkinModelFactory.h"
#include "SkinEngine/model/UICollectionItems.h"
#include "SkinEngine/reader/SkinParser.h"
#include "SkinEngine/ui/OpenCommandList.h"
#include "datamodel/capture/CaptureObject.h"
#include "datamodel/controls/Action.h"
#include "foundation/containers/NamedAttributes.h"
#include "foundation/core/Color.h"
#include "foundation/core/Command.h"
#include "foundation/core/Connect.h"
#include "foundation/core/Geometry.h"
#include "graphics/Bitmap.h"
#include "graphics/FontManager.h"
#include "gui/GroupLayoutCell.h"
#include "gui/LightWidget.h"
#include "gui/Widget.h"
#include "gui/WidgetLayoutCell.h"
#include "gui/Window.h"

#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Tavrel {
namespace DataModel {
namespace Controls {
class CParamControl;
class CParamViewerConfig;
class ICurveViewer;
class IParamViewer;
class IParamViewerConfig;
class ISurfaceViewer;
} // namespace Controls
} // namespace DataModel

namespace Graphics {
class CImageCatalog;
class CTextDrawer;
} // namespace Graphics

namespace DataModel {
namespace GUIWidgets {
class CGridGraphics;
class CPushableWidgetState;
} // namespace GUIWidgets
} // namespace DataModel

namespace Layout {
class CTableLayoutCell;
} // namespace Layout

namespace GUI {
class CGenericWindow;
class CLightWidgetAdapter;
class ICursor;
class CResourcesManager;
namespace OpenGL {
class CGUI3DObjectViewer;
class I3DObject;
} // namespace OpenGL
namespace Widgets {
class CTextEditBoxBase;
class CTooltipBase;
} // namespace Widgets
} // namespace GUI

namespace AppEngine {

class C3DElements;
class CSkinUIElementFamily;
class CSkinUIPreParseHandlers;
class CSkinUIItemKit;
class CSkinWindowController;
class CTextElements;

class CSkinUIElementsHandler : public virtual ISkinWidgetOpenList,
                               public virtual ISkinUIItemHandler,
                               public virtual ICustomWidgetHost
{
public:
    typedef Containers::IConstNamedAttributes Attributes;

    // Where widgets go: the window, the native widget and the light widget
    // that host them, and whether the host draws through OpenGL. None of
    // them is owned.
    struct SHostEntry
    {
        GUI::IWindow* window = nullptr;
        GUI::IWidget* widget = nullptr;
        GUI::ILightWidget* lightWidget = nullptr;
        bool openGL = false;
        // The element placed its widget but some of its attributes failed:
        // the end of the element reports it.
        bool failed = false;
    };

    // The roots and defaults of an element context, copied as a whole. A
    // fresh record holds no pointers, false flags, the process default font
    // with weight 400, size mode 0, angle 0, black, light widgets allowed.
    class CHandlerState
    {
    public:
        CHandlerState();
        CHandlerState(const CHandlerState& other);
        CHandlerState& operator=(const CHandlerState& other);

        Layout::IGroupLayoutCell* rootCell = nullptr;
        // The child of the root cell after which new children go (none: at
        // the start).
        Layout::ILayoutCell* rootCellInsertion = nullptr;
        Layout::IGroupLayoutCell* rootTable = nullptr;
        Layout::ILayoutCell* rootTableInsertion = nullptr;
        SHostEntry rootHost;
        SHostEntry lastClosedHost;
        // The parent of 3-D objects declared at the root.
        GUI::OpenGL::I3DObject* root3DParent = nullptr;
        ISkinWidgetOpenList* rootWindowController = nullptr;
        Graphics::CFontDescription defaultFont;
        int defaultSizeMode = 0;
        double defaultAngle = 0.0;
        Graphics::CColor defaultColor;
        bool lightWidgetsAllowed = true;
    };

    // The handler set builds into `skin` (its model is the model factory's);
    // `parentSkin`, when given, is the skin of the enclosing collection,
    // whose model ids are looked up and registered in. Nothing is owned;
    // `resources` may be null for the process's resources manager.
    CSkinUIElementsHandler(Core::IMessageLog* log, CSkinParser* parser, ISkinUI* skin,
                           GUI::CResourcesManager* resources, ISkinUI* parentSkin);
    CSkinUIElementsHandler(const CSkinUIElementsHandler&) = delete;
    CSkinUIElementsHandler& operator=(const CSkinUIElementsHandler&) = delete;
    // Queued open and post-open commands are destroyed without running.
    ~CSkinUIElementsHandler() override;

    // The model elements, the UI elements built so far and every
    // registered custom widget element; calling it again leaves the same
    // table.
    void RegisterElementHandlers();
    // Appends a custom widget element; true.
    bool RegisterCustomWidget(const char* name, ICustomWidgetFactory* factory, bool owned);
    // The same, the factory shared with its other users (collection items).
    bool RegisterCustomWidget(const char* name, std::shared_ptr<ICustomWidgetFactory> factory);
    // The pre-parse pass: the model elements' handlers, then one per UI
    // element that names model objects, each adding those ids to the
    // required-id set (a sub-skin adds what its own skin requires), then
    // the custom widget elements' own.
    void RegisterPreParseHandlers();
    // Empties every stack of the element context; commands still queued on
    // the root open list and the post-open commands are destroyed unrun.
    void ClearElementContext();

    // --- Element context ----------------------------------------------------

    // Pops, each when not empty, the font, angle, colour and layout cell
    // stacks.
    void PopElementContext();
    // The same without the layout cell stack.
    void PopTextStyle();
    CHandlerState CaptureHandlerState() const;
    // A record whose roots are the current tops of the stacks: where a
    // sub-skin at this point builds into, with the style it inherits.
    CHandlerState CaptureCurrentContext() const;
    void RestoreHandlerState(const CHandlerState& state);
    void PushWindowController(ISkinWidgetOpenList* controller);
    void PopWindowController();
    void SetEndOfSkinLayoutSwitch(bool on) { m_endOfSkinLayout = on; }
    bool GetEndOfSkinLayoutSwitch() const { return m_endOfSkinLayout; }

    // The top of a stack, or its root value.
    Layout::IGroupLayoutCell* GetCurrentLayoutCell() const;
    const Graphics::CSharedFont& GetCurrentFont() const;
    int GetFontSizeMode() const;
    Graphics::CColor GetCurrentColor() const;
    double GetCurrentAngle() const;
    const SHostEntry& GetCurrentHost() const;
    const SHostEntry& GetLastClosedHost() const { return m_lastClosedHost; }
    // The current window controller's open list, else the root one of the
    // record, else this handler set.
    ISkinWidgetOpenList& GetCurrentOpenList();
    const std::vector<Layout::ILayoutCell*>& GetTopLevelCells() const { return m_topLevelCells; }
    void SetLightWidgetsAllowed(bool allowed) { m_state.lightWidgetsAllowed = allowed; }

    // --- Shared attributes and placement ------------------------------------

    // Pushes the element's font (from the current one, or from the process
    // default description with `resetFont`), its text colour and angle.
    void PushTextStyle(const Attributes& attributes, bool resetFont);
    // Applies the font attributes to a font whose size mode is `sizeMode`
    // (updated); logs a warning for a relative size in a changed mode.
    void ReadFontAttributes(Graphics::IFontDescription& font, int& sizeMode, const Attributes& attributes);
    // The row, column, layer stack and cell elements (type 0 row, 1 column,
    // 2 layer stack).
    bool BeginGroupCell(const Attributes& attributes, int layoutType);
    bool EndGroupCell();
    // Inserts the cell (may be none) into the current one with the
    // element's layout options and makes it current.
    bool PushLayoutCell(Layout::ILayoutCell* cell, const Attributes& attributes);
    bool ReadCellAttributes(Layout::IGroupLayoutCell& cell, const Attributes& attributes);
    bool ReadGroupCellAttributes(Layout::CGroupLayoutCell& cell, const Attributes& attributes);
    bool ReadLayoutOptions(Layout::ILayoutOptions* options, const Attributes& attributes);
    // Places a light widget in the current light host, or in a native view
    // of its own; pushes its layout cell and its host entry either way.
    // Owned 1: the skin owns the widget.
    bool PlaceLightWidget(GUI::ILightWidget* widget, const Attributes& attributes, bool defaultSensitive,
                          const Core::C2DSize& size, bool fitWidth, bool fitHeight, bool applySize, int owned);
    bool SetupTextEditBox(GUI::Widgets::CTextEditBoxBase& box, const Attributes& attributes);
    // Queues the creation of a child object in the current host; false in
    // the pre-compile mode or without a host.
    bool QueueOpenCommand(GUI::IChildCreate& child);

    // Text, viewers and controls.
    bool ApplyTextAttributes(Graphics::CTextDrawer& drawer, const Attributes& attributes);
    // Every attribute name is the prefix followed by the word.
    bool ApplyViewerConfigAttributes(DataModel::Controls::IParamViewerConfig& config, const Attributes& attributes,
                                     const char* prefix);
    bool SetupParamControl(DataModel::Controls::CParamControl& control, const Attributes& attributes,
                           const char* prefix);
    bool SetupMeterViewer(DataModel::Controls::IParamViewer& meter, const Attributes& attributes);
    bool SetupCurveViewer(DataModel::Controls::ICurveViewer& viewer, const Attributes& attributes,
                          const char* prefix);
    bool SetupSurfaceViewer(DataModel::Controls::ISurfaceViewer& viewer, const Attributes& attributes,
                            const char* prefix);
    // The images of the widget states ("image", "image_disabled",
    // "image_hover", "image_focus", "image_pushed") into the catalog's
    // slots 1, 0, 3, 2, 4; a state without an image keeps its slot. The
    // owner of the catalog recomputes its size afterwards. True.
    bool LoadStateImages(Graphics::CImageCatalog& catalog, const Attributes& attributes);
    // The images of the first `count` of those states under any base name
    // ("image", "thumb_image"), each attribute being `base`, then `part`
    // when given, then the state's suffix ("image" "_selected" "_hover").
    // Each one found is handed over with its slot and whether it carries
    // its own transparency; the loader's references go once the taker
    // returns.
    typedef std::function<void(int slot, const Graphics::ISharedBitmap& image,
                               const Graphics::ISharedBitmap* mouseMask, bool transparent)>
        CStateImageSink;
    void ForEachStateImage(const Attributes& attributes, const char* base, const char* part, int count,
                           const CStateImageSink& take);
    // The same into a catalog.
    void LoadStateImageSet(Graphics::CImageCatalog& catalog, const Attributes& attributes, const char* base,
                           const char* part, int count);
    bool LoadImageAttribute(const Attributes& attributes, const char* name, Graphics::ISharedBitmap** image,
                            Graphics::ISharedBitmap** mouseMask);

    // Binds the target in the link pass to the model object the id
    // attribute names; a closed skin leaves it on the model's placeholder of
    // that kind.
    void ConnectReadOnlyString(Core::TIConnect<DataModel::IConstCaptureString>& target, const Attributes& attributes,
                               const char* prefix);
    void ConnectString(Core::TIConnect<DataModel::ICaptureString>& target, const Attributes& attributes,
                       const char* prefix);
    void ConnectReadOnlyParam(Core::TIConnect<DataModel::IConstCaptureParam>& target, const Attributes& attributes);
    void ConnectParam(Core::TIConnect<DataModel::ICaptureParam>& target, const Attributes& attributes,
                      const char* prefix);
    void ConnectParamInfo(DataModel::Controls::CParamViewerConfig& target, const Attributes& attributes,
                          const char* prefix);
    void ConnectReadOnlyCurve(Core::TIConnect<DataModel::IConstCaptureCurve>& target, const Attributes& attributes,
                              const char* prefix);
    void ConnectReadOnlySurface(Core::TIConnect<DataModel::IConstCaptureSurface>& target,
                                const Attributes& attributes);
    void ConnectAction(Core::TIConnect<DataModel::Objects::IConstAction>& target, const Attributes& attributes);

    // Tooltips, 3-D objects and pushable widgets; each true unless a
    // publication failed.
    bool ReadTooltipAttributes(GUI::Widgets::CTooltipBase& tooltip, const Attributes& attributes);
    bool Read3DObjectAttributes(GUI::OpenGL::I3DObject& object, const Attributes& attributes);
    bool PublishPushedState(DataModel::GUIWidgets::CPushableWidgetState& state, const Attributes& attributes);
    // Style words: pen 0 solid (also absent or unknown), "dash" 1, "dot" 2,
    // "dash_dot" 3, "dash_dot_dot" 4; graph 0, "bargraph" 1, "filled" 2;
    // a curve graph only for "curve"; draw style (the prefix followed by
    // "draw_style") "points" 0, "wireframe" 1, else 2; reset modifier key
    // "ctrl" 2, else 0.
    static int ReadPenStyle(const Attributes& attributes, const char* name);
    static int ReadGraphStyle(const Attributes& attributes, const char* name);
    static bool IsCurveGraphStyle(const Attributes& attributes, const char* name);
    static int ReadDrawStyle(const Attributes& attributes, const char* prefix);
    static int ReadResetModifierKey(const Attributes& attributes);

    // Cursors, images and the layout cells of widgets.
    GUI::ICursor* CreateCursor(const Attributes& attributes);
    // The image of the name parts with its colour mask, and its mouse mask
    // (each null when there is none; the caller deletes them). True when the
    // image carries its own transparency.
    bool LoadMaskedImage(const Attributes& attributes, const std::vector<const char*>& nameParts,
                         Graphics::ISharedBitmap** image, Graphics::ISharedBitmap** mouseMask);
    GUI::CWidgetLayoutCell* CreateWidgetLayoutCell(GUI::IWidget* widget, const Attributes& attributes,
                                                   const Core::C2DSize& size, bool fitWidth, bool fitHeight,
                                                   bool applySize);
    GUI::CLightWidgetLayoutCell* CreateLightWidgetLayoutCell(GUI::ILightWidget* widget, const Attributes& attributes,
                                                             const Core::C2DSize& size, bool fitWidth,
                                                             bool fitHeight, bool applySize);

    // Widget hosts.
    bool ApplyWidgetAttributes(GUI::IWidget& widget, const Attributes& attributes);
    bool ApplyLightWidgetAttributes(GUI::ILightWidget& widget, const Attributes& attributes);
    bool PushWidgetHost(GUI::IWidget* widget, const Attributes& attributes, const Core::C2DSize& size,
                        bool fitWidth, bool fitHeight, bool applySize);
    bool PushAdapterHost(GUI::CLightWidgetAdapter* adapter, GUI::ILightWidget* hosted, const Attributes& attributes,
                         const Core::C2DSize& size, bool fitWidth, bool fitHeight, bool applySize);
    // Nothing for a widget that cannot create its own native view.
    void QueueOpenWidgetCommand(GUI::IWidget& widget);
    // The end handler of widget elements: pops the host entry (it becomes
    // the last closed one), then the element context.
    bool OnWidgetEnd();

    // Windows.
    // The style flags the native window is made with. True.
    bool ReadWindowFlags(GUI::CGenericWindow& window, const Attributes& attributes);
    // The controller, an empty cell for the content, the window's creation
    // queued on its own controller, and its host entry.
    bool BeginWindow(GUI::IWindow* window, const Attributes& attributes);
    // The content widget's attributes: the window's, with ".content" after
    // a non-empty id, without what would hide, fade or move it, always
    // mouse sensitive.
    static void MakeWindowContentAttributes(Containers::INamedAttributes& target, const Attributes& source);
    // A controller for the window (owned by the skin's model) reading
    // "visible", "modal", "enabled", "opacity", "title", "h_position" and
    // "v_position": a modal window waits hidden for its visibility to be
    // set, a visible one is shown at the end of the skin, a coordinate not
    // given is centred when the platform window is made. The controller
    // becomes the current one (outside the pre-compile mode); false when a
    // publication under the id failed.
    bool CreateWindowController(GUI::IWindow* window, const Attributes& attributes);
    CSkinWindowController* GetLastWindowController() const { return m_lastWindowController; }
    // The tooltip the last tooltip element made (the skin's).
    GUI::Widgets::CTooltipBase* GetLastTooltip() const;

    // --- ISkinWidgetOpenList: the root open list ------------------------------
    void AddOpenCommand(const void* key, Core::ICommand* command) override { m_openCommands.Add(key, command); }
    void RemoveOpenCommand(const void* key) override { m_openCommands.Remove(key); }
    bool IsRootOpenList() const override { return true; }
    int GetOpenCommandCount() const { return m_openCommands.GetCount(); }
    // Run after the open commands at the end of the skin; owned.
    void AddPostOpenCommand(Core::TIReturnCommand<bool>* command) { m_postOpenCommands.emplace_back(command); }
    int GetPostOpenCommandCount() const { return static_cast<int>(m_postOpenCommands.size()); }

    // --- ISkinUIItemHandler ---------------------------------------------------
    void PushOpenList(ISkinWidgetOpenList* list) override { PushWindowController(list); }
    void PopOpenList() override { PopWindowController(); }
    // The layout cell is the record's root cell; the rest is the record.
    void SetState(const AppEngine::CHandlerState& state) override;
    AppEngine::CHandlerState GetState() const override;
    // An item's handler set leaves the layout of its cells to the
    // collection: this is the end-of-skin layout switch.
    void SetCustomWidgetLinkFlag(bool flag) override { m_endOfSkinLayout = flag; }
    // The model attributes of the skin (the pre-compile mode among them).
    bool OnSkinStart(const Attributes& attributes, bool preCompile) override;
    // Runs the model's build phases (its link pass binds what the elements
    // queued), gives the root and top-level cells the end-of-skin layout
    // switch (unless in the pre-compile mode), runs the open commands in
    // queue order (in the pre-compile mode they are destroyed unrun), then
    // the post-open commands; true when all of it succeeded.
    bool OnSkinEnd() override;

    // --- ICustomWidgetHost ----------------------------------------------------
    CSkinModelFactory& GetModelFactory() override { return m_modelFactory; }
    Core::IMessageLog* GetMessageLog() override { return m_log; }
    void PrepareTextState(const Attributes& attributes) override { PushTextStyle(attributes, false); }
    // Always places the widget; a failure of its attributes makes the end
    // of the element fail instead, since the widget is the skin's by then.
    bool PlaceLightWidget(GUI::CLightWidget* widget, const Attributes& attributes, bool mouseSensitive,
                          const Core::C2DSize& size, bool widthFree, bool heightFree, bool preferredFree) override;
    void QueueLinkCommand(IBuildCommand* command) override { m_modelFactory.QueueLinkCommand(command); }

    ISkinUI& GetSkin() { return *m_skin; }
    CSkinParser& GetParser() { return *m_parser; }

    // --- Services of the element families -------------------------------------

    // The roots and defaults of the element context.
    const CHandlerState& GetRoots() const { return m_state; }
    ISkinUI* GetParentSkin() const { return m_parentSkin; }
    GUI::CResourcesManager* GetResources() const { return m_resources; }
    Graphics::CFontManager& GetFontManager() const;
    ISkinModel& Model() { return m_modelFactory.GetModel(); }
    ISkinModelExposure* RequiredIds() { return &m_modelFactory.GetRequiredIds(); }
    bool IsPreCompile() const { return m_modelFactory.IsPreCompileMode(); }
    void Log(int type, const char* text) const;
    // The items of a collection know the custom widget elements this
    // handler set knows.
    void ShareCustomWidgets(CSkinUIItemKit& kit) const;
    // A native control sized by "width" and "height" (its own size for a
    // side not given, 0 for a negative one), both flagged as set.
    bool PlaceNativeWidget(GUI::IWidget* widget, const Attributes& attributes);
    // Gives the look the size of "width" by "height" (-1 when absent or
    // unreadable; a negative one is 0) and places the widget at it, free
    // along a side not given.
    bool PlaceAtGivenSize(GUI::ILightWidget* widget, Graphics::I2DGraphics& look, const Attributes& attributes,
                          bool defaultSensitive);
    // What an element that places no widget pushes so that the widget end
    // handler pops it: no cell and no host.
    void PushEmptyWidgetScope();
    // One deferred item of a menu, added to the native menu in the link pass.
    class CMenuItemConnect;

private:
    struct SFontEntry
    {
        std::unique_ptr<Graphics::CSharedFont> font;
        int sizeMode;
    };
    class CCustomWidgetElement;
    void RegisterCustomWidgetPreParseHandlers();
    // A MODEL element inside a skin: the skin's end builds the model.
    bool OnNestedModelEnd() { return true; }
    template <class Cell, class Widget>
    Cell* CreateCellFor(Widget* widget, const Attributes& attributes, const Core::C2DSize& size, bool fitWidth,
                        bool fitHeight, bool applySize);
    void PushHostEntry(const SHostEntry& entry) { m_hosts.push_back(entry); }
    template <class Target, class T>
    void ConnectById(Target& target, void (Target::*member)(T&), const Attributes& attributes, const char* prefix,
                     const char* word);
    void ApplyOpacity(GUI::IObject& object, const Attributes& attributes);
    void AddStart(const char* name, bool (CSkinUIElementsHandler::*member)(const Attributes&));
    void AddEnd(const char* name, bool (CSkinUIElementsHandler::*member)());

    // Element handlers.
    bool OnColumnStart(const Attributes& attributes) { return BeginGroupCell(attributes, 1); }
    bool OnRowStart(const Attributes& attributes) { return BeginGroupCell(attributes, 0); }
    bool OnLayerStackStart(const Attributes& attributes) { return BeginGroupCell(attributes, 2); }
    bool OnCellStart(const Attributes& attributes);
    Core::IMessageLog* m_log;
    CSkinParser* m_parser;
    ISkinUI* m_skin;
    ISkinUI* m_parentSkin;
    GUI::CResourcesManager* m_resources;
    CSkinModelFactory m_modelFactory;

    CHandlerState m_state;
    std::unique_ptr<Graphics::CSharedFont> m_defaultFont;
    std::deque<Layout::IGroupLayoutCell*> m_cells;
    std::deque<SHostEntry> m_hosts;
    std::deque<SFontEntry> m_fonts;
    std::deque<double> m_angles;
    std::deque<Graphics::CColor> m_colors;
    std::deque<ISkinWidgetOpenList*> m_windowControllers;
    SHostEntry m_lastClosedHost;
    bool m_endOfSkinLayout = true;
    std::vector<Layout::ILayoutCell*> m_topLevelCells;
    std::vector<std::unique_ptr<CCustomWidgetElement>> m_customWidgets;
    COpenCommandList m_openCommands;
    std::vector<std::unique_ptr<Core::TIReturnCommand<bool>>> m_postOpenCommands;
    CSkinWindowController* m_lastWindowController = nullptr;
    std::vector<std::unique_ptr<CSkinUIElementFamily>> m_families;
    std::unique_ptr<CSkinUIPreParseHandlers> m_preParseHandlers;
    // The families whose state the handler reports.
    CTextElements* m_textElements = nullptr;
    C3DElements* m_3DElements = nullptr;
};

} // namespace AppEngine
} // namespace Tavrel
