// tavrel-host plugin editor: the plug-in's editor shown in a host window of
// the older window toolkit and saved as the window shows it, for the test
// plug-in (the product with a small editor of one colour) and the product
// itself with its factory skin, after the parameters it was given and the
// sound it played; without a snapshot, the window on a display. The factory
// skin's snapshots are read widget by widget, at the places its widget tree
// gives: Drive set changes only Drive's knob, texts and curve; a loud sine
// lights the output meters and the spectra where silence leaves them dark;
// a boost of the pre filter's P1 raises its input EQ curve at P1's
// frequency and bends P1's own line; edited while the editor is open, a
// band's gain moves the values its line and the input EQ are drawn from.

#include "tools/host/RTASEditorCommandLine.h"

#include "SkinEngine/reader/ObjectsDictionary.h"
#include "audio/dsp/AudioStreams.h"
#include "audio/plugin/AudioPluginFromCore.h"
#include "audio/plugin/PluginConfig.h"
#include "audio/plugin/PluginModule.h"
#include "editor/AudioPluginSkinGUI.h"
#include "effect/ProductDefinition.h"
#include "foundation/system/SystemFolders.h"
#include "gui/LightWidgetAdapter.h"
#include "gui/NativeFacade.h"
#include "gui/widgets/CurveGraph.h"
#include "gui/widgets/ImageParamKnob.h"
#include "gui/widgets/ImageParamMeters.h"
#include "gui/widgets/ParamTextWidgets.h"
#include "platform/appkit/AppKit.h"
#include "platform/carbon/Windows.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"
#include "tools/tests/support/HostTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Tavrel::Tools::Testing::CHostRun;
using Tavrel::Tools::Testing::CScratchFolder;

const char* const kEditorModule = TAVREL_RTAS_EDITOR_MODULE;
const char* const kProductModule = TAVREL_RTAS_MODULE;
// The test editor's size and colour (formats/rtas/tests/support/TestGUI.h).
const int kEditorWidth = 120;
const int kEditorHeight = 80;
const std::uint32_t kEditorColour = 0x2080E0;

// The plug-in's folders go to a scratch root of their own.
CHostRun RunHost(std::vector<std::string> arguments, const std::string& userRoot)
{
    arguments.push_back("--user-root");
    arguments.push_back(userRoot);
    return Tavrel::Tools::Testing::RunHostCommand(arguments, &CreatePluginFilter);
}

// A PNG file read back with cairo; null when it cannot be read.
struct CImage
{
    explicit CImage(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str()))
    {
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        {
            cairo_surface_destroy(surface);
            surface = nullptr;
        }
    }
    ~CImage()
    {
        if (surface != nullptr)
            cairo_surface_destroy(surface);
    }
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    int Width() const { return cairo_image_surface_get_width(surface); }
    int Height() const { return cairo_image_surface_get_height(surface); }
    // 0xAARRGGBB.
    std::uint32_t Pixel(int x, int y) const
    {
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    }

    cairo_surface_t* surface;
};

class RTASPluginEditorTest : public Tavrel::Platform::Testing::CPlatformTest
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(Tavrel::Platform::Carbon::GetWindowCount(), 0);
        CPlatformTest::TearDown();
    }

    CHostRun Run(const std::vector<std::string>& arguments) { return RunHost(arguments, m_root.GetPath()); }

    CScratchFolder m_folder;
    CScratchFolder m_root;
};

TEST_F(RTASPluginEditorTest, TheSnapshotShowsTheEditorBelowTheHostHeader)
{
    const std::string png = m_folder.File("editor.png");
    const CHostRun run = Run({"plugin", "editor", kEditorModule, "--snapshot", png});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("120 x 80"), std::string::npos) << run.out;
    EXPECT_EQ(m_folder.List(), std::vector<std::string>{"editor.png"});

    CImage image(png);
    ASSERT_NE(image.surface, nullptr);
    const int header = Tavrel::Tools::kEditorHeaderHeight;
    ASSERT_EQ(image.Width(), kEditorWidth);
    ASSERT_EQ(image.Height(), kEditorHeight + header);
    const std::uint32_t opaque = 0xFF000000u;
    struct
    {
        int x;
        int y;
        std::uint32_t expected;
    } const probes[] = {
        {0, 0, opaque | Tavrel::Tools::kEditorHostHeader},
        {kEditorWidth - 1, header - 1, opaque | Tavrel::Tools::kEditorHostHeader},
        {0, header, opaque | kEditorColour},
        {kEditorWidth / 2, header + kEditorHeight / 2, opaque | kEditorColour},
        {kEditorWidth - 1, header + kEditorHeight - 1, opaque | kEditorColour},
    };
    for (const auto& p : probes)
        EXPECT_EQ(image.Pixel(p.x, p.y), p.expected) << p.x << ", " << p.y;
}

TEST_F(RTASPluginEditorTest, FailuresSayWhyAndWriteNothing)
{
    const std::string folder = m_folder.File("a folder.png");
    std::filesystem::create_directories(folder);
    const std::string kept = m_folder.File("kept.png");
    Tavrel::Tools::Testing::WriteTextFile(kept, "old");
    CScratchFolder sounds;
    const std::string stereo = sounds.File("stereo.wav");
    ASSERT_TRUE(Tavrel::Tools::Testing::WriteSoundFile(stereo, Tavrel::Tools::Testing::MakeSine(2, 4410, 44100, 440),
                                                       44100));
    struct
    {
        const char* name;
        std::vector<std::string> arguments;
        int code;
        const char* message;
    } const cases[] = {
        {"an unknown parameter", {"plugin", "editor", kProductModule, "--snapshot", kept, "--set", "Nope=1"}, 1,
         "Nope"},
        {"a value out of range", {"plugin", "editor", kProductModule, "--snapshot", kept, "--set", "Drive=99"}, 1,
         "Drive"},
        {"no sound file", {"plugin", "editor", kProductModule, "--snapshot", kept, "--play", m_folder.File("no.wav")},
         1, "no.wav"},
        {"a sound for no effect type", {"plugin", "editor", kProductModule, "--snapshot", kept, "--type", "0000",
                                        "--play", stereo}, 1, "0000"},
        {"no plug-in file", {"plugin", "editor", m_folder.File("none.so"), "--snapshot", kept}, 1, "cannot be loaded"},
        {"a folder in the way", {"plugin", "editor", kEditorModule, "--snapshot", folder}, 1, "a folder.png"},
        {"a missing folder", {"plugin", "editor", kEditorModule, "--snapshot", m_folder.File("no/such.png")}, 1,
         "no/such.png"},
        {"an unknown type", {"plugin", "editor", kEditorModule, "--snapshot", kept, "--type", "Zzzz"}, 1,
         "no effect type"},
        {"a snapshot without its file", {"plugin", "editor", kEditorModule, "--snapshot"}, 2, "needs a value"},
        {"a sound without its file", {"plugin", "editor", kEditorModule, "--play"}, 2, "needs a value"},
        {"no plug-in", {"plugin", "editor", "--snapshot", kept}, 2, "plug-in file"},
        {"a loop of no sound", {"plugin", "editor", kProductModule, "--loop"}, 2, "give --play"},
        {"a looped snapshot", {"plugin", "editor", kProductModule, "--snapshot", kept, "--play", stereo, "--loop"}, 2,
         "a --snapshot plays the file once"},
        {"a loop twice", {"plugin", "editor", kProductModule, "--play", stereo, "--loop", "--loop"}, 2,
         "--loop is given twice"},
    };
    for (const auto& c : cases)
    {
        const CHostRun run = Run(c.arguments);
        EXPECT_EQ(run.code, c.code) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
        EXPECT_EQ(Tavrel::Tools::Testing::ReadTextFile(kept), "old") << c.name;
        EXPECT_EQ(m_folder.List(), (std::vector<std::string>{"a folder.png", "kept.png"})) << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << c.name;
    }
}

TEST_F(RTASPluginEditorTest, AnExistingSnapshotIsReplacedWhole)
{
    const std::string png = m_folder.File("editor.png");
    Tavrel::Tools::Testing::WriteTextFile(png, std::string(100000, 'x'));
    const CHostRun run = Run({"plugin", "editor", kEditorModule, "--snapshot", png});
    ASSERT_EQ(run.code, 0) << run.err;
    CImage image(png);
    ASSERT_NE(image.surface, nullptr);
    EXPECT_EQ(image.Width(), kEditorWidth);
    EXPECT_LT(std::filesystem::file_size(png), 100000u);
}

// The factory skin's meter is the only green of its picture: the pixels of
// the snapshot that are clearly green (a lit meter).
int GreenPixels(const CImage& image)
{
    int count = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            count += Tavrel::Tools::Testing::IsLitMeterGreen(image.Pixel(x, y)) ? 1 : 0;
    return count;
}

// Half a second of stereo 44.1 kHz sound to play through the editor: a
// 0 dBFS 440 Hz sine and silence, in a scratch folder of their own.
struct CSineAndSilence
{
    CSineAndSilence()
        : sine(folder.File("sine.wav")), silence(folder.File("silence.wav")),
          written(Tavrel::Tools::Testing::WriteSoundFile(sine, Tavrel::Tools::Testing::MakeSine(2, 22050, 44100, 440, 1.0),
                                                         44100)
                  && Tavrel::Tools::Testing::WriteSoundFile(silence, Tavrel::Tools::Testing::MakeConstant(2, 22050, 0.0f),
                                                            44100))
    {
    }

    CScratchFolder folder;
    const std::string sine;
    const std::string silence;
    const bool written;
};

TEST_F(RTASPluginEditorTest, TheProductsSnapshotIsItsSkinBelowTheHeaderWithTheMeterLitByWhatItPlayed)
{
    const CSineAndSilence sounds;
    ASSERT_TRUE(sounds.written);
    const std::string& sine = sounds.sine;
    const std::string& silence = sounds.silence;
    struct
    {
        const char* name;
        std::vector<std::string> extra;
        bool lit;
    } const cases[] = {
        {"nothing played", {}, false},
        {"silence", {"--play", silence}, false},
        {"a 0 dBFS sine", {"--play", sine}, true},
        {"a 0 dBFS sine, mix and drive set", {"--play", sine, "--set", "Drive=2", "--set", "Mix=100"}, true},
    };
    for (const auto& c : cases)
    {
        const std::string png = m_folder.File(std::string(c.name) + ".png");
        std::vector<std::string> arguments = {"plugin", "editor", kProductModule, "--snapshot", png};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const CHostRun run = Run(arguments);
        ASSERT_EQ(run.code, 0) << c.name << ": " << run.err;
        CImage image(png);
        ASSERT_NE(image.surface, nullptr) << c.name;
        // "Wrote the editor (W x H) ...": the picture is the skin's size plus
        // the host's header.
        int width = 0;
        int height = 0;
        ASSERT_EQ(std::sscanf(run.out.c_str(), "Wrote the editor (%d x %d)", &width, &height), 2) << run.out;
        EXPECT_GT(width, 200) << c.name;
        EXPECT_EQ(image.Width(), width) << c.name;
        EXPECT_EQ(image.Height(), height + Tavrel::Tools::kEditorHeaderHeight) << c.name;
        if (c.lit)
            EXPECT_GT(GreenPixels(image), 100) << c.name;
        else
            EXPECT_EQ(GreenPixels(image), 0) << c.name;
    }
}

TEST_F(RTASPluginEditorTest, WithoutASnapshotOrADisplayItExitsWithAMessage)
{
    // No display opens under this name.
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display != nullptr ? display : "";
    setenv("DISPLAY", "no-such-host:99", 1);
    const CHostRun run = Run({"plugin", "editor", kProductModule});
    if (display != nullptr)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.err.find("no display"), std::string::npos) << run.err;
}

// --- The factory skin's snapshot, widget by widget ---------------------------

// A rectangle of the editor in its own pixels; the snapshot shows the
// editor from (0, kEditorHeaderHeight).
struct SArea
{
    int left;
    int top;
    int width;
    int height;

    bool Holds(int x, int y) const { return x >= left && x < left + width && y >= top && y < top + height; }
};

// The factory skin as the product's editor lays it out: the editor built
// in-process over a core of the product (its data folder is the product
// library's, a copy of the plug-in's), opened in a host window, and the
// areas of the widgets that show one of the core's objects, found in its
// widget tree. The object ids come from the skin's own variables file.
class CFactorySkinLayout
{
public:
    explicit CFactorySkinLayout(const std::string& userRoot)
    {
        Tavrel::System::SetStandardFoldersRoot(userRoot.c_str());
        Tavrel::Audio::Plugin::CAudioPluginDefinition definition;
        Tavrel::Audio::Plugin::FillDefinitionFromProduct(definition);
        definition.filter = CreatePluginFilter();
        m_config.reset(new CConfig(definition.packageInfo));
        m_plugin.reset(new Tavrel::Audio::Plugin::CAudioPluginFromCore(
            "", definition, new Tavrel::Audio::Plugin::CAudioPluginInternalsBase(definition, *m_config)));
        m_window = Tavrel::Platform::Testing::MakeHostWindow(1024, 720);
        m_editor.reset(dynamic_cast<Tavrel::Audio::Plugin::CAudioPluginSkinGUI*>(
            Tavrel::Audio::Plugin::CreateAudioPluginSkinGUI()));
        m_editor->SetConnections(&m_plugin->GetCore().GetConnections());
        m_editor->Open(m_window->GetContentView());
        m_editor->SetVisible(true);
        Tavrel::Platform::Testing::Advance(100);
        ReadVariables(std::string(m_editor->GetDataFolder()) + "/Skins/Variables.inc");
        Visit(m_editor->GetSkinWidget());
    }
    ~CFactorySkinLayout()
    {
        m_editor->Close();
        m_editor->SetConnections(nullptr);
        m_editor.reset();
        Tavrel::Platform::Send<void>(m_window, "close");
        m_window->Release();
        Tavrel::Platform::Testing::Advance(1);
        m_plugin.reset();
        m_config.reset();
        Tavrel::System::SetStandardFoldersRoot(nullptr);
    }
    CFactorySkinLayout(const CFactorySkinLayout&) = delete;
    CFactorySkinLayout& operator=(const CFactorySkinLayout&) = delete;

    enum EKind
    {
        kKnob,
        kText,
        kMeter,
        kGraph
    };
    // The widgets of a kind that show the object of a skin variable
    // ("DRIVE_ID").
    std::vector<SArea> Find(const std::string& variable, EKind kind) const
    {
        std::vector<SArea> areas;
        const void* object = Object(variable);
        EXPECT_NE(object, nullptr) << variable;
        for (const SShown& shown : m_shown)
            if (object != nullptr && shown.object == object && shown.kind == kind)
                areas.push_back(shown.area);
        return areas;
    }
    // The curve graphs of that curve variable.
    std::vector<Tavrel::DataModel::GUIWidgets::CGUICurveViewer*> FindGraphs(const std::string& variable) const
    {
        std::vector<Tavrel::DataModel::GUIWidgets::CGUICurveViewer*> graphs;
        const void* object = Object(variable);
        for (const SShown& shown : m_shown)
            if (object != nullptr && shown.object == object && shown.graph != nullptr)
                graphs.push_back(shown.graph);
        return graphs;
    }
    SArea AreaOf(const Tavrel::GUI::ILightWidget& widget) const
    {
        const Tavrel::Core::C2DPoint host = Tavrel::GUI::GetNativeViewScreenPosition(widget.GetHostWidget()->GetNativeHandle());
        const Tavrel::Core::C2DPoint skin =
            Tavrel::GUI::GetNativeViewScreenPosition(m_editor->GetSkinWidget().GetNativeHandle());
        const Tavrel::Core::C2DPoint at = widget.GetAbsolutePosition();
        return SArea{host.x - skin.x + at.x, host.y - skin.y + at.y, widget.GetSize().width, widget.GetSize().height};
    }
    // Plays `blocks` silent blocks of 256 frames through the plug-in as a
    // host's audio thread does, initialising it at 44.1 kHz on first use,
    // then lets the editor's timers run.
    void Play(int blocks)
    {
        const int frames = 256;
        Tavrel::Audio::Plugin::IAudioProcessor& processor = m_plugin->GetAudioProcessor();
        if (!m_playing)
        {
            Tavrel::Audio::DSP::CAudioInitSettings settings;
            settings.maxBlockSize = frames;
            processor.Init(44100.0, settings);
            m_playing = true;
        }
        const int inputs = processor.GetIOConfiguration().GetInputs().GetCount();
        const int outputs = processor.GetIOConfiguration().GetOutputs().GetCount();
        std::vector<std::vector<float>> buffers(inputs + outputs, std::vector<float>(frames, 0.0f));
        Tavrel::Audio::DSP::CAudioStreams in(inputs);
        Tavrel::Audio::DSP::CAudioStreams out(outputs);
        for (int c = 0; c < inputs; ++c)
            in.GetStream(c).SetBuffer(buffers[c].data(), frames, 1);
        for (int c = 0; c < outputs; ++c)
            out.GetStream(c).SetBuffer(buffers[inputs + c].data(), frames, 1);
        Tavrel::Audio::DSP::CProcessingBlock block;
        block.inputs = &in;
        block.outputs = &out;
        block.samplesCount = frames;
        for (int b = 0; b < blocks; ++b)
            processor.Process(block);
        Tavrel::Platform::Testing::Advance(200);
    }
    // The parameter a variable names as the knobs write it; null when it
    // names no writable parameter.
    Tavrel::DataModel::ICaptureParam* WritableParam(const std::string& variable) const
    {
        const char* id = IdOf(variable);
        return id != nullptr ? Tavrel::AppEngine::GetDictionaryObject<Tavrel::DataModel::ICaptureParam>(Objects(), id, false)
                             : nullptr;
    }
    // The default of the core's input parameter of that name.
    double GetDefault(const std::string& name) const
    {
        const auto& inputs = *m_editor->GetConnections().GetInputParams();
        for (int i = 0; i < inputs.GetCount(); ++i)
            if (name == inputs.GetItem(i).GetInfo().GetName())
                return inputs.GetItem(i).GetInfo().GetDefault();
        ADD_FAILURE() << "no parameter " << name;
        return 0.0;
    }

private:
    typedef Tavrel::Audio::Plugin::TAudioPluginConfig<Tavrel::Audio::Plugin::CAudioPluginDllFilePaths> CConfig;
    struct SShown
    {
        const void* object;
        EKind kind;
        SArea area;
        Tavrel::DataModel::GUIWidgets::CGUICurveViewer* graph;
    };

    void ReadVariables(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        const std::regex variable("<VARIABLE id=\"([A-Z0-9_]+)\" value=\"([^\"]*)\"");
        for (std::sregex_iterator it(all.begin(), all.end(), variable), end; it != end; ++it)
            m_variables.emplace_back((*it)[1].str(), (*it)[2].str());
        EXPECT_FALSE(m_variables.empty()) << path;
    }
    const Tavrel::AppEngine::IConstSkinDynamicObjectsDictionary& Objects() const
    {
        return m_editor->GetSkinWidget().GetUIFactory().GetHandler().GetModelFactory().GetObjects();
    }
    // The model id a variable stands for; null when the file has no such
    // variable.
    const char* IdOf(const std::string& variable) const
    {
        for (const auto& entry : m_variables)
            if (entry.first == variable)
                return entry.second.c_str();
        return nullptr;
    }
    // The core's object a variable names, as the widgets hold it.
    const void* Object(const std::string& variable) const
    {
        using namespace Tavrel::DataModel;
        const char* id = IdOf(variable);
        if (id == nullptr)
            return nullptr;
        if (const ICaptureParam* param = WritableParam(variable))
            return static_cast<const IConstCaptureParam*>(param);
        if (const IConstCaptureParam* param =
                Tavrel::AppEngine::GetDictionaryObject<IConstCaptureParam>(Objects(), id, false))
            return param;
        return Tavrel::AppEngine::GetDictionaryObject<IConstCaptureCurve>(Objects(), id, false);
    }
    void Add(const void* object, EKind kind, const Tavrel::GUI::ILightWidget& widget,
             Tavrel::DataModel::GUIWidgets::CGUICurveViewer* graph = nullptr)
    {
        if (object != nullptr)
            m_shown.push_back(SShown{object, kind, AreaOf(widget), graph});
    }
    void Visit(Tavrel::GUI::ILightWidget& widget)
    {
        using namespace Tavrel::DataModel;
        using namespace Tavrel::DataModel::GUIWidgets;
        if (auto* knob = dynamic_cast<CGUIImageParamKnob*>(&widget))
            Add(static_cast<const IConstCaptureParam*>(knob->GetParamControl().GetControlledParam()), kKnob, widget);
        else if (auto* text = dynamic_cast<CGUIParamTextWidget*>(&widget))
            Add(text->GetTextViewer().GetParam(), kText, widget);
        else if (auto* meter = dynamic_cast<CGUIImageParamLinearMeter*>(&widget))
            Add(meter->GetViewer().GetParam(), kMeter, widget);
        else if (auto* graph = dynamic_cast<CGUICurveViewer*>(&widget))
            Add(static_cast<const IConstCaptureCurve*>(&graph->GetViewer().GetCurve()), kGraph, widget, graph);
        std::unique_ptr<Tavrel::Containers::I2WaysIterator<Tavrel::GUI::ILightWidget*>> children(widget.GetChildren());
        for (children->GoFirst(); !children->IsAtEnd(); children->GoNext())
            Visit(*children->GetCurrent());
    }
    void Visit(Tavrel::GUI::IWidget& widget)
    {
        if (auto* adapter = dynamic_cast<Tavrel::GUI::CLightWidgetAdapter*>(&widget))
            if (adapter->GetRootWidget() != nullptr)
                Visit(*adapter->GetRootWidget());
        std::unique_ptr<Tavrel::Containers::IIterator<Tavrel::GUI::IWidget>> children(widget.GetChildren());
        for (children->GoFirst(); !children->IsEnd(); children->GoNext())
            Visit(*children->GetValue());
    }

    std::unique_ptr<CConfig> m_config;
    std::unique_ptr<Tavrel::Audio::Plugin::CAudioPluginFromCore> m_plugin;
    NSWindow* m_window = nullptr;
    std::unique_ptr<Tavrel::Audio::Plugin::CAudioPluginSkinGUI> m_editor;
    std::vector<std::pair<std::string, std::string>> m_variables;
    std::vector<SShown> m_shown;
    bool m_playing = false;
};

// The pixels at which two snapshots differ, in the editor's coordinates.
std::vector<std::pair<int, int>> Differences(const CImage& a, const CImage& b)
{
    std::vector<std::pair<int, int>> found;
    const int header = Tavrel::Tools::kEditorHeaderHeight;
    for (int y = header; y < a.Height() && y < b.Height(); ++y)
        for (int x = 0; x < a.Width() && x < b.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                found.emplace_back(x, y - header);
    return found;
}

// How many pixels of an area (editor coordinates) are within `tolerance`
// of a colour in each of red, green and blue.
int CountColour(const CImage& image, const SArea& area, Tavrel::Graphics::CColor colour, int tolerance = 24)
{
    int count = 0;
    for (int y = area.top; y < area.top + area.height; ++y)
        for (int x = area.left; x < area.left + area.width; ++x)
        {
            const std::uint32_t pixel = image.Pixel(x, y + Tavrel::Tools::kEditorHeaderHeight);
            count += std::abs(static_cast<int>((pixel >> 16) & 0xFF) - colour.R) <= tolerance &&
                             std::abs(static_cast<int>((pixel >> 8) & 0xFF) - colour.G) <= tolerance &&
                             std::abs(static_cast<int>(pixel & 0xFF) - colour.B) <= tolerance
                         ? 1
                         : 0;
        }
    return count;
}

// How many pixels of an area differ between two snapshots.
int CountChanged(const CImage& a, const CImage& b, const SArea& area)
{
    int count = 0;
    for (const auto& p : Differences(a, b))
        count += area.Holds(p.first, p.second) ? 1 : 0;
    return count;
}

class FactorySkinSnapshotTest : public RTASPluginEditorTest
{
protected:
    // The product's editor after those arguments, read back; fails the test
    // when the command does.
    std::unique_ptr<CImage> Snapshot(const std::string& name, const std::vector<std::string>& extra)
    {
        const std::string png = m_folder.File(name + ".png");
        std::vector<std::string> arguments = {"plugin", "editor", kProductModule, "--snapshot", png};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const CHostRun run = Run(arguments);
        EXPECT_EQ(run.code, 0) << name << ": " << run.err;
        auto image = std::make_unique<CImage>(png);
        EXPECT_NE(image->surface, nullptr) << name;
        if (image->surface == nullptr)
            return nullptr;
        return image;
    }

    CScratchFolder m_layoutRoot;
};

TEST_F(FactorySkinSnapshotTest, DriveAtItsTopChangesTheDriveKnobAndOnlyWhatShowsDriveOrItsCurve)
{
    std::vector<SArea> knobs;
    std::vector<SArea> allowed;
    {
        CFactorySkinLayout layout(m_layoutRoot.GetPath());
        knobs = layout.Find("DRIVE_ID", CFactorySkinLayout::kKnob);
        allowed = knobs;
        for (const SArea& text : layout.Find("DRIVE_ID", CFactorySkinLayout::kText))
            allowed.push_back(text);
        // The transfer curve that Drive shapes, in both its graphs.
        for (const char* curve : {"RESPONSE_CURVE_ID", "FULL_RESPONSE_CURVE_ID"})
        {
            const std::vector<SArea> graphs = layout.Find(curve, CFactorySkinLayout::kGraph);
            EXPECT_FALSE(graphs.empty()) << curve;
            allowed.insert(allowed.end(), graphs.begin(), graphs.end());
        }
    }
    ASSERT_EQ(knobs.size(), 1u) << "one Drive knob";

    const std::unique_ptr<CImage> standard = Snapshot("default", {});
    const std::unique_ptr<CImage> driven = Snapshot("drive", {"--set", "Drive=11"});
    ASSERT_TRUE(standard != nullptr && driven != nullptr);
    EXPECT_GT(CountChanged(*standard, *driven, knobs[0]), 0) << "the Drive knob turned";
    int outside = 0;
    for (const auto& p : Differences(*standard, *driven))
    {
        bool inside = false;
        for (const SArea& area : allowed)
            inside = inside || area.Holds(p.first, p.second);
        if (!inside && ++outside <= 5)
            ADD_FAILURE() << "pixel " << p.first << ", " << p.second << " changed, outside Drive's widgets";
    }
    EXPECT_EQ(outside, 0);
}

TEST_F(FactorySkinSnapshotTest, ALoudSineLightsTheOutputMetersAndTheSpectraAndSilenceLeavesThemDark)
{
    std::vector<SArea> meters;
    struct SSpectrum
    {
        SArea area;
        Tavrel::Graphics::CColor colour;
    };
    std::vector<SSpectrum> spectra;
    {
        CFactorySkinLayout layout(m_layoutRoot.GetPath());
        for (const char* meter : {"OUT_PEAK_1_METER_ID", "OUT_PEAK_2_METER_ID"})
        {
            const std::vector<SArea> found = layout.Find(meter, CFactorySkinLayout::kMeter);
            EXPECT_EQ(found.size(), 1u) << meter;
            meters.insert(meters.end(), found.begin(), found.end());
        }
        for (const char* curve : {"PRE_INSTANT_SPECTRUM_1_CURVE_ID", "POST_INSTANT_SPECTRUM_1_CURVE_ID"})
        {
            const auto graphs = layout.FindGraphs(curve);
            EXPECT_EQ(graphs.size(), 1u) << curve;
            for (auto* graph : graphs)
                spectra.push_back(SSpectrum{layout.AreaOf(*graph), graph->GetCurveGraphics().GetColor()});
        }
    }
    ASSERT_EQ(meters.size(), 2u);
    ASSERT_EQ(spectra.size(), 2u);

    const CSineAndSilence sounds;
    ASSERT_TRUE(sounds.written);
    const std::string& sine = sounds.sine;
    const std::string& silence = sounds.silence;
    // The analysers are off by default: both on, in every picture.
    const std::vector<std::string> analysing = {"--set", "Pre Analysis=On", "--set", "Post Analysis=On"};
    std::vector<std::string> withSine = analysing;
    withSine.insert(withSine.end(), {"--play", sine});
    std::vector<std::string> withSilence = analysing;
    withSilence.insert(withSilence.end(), {"--play", silence});
    const std::unique_ptr<CImage> idle = Snapshot("idle", analysing);
    const std::unique_ptr<CImage> loud = Snapshot("sine", withSine);
    const std::unique_ptr<CImage> quiet = Snapshot("silence", withSilence);
    ASSERT_TRUE(idle != nullptr && loud != nullptr && quiet != nullptr);

    for (const SArea& meter : meters)
    {
        // Lit: most of a meter at 0 dBFS shows its lit picture.
        EXPECT_GT(CountChanged(*idle, *loud, meter), meter.width * meter.height / 2)
            << "meter at " << meter.left << ", " << meter.top;
        EXPECT_EQ(CountChanged(*idle, *quiet, meter), 0) << "meter at " << meter.left << ", " << meter.top;
    }
    for (const SSpectrum& spectrum : spectra)
    {
        // A spectrum line crosses the graph where there is sound.
        EXPECT_GT(CountColour(*loud, spectrum.area, spectrum.colour),
                  CountColour(*idle, spectrum.area, spectrum.colour) + spectrum.area.width / 2)
            << "spectrum at " << spectrum.area.left << ", " << spectrum.area.top;
        EXPECT_EQ(CountChanged(*idle, *quiet, spectrum.area), 0)
            << "spectrum at " << spectrum.area.left << ", " << spectrum.area.top;
    }
}

// The topmost row of a column of an area (editor coordinates) that shows a
// colour; -1 when none does.
int TopmostRow(const CImage& image, const SArea& area, int column, Tavrel::Graphics::CColor colour)
{
    for (int y = area.top; y < area.top + area.height; ++y)
        if (CountColour(image, SArea{column, y, 1, 1}, colour, 40) > 0)
            return y - area.top;
    return -1;
}

// A filter graph as the editor lays it out: its area, its line colour and
// its scales, a log frequency axis and a linear gain axis (row 0 at the
// top).
struct SGraph
{
    SArea area = {0, 0, 0, 0};
    Tavrel::Graphics::CColor colour;
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;

    // The one graph of a curve variable.
    static SGraph Of(const CFactorySkinLayout& layout, const char* variable)
    {
        SGraph graph;
        const auto graphs = layout.FindGraphs(variable);
        EXPECT_EQ(graphs.size(), 1u) << variable;
        if (graphs.empty())
            return graph;
        graph.area = layout.AreaOf(*graphs[0]);
        graph.colour = graphs[0]->GetCurveGraphics().GetColor();
        const auto& viewer = graphs[0]->GetViewer();
        graph.xMin = viewer.GetXConfig().GetParamInfo().GetMin();
        graph.xMax = viewer.GetXConfig().GetParamInfo().GetMax();
        graph.yMin = viewer.GetYConfig().GetParamInfo().GetMin();
        graph.yMax = viewer.GetYConfig().GetParamInfo().GetMax();
        return graph;
    }
    bool Usable() const { return area.width > 10 && xMin > 0.0 && yMax > yMin; }
    int Column(double frequency) const
    {
        return area.left +
               static_cast<int>(std::lround(std::log(frequency / xMin) / std::log(xMax / xMin) * (area.width - 1)));
    }
    double Row(double gain) const { return (area.height - 1) * (yMax - gain) / (yMax - yMin); }
};

TEST_F(FactorySkinSnapshotTest, APreP1BoostRaisesThePreInputEQCurveAtP1sFrequency)
{
    SGraph graph;
    double frequency = 0.0;
    {
        CFactorySkinLayout layout(m_layoutRoot.GetPath());
        graph = SGraph::Of(layout, "PRE_INPUT_EQ_CURVE_ID");
        frequency = layout.GetDefault("Pre P1 Frequency");
    }
    ASSERT_TRUE(graph.Usable());
    const SArea& area = graph.area;

    const std::unique_ptr<CImage> flat = Snapshot("flat", {});
    const std::unique_ptr<CImage> boosted = Snapshot("boosted", {"--set", "Pre Enable=On", "--set", "Pre P1 Gain=12"});
    ASSERT_TRUE(flat != nullptr && boosted != nullptr);

    // P1's column; the rows of 0 dB and of +12 dB.
    const int column = graph.Column(frequency);
    const int flatTop = TopmostRow(*flat, area, column, graph.colour);
    const int boostedTop = TopmostRow(*boosted, area, column, graph.colour);
    ASSERT_GE(flatTop, 0) << "the curve crosses P1's column";
    ASSERT_GE(boostedTop, 0) << "the curve crosses P1's column";
    // The line is two pixels wide and smoothed: its top lies within a few
    // pixels of the exact row.
    EXPECT_NEAR(flatTop, graph.Row(0.0), 3.0);
    EXPECT_NEAR(boostedTop, graph.Row(12.0), 3.0);
    EXPECT_LT(boostedTop, flatTop - 8) << "raised";
    // Far from P1 the curve stays where it was.
    const int far = area.left + area.width - 3;
    EXPECT_NEAR(TopmostRow(*boosted, area, far, graph.colour), TopmostRow(*flat, area, far, graph.colour), 1.0);
}

// P1 boosted by 12 dB with the section's gain 12 dB down: the Input EQ
// lies on its 0 dB row at P1's frequency and P1's own thin line, no longer
// under it, bends up to +12 dB there.
TEST_F(FactorySkinSnapshotTest, APreP1BoostBendsP1sOwnLineApartFromTheInputEQ)
{
    SGraph band;
    SGraph eq;
    double frequency = 0.0;
    {
        CFactorySkinLayout layout(m_layoutRoot.GetPath());
        band = SGraph::Of(layout, "PRE_P1_RESPONSE_CURVE_ID");
        eq = SGraph::Of(layout, "PRE_INPUT_EQ_CURVE_ID");
        frequency = layout.GetDefault("Pre P1 Frequency");
    }
    ASSERT_TRUE(band.Usable());
    ASSERT_TRUE(eq.Usable());

    const std::unique_ptr<CImage> boosted =
        Snapshot("band", {"--set", "Pre P1 Gain=12", "--set", "Pre Gain=-12"});
    ASSERT_TRUE(boosted != nullptr);
    const int column = band.Column(frequency);
    // One pixel wide and smoothed: within a few pixels of the exact row.
    EXPECT_NEAR(TopmostRow(*boosted, band.area, column, band.colour), band.Row(12.0), 3.0) << "P1's line bends up";
    EXPECT_NEAR(TopmostRow(*boosted, eq.area, column, eq.colour), eq.Row(0.0), 3.0) << "the Input EQ at 0 dB";
}

// Edited while the editor is open, a band's gain moves the values its own
// thin line is drawn from, during the gesture and after it, as it moves
// the section's Input EQ; the other bands stay flat.
TEST_F(FactorySkinSnapshotTest, WhileTheEditorIsOpenABandsGainMovesItsOwnLineAndTheInputEQ)
{
    CFactorySkinLayout layout(m_layoutRoot.GetPath());
    const auto p1 = layout.FindGraphs("PRE_P1_RESPONSE_CURVE_ID");
    const auto ls = layout.FindGraphs("PRE_LS_RESPONSE_CURVE_ID");
    const auto eq = layout.FindGraphs("PRE_INPUT_EQ_CURVE_ID");
    ASSERT_EQ(p1.size(), 1u);
    ASSERT_EQ(ls.size(), 1u);
    ASSERT_EQ(eq.size(), 1u);
    Tavrel::DataModel::ICaptureParam* gain = layout.WritableParam("PRE_P1_GAIN_ID");
    ASSERT_NE(gain, nullptr);
    const double centre = layout.GetDefault("Pre P1 Frequency");
    // The value a graph draws at P1's centre, in dB.
    const auto at = [centre](Tavrel::DataModel::GUIWidgets::CGUICurveViewer* graph) {
        return graph->GetViewer().GetCurve().GetValue().Evaluate(centre);
    };
    layout.Play(20);
    EXPECT_NEAR(at(p1[0]), 0.0, 1e-6);

    gain->BeginCapture();
    for (double value : {12.0, 40.0})
    {
        gain->SetValue(value);
        layout.Play(20);
        EXPECT_NEAR(at(p1[0]), value, 1e-3) << "P1's line during the gesture";
        EXPECT_NEAR(at(eq[0]), value, 1e-3) << "the Input EQ during the gesture";
        EXPECT_NEAR(at(ls[0]), 0.0, 1e-6) << "LS stays flat";
    }
    gain->SetValue(-6.0);
    gain->EndCapture();
    layout.Play(20);
    EXPECT_NEAR(at(p1[0]), -6.0, 1e-3) << "P1's line after the gesture";
    EXPECT_NEAR(at(eq[0]), -6.0, 1e-3);
}

} // namespace
