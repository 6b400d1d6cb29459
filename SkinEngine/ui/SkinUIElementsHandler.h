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

class CPopupMenuWidget;
class CSkinUIItemKit;
class CSkinWindowController;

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
    // The current cell (the text's own) follows the text in the sides the
    // element leaves free.
    void FollowBoundText(const Core::TIConstValue<const char*>& text, Graphics::CTextDrawer& drawer,
                         const Attributes& attributes);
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
    GUI::Widgets::CTooltipBase* GetLastTooltip() const { return m_lastTooltip; }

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

private:
    struct SFontEntry
    {
        std::unique_ptr<Graphics::CSharedFont> font;
        int sizeMode;
    };
    class CCustomWidgetElement;
    class CPreParseRequire;
    bool PreParseSubSkin(const Attributes& attributes);
    bool PreParseWindow(const Attributes& attributes);
    bool PreParseViewpoint(const Attributes& attributes);
    void RegisterCustomWidgetPreParseHandlers();
    void RegisterLayoutElementHandlers();
    void RegisterWidgetElementHandlers();
    // collection elements (the system controls among them)
    void RegisterCollectionElementHandlers();
    // The end of a COLLECTION or FOREACH: the recorded content, where the
    // element stands and the reader's paths become the item factory, which
    // the pending collection of that kind takes.
    bool OnCollectionEnd();
    bool OnForEachEnd();
    // None when nothing was recorded. Its open list is the current one.
    CSkinUICollectionItemFactory* CreateCollectionItemFactory();
    // Remembers a taken factory whose open list is this handler set.
    void KeepCollectionItemFactory(CSkinUICollectionItemFactory* factory);
    // The items of a collection know the custom widget elements this
    // handler set knows.
    void ShareCustomWidgets(CSkinUIItemKit& kit) const;
    // At the end of the skin: the factories tied to this handler set forget
    // it, since it does not outlive the load.
    void ForgetRootOpenListOfCollections();
    std::vector<CSkinUICollectionItemFactory*> m_rootListItemFactories;
    // system control elements
    void RegisterSystemControlElementHandlers();
    bool OnSystemParamCheckBoxStart(const Attributes& attributes);
    bool OnSystemParamDropDownListStart(const Attributes& attributes);
    // A native control sized by "width" and "height" (its own size for a
    // side not given, 0 for a negative one), both flagged as set.
    bool PlaceNativeWidget(GUI::IWidget* widget, const Attributes& attributes);
    // menu elements
    class CMenuItemConnect;
    void RegisterMenuElementHandlers();
    bool OnPopupMenuStart(const Attributes& attributes);
    bool OnPopupMenuEnd();
    bool OnMenuItemStart(const Attributes& attributes);
    bool OnMenuItemEnd();
    bool OnMenuSeparatorStart(const Attributes& attributes);
    bool OnMenuSeparatorEnd() { return true; }
    bool OnFileSelectMenuStart(const Attributes& attributes);
    bool OnFileSelectMenuEnd() { return true; }
    // A new item of the current menu or item, queued for the link pass;
    // null, with the error logged, outside any menu.
    CMenuItemConnect* AddMenuItem(const char* name, const char* checkedParamId);
    // A pop-up menu of the skin shown by "<id>.Popup"; with
    // `publishSelected` also "<id>.item_selected".
    CPopupMenuWidget* CreatePopupMenu(const Attributes& attributes, bool publishSelected);
    CPopupMenuWidget* m_currentPopupMenu = nullptr;
    std::vector<CMenuItemConnect*> m_menuItems;
    void RegisterPadElementHandlers();
    void RegisterParamTextElementHandlers();
    void RegisterRulerElementHandlers();
    void RegisterParamControlElementHandlers();
    // Gives the look the size of "width" by "height" (-1 when absent or
    // unreadable; a negative one is 0) and places the widget at it, free
    // along a side not given.
    bool PlaceAtGivenSize(GUI::ILightWidget* widget, Graphics::I2DGraphics& look, const Attributes& attributes,
                          bool defaultSensitive);
    // pad elements
    bool OnScratchPadStart(const Attributes& attributes);
    bool OnJoystickStart(const Attributes& attributes);
    bool OnXYParamPadStart(const Attributes& attributes);
    bool OnXYZoomSelectPadStart(const Attributes& attributes);
    // The warning of a pad that names none of its parameters: the element's
    // name followed by `suffix`.
    void WarnNotConnected(const char* suffix);
    // parameter text elements
    bool OnParamTextStart(const Attributes& attributes);
    bool OnParamTextEditBoxStart(const Attributes& attributes);
    bool OnParamTextControlStart(const Attributes& attributes);
    // The size of a value text: the text measured (within "width" when
    // given, never broken into words without it), given dimensions
    // replacing measured ones; the drawer follows its text in every
    // dimension not given.
    Core::C2DSize SizeParamText(Graphics::CTextDrawer& drawer, const Attributes& attributes);
    // ruler and colour scale elements
    bool OnRulerStart(const Attributes& attributes);
    bool OnColorScaleStart(const Attributes& attributes);
    // parameter control elements
    bool OnImageStart(const Attributes& attributes);
    bool OnImageParamButtonStart(const Attributes& attributes);
    bool OnInvisibleParamButtonStart(const Attributes& attributes);
    bool OnImageParamToggleSwitchStart(const Attributes& attributes);
    bool OnInvisibleParamToggleSwitchStart(const Attributes& attributes);
    bool OnImageParamMenuButtonStart(const Attributes& attributes);
    bool OnInvisibleParamMenuButtonStart(const Attributes& attributes);
    bool OnImageParamKnobStart(const Attributes& attributes);
    bool OnImageParamSliderStart(const Attributes& attributes);
    bool OnImageParamMeterStart(const Attributes& attributes);
    bool OnImageParamLinearMeterStart(const Attributes& attributes);
    // What the two parameter buttons share after their connection: the
    // loop flag, the control's attributes, and with an id the pushed state
    // and the loop flag published.
    template <class Button>
    bool SetupLoopingButton(Button& button, const Attributes& attributes);
    template <class Menu>
    bool SetupParamMenu(Menu& menu, const Attributes& attributes);
    // The bar, lit part and thumb images of a slider or linear meter (the
    // first `states` states of each), its margins and its size.
    template <class Drawer>
    void LoadLinearImages(Drawer& graphics, const Attributes& attributes, int states);
    // window elements
    void RegisterWindowElementHandlers();
    bool OnWindowBegin(const Attributes& attributes);
    bool OnTUIMLWindowBegin(const Attributes& attributes);
    bool OnWindowEnd();
    // The window of a window element, before its content: a text scope
    // from the default font, a hide-on-close window with the element's
    // style flags and its window scope; `content` receives the content
    // widget's attributes.
    void OpenWindowElement(const Attributes& attributes, Containers::INamedAttributes& content);
    // text elements
    void RegisterTextElementHandlers();
    bool OnTextBegin(const Attributes& attributes);
    bool OnTextFieldBegin(const Attributes& attributes);
    bool OnTextEditBoxBegin(const Attributes& attributes);
    bool OnParamTooltipBegin(const Attributes& attributes);
    bool OnTooltipBegin(const Attributes& attributes);
    // Tooltips are leaves: they open no scope.
    bool OnTooltipEnd() { return true; }
    // A MODEL element inside a skin: the skin's end builds the model.
    bool OnNestedModelEnd() { return true; }
    // The skin keeps the tooltip (owned) and attaches it to the enclosing
    // widget or window when that opens.
    void AddTooltip(GUI::Widgets::CTooltipBase* tooltip, const Attributes& attributes);
    // action button elements
    void RegisterActionButtonElementHandlers();
    bool OnImageActionButtonBegin(const Attributes& attributes);
    bool OnInvisibleActionButtonBegin(const Attributes& attributes);
    bool OnSystemActionButtonBegin(const Attributes& attributes);
    // graph elements
    void RegisterGraphElementHandlers();
    bool OnGridStart(const Attributes& attributes);
    bool OnCurveGraphStart(const Attributes& attributes);
    bool OnXYCurvesGraphStart(const Attributes& attributes);
    bool OnCurveGridStart(const Attributes& attributes);
    bool OnCurveXScaleStart(const Attributes& attributes) { return BeginCurveScale(attributes, false); }
    bool OnCurveYScaleStart(const Attributes& attributes) { return BeginCurveScale(attributes, true); }
    bool OnCurveOverTimeColorMapStart(const Attributes& attributes);
    bool OnSurfaceColorMapStart(const Attributes& attributes);
    bool BeginCurveScale(const Attributes& attributes, bool yAxis);
    // The lines and pens of a grid drawer.
    void ReadGridAttributes(DataModel::GUIWidgets::CGridGraphics& grid, const Attributes& attributes);
    // The end of every graph element: the drawer takes the size of "width"
    // and "height" (0 for a side not given), the element's objects are
    // published, the widget placed; the AND of `success`, the publication
    // and the placement.
    bool PlaceGraph(GUI::ILightWidget* widget, Graphics::I2DGraphics& drawer, const Attributes& attributes,
                    bool success, const std::function<bool(const char* id)>& publish);
    // 3-D elements
    void Register3DElementHandlers();
    bool On3DViewStart(const Attributes& attributes);
    bool On3DViewEnd();
    bool OnXYCurves3DStart(const Attributes& attributes);
    bool OnColorSurface3DStart(const Attributes& attributes);
    bool OnGrid3DStart(const Attributes& attributes);
    bool OnGLObject3DStart(const Attributes& attributes);
    bool On3DObjectEnd();
    // The innermost 3-D object or viewer root, else the record's, else
    // none. An element that could not make its object pushes none, so its
    // end pops what it pushed.
    GUI::OpenGL::I3DObject* GetCurrent3DParent() const;
    // True when a 3-D object can be made here; else the error is logged
    // and an empty entry pushed for the end of the element.
    bool Enter3DObject();
    // Adds the object to the current parent and makes it the current one.
    void Push3DObject(GUI::OpenGL::I3DObject* object);
    std::deque<GUI::OpenGL::I3DObject*> m_3DParents;
    // What an element that places no widget pushes so that the widget end
    // handler pops it: no cell and no host.
    void PushEmptyWidgetScope();
    // A light widget drawing the look (owned by it), sized by "width" and
    // "height"; a side not given follows the content.
    bool PlaceBox(Graphics::I2DGraphics* look, const Attributes& attributes);
    // The top of the table stack, else the record's table, else none.
    Layout::CTableLayoutCell* GetCurrentTable() const;

    void Log(int type, const char* text) const;
    bool IsPreCompile() const { return m_modelFactory.IsPreCompileMode(); }
    Graphics::CFontManager& GetFontManager() const;
    ISkinModel& Model() { return m_modelFactory.GetModel(); }
    ISkinModelExposure* RequiredIds() { return &m_modelFactory.GetRequiredIds(); }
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
    bool OnTableBegin(const Attributes& attributes);
    bool OnTableEnd();
    bool OnTableRowBegin(const Attributes& attributes);
    bool OnTableRowEnd();
    bool OnImageGroupBoxBegin(const Attributes& attributes);
    bool OnLoadFont(const Attributes& attributes);
    bool OnWidgetBegin(const Attributes& attributes);
    bool OnCanvasBegin(const Attributes& attributes);
    bool OnTUIMLWidgetBegin(const Attributes& attributes);
    // What a sub-skin inherits of this reader's state: the paths always,
    // variables, templates and defines unless switched off.
    static std::uint32_t ReadImportFlags(const Attributes& attributes);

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
    std::deque<Layout::CTableLayoutCell*> m_tables;
    SHostEntry m_lastClosedHost;
    bool m_endOfSkinLayout = true;
    std::vector<Layout::ILayoutCell*> m_topLevelCells;
    std::vector<std::unique_ptr<CCustomWidgetElement>> m_customWidgets;
    COpenCommandList m_openCommands;
    std::vector<std::unique_ptr<Core::TIReturnCommand<bool>>> m_postOpenCommands;
    CSkinWindowController* m_lastWindowController = nullptr;
    GUI::Widgets::CTooltipBase* m_lastTooltip = nullptr;
};

} // namespace AppEngine
} // namespace Tavrel
