/*
 * Runs the load, relocate, copy, cut, paste and show-editor operations of CLoadAudioPluginAction
 * on test plug-ins and checks what reaches the slot, the parameter entries, the texts, the
 * clipboard and the message boxes. The operations open modal panels and boxes, so a test sets the
 * answers first, through `queued`, `modal` and `menus`, then calls the action and reads the
 * results. An entry is a pair of slot and parameter index, with the slot under test as slot 0. Two
 * small serialization classes let the tests treat the slot as an undoable state and read the
 * stored parameter map. RelocatingTest starts from a slot whose plug-in is missing.
 */
#include "SkinEngine/hosting/tests/support/SlotSkin.h"

#include "gui/hosting/PluginEditorWindow.h"
#include "platform/appkit/Controls.h"
#include "serialization/ObjectClipboard.h"
#include "serialization/UndoHistory.h"
#include "serialization/XMLDataObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace PluginHost {
namespace Testing {
namespace {

using CBoxes = std::vector<std::pair<std::string, std::string>>;

// Answers the panels from a queue (a path, or "" for a cancel); once the
// queue is empty, with the base's answer.
class CQueuedPanelResponder : public GUI::Testing::CScriptedPanelResponder
{
public:
    // Takes the front of the queue over into the base's `answer` and `cancel`, then lets the base
    // answer the panel. Both keep their last setting once the queue is empty, so a further panel
    // gets the last answer again. Tests that need one answer leave the queue empty and set
    // `answer` or `cancel` directly.
    NSInteger OnRunPanel(NSSavePanel* panel, std::string& chosen) override
    {
        if (!queue.empty())
        {
            answer = queue.front();
            cancel = answer.empty();
            queue.erase(queue.begin());
        }
        return CScriptedPanelResponder::OnRunPanel(panel, chosen);
    }

    // One item for each panel, in the order they open: {a bundle's path, ""} chooses that bundle
    // in the first panel and cancels the second.
    std::vector<std::string> queue;
};

// The slot's value as an undo history sees it: its class and its saved
// form; reading makes a new value of that class and sets it.
class CSlotState : public Serialization::ISerializable
{
public:
    // Keeps a reference only, so the slot has to outlive this object and the history built on it.
    explicit CSlotState(DataModel::ICaptureCustomProperty& slot) : m_slot(slot) {}
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        // The class is stored beside the value because the reader has to create an object of that
        // class before it can read the value into it.
        return stream.WriteString("type", m_slot.GetValue().GetTypeId())
               && stream.WriteObject("value", m_slot.GetValue());
    }
    bool DeSerialize(const Serialization::IReadDataStream& stream) override
    {
        char* type = nullptr;
        // An incremental stream may leave out what did not change, so a missing type there counts
        // as success and the slot stays as it is. In a full stream it is an error.
        if (!stream.ReadString("type", type))
            return stream.IsIncremental();
        std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(
            static_cast<DataModel::Objects::IDynamicPropertyValue*>(Runtime::CreateObject(
                type, Runtime::TTypeInfo<DataModel::Objects::IDynamicPropertyValue>::TypeId())));
        // The name read from the stream belongs to this method and is freed as soon as the object
        // is made, before the return below can skip it.
        delete[] type;
        // The slot is set only after the whole value has been read, so an unknown class or a
        // failed read leaves its old value in place.
        if (value == nullptr || !stream.ReadObject("value", *value))
            return false;
        m_slot.SetValue(*value);
        return true;
    }

private:
    DataModel::ICaptureCustomProperty& m_slot;
};

// Reads a parameter map entry as it is stored: the count and the items.
class CStoredMap : public Serialization::IDeSerialize
{
public:
    // Appends the count and then the items to `values`, so three items 4, 0 and 7 give {3, 4, 0,
    // 7}. Nothing is cleared first: a second read into the same object adds to the end, and a read
    // that fails midway leaves what it had got so far.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override
    {
        std::int32_t count = 0;
        if (!stream.ReadInt32("itemCount", count))
            return false;
        values.push_back(count);
        for (int i = 0; i < count; ++i)
        {
            std::int32_t item = 0;
            if (!stream.ReadInt32(("item" + std::to_string(i)).c_str(), item))
                return false;
            values.push_back(item);
        }
        return true;
    }
    std::vector<int> values;
};

class LoadingTest : public CSlotSkinTest
{
protected:
    void SetUp() override
    {
        // The base is set up before the queued responder is made, and TearDown goes the other way
        // round, so the responder exists only while the base's set-up is in force.
        CSlotSkinTest::SetUp();
        // The queued responder answers the panels from here on.
        queued = std::make_unique<CQueuedPanelResponder>();
    }
    void TearDown() override
    {
        queued.reset();
        CSlotSkinTest::TearDown();
    }

    // The pop-up list of the choice dialog in a modal run's window.
    static NSPopUpButton* FindList(NSView* view)
    {
        // Searches depth first and returns the first pop-up list it meets, or null when the view
        // and its children hold none.
        if (view == nullptr)
            return nullptr;
        if (auto* list = dynamic_cast<NSPopUpButton*>(view))
            return list;
        for (NSView* child : view->GetSubviews())
            if (NSPopUpButton* list = FindList(child))
                return list;
        return nullptr;
    }
    // In a modal run of the choice dialog: its entries are recorded, then
    // entry `choose` is picked and confirmed, or (choose -1) the dialog is
    // left with Escape.
    void AnswerChoice(std::vector<std::string>& entries, int choose)
    {
        // Only registers the answer; it runs later, when the action opens its dialog. `entries` is
        // captured by reference and must therefore live until the action has returned, while
        // `choose` is copied because the parameter is gone by then. Titles are appended, so a
        // caller that reuses its vector clears it first.
        modal.Run([this, &entries, choose](NSWindow* window) {
            NSPopUpButton* list = FindList(window->GetContentView());
            ASSERT_NE(nullptr, list);
            for (NSMenuItem* item : list->GetMenu()->GetItems())
                entries.push_back(item->GetTitle());
            Platform::Testing::CEventInjector input(window);
            if (choose < 0)
            {
                input.Key(0x1B);
                return;
            }
            const NSRect frame = list->GetFrame();
            // The centre is given in the list's own coordinates, half its width and height, and
            // then converted to the window's.
            const NSPoint centre = list->ConvertToWindow(NSPoint{frame.size.width / 2, frame.size.height / 2});
            const NSRect content = window->GetContentView()->GetFrame();
            // The menu's answer is set before the click, since the click is what opens the list.
            menus.Choose({choose});
            // View coordinates count up from the bottom and the click counts down from the top, so
            // y is flipped: in content 200 high, a centre at 50 is clicked at 200 - 1 - 50 = 149.
            input.Click(static_cast<int>(centre.x), static_cast<int>(content.size.height - 1 - centre.y));
            input.Key(u'\r');
        });
    }

    std::string CustomName() { return String("slot_custom_name").GetValue(); }
    // Empty when no plug-in is running in the slot, which includes a missing one, so a comparison
    // with a name fails cleanly instead of using a null pointer.
    std::string ProductName()
    {
        Plugin::IAudioPlugin* plugin = SlotPlugin();
        return plugin != nullptr ? plugin->GetProductInfo().GetName() : "";
    }

    // Held by pointer so that it can be made after the base's SetUp and released before its
    // TearDown; a plain member would exist for the fixture's whole life.
    std::unique_ptr<CQueuedPanelResponder> queued;
};

// The record a new value starts from: the skin's figures, the integers
// truncated.
TEST_F(LoadingTest, ANewValuesRecordComesFromTheSkinsFigures)
{
    Param("dsp.sample_rate").SetValue(48000.5);
    // The fraction is chosen to tell truncating from rounding: 256.9 must give 256, where rounding
    // would give 257. The sample rate is not an integer and keeps its half.
    Param("dsp.max_block_size").SetValue(256.9);
    const DSP::CAudioInitConfig init = action->GetAudioInitInfo();
    EXPECT_EQ(48000.5, init.sampleRate);
    EXPECT_EQ((std::vector<int>{256, 2, 2, 1, 1}), (std::vector<int>{init.maxBlockSize, init.inputChannels,
                                                                       init.outputChannels, init.inputBuses,
                                                                       init.outputBuses}));
}

TEST_F(LoadingTest, AnOrdinaryVSTLoadsWithoutAChoiceFromTheFolderOfTheSlotsString)
{
    // The slot's own string names the folder in which the panel has to open, which is compared
    // with the recorded directory below.
    String("slot_vst_path").SetValue(VSTFolder().c_str());
    queued->answer = VSTBundle("VSTTestGain");
    action->LoadVSTPlugin();
    EXPECT_EQ(1, queued->runs);
    EXPECT_TRUE(queued->open);
    EXPECT_EQ(VSTFolder(), queued->directory);
    EXPECT_EQ((std::vector<std::string>{"vst", "so"}), queued->types);
    EXPECT_FALSE(queued->packagesAsFolders) << "bundles are chosen as files";
    EXPECT_TRUE(modal.GetShown().empty()) << "no choice, no box";
    EXPECT_EQ("Test Gain", ProductName());
    // Its editor is asked for: the gain has none of its own, so the window
    // is made and stays closed.
    EXPECT_EQ(1.0, Value("slot_show_editor"));
    EXPECT_NE(nullptr, action->GetEditorWindow());
    EXPECT_EQ("Test Gain", Text("slot_name"));
}

TEST_F(LoadingTest, WithoutAFolderOfItsOwnTheDialogListsTheFirstLinuxFolderAndTakesItsSharedObjects)
{
    // With the user's own folder gone and no path set in the slot, the search has to move on to
    // VST_PATH. Its first entry, "none", does not exist, so the second one is the folder the panel
    // must list.
    std::filesystem::remove_all(VSTFolder());
    const std::string folder = user.GetPath() + "/linux-vst";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::string(TAVREL_VST_TEST_PLUGINS) + "/VSTTestGain.vst/Contents/Linux/VSTTestGain.so",
                               folder + "/Gain.so");
    const char* old = std::getenv("VST_PATH");
    // The value is copied because the pointer from getenv may no longer be valid once setenv has
    // changed the variable. Afterwards `old` is only compared with null, to tell a variable that
    // was unset from one that was empty.
    const std::string kept = old != nullptr ? old : "";
    setenv("VST_PATH", (user.GetPath() + "/none:" + folder).c_str(), 1);
    queued->answer = folder + "/Gain.so";
    action->LoadVSTPlugin();
    // The environment belongs to the whole process, so it is put back for the tests that follow; a
    // variable that was not set before is removed, not left empty.
    if (old != nullptr)
        setenv("VST_PATH", kept.c_str(), 1);
    else
        unsetenv("VST_PATH");
    EXPECT_EQ(folder, queued->directory);
    EXPECT_EQ("Test Gain", ProductName());
}

TEST_F(LoadingTest, ACancelledFileDialogChangesNothing)
{
    // The queue is empty, so this setting cancels the panel of all three loads, and three runs
    // mean that each format asked exactly once.
    queued->cancel = true;
    action->LoadVSTPlugin();
    action->LoadVST3Plugin();
    action->LoadAUPlugin();
    EXPECT_EQ(3, queued->runs);
    EXPECT_EQ(nullptr, SlotValue());
    EXPECT_TRUE(modal.GetShown().empty());
}

TEST_F(LoadingTest, AShellOffersItsMembersAndLoadsTheChosenOneAndACancelLoadsNothing)
{
    queued->answer = VSTBundle("VSTTestShell");
    std::vector<std::string> shown;
    // The first pass leaves the choice dialog with Escape. The entries must still have been
    // offered, but the slot stays empty and no error box appears, because a cancel is not a failed
    // load.
    AnswerChoice(shown, -1);
    action->LoadVSTPlugin();
    EXPECT_EQ((std::vector<std::string>{"Shell Gain", "Shell Echo", "Shell Latency"}), shown);
    EXPECT_EQ(nullptr, SlotValue());
    EXPECT_TRUE(Boxes().empty());

    shown.clear();
    // The index counts from zero, so 2 picks the third entry, "Shell Latency", whose id 1003 is
    // checked below. The id is what tells the members apart, as they share one module file.
    AnswerChoice(shown, 2);
    action->LoadVSTPlugin();
    ASSERT_EQ(3u, shown.size());
    const auto* value = dynamic_cast<const VSTHost::CVSTPluginPropertyValue*>(SlotValue());
    ASSERT_NE(nullptr, value);
    EXPECT_NE(nullptr, SlotPlugin());
    EXPECT_EQ(1003, value->GetId());
}

TEST_F(LoadingTest, AVST3ModuleOfOneEffectLoadsItWithoutAChoice)
{
    queued->answer = VST3Bundle("VST3TestGain");
    action->LoadVST3Plugin();
    EXPECT_EQ((std::vector<std::string>{"vst3"}), queued->types);
    EXPECT_TRUE(modal.GetShown().empty());
    EXPECT_NE(nullptr, SlotPlugin());
    // Its view opens in the editor window.
    ASSERT_NE(nullptr, action->GetEditorWindow());
    // Unlike the VST gain, this plug-in has a view, so the window must exist on the system's side
    // too and not only as an object.
    EXPECT_TRUE(action->GetEditorWindow()->HasSystemObject());
    EXPECT_EQ(1.0, Value("slot_show_editor"));
}

// Each format's broken file: the box names the file and the format; the
// slot keeps what it held.
TEST_F(LoadingTest, AFileThatDoesNotLoadIsReportedWithItsNameAndTheBuildsWidth)
{
    // The copy has a name of its own, so the "Foo" in the message can only come from the file's
    // name.
    std::filesystem::copy_file(std::string(TAVREL_VST_TEST_PLUGINS) + "/VSTTestBroken.vst",
                               folder.GetPath() + "/Foo.vst");
    const struct
    {
        // Holds a pointer to a member function and is called with the action as its argument, so
        // one loop covers the three formats.
        std::function<void(CLoadAudioPluginAction&)> load;
        std::string file;
        const char* text;
    } cases[] = {
        {&CLoadAudioPluginAction::LoadVSTPlugin, folder.GetPath() + "/Foo.vst",
         "Could not load \"Foo\"\n\nPlease check that this is a compatible 64-bit VST plug-in."},
        {&CLoadAudioPluginAction::LoadVST3Plugin, std::string(TAVREL_VST3_TEST_PLUGINS) + "/VST3TestBroken.vst3",
         "Could not load \"VST3TestBroken\"\n\nPlease check that this is a compatible 64-bit VST3 plug-in."},
        {&CLoadAudioPluginAction::LoadAUPlugin, std::string(TAVREL_AU_TEST_PLUGINS) + "/AUTestEmpty.component",
         "Could not load \"AUTestEmpty\"\n\nPlease check that this is a compatible 64-bit Audio Unit plug-in."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        // The box is modal, so the press of its button has to be arranged before the load that
        // raises it.
        modal.PressButton(0);
        queued->answer = c.file;
        c.load(*action);
        ASSERT_FALSE(Boxes().empty());
        // The last box is the one this case raised; the assertion before it makes sure that there
        // is one to look at.
        EXPECT_EQ(std::make_pair(std::string("Error Loading the Plug-In"), std::string(c.text)), Boxes().back());
        EXPECT_EQ(nullptr, SlotValue());
    }
}

TEST_F(LoadingTest, LoadingUnmapsTheSlotsParametersAndClearsItsCustomName)
{
    PutVST("VSTTestGain");
    // One control is mapped to parameter 0 of this slot and one to parameter 0 of the other slot.
    // The load must empty the first entry and leave {1, 0} alone, as the old indices mean nothing
    // to the new plug-in but the other slot has not changed.
    SetEntries({{0, 0}, {1, 0}});
    String("slot_custom_name").SetValue("Amp Two");
    queued->answer = VSTBundle("VSTTestParams");
    action->LoadVSTPlugin();
    // Four parameters show that the new plug-in is in the slot; without a plug-in the count is
    // taken as 0, so the check fails without a crash.
    EXPECT_EQ(4, SlotPlugin() != nullptr ? HostedParams().GetCount() : 0);
    EXPECT_EQ((CEntries{kEmpty, {1, 0}}), Entries());
    EXPECT_EQ("", CustomName());
}

TEST_F(LoadingTest, UndoOfALoadEmptiesTheSlotAndRedoLoadsItAgain)
{
    CSlotState state(Slot());
    Serialization::CIncrementalHistoryManager history(state);
    // The empty slot is saved as the first state, so that the undo has something to go back to.
    history.SaveState();
    // What the plug-in core does at the end of each gesture on its property.
    struct CSave : Core::ICommand
    {
        explicit CSave(Serialization::IHistoryManager& h) : history(h) {}
        void Execute() override
        {
            // Undo and redo set the slot's value as well. Saving during a restore would add states
            // to the history while it is being walked.
            if (!history.IsRestoring())
                history.SaveState();
        }
        Serialization::IHistoryManager& history;
    } save(history);
    Slot().GetEndCaptureEvent().Connect(save);

    queued->answer = VSTBundle("VSTTestGain");
    action->LoadVSTPlugin();
    ASSERT_NE(nullptr, SlotPlugin());
    // One state for the empty slot and one for the load. A load that made several gestures would
    // be counted as several steps here.
    EXPECT_EQ(2, history.GetStatesCount()) << "the load is one step";
    history.Undo();
    EXPECT_EQ(nullptr, SlotValue());
    EXPECT_EQ(0.0, Value("slot_loaded"));
    EXPECT_EQ("No Plug-in", Text("slot_name"));
    history.Redo();
    EXPECT_EQ("Test Gain", ProductName());
    EXPECT_EQ(1.0, Value("slot_loaded"));
    // The slot belongs to the fixture and outlives `save`, which is a local, so the event must not
    // keep a pointer to it.
    Slot().GetEndCaptureEvent().DisconnectAll(&save);
}

TEST_F(LoadingTest, CopyPutsTheValueTheCustomNameAndTheSlotsMappedParametersOnTheClipboard)
{
    PutVST("VSTTestParams");
    String("slot_custom_name").SetValue("Amp Two");
    SetEntries({{0, 4}, {0, 0}, {0, 7}, {1, 2}});
    action->CopyPlugin();

    Serialization::CObjectClipboard clipboard(System::GetClipboard());
    CStoredMap map;
    ASSERT_TRUE(clipboard.Paste(map, nullptr, "PluginParamsMap"));
    // The count comes first, then this slot's indices in the order of the controls: {0, 4}, {0, 0}
    // and {0, 7} give 3, 4, 0, 7. The entry {1, 2} belongs to the other slot and is left out.
    // Index 7 is stored although this plug-in has only four parameters, so copying does not check
    // the range.
    EXPECT_EQ((std::vector<int>{3, 4, 0, 7}), map.values);
    EXPECT_TRUE(action->IsPasteEnabled());
    EXPECT_TRUE(action->IsPasteWithMapEnabled());

    std::unique_ptr<Core::IConstBuffer> name(
        System::GetClipboard()->GetData("_OrvaneAudio_-[PluginName]-{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}"));
    ASSERT_NE(nullptr, name);
    // The stored name includes its terminating zero: "Amp Two" has 7 characters and takes 8 bytes,
    // hence the explicit length for the expected string.
    EXPECT_EQ(std::string("Amp Two", 8), std::string(static_cast<const char*>(name->GetData()), name->GetSize()));

    // Without mapped parameters there is no map: Paste with Map is off.
    SetEntries({{1, 2}});
    // This copy has to take the earlier map off the clipboard too; a map left behind would be
    // pasted together with a value it does not belong to.
    action->CopyPlugin();
    EXPECT_FALSE(Serialization::CObjectClipboard(System::GetClipboard()).Paste(map, nullptr, "PluginParamsMap"));
    EXPECT_TRUE(action->IsPasteEnabled());
    EXPECT_FALSE(action->IsPasteWithMapEnabled());
}

TEST_F(LoadingTest, CutEmptiesTheSlotAndPasteRestoresThePluginWithItsCustomName)
{
    PutVST("VSTTestGain");
    String("slot_custom_name").SetValue("Amp Two");
    action->CutPlugin();
    EXPECT_EQ(nullptr, SlotValue());
    EXPECT_EQ("", CustomName());
    EXPECT_EQ("No Plug-in", Text("slot_name"));

    // The log starts after the cut, so it holds only what the paste does to the slot.
    AppEngine::Testing::CGestureLog log;
    log.WatchCapture("slot", Slot());
    log.WatchValue("slot", Slot().GetValueChangedEvent());
    action->PastePlugin();
    EXPECT_EQ("Test Gain", ProductName());
    EXPECT_EQ("Amp Two", CustomName());
    EXPECT_EQ("Amp Two", Text("slot_name"));
    EXPECT_EQ((std::vector<std::string>{"slot begin", "slot value", "slot end"}), log.GetEntries())
        << "one change, inside the property's gesture";
}

TEST_F(LoadingTest, APastedNameIsReadWithinTheBytesStored)
{
    PutVST("VSTTestGain");
    action->CopyPlugin();
    // Three bytes without a terminating zero, so a reader that trusts the terminator and not the
    // stored size would run past the end. Only the name's entry is replaced; the copied plug-in
    // stays for the paste.
    const char unterminated[] = {'A', 'm', 'p'};
    System::GetClipboard()->SetData(unterminated, 3,
                                    "_OrvaneAudio_-[PluginName]-{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}");
    action->PastePlugin();
    EXPECT_EQ("Amp", CustomName());
}

TEST_F(LoadingTest, PasteWithMapMapsWhatFitsKeepsItAndSaysTheRestDidNot)
{
    PutVST("VSTTestParams");
    // Puts the indices 3, 1 and 2 into the map, in the order of the controls.
    SetEntries({{0, 3}, {0, 1}, {0, 2}});
    action->CopyPlugin();
    // Leaves one control, the second, to this slot. Unmapping frees it, index 3 takes it, and
    // index 1 finds no free control because the other three belong to the other slot. The entries
    // therefore end as they began, and one box reports the rest.
    SetEntries({{1, 0}, {0, 3}, {1, 1}, {1, 2}});
    modal.PressButton(0);
    action->PastePluginWithMap();
    // The paste unmapped the slot first; the map's first index takes the
    // one free control and the second finds none.
    EXPECT_EQ((CEntries{{1, 0}, {0, 3}, {1, 1}, {1, 2}}), Entries());
    EXPECT_EQ((CBoxes{{"Incomplete Parameter Mapping",
                       "Could not map all parameters: all controls are already assigned."}}),
              Boxes());
    EXPECT_STREQ("Blank", String("knob_b_name").GetValue());
}

// A VST value read from a saved form whose module lies outside the plug-in
// folders: missing, with its identity and name.
class RelocatingTest : public LoadingTest
{
protected:
    void PutMissingGain()
    {
        const std::string elsewhere = folder.GetPath() + "/elsewhere/VSTTestGain.vst";
        std::filesystem::create_directories(elsewhere);
        std::filesystem::copy(std::string(TAVREL_VST_TEST_PLUGINS) + "/VSTTestGain.vst", elsewhere,
                              std::filesystem::copy_options::recursive);
        VSTHost::CVSTPluginPropertyValue loaded;
        // Loading by an explicit path works outside the plug-in folders, while reading a saved
        // form does not. Saving here and reading the form back is thus what turns a good plug-in
        // into a missing one that still has its identity and name.
        ASSERT_TRUE(loaded.LoadPlugin(elsewhere.c_str(), 0));
        Serialization::CXmlDataObject saved("Plugin", Serialization::kXmlModeAttributes);
        ASSERT_TRUE(loaded.Serialize(saved));
        VSTHost::CVSTPluginPropertyValue missing;
        missing.DeSerialize(saved);
        ASSERT_TRUE(missing.IsMissing());
        // Taken from the value that was read, not from `elsewhere`, because the message box shows
        // the path which that value holds.
        missingPath = missing.GetPath().GetString();
        Slot().SetValue(missing);
    }
    std::string missingPath;
};

TEST_F(RelocatingTest, ARelocationToAnotherPluginIsRefusedAndAsksAgainUntilTheRightOneOrACancel)
{
    PutMissingGain();
    SetEntries({{0, 0}});
    String("slot_custom_name").SetValue("Amp Two");
    const CBoxes refused{
        {"Error Relocating the Plug-In",
         "Could not reload \"Test Gain (64-bit)\" from this file.\n\nPlease select a compatible plug-in."}};

    // The first panel chooses a different plug-in, which raises the refusal box, and the second is
    // cancelled: two panel runs, one box, and the slot still holds its missing value.
    queued->queue = {VSTBundle("VSTTestEcho"), ""};
    modal.PressButton(0);
    action->RelocateVSTPlugin();
    EXPECT_EQ(2, queued->runs);
    EXPECT_EQ(refused, Boxes());
    ASSERT_NE(nullptr, SlotValue());
    EXPECT_EQ(nullptr, SlotPlugin()) << "still missing";

    // The wrong plug-in again, then the right one. Taking a path from the queue also resets the
    // `cancel` left by the round before.
    queued->queue = {VSTBundle("VSTTestEcho"), VSTBundle("VSTTestGain")};
    modal.PressButton(0);
    action->RelocateVSTPlugin();
    EXPECT_EQ("Test Gain", ProductName());
    // The relocated plug-in is the same one, so its parameter indices still fit. An ordinary load
    // would have emptied this entry and the custom name.
    EXPECT_EQ((CEntries{{0, 0}}), Entries()) << "a relocation keeps the mapping";
    EXPECT_EQ("Amp Two", CustomName()) << "and the custom name";
}

TEST_F(RelocatingTest, TheEditorOfAMissingVSTIsAnInformationBoxWithThePath)
{
    PutMissingGain();
    // The information box is modal too, so its button press is set up before the editor is asked
    // for.
    modal.PressButton(0);
    action->ShowEditorOrReportError(true, true);
    ASSERT_EQ(1u, Boxes().size());
    // The name in the title can only come from the saved form, since no plug-in is running that
    // could be asked for it.
    EXPECT_EQ("Error Loading Test Gain", Boxes()[0].first);
    EXPECT_EQ("Could not load the following plug-in:\n" + missingPath
                  + "\n\nPlease check that your VST plug-in is properly installed and 64-bit compatible.\n\n"
                    "You may also want to verify your vst plug-ins directory in the preferences.",
              Boxes()[0].second);
}

} // namespace
} // namespace Testing
} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
