// The plug-in editor on a real core: the skin it chooses and the fallbacks
// with their messages, its share of the plug-in state (the stored skin path,
// a stored path that climbs out of its folder, the flags), a state read on
// another thread, one resize for many size changes, posted work that
// outlives the editor, the opacity, and the objects it registers in a skin.

#include "editor/AudioPluginSkinGUI.h"

#include "audio/plugin/DefaultSettings.h"
#include "audio/plugin/FilePaths.h"
#include "editor/tests/support/PresetCommandsRig.h"
#include "foundation/runtime/InterfaceObject.h"
#include "gui/NativeFacade.h"
#include "gui/macos/tests/support/TestWindow.h"
#include "serialization/IncrementalMemoryDataObject.h"
#include "serialization/MemoryDataObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Tavrel {
namespace EditorTests {
namespace {

using Audio::Plugin::CAudioPluginSkinGUI;
using CAlerts = std::vector<std::pair<std::string, std::string>>;

// The alert texts are compared in full, so a change of wording in the editor must be made here as
// well.
const char* const kLoadError = "Could not load skin. Please choose a valid skin file or cancel.";
const char* const kGlobalInfo = "Loading global skin.";
const char* const kFactoryError = "Could not load factory default skin. Please reinstall the software.";
const char* const kPlainSkin = "<SKIN><ROW width=\"120\" height=\"60\"/></SKIN>";
// The ROW element is left open, which makes the text malformed XML: the file exists but no skin
// can be built from it.
const char* const kBrokenSkin = "<SKIN><ROW></SKIN>";

// A file that cannot be opened reads as an empty text, so a search in the result finds nothing.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the editor reads it.
    std::ofstream(path) << text;
}

// Takes over a new[] text and frees it after copying; null becomes an empty string. Do not use the
// pointer after the call.
std::string Text(char* text)
{
    std::string copy(text != nullptr ? text : "");
    delete[] text;
    return copy;
}

// The paths of a plug-in whose data folder is `data`, its skins in
// data/Skins and the user's in user/Skins.
class CFolders : public Audio::Plugin::CAudioPluginFilePathsBase
{
public:
    // Only these three paths are set. Both skin folders end in a slash, so a skin's file name can
    // follow directly.
    CFolders(const std::string& data, const std::string& user)
    {
        Set(kDataFolder, data.c_str());
        Set(kFactorySkins, (data + "/Skins/").c_str());
        Set(kUserSkins, (user + "/Skins/").c_str());
    }
};

// Gives null for an id the skin does not have, which several tests check for. The object belongs
// to the skin's model, so look it up again after a rebuild instead of keeping the pointer.
template <class T>
T* Find(AppEngine::ISkinModel& model, const char* id)
{
    return Runtime::QueryInterface<T>(model.GetObjectsDictionary().GetObject(id));
}

typedef DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo> CParam;
typedef DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo> CConstParam;
typedef DataModel::TIConstCaptureObject<const char*, DataModel::Objects::IConstStringInfo> CConstString;

// The test owns the editor and connects it with Connect, so that skins and default settings can be
// put in place before the editor sees the core. The usual order is to write files, Connect, choose
// a skin and then Open.
class AudioPluginSkinGUITest : public CPresetCommandsTest
{
protected:
    void SetUp() override
    {
        CPresetCommandsTest::SetUp();
        Audio::Plugin::Testing::CTestFilterShape shape;
        // Four inputs are numbered from 0, so "dsp.input3" in the control setup test is the last
        // one.
        shape.params = 4;
        shape.outputParams = 1;
        Build(shape);
        // Every alert of a test is answered.
        for (int i = 0; i < 8; ++i)
            modals.PressButton(0);
        // A working factory skin is the starting point. Tests that need another one overwrite the
        // file before they open the editor.
        WriteFile(FactorySkin(), kPlainSkin);
        editor = std::make_unique<CAudioPluginSkinGUI>();
        editor->GetSkinWidget().SetShowLoadingReport(false);
    }
    void TearDown() override
    {
        // The editor goes first, then a short advance runs work it may have left in the queue, and
        // only then does the base class take down the core.
        editor.reset();
        Platform::Testing::Advance(1);
        CPresetCommandsTest::TearDown();
    }

    const Audio::Plugin::IAudioPluginDataPath& Paths() const { return config->GetFilePaths(); }
    std::string FactorySkin() const { return Paths().GetDefaultSkinFilePath(); }
    // Nothing is put between folder and name, so the user skins path must end with a separator.
    std::string UserSkin(const std::string& name) const { return std::string(Paths().GetUserSkinsPath()) + name; }
    Audio::Plugin::IAudioPluginDefaultSettings& Defaults() { return *Core().GetConnections().GetDefaultSettings(); }
    // GetSkinFile hands out a text through the pointer, and Text frees it.
    std::string GlobalSkin()
    {
        char* path = nullptr;
        Core().GetConnections().GetDefaultSettings()->GetSkinFile(&path);
        return Text(path);
    }
    void Connect() { editor->SetConnections(&Core().GetConnections()); }
    bool Open() { return editor->Open(Owner().GetNativeHandle()); }
    // GetSkinUI is dereferenced unchecked, so call this only after a skin has loaded.
    AppEngine::ISkinModel& Model() { return editor->GetSkinWidget().GetSkinUI()->GetSkinModel(); }
    // The editor's own alerts (title, text), the skin reports left out.
    CAlerts EditorAlerts() const
    {
        // Told apart by title: only "Error" and "Information" count as the editor's own alerts.
        CAlerts alerts;
        for (const auto& alert : Alerts())
            if (alert.first == "Error" || alert.first == "Information")
                alerts.push_back(alert);
        return alerts;
    }
    // A skin for the preset: the editor shows it instead of the global one.
    void UsePresetSkin(const std::string& path)
    {
        // Both calls are needed: while the flag is true, the editor follows the global skin rather
        // than a file of its own.
        editor->SetUseDefaultSkin(false);
        editor->SetSkinFile(path.c_str());
    }
    // The editor's GUI state as written to a stream.
    std::unique_ptr<Serialization::CMemDataObject> State()
    {
        auto state = std::make_unique<Serialization::CMemDataObject>();
        EXPECT_TRUE(editor->Serialize(*state));
        return state;
    }

    // A unique_ptr, so that a test can delete the editor while work is still queued.
    std::unique_ptr<CAudioPluginSkinGUI> editor;
};

// --- Skin choice and fallbacks ------------------------------------------------

TEST_F(AudioPluginSkinGUITest, ABrokenPresetSkinWithTheChooserCancelledFallsBackToTheGlobalSkin)
{
    const std::string broken = UserSkin("broken.xml");
    WriteFile(broken, kBrokenSkin);
    Connect();
    // The preset names the broken file while the global skin is still the working one. Opening
    // therefore reports the error, runs the chooser once, gets a cancel and goes on to the global
    // skin with the information text.
    UsePresetSkin(broken);
    panels.cancel = true;
    ASSERT_TRUE(Open());
    EXPECT_EQ(EditorAlerts(), (CAlerts{{"Error", kLoadError}, {"Information", kGlobalInfo}}));
    EXPECT_EQ(panels.runs, 1);
    EXPECT_NE(editor->GetSkinWidget().GetNativeHandle(), nullptr) << "the global skin is shown";
    EXPECT_TRUE(editor->IsUsingDefaultSkin());
    EXPECT_EQ(editor->GetSkinFile(), GlobalSkin());

    // The next state has the global skin and no skin file of its own.
    const auto state = State();
    // Starts as the opposite of the expected value, so that a read that stores nothing cannot
    // pass.
    bool useDefault = false;
    EXPECT_TRUE(state->ReadBool("useDefault", useDefault));
    EXPECT_TRUE(useDefault);
    // Stays null when the read finds nothing, and delete[] on null does nothing.
    char* stored = nullptr;
    EXPECT_FALSE(state->ReadString("skinFile", stored));
    delete[] stored;
}

TEST_F(AudioPluginSkinGUITest, ABrokenGlobalSkinGivesWayToTheFactorySkinWhichBecomesTheGlobalOne)
{
    const std::string broken = UserSkin("broken-global.xml");
    WriteFile(broken, kBrokenSkin);
    // Set before Connect and Open, so the broken file is already the global skin when the editor
    // first looks for one.
    Defaults().SetSkinFile(broken.c_str());
    Connect();
    panels.cancel = true;
    ASSERT_TRUE(Open());
    // One alert only: the change to the factory skin after the cancelled chooser is made without a
    // message of its own.
    EXPECT_EQ(EditorAlerts(), (CAlerts{{"Error", kLoadError}}));
    EXPECT_NE(editor->GetSkinWidget().GetNativeHandle(), nullptr);
    EXPECT_EQ(editor->GetSkinFile(), FactorySkin());
    // The fallback changes the default setting too, not just what this editor shows.
    EXPECT_EQ(GlobalSkin(), FactorySkin());
    // Saved: the global settings file names the factory skin (inside the
    // data folder, by its relative path).
    const std::string settings = ReadFile(Paths().GetGlobalSettingsFilePath());
    // Both directions are checked: the factory skin is in the saved file and the broken one is
    // gone from it.
    EXPECT_NE(settings.find("Skins/default.xml"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("broken-global.xml"), std::string::npos) << settings;
}

TEST_F(AudioPluginSkinGUITest, NoSkinThatBuildsLeavesTheEditorOpenWithoutOneAfterTheLastMessage)
{
    // Replaces the working factory skin from SetUp. With the preset's skin broken as well, each
    // step of the fallback fails in turn.
    WriteFile(FactorySkin(), kBrokenSkin);
    const std::string broken = UserSkin("broken.xml");
    WriteFile(broken, kBrokenSkin);
    Connect();
    UsePresetSkin(broken);
    panels.cancel = true;
    EXPECT_TRUE(Open()) << "the editor opens even without a skin";
    // The four alerts show the order of the steps: the preset skin fails, the global skin is tried
    // and fails, then the factory skin fails too.
    EXPECT_EQ(EditorAlerts(),
              (CAlerts{{"Error", kLoadError},
                      {"Information", kGlobalInfo},
                      {"Error", "Could not load global skin. Loading factory default skin instead."},
                      {"Error", kFactoryError}}));
    EXPECT_EQ(editor->GetSkinWidget().GetNativeHandle(), nullptr);
    // A later load does not succeed either, since each of the files is still broken.
    EXPECT_FALSE(editor->LoadSkin());
}

TEST_F(AudioPluginSkinGUITest, ASkinChosenAfterABrokenGlobalSkinBecomesTheGlobalSkin)
{
    const std::string broken = UserSkin("broken.xml");
    const std::string chosen = UserSkin("chosen.xml");
    WriteFile(broken, kBrokenSkin);
    WriteFile(chosen, kPlainSkin);
    Defaults().SetSkinFile(broken.c_str());
    Connect();
    // This time the chooser returns a file instead of being cancelled.
    panels.answer = chosen;
    ASSERT_TRUE(Open());
    EXPECT_EQ(EditorAlerts(), (CAlerts{{"Error", kLoadError}}));
    EXPECT_TRUE(panels.open);
    EXPECT_EQ(panels.file, "broken.xml") << "the chooser starts at the skin that failed";
    EXPECT_EQ(editor->GetSkinFile(), chosen);
    // The editor was following the global skin when it failed, so the chosen file replaces the
    // global setting and not only this editor's skin.
    EXPECT_EQ(GlobalSkin(), chosen);
}

// --- GUI state ----------------------------------------------------------------

TEST_F(AudioPluginSkinGUITest, TheSkinPathIsStoredWithItsFolderAsAPlaceholderAndReadBackUnderAnotherDataFolder)
{
    // Two installations with no folder in common, so a path read back correctly in the second
    // cannot be a plain copy of the first.
    const CFolders here("/plug/A data", "/home/u/A");
    const CFolders there("/opt/B data", "/home/v/B");
    Audio::Plugin::CGUIConnections hereTable;
    hereTable.dataPath = &here;
    Audio::Plugin::CGUIConnections thereTable;
    thereTable.dataPath = &there;
    // For the first case, "/plug/A data/Skins/" gives way to the placeholder and "default.xml"
    // stays. Reading puts "/opt/B data/Skins/" in its place and reduces the doubled slash to one.
    // A path outside both skin folders goes through unchanged.
    struct
    {
        const char* name;
        const char* path;
        const char* stored;
        const char* readThere;
    } const cases[] = {
        {"a factory skin", "/plug/A data/Skins/default.xml", "%FACTORY_SKINS_PATH%//default.xml",
         "/opt/B data/Skins/default.xml"},
        {"a user skin in a sub-folder", "/home/u/A/Skins/mine/blue.xml", "%USER_SKINS_PATH%//mine/blue.xml",
         "/home/v/B/Skins/mine/blue.xml"},
        {"a skin elsewhere", "/srv/skins/x.xml", "/srv/skins/x.xml", "/srv/skins/x.xml"},
        {"back slashes and doubled separators", "/plug/A data//Skins\\default.xml", "%FACTORY_SKINS_PATH%//default.xml",
         "/opt/B data/Skins/default.xml"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAudioPluginSkinGUI writer;
        writer.SetConnections(&hereTable);
        // A state written while the editor follows the global skin has no "skinFile", so the flag
        // must be off for there to be a path to read.
        writer.SetUseDefaultSkin(false);
        writer.SetSkinFile(c.path);
        Serialization::CMemDataObject state;
        ASSERT_TRUE(writer.Serialize(state));
        char* stored = nullptr;
        // The stored text is checked by itself, because a matching mistake in writing and reading
        // could cancel out.
        ASSERT_TRUE(state.ReadString("skinFile", stored));
        EXPECT_EQ(Text(stored), c.stored);

        CAudioPluginSkinGUI reader;
        reader.SetConnections(&thereTable);
        EXPECT_TRUE(reader.DeSerialize(state));
        EXPECT_FALSE(reader.IsUsingDefaultSkin());
        EXPECT_EQ(std::string(reader.GetSkinFile()), c.readThere);
    }
}

TEST_F(AudioPluginSkinGUITest, AStoredSkinPathThatClimbsOutOfItsFolderIsRefusedAndTheSkinStays)
{
    const CFolders folders("/plug/A data", "/home/u/A");
    Audio::Plugin::CGUIConnections table;
    table.dataPath = &folders;
    // Paths are judged by where they end up, not by whether they contain "..". "a/../default.xml"
    // enters a folder and leaves it again, so it stays inside. "a/../../b.xml" goes one level
    // further and ends above the skins folder. Relative paths start at the data folder.
    struct
    {
        const char* name;
        const char* stored;
        const char* expected; // null: refused
    } const cases[] = {
        {"a user skin", "%USER_SKINS_PATH%/sub/x.xml", "/home/u/A/Skins/sub/x.xml"},
        {"a relative path in the data folder", "Skins/x.xml", "/plug/A data/Skins/x.xml"},
        {"a dot-dot that stays inside", "%FACTORY_SKINS_PATH%//a/../default.xml", "/plug/A data/Skins/default.xml"},
        {"the factory placeholder climbing out", "%FACTORY_SKINS_PATH%//../../../etc/x.xml", nullptr},
        {"the user placeholder climbing out", "%USER_SKINS_PATH%/a/../../b.xml", nullptr},
        {"a relative path climbing out", "../outside.xml", nullptr},
        {"a relative path climbing out late", "Skins/../../x/y.xml", nullptr},
        {"a placeholder in the middle", "/etc/%FACTORY_SKINS_PATH%/../x.xml", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAudioPluginSkinGUI reader;
        reader.SetConnections(&table);
        // The reader starts with the flag on and a known path, the opposite of what the state asks
        // for, so a refusal that changed only one of the two would show.
        reader.SetUseDefaultSkin(true);
        reader.SetSkinFile("/shown/skin.xml");
        Serialization::CMemDataObject state;
        state.WriteInt32("version", 1);
        state.WriteBool("useDefault", false);
        state.WriteString("skinFile", c.stored);
        // A refused path does not make the read fail: the result is true in every case, and only
        // the skin choice stays as it was.
        EXPECT_TRUE(reader.DeSerialize(state));
        if (c.expected != nullptr)
        {
            EXPECT_EQ(std::string(reader.GetSkinFile()), c.expected);
            EXPECT_FALSE(reader.IsUsingDefaultSkin());
        }
        else
        {
            EXPECT_EQ(std::string(reader.GetSkinFile()), "/shown/skin.xml");
            EXPECT_TRUE(reader.IsUsingDefaultSkin()) << "the choice that named the shown skin stays";
        }
    }
}

TEST_F(AudioPluginSkinGUITest, TheModifiedFlagIsReadFromVersionOneOrIncrementalStreamsOnly)
{
    Connect();
    // The three streams carry the same flag and differ only in version and kind. The full stream
    // without a version is the one whose flag is ignored.
    struct
    {
        const char* name;
        bool writeVersion;
        bool incremental;
        bool expected;
    } const cases[] = {
        {"a full stream of version 1", true, false, true},
        {"a full stream without version", false, false, false},
        {"an incremental stream without version", false, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared before the counter below is made, so that an event from this reset is not
        // counted.
        editor->SetChangedSincePresetLoaded(false);
        GUI::Testing::CCounted changes(editor->GetChangedSincePresetLoadedEvent());
        Serialization::CIncrementalMemDataObject state;
        state.SetIncremental(c.incremental);
        if (c.writeVersion)
            state.WriteInt32("version", 1);
        state.WriteBool("changedSincePresetLoaded", true);
        EXPECT_TRUE(editor->DeSerialize(state));
        EXPECT_EQ(editor->IsChangedSincePresetLoaded(), c.expected);
        // An ignored flag must raise no event either.
        EXPECT_EQ(changes.Count(), c.expected ? 1 : 0);
    }
}

TEST_F(AudioPluginSkinGUITest, RestoringTheShownSkinDoesNotReloadItButAppliesItsState)
{
    // The parameter is marked persistent, so its value travels with the state, and the test can
    // tell a state that was applied from one that was skipped.
    WriteFile(FactorySkin(), "<SKIN><PARAM id=\"p\" max=\"1\" persistent=\"true\" exposed=\"true\"/>"
                             "<ROW width=\"120\" height=\"60\"/></SKIN>");
    Connect();
    ASSERT_TRUE(Open());
    CParam* p = Find<CParam>(Model(), "p");
    ASSERT_NE(p, nullptr);
    // The state is taken at 0.7 and the value then moved to 0.2, so that finding 0.7 at the end
    // proves the restore.
    p->SetValue(0.7);
    const auto state = State();
    p->SetValue(0.2);
    GUI::Testing::CCounted loads(editor->GetSkinWidget().GetLoadedEvent());
    EXPECT_TRUE(editor->DeSerialize(*state));
    EXPECT_EQ(loads.Count(), 0) << "the same skin is not loaded again";
    // The same object at the same address: the model was not rebuilt, so the restored value was
    // set on the living parameter.
    ASSERT_EQ(Find<CParam>(Model(), "p"), p);
    EXPECT_DOUBLE_EQ(p->GetValue(), 0.7);
}

TEST_F(AudioPluginSkinGUITest, AStateReadOnAnotherThreadIsAppliedOnTheGUIThread)
{
    WriteFile(FactorySkin(), "<SKIN><PARAM id=\"p\" max=\"1\" persistent=\"true\" exposed=\"true\"/>"
                             "<ROW width=\"120\" height=\"60\"/></SKIN>");
    const std::string other = UserSkin("other.xml");
    // The same parameter id as in the factory skin, so the value saved from one skin can be
    // applied to the other.
    WriteFile(other, "<SKIN><PARAM id=\"p\" max=\"1\" persistent=\"true\" exposed=\"true\"/>"
                     "<ROW width=\"150\" height=\"70\"/></SKIN>");
    Connect();
    ASSERT_TRUE(Open());
    Find<CParam>(Model(), "p")->SetValue(0.7);
    // The state with the value, naming another skin for the preset.
    const auto state = State();
    // The state saved from the factory skin is changed to name the other skin, so a single read
    // has to bring both a new skin and a value.
    state->WriteBool("useDefault", false);
    state->WriteString("skinFile", other.c_str());
    Find<CParam>(Model(), "p")->SetValue(0.2);

    std::thread host([&] { EXPECT_TRUE(editor->DeSerialize(*state)); });
    // After the join DeSerialize has returned, yet the GUI thread's queue has not run. The two
    // checks that follow would see any change made directly from the other thread.
    host.join();
    EXPECT_EQ(std::string(editor->GetSkinWidget().GetSkinFile()), FactorySkin()) << "nothing yet on the GUI thread";
    EXPECT_DOUBLE_EQ(Find<CParam>(Model(), "p")->GetValue(), 0.2);
    Platform::Testing::Advance(100);
    EXPECT_EQ(std::string(editor->GetSkinWidget().GetSkinFile()), other);
    // The parameter is looked up again, because the other skin has a model of its own and the
    // earlier object went with the old one.
    EXPECT_DOUBLE_EQ(Find<CParam>(Model(), "p")->GetValue(), 0.7);
}

TEST_F(AudioPluginSkinGUITest, TwoSizeChangesBeforeTheResizeRunsGiveOneResize)
{
    Connect();
    ASSERT_TRUE(Open());
    GUI::Testing::CCounted resizes(editor->GetSizeChangedEvent());
    editor->GetSkinWidget().SetSize(Core::C2DSize(200, 90));
    editor->GetSkinWidget().SetSize(Core::C2DSize(210, 95));
    // The change of size is posted, so nothing is reported until the queue runs.
    EXPECT_EQ(resizes.Count(), 0);
    Platform::Testing::Advance(100);
    EXPECT_EQ(resizes.Count(), 1);
    // The single resize takes the last size, 210 x 95, and the 200 x 90 before it never reaches
    // the container.
    EXPECT_EQ(editor->GetContainer().GetSize(), Core::C2DSize(210, 95));
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(210, 95));
    // The next change is a resize of its own.
    editor->GetSkinWidget().SetSize(Core::C2DSize(100, 50));
    Platform::Testing::Advance(100);
    EXPECT_EQ(resizes.Count(), 2);
}

TEST_F(AudioPluginSkinGUITest, WorkPostedToTheGUIThreadDoesNothingOnceTheEditorIsGone)
{
    Connect();
    ASSERT_TRUE(Open());
    // A resize, a wake-up (a second open moves the views) and the two
    // halves of a state change from the host's other thread, all queued.
    editor->GetSkinWidget().SetSize(Core::C2DSize(200, 90));
    ASSERT_TRUE(editor->Open(Owner().GetNativeHandle()));
    std::thread host([&] {
        editor->BeginStateChange();
        editor->EndStateChange();
    });
    // Joined before the editor is deleted, so its calls have returned and only the work they
    // posted is left.
    host.join();
    // Deleted on purpose while the queue is not empty. No expectation follows: the test passes if
    // the queue runs to its end without touching the editor. TearDown then finds an empty pointer,
    // which is harmless to reset.
    editor.reset();
    // Runs what is still queued: nothing of it may reach the deleted editor.
    Platform::Testing::Advance(200);
}

TEST_F(AudioPluginSkinGUITest, TheSkinsWindowOpacityIsTheEditorsWithOneEventPerChange)
{
    // The skin has to name "window.opacity" for the parameter to be found in its model below.
    WriteFile(FactorySkin(), "<SKIN><PARAM_TEXT param_id=\"window.opacity\"/></SKIN>");
    Connect();
    ASSERT_TRUE(Open());
    CParam* opacity = Find<CParam>(Model(), "window.opacity");
    ASSERT_NE(opacity, nullptr);
    GUI::Testing::CCounted changes(editor->GetOpacityChangedEvent());
    opacity->SetValue(0.5);
    EXPECT_EQ(changes.Count(), 1);
    EXPECT_DOUBLE_EQ(editor->GetOpacity(), 0.5);
    // Setting the value it already has raises no second event.
    opacity->SetValue(0.5);
    EXPECT_EQ(changes.Count(), 1);
}

// --- Objects in the skin --------------------------------------------------------

TEST_F(AudioPluginSkinGUITest, ASkinGetsTheControlSetupActionsItNamesAndARebuildDropsThem)
{
    const std::string skin = UserSkin("setup.xml");
    // Only input 3 is named. The action for input 2 must therefore be missing, although the core
    // has that input as well.
    WriteFile(skin, "<SKIN><ROW><INVISIBLE_ACTION_BUTTON action_id=\"Show_dsp.input3_ControlSetup\" width=\"10\" "
                    "height=\"10\"/></ROW></SKIN>");
    Connect();
    UsePresetSkin(skin);
    ASSERT_TRUE(Open());
    EXPECT_EQ(editor->GetOwnedObjectsCount(), 1u);
    EXPECT_NE(Find<DataModel::Objects::IConstAction>(Model(), "Show_dsp.input3_ControlSetup"), nullptr);
    EXPECT_EQ(Find<DataModel::Objects::IConstAction>(Model(), "Show_dsp.input2_ControlSetup"), nullptr);

    // The setting's changes reach the editor while the skin lives.
    GUI::Testing::CCounted states(editor->GetStateChangedEvent());
    Audio::Plugin::IMIDICCSetting& setting = Core().GetMIDIController().GetInputCCSettings().GetItem(3);
    // Picks a channel that is sure to differ from the current one: 6 if it is 5, otherwise 5.
    // Setting the same channel again might raise no change.
    setting.SetChannel(setting.GetChannel() == 5 ? 6 : 5);
    Platform::Testing::Advance(100);
    // The exact number of events is left open; what matters is that at least one arrives.
    const int whileShown = states.Count();
    EXPECT_GT(whileShown, 0);

    // Another skin: the action and its connections go with the old one.
    editor->SetSkinFile(FactorySkin().c_str());
    // A new path alone does not change the skin that is built, so the rebuild is asked for here.
    ASSERT_TRUE(editor->BuildSkin());
    EXPECT_EQ(editor->GetOwnedObjectsCount(), 0u);
    Platform::Testing::Advance(100);
    // The rebuild may raise state events of its own, so the count is taken again after the queue
    // has run and before the setting changes.
    const int afterRebuild = states.Count();
    setting.SetChannel(setting.GetChannel() == 5 ? 6 : 5);
    Platform::Testing::Advance(100);
    EXPECT_EQ(states.Count(), afterRebuild) << "no command of the old skin is still connected";
}

TEST_F(AudioPluginSkinGUITest, ThePresetFlagIsABooleanFromZeroToOneOnlyWhereTheSkinNamesIt)
{
    const std::string named = UserSkin("modified.xml");
    WriteFile(named, "<SKIN><PARAM_TEXT param_id=\"current_preset.modified\"/>"
                     "<TEXT string_id=\"current_preset.name\"/></SKIN>");
    Connect();
    UsePresetSkin(named);
    ASSERT_TRUE(Open());
    // Looked up through the read-only interface: the skin may show the flag, while the test
    // changes it through the editor.
    CConstParam* modified = Find<CConstParam>(Model(), "current_preset.modified");
    ASSERT_NE(modified, nullptr);
    EXPECT_EQ(modified->GetInfo().GetType(), DataModel::Objects::kParamTypeBoolean);
    EXPECT_DOUBLE_EQ(modified->GetInfo().GetMin(), 0.0);
    EXPECT_DOUBLE_EQ(modified->GetInfo().GetMax(), 1.0);
    EXPECT_STREQ(modified->GetInfo().GetName(), "Preset Modified");
    {
        // The object goes with the skin: the counter goes first.
        GUI::Testing::CCounted changes(modified->GetValueChangedEvent());
        editor->SetChangedSincePresetLoaded(true);
        EXPECT_DOUBLE_EQ(modified->GetValue(), 1.0);
        EXPECT_EQ(changes.Count(), 1);
    }
    CConstString* name = Find<CConstString>(Model(), "current_preset.name");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->GetInfo().GetName(), "Preset Name");

    // A skin that does not name them has neither.
    editor->SetSkinFile(FactorySkin().c_str());
    // The plain factory skin names neither id, so both lookups must come back empty even though
    // the core is still connected.
    ASSERT_TRUE(editor->BuildSkin());
    EXPECT_EQ(Find<CConstParam>(Model(), "current_preset.modified"), nullptr);
    EXPECT_EQ(Find<CConstString>(Model(), "current_preset.name"), nullptr);
}

TEST_F(AudioPluginSkinGUITest, AVariableOfTheEditorOverridesThePluginDefineOfTheSameName)
{
    const std::string skin = UserSkin("defines.xml");
    // Each default is a define between dollar signs, so the strings' values show what the editor
    // put in for PLUGIN_NAME and MINE.
    WriteFile(skin, "<SKIN><STRING id=\"name\" default=\"$PLUGIN_NAME$\" exposed=\"true\"/>"
                    "<STRING id=\"mine\" default=\"$MINE$\" exposed=\"true\"/></SKIN>");
    Connect();
    UsePresetSkin(skin);
    editor->DefineVariable("MINE", "first");
    // Defining the same name twice keeps the later value, "second".
    editor->DefineVariable("MINE", "second");
    ASSERT_TRUE(Open());
    const std::string pluginName = Find<CConstString>(Model(), "name")->GetValue();
    EXPECT_FALSE(pluginName.empty());
    EXPECT_STREQ(Find<CConstString>(Model(), "mine")->GetValue(), "second");

    editor->DefineVariable("PLUGIN_NAME", "Renamed");
    // Defines are put in while a skin is built, so the new value shows only after a rebuild.
    ASSERT_TRUE(editor->BuildSkin());
    EXPECT_STREQ(Find<CConstString>(Model(), "name")->GetValue(), "Renamed");
}

TEST_F(AudioPluginSkinGUITest, DetachingReleasesTheHistoryActionsAndASecondParentMovesTheViews)
{
    Connect();
    // Both actions exist as soon as the editor is connected, before it is opened.
    EXPECT_NE(editor->GetAction("Undo"), nullptr);
    EXPECT_NE(editor->GetAction("Redo"), nullptr);
    ASSERT_TRUE(Open());
    GUI::Testing::CCounted loads(editor->GetSkinWidget().GetLoadedEvent());
    GUI::Testing::CTestWindow second;
    second.SetSize(Core::C2DSize(300, 200));
    ASSERT_TRUE(second.CreateNative(nullptr));
    // Opening on another parent without closing first moves the existing views there.
    ASSERT_TRUE(editor->Open(second.GetContent()->GetNativeHandle()));
    EXPECT_EQ(loads.Count(), 0) << "moved, not loaded again";
    EXPECT_EQ(GUI::GetNativeParentView(editor->GetContainer().GetNativeHandle()), second.GetContent()->GetNativeHandle());

    // Letting the core go also removes the skin's native view, so this comes before the second
    // window that holds the views is destroyed.
    editor->SetConnections(nullptr);
    EXPECT_EQ(editor->GetAction("Undo"), nullptr);
    EXPECT_EQ(editor->GetAction("Redo"), nullptr);
    EXPECT_EQ(editor->GetSkinWidget().GetNativeHandle(), nullptr);
    second.DestroySystemObject();
}

// While it holds a core, the editor's skins may host plug-ins: the slot
// action type is taken, and given back when the editor lets the core go.
TEST_F(AudioPluginSkinGUITest, AConnectedEditorGivesItsSkinsTheLoadPluginAction)
{
    // Creates no actions. It only serves to ask whether the type name is still free.
    struct CNoActions : AppEngine::ICustomActionFactory
    {
        Tavrel::Core::IMessageLog* SetMessageLog(Tavrel::Core::IMessageLog*) override { return nullptr; }
        AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes&) const override
        {
            return nullptr;
        }
    } other;
    Connect();
    // False means that the name is already taken, here by the connected editor.
    EXPECT_FALSE(editor->RegisterCustomAction("load_plugin_action", &other, false));
    editor->SetConnections(nullptr);
    // The same call succeeds once the editor has let the core go, so the refusal above came from
    // the connection.
    EXPECT_TRUE(editor->RegisterCustomAction("load_plugin_action", &other, false));
    editor->SetConnections(nullptr);
    Connect();
    EXPECT_FALSE(editor->RegisterCustomAction("load_plugin_action", &other, false));
}

TEST_F(AudioPluginSkinGUITest, WithoutPresetSavingTheThreeSaveActionsStayDisabled)
{
    struct
    {
        const char* name;
        bool saving;
    } const cases[] = {{"saving allowed", true}, {"saving not allowed", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A copy of the core's table, so that only the saving option differs between the two
        // cases.
        Audio::Plugin::CGUIConnections table(Core().GetConnections());
        table.options.stateSaving = c.saving;
        CAudioPluginSkinGUI gui;
        gui.SetConnections(&table);
        EXPECT_EQ(gui.GetAction("SavePreset")->IsEnabled(), c.saving);
        EXPECT_EQ(gui.GetAction("SaveAsDefaultPreset")->IsEnabled(), c.saving);
        // No current preset file: "Save" has nothing to save to either way.
        EXPECT_FALSE(gui.GetAction("SaveCurrentPreset")->IsEnabled());
        // Detached while the local table still exists, since the editor was connected to that
        // table and not to the core's.
        gui.SetConnections(nullptr);
    }
}

TEST_F(AudioPluginSkinGUITest, AStateChangeOnTheGUIThreadHoldsTheSkinModelUntilItEnds)
{
    Connect();
    ASSERT_TRUE(Open());
    EXPECT_TRUE(Model().IsEnabled());
    // On the GUI thread both halves take effect within the call, so the checks need no advance of
    // the queue.
    editor->BeginStateChange();
    EXPECT_FALSE(Model().IsEnabled()) << "at once on the GUI thread";
    editor->EndStateChange();
    EXPECT_TRUE(Model().IsEnabled());

    // From another thread both halves wait for the GUI thread.
    std::thread host([&] { editor->BeginStateChange(); });
    host.join();
    // The call has returned on the other thread but its work is only queued, so the model is still
    // enabled until the advance below.
    EXPECT_TRUE(Model().IsEnabled());
    Platform::Testing::Advance(100);
    EXPECT_FALSE(Model().IsEnabled());
    // The end comes from a second thread after the begin has been applied, so the model is seen
    // disabled in between, and the pair need not come from one thread.
    std::thread end([&] { editor->EndStateChange(); });
    end.join();
    Platform::Testing::Advance(100);
    EXPECT_TRUE(Model().IsEnabled());
}

} // namespace
} // namespace EditorTests
} // namespace Tavrel
