// The attributes many elements share beyond placement: text drawing, the
// parameter mapping of viewers and controls, the images of widget states,
// the style flags and content of windows, and the bindings to model objects
// by id.

#include "SkinEngine/bindings/StateBindings.h"
#include "SkinEngine/bindings/WidgetBindings.h"
#include "SkinEngine/model/AttributeWords.h"
#include "SkinEngine/ui/BindingCommands.h"
#include "SkinEngine/ui/ElementAttributes.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"
#include "datamodel/controls/CurveViewer.h"
#include "datamodel/controls/ParamControl.h"
#include "datamodel/controls/ParamViewer.h"
#include "graphics/ImageCatalog.h"
#include "graphics/TextDrawer.h"
#include "gui/GenericWindow.h"
#include "gui/macos/ResourcesManager.h"
#include "gui/macos/Tooltip.h"

#include <memory>
#include <string>

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;
using namespace ElementAttributes;

namespace {

// A null prefix counts as an empty one; "x_" and "zoom" give "x_zoom".
std::string Prefixed(const char* prefix, const char* word) { return std::string(prefix != nullptr ? prefix : "") + word; }

// Gives a viewer configuration the description the id names, in the link
// pass.
class CConnectParamInfoCommand : public virtual IBuildCommand
{
public:
    CConnectParamInfoCommand(const IConstSkinDynamicObjectsDictionary& dictionary,
                             DataModel::Controls::CParamViewerConfig& target, const char* id)
        : m_dictionary(dictionary), m_target(target), m_id(id)
    {
    }

    bool Execute() override
    {
        const DataModel::Objects::IConstParamInfo* info =
            GetDictionaryObject<DataModel::Objects::IConstParamInfo>(m_dictionary, m_id.GetString(), true);
        // An id that finds no description fails the command and leaves the configuration with the
        // one it already had.
        if (info == nullptr)
            return false;
        m_target.SetParamInfo(*info);
        return true;
    }

private:
    // Both references are used when the command executes, so the dictionary and the configuration
    // must still exist in the link pass.
    const IConstSkinDynamicObjectsDictionary& m_dictionary;
    DataModel::Controls::CParamViewerConfig& m_target;
    Core::CCharString m_id;
};

} // namespace

// Font, colour and angle are the handler's current ones and are not read from these attributes, so
// the element's text style has to be in force before this is called.
bool CSkinUIElementsHandler::ApplyTextAttributes(Graphics::CTextDrawer& drawer, const Attributes& attributes)
{
    drawer.SetAutoSize(false);
    drawer.SetFont(GetCurrentFont());
    drawer.SetTextColor(GetCurrentColor());
    drawer.SetTransparentBackground(true);
    // Here -1 stands for no matching word, in which case the drawer keeps the fit mode it has.
    const int fit = ReadWord(attributes, "fit_text", {{"truncate", 1}, {"ellipsis", 2}, {"abbreviate", 3}}, -1);
    if (fit != -1)
        drawer.SetFitMode(fit);
    Graphics::CTextSettings settings;
    settings.flags = 0;
    // Single line is the default and is lifted by multiline="true". Word breaking is a separate
    // flag, so word_break="true" alone sets both.
    if (!Is(attributes, "multiline", "true"))
        settings.flags |= Graphics::CTextSettings::kSingleLine;
    if (Is(attributes, "word_break", "true"))
        settings.flags |= Graphics::CTextSettings::kWordBreak;
    // Just the two outer positions are listed; an absent attribute or "center" gives the middle
    // value 1, here and for the vertical alignment.
    settings.horizontalAlignment = ReadWord(attributes, "text_h_align", {{"left", 0}, {"right", 2}}, 1);
    settings.verticalAlignment = ReadWord(attributes, "text_v_align", {{"top", 0}, {"bottom", 2}}, 1);
    settings.angle = GetCurrentAngle();
    drawer.SetTextSettings(settings);
    return true;
}

// Apart from the positions count, each setting is written even when its attribute is absent, with
// the default given here. Values set on the configuration beforehand are therefore overwritten,
// and special settings belong after this call.
bool CSkinUIElementsHandler::ApplyViewerConfigAttributes(DataModel::Controls::IParamViewerConfig& config,
                                                         const Attributes& attributes, const char* prefix)
{
    const auto name = [prefix](const char* word) { return Prefixed(prefix, word); };
    // Without the attribute the configuration keeps its own count, since -1 is not passed on.
    const int positions = CNamedAttributesUtilities::GetInt(attributes, name("positions_count").c_str(), -1);
    if (positions != -1)
        config.SetPositionsCount(positions);
    config.SetResponseCurve(ReadResponseCurveAttribute(attributes, name("response_curve").c_str()));
    bool success = m_modelFactory.SetupReverseAttribute(config, attributes, prefix);
    config.SetZoom(CNamedAttributesUtilities::GetDouble(attributes, name("zoom").c_str(), 1.0));
    config.SetOffset(CNamedAttributesUtilities::GetDouble(attributes, name("offset").c_str(), 0.0));
    config.EnablePositionsZoom(Is(attributes, name("enable_positions_zoom").c_str(), "true"));
    config.SetPositionsZoomBaseFactor(
        CNamedAttributesUtilities::GetInt(attributes, name("positions_zoom_base_factor").c_str(), 1));
    config.SetMaxPositionsZoom(CNamedAttributesUtilities::GetInt(attributes, name("max_positions_zoom").c_str(), -1));
    config.SetLogScale(Is(attributes, name("scale").c_str(), "log"));
    // The two switches have opposite defaults: the parameter's curve is used unless the word is
    // "false", while the positions zoom above stays off unless it is "true".
    config.SetUseParameterCurve(!Is(attributes, name("use_parameter_curve").c_str(), "false"));
    // The id is read without the prefix, as it names the whole element. The prefix is passed on
    // separately, which tells apart the mappings of one element, such as "x_" and "y_".
    const char* id = attributes.GetValue("id");
    if (IsGiven(id))
        success = PublishViewerMapping(Model(), RequiredIds(), id, prefix != nullptr ? prefix : "", config) && success;
    return success;
}

bool CSkinUIElementsHandler::SetupParamControl(DataModel::Controls::CParamControl& control,
                                               const Attributes& attributes, const char* prefix)
{
    bool success = ApplyViewerConfigAttributes(control, attributes, prefix);
    // The fine ratio is read for controls alone, on top of what every viewer reads; without the
    // attribute it is 10.
    control.SetFineRatio(CNamedAttributesUtilities::GetInt(attributes, Prefixed(prefix, "fine_ratio").c_str(), 10));
    const char* id = attributes.GetValue("id");
    if (IsGiven(id))
        success = PublishControlValue(Model(), RequiredIds(), id, prefix != nullptr ? prefix : "", control) && success;
    // The control's edits bracket the skin's own edit gesture.
    m_skin->AddCaptureSource(&control);
    return success;
}

bool CSkinUIElementsHandler::SetupMeterViewer(DataModel::Controls::IParamViewer& meter, const Attributes& attributes)
{
    bool success = ApplyViewerConfigAttributes(meter, attributes, "");
    const char* id = attributes.GetValue("id");
    // A meter publishes its value in addition to the mapping, which ApplyViewerConfigAttributes
    // has already published under the same id.
    if (IsGiven(id))
        success = PublishMeterValue(Model(), RequiredIds(), id, meter) && success;
    return success;
}

bool CSkinUIElementsHandler::SetupCurveViewer(DataModel::Controls::ICurveViewer& viewer, const Attributes& attributes,
                                              const char* prefix)
{
    // Prefixes nest: with "left_" the horizontal mapping reads "left_x_zoom", "left_x_offset" and
    // so on. The joined string lives until the end of this call.
    bool success = ApplyViewerConfigAttributes(viewer.GetXConfig(), attributes, Prefixed(prefix, "x_").c_str());
    success = ApplyViewerConfigAttributes(viewer.GetYConfig(), attributes, Prefixed(prefix, "y_").c_str()) && success;
    viewer.SetVertical(Is(attributes, "orientation", "vertical"));
    const char* id = attributes.GetValue("id");
    if (IsGiven(id))
        success =
            PublishCurveOrientation(Model(), RequiredIds(), id, prefix != nullptr ? prefix : "", viewer) && success;
    return success;
}

bool CSkinUIElementsHandler::SetupSurfaceViewer(DataModel::Controls::ISurfaceViewer& viewer,
                                                const Attributes& attributes, const char* prefix)
{
    // Three mappings are set up like the two of a curve viewer, but nothing is published here
    // beyond what each mapping publishes itself.
    bool success = ApplyViewerConfigAttributes(viewer.GetXConfig(), attributes, Prefixed(prefix, "x_").c_str());
    success = ApplyViewerConfigAttributes(viewer.GetYConfig(), attributes, Prefixed(prefix, "y_").c_str()) && success;
    success = ApplyViewerConfigAttributes(viewer.GetZConfig(), attributes, Prefixed(prefix, "z_").c_str()) && success;
    return success;
}

// Calls the sink once for each state whose image loads, in table order. A state without an image
// is skipped without a call or an error, so the taker must cope with missing slots.
void CSkinUIElementsHandler::ForEachStateImage(const Attributes& attributes, const char* base, const char* part,
                                               int count, const CStateImageSink& take)
{
    struct SState
    {
        const char* suffix;
        int index;
    };
    // The row order decides what a smaller count covers, while the index is the slot handed to the
    // taker. A count of 3 loads the plain, disabled and hover images into slots 1, 0 and 3.
    static const SState kStates[] = {{nullptr, 1}, {"_disabled", 0}, {"_hover", 3}, {"_focus", 2}, {"_pushed", 4}};
    // A count above 5 is cut to the five rows of the table, and zero or less loads nothing.
    for (int state = 0; state < count && state < 5; ++state)
    {
        // The name is handed over in pieces, base, then part, then state suffix: the base "image"
        // without a part gives "image" and "_hover" for the hover state.
        std::vector<const char*> parts{base};
        if (part != nullptr)
            parts.push_back(part);
        if (kStates[state].suffix != nullptr)
            parts.push_back(kStates[state].suffix);
        Graphics::ISharedBitmap* image = nullptr;
        Graphics::ISharedBitmap* mouseMask = nullptr;
        const bool transparent = LoadMaskedImage(attributes, parts, &image, &mouseMask);
        // The taker keeps clones; the loader's references go at once.
        const std::unique_ptr<Graphics::ISharedBitmap> imageHeld(image);
        const std::unique_ptr<Graphics::ISharedBitmap> maskHeld(mouseMask);
        // The mask may be null when the sink is called. A mask that came without an image is
        // released with no call made.
        if (image != nullptr)
            take(kStates[state].index, *image, mouseMask, transparent);
    }
}

void CSkinUIElementsHandler::LoadStateImageSet(Graphics::CImageCatalog& catalog, const Attributes& attributes,
                                               const char* base, const char* part, int count)
{
    ForEachStateImage(attributes, base, part, count,
                      [&catalog](int slot, const Graphics::ISharedBitmap& image, const Graphics::ISharedBitmap* mask,
                                 bool transparent) {
                          // A transparent image goes in through the alpha variant with 255 as its
                          // last argument; the others take the plain one.
                          if (transparent)
                              catalog.SetAlphaImage(slot, image, mask, 255);
                          else
                              catalog.SetImage(slot, image, mask);
                      });
}

bool CSkinUIElementsHandler::LoadStateImages(Graphics::CImageCatalog& catalog, const Attributes& attributes)
{
    // The result of this method is true even when no image was found, because the loading reports
    // nothing back.
    LoadStateImageSet(catalog, attributes, "image", nullptr, 5);
    return true;
}

bool CSkinUIElementsHandler::LoadImageAttribute(const Attributes& attributes, const char* name,
                                                Graphics::ISharedBitmap** image, Graphics::ISharedBitmap** mouseMask)
{
    // The bitmaps reach the caller just as LoadMaskedImage hands them out, so the caller has to
    // release them, as ForEachStateImage does with its own.
    return LoadMaskedImage(attributes, {name}, image, mouseMask);
}

bool CSkinUIElementsHandler::ReadTooltipAttributes(GUI::Widgets::CTooltipBase& tooltip, const Attributes& attributes)
{
    // The native tip of this platform shows neither colours nor timings; it
    // takes them all the same.
    tooltip.SetBackgroundColor(CNamedAttributesUtilities::GetColor(attributes, "background_color", Graphics::CColor()));
    tooltip.SetTextColor(CNamedAttributesUtilities::GetColor(attributes, "text_color", Graphics::CColor()));
    tooltip.SetDelay(CNamedAttributesUtilities::GetInt(attributes, "delay_ms", -1));
    tooltip.SetShowTime(CNamedAttributesUtilities::GetInt(attributes, "show_time_ms", -1));
    tooltip.SetShowOnClick(Is(attributes, "show_on_click", "true"));
    // The tip's font starts from the default description and not from the handler's current font,
    // so styles pushed around the element do not reach it. The size mode is a local copy, and a
    // change to it ends with this method.
    Graphics::CSharedFont font(GetFontManager(), Graphics::GetDefaultFontDescription());
    int sizeMode = GetFontSizeMode();
    ReadFontAttributes(font.GetDescription(), sizeMode, attributes);
    tooltip.SetFont(font);
    return true;
}

bool CSkinUIElementsHandler::Read3DObjectAttributes(GUI::OpenGL::I3DObject& object, const Attributes& attributes)
{
    object.SetOpacity(CNamedAttributesUtilities::GetFloat(attributes, "opacity", 1.0f));
    // Visible unless the word is exactly "false"; any other value leaves the object shown.
    object.SetVisible(!Is(attributes, "visible", "false"));
    object.SetPosition(GUI::OpenGL::C3DPosition{CNamedAttributesUtilities::GetFloat(attributes, "x_position", 0.0f),
                                                CNamedAttributesUtilities::GetFloat(attributes, "y_position", 0.0f),
                                                CNamedAttributesUtilities::GetFloat(attributes, "z_position", 0.0f)});
    const char* id = attributes.GetValue("id");
    // An object without an id has nothing to publish, which counts as success.
    return !IsGiven(id) || Publish3DObjectProperties(Model(), RequiredIds(), id, object);
}

bool CSkinUIElementsHandler::PublishPushedState(DataModel::GUIWidgets::CPushableWidgetState& state,
                                                const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    // The namespace has to be written out: inside this member the bare name would find the member
    // itself, which hides the free function.
    return !IsGiven(id) || AppEngine::PublishPushedState(Model(), RequiredIds(), id, state);
}

int CSkinUIElementsHandler::ReadPenStyle(const Attributes& attributes, const char* name)
{
    // Anything but the four listed words, an absent attribute included, gives 0.
    return ReadWord(attributes, name, {{"dash", 1}, {"dot", 2}, {"dash_dot", 3}, {"dash_dot_dot", 4}}, 0);
}

int CSkinUIElementsHandler::ReadGraphStyle(const Attributes& attributes, const char* name)
{
    return ReadWord(attributes, name, {{"bargraph", 1}, {"filled", 2}}, 0);
}

bool CSkinUIElementsHandler::IsCurveGraphStyle(const Attributes& attributes, const char* name)
{
    // ReadGraphStyle does not list "curve" and returns 0 for it, as for an absent attribute; this
    // test is what tells the two apart.
    return Is(attributes, name, "curve");
}

int CSkinUIElementsHandler::ReadDrawStyle(const Attributes& attributes, const char* prefix)
{
    // The fallback here is 2, not 0, because 0 is taken by "points".
    return ReadWord(attributes, Prefixed(prefix, "draw_style").c_str(), {{"points", 0}, {"wireframe", 1}}, 2);
}

int CSkinUIElementsHandler::ReadResetModifierKey(const Attributes& attributes)
{
    return ReadWord(attributes, "reset_modifier_key", {{"ctrl", 2}}, 0);
}

// ---------------------------------------------------------------------------
// Windows

bool CSkinUIElementsHandler::ReadWindowFlags(GUI::CGenericWindow& window, const Attributes& attributes)
{
    // A flag with onlyWhenTrue is off unless its attribute says "true"; the others are on unless
    // it says "false".
    struct SFlag
    {
        const char* name;
        bool onlyWhenTrue;
        std::uint32_t flag;
    };
    static const SFlag kFlags[] = {
        {"enable_close", false, 0x01},  {"enable_minimize", false, 0x02}, {"enable_maximize", false, 0x04},
        {"enable_titlebar", false, 0x20}, {"enable_sys_menu", false, 0x10}, {"enable_resize", true, 0x80},
        {"borderless", true, 0x08},     {"floating", true, 0x40},
    };
    // The set is built from zero and replaces the window's flags as a whole. With no attributes it
    // is 0x37; enable_resize="true" makes that 0xB7, and enable_close="false" makes it 0x36.
    std::uint32_t flags = 0;
    for (const SFlag& flag : kFlags)
    {
        const bool set = flag.onlyWhenTrue ? Is(attributes, flag.name, "true") : !Is(attributes, flag.name, "false");
        if (set)
            flags |= flag.flag;
    }
    window.SetStyleFlags(flags);
    return true;
}

bool CSkinUIElementsHandler::BeginWindow(GUI::IWindow* window, const Attributes& attributes)
{
    // A failure here does not end the method: the layout cell and the host entry are still pushed,
    // and the failure is passed on in the result.
    bool success = CreateWindowController(window, attributes);
    // The window's content starts a tree of its own.
    success = PushLayoutCell(nullptr, attributes) && success;
    // A window that has no native handle yet is queued for opening and handed to the skin as an
    // owned object. One that already has a handle gets neither, so its ownership stays as it was.
    if (window != nullptr && window->GetNativeHandle() == nullptr)
    {
        // A window without the IChildCreate interface is still owned by the skin, but no open
        // command is queued for it.
        if (GUI::IChildCreate* child = dynamic_cast<GUI::IChildCreate*>(window))
            QueueOpenCommand(*child);
        m_skin->AddOwnedObject(window);
    }
    // Pushed on every path, for a null window too, so that each begun window has its entry on the
    // host stack.
    PushHostEntry(SHostEntry{window, nullptr, nullptr, false});
    return success;
}

void CSkinUIElementsHandler::MakeWindowContentAttributes(Containers::INamedAttributes& target,
                                                         const Attributes& source)
{
    // The source is walked while the target is written, so the two must be different objects.
    // Values already in the target stay unless the source has the same name or a line below
    // changes them.
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(source.CreateNamesIterator());
    for (names->GoFirst(); !names->IsEnd(); names->GoNext())
        target.SetValue(names->GetValue(), source.GetValue(names->GetValue()));
    const char* id = source.GetValue("id");
    // The content needs an id other than the window's, as both can publish under theirs: "main"
    // becomes "main.content". Without an id the content has none either.
    if (IsGiven(id))
        target.SetValue("id", (std::string(id) + ".content").c_str());
    // These describe the window itself; left in the copy, they would be applied a second time to
    // its content.
    for (const char* name : {"display", "visible", "opacity", "h_position", "v_position"})
        target.RemoveValue(name);
    // Set last, so it replaces whatever the window's own attribute said.
    target.SetValue("mouse_sensitive", "true");
}

// ---------------------------------------------------------------------------
// Bindings by id

template <class Target, class T>
void CSkinUIElementsHandler::ConnectById(Target& target, void (Target::*member)(T&), const Attributes& attributes,
                                         const char* prefix, const char* word)
{
    // Prefix and word form the attribute name: "x_" and "curve_id" read "x_curve_id". An absent
    // attribute leaves a null id, which is passed on as it is.
    const char* id = attributes.GetValue(Prefixed(prefix, word).c_str());
    // Nothing is connected yet; the command waits in the model factory's queue for the link pass,
    // and the target must exist until then.
    m_modelFactory.QueueLinkCommand(BindById(*m_skin, m_modelFactory.GetObjects(), &target, member, id));
}

void CSkinUIElementsHandler::ConnectReadOnlyString(Core::TIConnect<DataModel::IConstCaptureString>& target,
                                                   const Attributes& attributes, const char* prefix)
{
    // Reads the same attribute as ConnectString but asks for the const interface, so the target
    // can show the string without being able to edit it.
    ConnectById(target, &Core::TIConnect<DataModel::IConstCaptureString>::Connect, attributes, prefix, "string_id");
}

void CSkinUIElementsHandler::ConnectString(Core::TIConnect<DataModel::ICaptureString>& target,
                                           const Attributes& attributes, const char* prefix)
{
    ConnectById(target, &Core::TIConnect<DataModel::ICaptureString>::Connect, attributes, prefix, "string_id");
}

void CSkinUIElementsHandler::ConnectReadOnlyParam(Core::TIConnect<DataModel::IConstCaptureParam>& target,
                                                  const Attributes& attributes)
{
    ConnectById(target, &Core::TIConnect<DataModel::IConstCaptureParam>::Connect, attributes, "", "param_id");
}

void CSkinUIElementsHandler::ConnectParam(Core::TIConnect<DataModel::ICaptureParam>& target,
                                          const Attributes& attributes, const char* prefix)
{
    ConnectById(target, &Core::TIConnect<DataModel::ICaptureParam>::Connect, attributes, prefix, "param_id");
}

void CSkinUIElementsHandler::ConnectParamInfo(DataModel::Controls::CParamViewerConfig& target,
                                              const Attributes& attributes, const char* prefix)
{
    typedef Core::TArgCommand<DataModel::Controls::CParamViewerConfig, const DataModel::Objects::IConstParamInfo&>
        CSetInfo;
    ISkinModel& model = m_skin->GetSkinModel();
    // On close the configuration is pointed back at the placeholder description, so it does not
    // keep referring to the one the link pass gave it.
    m_skin->AddCloseCommand(new Core::TArgCommandWrapper<CSetInfo>(
        &target, &DataModel::Controls::CParamViewerConfig::SetParamInfo,
        TPlaceholder<DataModel::Objects::IConstParamInfo>::Get(model), false));
    // SetParamInfo is a plain setter and not a TIConnect target, hence a command of its own
    // instead of ConnectById.
    m_modelFactory.QueueLinkCommand(new CConnectParamInfoCommand(
        m_modelFactory.GetObjects(), target, attributes.GetValue(Prefixed(prefix, "param_info_id").c_str())));
}

void CSkinUIElementsHandler::ConnectReadOnlyCurve(Core::TIConnect<DataModel::IConstCaptureCurve>& target,
                                                  const Attributes& attributes, const char* prefix)
{
    ConnectById(target, &Core::TIConnect<DataModel::IConstCaptureCurve>::Connect, attributes, prefix, "curve_id");
}

void CSkinUIElementsHandler::ConnectReadOnlySurface(Core::TIConnect<DataModel::IConstCaptureSurface>& target,
                                                    const Attributes& attributes)
{
    ConnectById(target, &Core::TIConnect<DataModel::IConstCaptureSurface>::Connect, attributes, "", "surface_id");
}

void CSkinUIElementsHandler::ConnectAction(Core::TIConnect<DataModel::Objects::IConstAction>& target,
                                           const Attributes& attributes)
{
    // When both attributes are present, "action" wins and "action_id" is not read.
    const char* word = IsPresent(attributes, "action") ? "action" : "action_id";
    ConnectById(target, &Core::TIConnect<DataModel::Objects::IConstAction>::Connect, attributes, "", word);
}

} // namespace AppEngine
} // namespace Tavrel
