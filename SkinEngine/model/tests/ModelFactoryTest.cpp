// The model factory over MODEL texts: the two passes, the build phases and
// their log lines, the parameter elements and their descriptions.

#include "SkinEngine/model/SkinModelFactory.h"
#include "SkinEngine/model/tests/support/ModelRig.h"
#include "datamodel/derived/ParamAnimator.h"
#include "datamodel/objects/ParamValueToText.h"
#include "foundation/core/Command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>

using namespace Tavrel;
using namespace Tavrel::ModelTests;
using Core::IMessageLog;

namespace {

// ValueToText hands back an array through its second argument, and this helper frees it with
// delete[] once the string has copied it. The converter must have stored an array by then, as a
// std::string cannot be built from a null pointer.
std::string Text(const DataModel::Objects::IConstParamInfo& info, double value)
{
    char* text = nullptr;
    info.GetValueToText().ValueToText(value, text);
    std::string result(text);
    delete[] text;
    return result;
}

// The cast tells the two kinds of converter apart: a number converter yields its printf format,
// and anything else yields a text that matches no format. EXPECT_STREQ then fails with readable
// output instead of a null pointer.
const char* Format(const DataModel::Objects::IConstParamInfo& info)
{
    auto* converter = dynamic_cast<const DataModel::Objects::CParamValueToText*>(&info.GetValueToText());
    return converter != nullptr ? converter->GetFormat() : "(not a number converter)";
}

// Records, each time the model is enabled or disabled, how many messages the
// log held and the new state.
struct CEnableWatch : Core::ICommand
{
    CModelRig& rig;
    // One entry for each event: the log's message count at that moment, then the state the model
    // had just taken. The count places the change among the log lines without needing a clock.
    std::vector<std::pair<int, bool>> changes;
    // The event gets a reference to this object, so a watch must be declared after its rig. Locals
    // are destroyed in reverse order, which lets the destructor below disconnect while the rig's
    // model still exists.
    explicit CEnableWatch(CModelRig& r) : rig(r) { rig.model.GetEnabledChangedEvent().Connect(*this); }
    ~CEnableWatch() override { rig.model.GetEnabledChangedEvent().DisconnectAll(this); }
    void Execute() override
    {
        changes.emplace_back(static_cast<int>(rig.log.GetMessages().size()), rig.model.IsEnabled());
    }
};

// Checks the exact sequence of info lines for a build with a pre-parse, with and without a script,
// and that enabling the model comes after the last of them. Adding, renaming or moving a phase
// line means changing both lists here.
TEST(ModelFactory, PreParsedModelLogsThePhasesInOrderAndEnablesTheModelLast)
{
    struct SCase
    {
        const char* body;
        std::vector<std::string> phases;
    };
    const std::vector<std::string> plain = {"Pre-Parsing the model...",
                                            "Parsing the model...",
                                            "Pre-Linking objects (managing dynamic collections)...",
                                            "Pre-Compiling Collections...",
                                            "Storing objects information...",
                                            "Setting up collections count...",
                                            "Linking objects...",
                                            "Executing Post Build Commands",
                                            "Cleaning..."};
    // The same nine lines plus three for scripts: pre-compiling before the objects are stored,
    // then building and compiling between storing them and counting the collections.
    const std::vector<std::string> scripted = {"Pre-Parsing the model...",
                                               "Parsing the model...",
                                               "Pre-Linking objects (managing dynamic collections)...",
                                               "Pre-Compiling Collections...",
                                               "Pre-Compiling Script Model...",
                                               "Storing objects information...",
                                               "Building Script Model...",
                                               "Compiling Scripts...",
                                               "Setting up collections count...",
                                               "Linking objects...",
                                               "Executing Post Build Commands",
                                               "Cleaning..."};
    // Both parameters are persistent, so the pre-parse keeps them although nothing else refers to
    // them. The second adds a change script, which brings in the script phases.
    const SCase cases[] = {
        {"<PARAM id='gain' persistent='true'/>", plain},
        {"<PARAM id='gain' persistent='true' exposed='true' on_value_changed_script='this = 0;'/>", scripted},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.body);
        CModelRig rig;
        // Done before the watch connects, so this change is not recorded. Starting from the
        // enabled state also makes the factory's own disabling a real change, giving the two
        // entries checked below.
        rig.model.SetEnabled(true);
        CEnableWatch watch(rig);
        ASSERT_TRUE(rig.Parse(c.body, true)) << rig.AllMessages();
        EXPECT_EQ(c.phases, rig.Messages(IMessageLog::kInfo)) << rig.AllMessages();
        // Disabled at the model element's start, enabled once, after the
        // last phase line.
        ASSERT_EQ(2u, watch.changes.size());
        EXPECT_FALSE(watch.changes[0].second);
        EXPECT_TRUE(watch.changes[1].second);
        // The count taken at the enabling event equals the final count, so nothing was logged
        // after the model was enabled. With the nine plain info lines and no other messages, both
        // would be 9.
        EXPECT_EQ(static_cast<int>(rig.log.GetMessages().size()), watch.changes[1].first);
        EXPECT_EQ("Cleaning...", std::string(rig.log.GetMessages().back().text.GetString()));
        EXPECT_TRUE(rig.model.IsEnabled());
    }
}

// The second argument of Parse selects the pre-parse. Without it both parameters are built; with
// it a parameter that nobody asks for is dropped, while persistent='true' counts as asking.
TEST(ModelFactory, PreParseBuildsOnlyWhatIsRequired)
{
    const char* body = "<PARAM id='free'/><PARAM id='kept' persistent='true'/>";
    {
        CModelRig rig;
        ASSERT_TRUE(rig.Parse(body, false)) << rig.AllMessages();
        EXPECT_NE(nullptr, rig.Param("free")) << "without pre-parse everything is required";
        EXPECT_NE(nullptr, rig.Param("kept"));
        // The first info line is already the full pass, which shows that no pre-parse ran before
        // it.
        EXPECT_EQ("Parsing the model...", rig.Messages(IMessageLog::kInfo).front());
    }
    {
        CModelRig rig;
        ASSERT_TRUE(rig.Parse(body, true)) << rig.AllMessages();
        // Same text as above, but 'free' is neither persistent nor named by another element, so
        // the full pass leaves it out.
        EXPECT_EQ(nullptr, rig.Param("free"));
        EXPECT_NE(nullptr, rig.Param("kept"));
        // A persistent parameter is listed in the model's persistent dictionary as well as among
        // its objects.
        EXPECT_NE(nullptr, rig.model.GetPersistentObjectsDictionary().GetObject("kept"));
    }
    {
        // Nothing requires the formula, yet a formula that does not build
        // fails both passes.
        CModelRig rig;
        EXPECT_FALSE(rig.Parse("<FORMULA_PARAM id='f' formula='1 +* 2'/>", true));
        EXPECT_EQ(std::vector<std::string>(
                      {"f: cannot create object (invalid formula)", "Fatal error: model parsing failed"}),
                  rig.Messages(IMessageLog::kError));
        // A separate pre-parse accepts the bad formula when the element has no id. The following
        // ParseModelText gets the text with the id and fails, with a different wording from the
        // case above, so the two messages must be kept apart.
        CModelRig second;
        EXPECT_TRUE(second.factory.PreParseModelText("<MODEL><FORMULA_PARAM formula='1 +* 2'/></MODEL>"));
        EXPECT_FALSE(second.factory.ParseModelText("<MODEL><FORMULA_PARAM id='f' formula='1 +* 2'/></MODEL>", true));
        EXPECT_EQ(std::vector<std::string>({"Cannot create param, invalid formula.", "Fatal error: model parsing failed"}),
                  second.Messages(IMessageLog::kError));
    }
}

// Each row gives the attributes of one PARAM and the type, range, number format and warning they
// must lead to. Odd attribute values are not errors: the parse still succeeds and falls back to a
// default, in some rows with a warning.
TEST(ModelFactory, ParamDescriptions)
{
    struct SCase
    {
        const char* attributes;
        DataModel::Objects::EParamType type;
        double minimum;
        double maximum;
        const char* format; // null: an enumeration
        const char* warning; // null: none
    };
    // Rows refer to this text by pointer, and the check below compares pointers to recognise it. A
    // row that spelled the text out again might not be recognised and would be taken for a bad
    // format.
    const char* kRange = "the number of values in the enumeration list is different from specified min/max range";
    // For a bad format the row's warning field holds just the rejected value, which is filled in
    // here. 'x' becomes "PARAM, 'x' : Invalid value format. Using default."
    const char* kFormat = "PARAM, '%s' : Invalid value format. Using default.";
    // An enumeration's range follows from its names: two names give 0 to 1, and with min='1' they
    // give 1 to 2. When min='0' max='3' asks for four values but two names exist, the names win,
    // the range becomes 0 to 1 and a warning is logged. Type names are case sensitive, so
    // 'Boolean' ends up as a real.
    const SCase cases[] = {
        {"", DataModel::Objects::kParamTypeReal, 0, 0, "%.1f", nullptr},
        {"type='boolean'", DataModel::Objects::kParamTypeBoolean, 0, 1, "%.1f", nullptr},
        {"type='boolean' max='5'", DataModel::Objects::kParamTypeBoolean, 0, 5, "%.1f", nullptr},
        {"type='integer' min='-3' max='7'", DataModel::Objects::kParamTypeInteger, -3, 7, "%.1f", nullptr},
        {"type='enumeration' enum_values='Off;On'", DataModel::Objects::kParamTypeInteger, 0, 1, nullptr, nullptr},
        {"type='enumeration' enum_values='Off;On' min='1'", DataModel::Objects::kParamTypeInteger, 1, 2, nullptr,
         nullptr},
        {"type='enumeration' enum_values='Off;On' min='0' max='3'", DataModel::Objects::kParamTypeInteger, 0, 1,
         nullptr, kRange},
        {"type='Boolean'", DataModel::Objects::kParamTypeReal, 0, 0, "%.1f", nullptr},
        {"value_format='.2'", DataModel::Objects::kParamTypeReal, 0, 0, "%.2f", nullptr},
        {"value_format='+08.3'", DataModel::Objects::kParamTypeReal, 0, 0, "%+08.3f", nullptr},
        {"value_format='x'", DataModel::Objects::kParamTypeReal, 0, 0, "%.1f", "x"},
        {"value_format='1s%n'", DataModel::Objects::kParamTypeReal, 0, 0, "%.1f", "1s%n"},
        {"value_format='5d'", DataModel::Objects::kParamTypeReal, 0, 0, "%.1f", "5d"},
        {"value_format='.'", DataModel::Objects::kParamTypeReal, 0, 0, "%.1f", "."},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CModelRig rig;
        // The attributes are pasted into a single element. Parsing without the pre-parse keeps the
        // parameter although nothing requires it.
        ASSERT_TRUE(rig.Parse(std::string("<PARAM id='p' ") + c.attributes + "/>", false)) << rig.AllMessages();
        auto* param = rig.Param("p");
        ASSERT_NE(nullptr, param);
        const auto& info = param->GetInfo();
        EXPECT_EQ(c.type, info.GetType());
        EXPECT_EQ(c.minimum, info.GetMin());
        EXPECT_EQ(c.maximum, info.GetMax());
        // A null format marks an enumeration, whose converter has names instead of a printf
        // format. Those rows are checked through the texts they produce.
        if (c.format != nullptr)
        {
            EXPECT_STREQ(c.format, Format(info));
        }
        else
        {
            // Names are counted from the minimum, not from zero. With min='1' the value 1 reads
            // "Off" and 2 reads "On".
            EXPECT_EQ("Off", Text(info, c.minimum));
            EXPECT_EQ("On", Text(info, c.minimum + 1));
        }
        // Left empty when the row expects no warning, so the comparison at the end also fails on a
        // warning that should not be there.
        std::vector<std::string> expected;
        if (c.warning == kRange)
        {
            expected.push_back(kRange);
        }
        else if (c.warning != nullptr)
        {
            char text[128];
            std::snprintf(text, sizeof(text), kFormat, c.warning);
            expected.push_back(text);
        }
        EXPECT_EQ(expected, rig.Messages(IMessageLog::kWarning));
    }
}

// A missing id and an empty one are treated alike, and the error stops the whole parse. The
// animator does have an id, but lacks param_id and reports both under one message.
TEST(ModelFactory, ElementsWithoutIdFail)
{
    struct SCase
    {
        const char* element;
        const char* error;
    };
    const SCase cases[] = {
        {"<PARAM/>", "Cannot create parameter, id field is empty."},
        {"<PARAM id=''/>", "Cannot create parameter, id field is empty."},
        {"<FORMULA_PARAM formula='1'/>", "Cannot create param, id field is empty."},
        {"<PARAM_ANIMATOR id='a'/>", "Cannot create parameter animator, id or param_id field is empty."},
        {"<FORMULA_CURVE formula='x'/>", "Cannot create curve, id field is empty."},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        CModelRig rig;
        EXPECT_FALSE(rig.Parse(c.element, false));
        // The list must match exactly: one error from the element, then the parser's closing one.
        // A second complaint about the same element would fail the test.
        EXPECT_EQ(std::vector<std::string>({c.error, "Fatal error: model parsing failed"}),
                  rig.Messages(IMessageLog::kError));
    }
}

// Ids share one space across the kinds of element tried here. A TIMER also claims ids derived from
// its own, so the timer 't' collides with a parameter named 't.elapsed', 't.enabled' or
// 't.refresh_time_ms'. In the FOREACH case the collection 'c' is declared first, so the clash over
// 'a' is what fails and not a missing collection.
TEST(ModelFactory, ElementsWhoseIdIsTakenFail)
{
    // The first element takes the id (or a sub-object id) the second needs.
    const char* const cases[] = {
        "<PARAM id='a'/><FUNCTION_INVOKE_ACTION id='a' function='OpenUrl' arg_url=\"'http://example.org'\"/>",
        "<PARAM id='a'/><ACTION type='Script' id='a' script=''/>",
        "<PARAM id='t.elapsed'/><TIMER id='t'/>",
        "<PARAM id='t.enabled'/><TIMER id='t'/>",
        "<PARAM id='t.refresh_time_ms'/><TIMER id='t'/>",
        "<PARAM id='a'/><STRING id='a'/>",
        "<PARAM id='a'/><PROPERTY id='a'/>",
        "<PARAM id='a'/><COLLECTION id='a' count='1'><PARAM id='$item_id$.x'/></COLLECTION>",
        "<COLLECTION id='c' count='1'><PARAM id='$item_id$.x'/></COLLECTION>"
        "<PARAM id='a'/><FOREACH id='a' collection_id='c'><PARAM id='$item_id$.y'/></FOREACH>",
        "<PARAM id='a'/><GROUP id='a' object_ids='a'/>",
    };
    for (const char* c : cases)
    {
        SCOPED_TRACE(c);
        // A fresh rig for each case, since ids left over from the previous one would cause clashes
        // of their own.
        CModelRig rig;
        EXPECT_FALSE(rig.Parse(c, false));
        // Looks for the common part of the message and leaves the rest open, because different
        // kinds of element are tried here.
        EXPECT_NE(std::string::npos, rig.AllMessages().find("already exists")) << rig.AllMessages();
    }
}

// Targets of animators are looked up after all elements are read, so an animator may stand before
// its parameter. One bad link does not stop the others: both faulty animators are reported in the
// order of declaration, the good one is linked, and the parse as a whole still fails.
TEST(ModelFactory, LinkPhaseReportsUnknownIdsAndWrongKinds)
{
    CModelRig rig;
    CEnableWatch watch(rig);
    // The animator drives a parameter declared after it; the second one
    // names a formula (read-only) and the third nothing at all.
    EXPECT_FALSE(rig.Parse("<PARAM_ANIMATOR id='a' param_id='gain'/>"
                          "<PARAM_ANIMATOR id='b' param_id='f'/>"
                          "<PARAM_ANIMATOR id='c' param_id='missing'/>"
                          "<PARAM id='gain' max='4' default='3'/>"
                          "<FORMULA_PARAM id='f' formula='1'/>",
                          false))
        << "the model element's end fails";
    // The two cases have different messages: 'f' exists but is a formula, which an animator cannot
    // write to, whereas 'missing' is not in the model at all. Each message starts with the id that
    // was looked for, not the animator's own.
    EXPECT_EQ(std::vector<std::string>({"f: Unknown parameter identifier (wrong object type).",
                                        "missing: Unknown identifier (object does not exist).",
                                        "Fatal error: model parsing failed"}),
              rig.Messages(IMessageLog::kError));
    for (const auto& message : rig.log.GetMessages())
    {
        if (message.type == IMessageLog::kError) {
            EXPECT_EQ(0u, message.level);
        }
    }
    // Objects built before the failure stay in the model, so the good animator can still be
    // inspected. Its maximum of 4 and value of 3 both come from 'gain', as its own element states
    // neither.
    auto* animator = rig.Param("a");
    ASSERT_NE(nullptr, animator);
    EXPECT_EQ(4.0, animator->GetInfo().GetMax()) << "the animator took the description of what it drives";
    EXPECT_EQ(3.0, animator->GetValue());
    EXPECT_TRUE(rig.model.IsEnabled()) << "a failed link still enables the model";
}

// The define is plain text, so it must carry every digit to give the same number when read back.
// Rounding it to fewer digits could give a smaller limit or overflow.
TEST(ModelFactory, ParamMaxDefineIsTheLargestDoubleInFull)
{
    const char* text = nullptr;
    CModelRig rig;
    text = rig.factory.GetDefines().GetValue("_PARAM_MAX_");
    ASSERT_NE(nullptr, text);
    const std::string value(text);
    // The largest double has 309 digits before the point; with the point and six decimals that
    // makes 316 characters.
    EXPECT_EQ(316u, value.size());
    EXPECT_EQ("179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878",
              value.substr(0, 99));
    // The tail is checked as well as the head, so digits lost or zeroed in the middle of the
    // conversion chain do not go unnoticed at the end of the integer part.
    EXPECT_EQ("58368.000000", value.substr(value.size() - 12));
    // The define reaches the elements.
    ASSERT_TRUE(rig.Parse("<PARAM id='p' max='$_PARAM_MAX_$'/>", false)) << rig.AllMessages();
    // Compared for exact equality: the text in the define must convert back to the very same
    // double.
    EXPECT_EQ(1.7976931348623157e308, rig.Param("p")->GetInfo().GetMax());
}

// Set up by hand instead of with the rig, because one define has to be in the parser before the
// factory is constructed. The other is added through the factory afterwards, and both must be
// replaced in the element's attributes.
TEST(ModelFactory, ReaderDefinesHoldForBothPasses)
{
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinParser parser(&log);
    AppEngine::CSkinModel model(nullptr, nullptr, &log);
    parser.SetDefine("KEPT", "kept");
    // The factory is given pointers to the log, the parser and the model, so those three are
    // declared first and outlive it.
    AppEngine::CSkinModelFactory factory(&log, &parser, &model, nullptr);
    factory.GetDefines().SetValue("LIMIT", "7");
    // The pre-parse requires "kept" through the define; the full pass builds
    // it with the other define.
    ASSERT_TRUE(factory.ParseModelText("<MODEL><PARAM id='$KEPT$' max='$LIMIT$' persistent='true'/></MODEL>", true));
    // The id '$KEPT$' was replaced before the object was registered, so it is found as "kept", and
    // the maximum reads 7 from '$LIMIT$'.
    auto* param = AppEngine::GetDictionaryObject<AppEngine::CParamFaces::Const>(model.GetObjectsDictionary(), "kept",
                                                                               false);
    ASSERT_NE(nullptr, param);
    EXPECT_EQ(7.0, param->GetInfo().GetMax());
    model.Clear();
}

// German writes a decimal comma, so a conversion that followed the locale would end in
// "58368,000000", which is no longer a number to a parser expecting a point.
TEST(ModelFactory, ParamMaxDefineIgnoresTheProcessLocale)
{
    // Null when the system does not have this locale installed, in which case there is nothing to
    // test and the test is skipped.
    locale_t german = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", nullptr);
    if (german == nullptr)
        GTEST_SKIP() << "no de_DE locale";
    // uselocale affects the calling thread alone and returns the locale it replaces. The rig is
    // built after the switch so that the define is formed under the German locale.
    locale_t previous = uselocale(german);
    CModelRig rig;
    const std::string value(rig.factory.GetDefines().GetValue("_PARAM_MAX_"));
    // The old locale goes back before the German one is freed, as a locale still in use must not
    // be freed. Both happen before the check, so a failure cannot leak the setting into later
    // tests.
    uselocale(previous);
    freelocale(german);
    EXPECT_EQ("58368.000000", value.substr(value.size() - 12));
}

// The script of 'gain' names two parameters declared after it, so it has to be compiled once all
// of them exist. 'count' shows how often it ran and 'copy' shows which value 'this' had.
TEST(ModelFactory, ValueChangedScriptRunsOnEveryChangeWithThisBound)
{
    const char* body = "<PARAM id='gain' max='10' exposed='true' on_value_changed_script='count = count + 1; copy = this;'/>"
                       "<PARAM id='count' max='100' exposed='true'/>"
                       "<PARAM id='copy' max='10' exposed='true'/>";
    CModelRig rig;
    ASSERT_TRUE(rig.Parse(body, false)) << rig.AllMessages();
    rig.Param("gain")->SetValue(2.5);
    // One SetValue runs the script once: count goes from 0 to 1 and copy takes 2.5. The next
    // change gives 2 and 4.0, so the script reads the current value each time.
    EXPECT_EQ(1.0, rig.Param("count")->GetValue());
    EXPECT_EQ(2.5, rig.Param("copy")->GetValue());
    rig.Param("gain")->SetValue(4.0);
    EXPECT_EQ(2.0, rig.Param("count")->GetValue());
    EXPECT_EQ(4.0, rig.Param("copy")->GetValue());

    // In pre-compile mode the script is silently left out.
    CModelRig precompiled;
    // The second argument turns on pre-compile mode. From here the test performs the steps of a
    // build itself instead of calling ParseModelText.
    precompiled.factory.ApplyModelAttributes(Containers::CNamedAttributes(), true);
    // With no pre-parse to collect ids, "*" marks everything as required; otherwise the parameters
    // below could be left out.
    precompiled.factory.GetRequiredIds().AddId("*");
    precompiled.parser.Reset();
    precompiled.factory.RegisterElementHandlers();
    // No handler exists for ITEM, so the parser logs that it skips the tag, yet still builds the
    // elements inside it. That gives a single root without starting a MODEL element.
    ASSERT_TRUE(precompiled.parser.ParseText((std::string("<ITEM>") + body + "</ITEM>").c_str()))
        << precompiled.AllMessages();
    // There is no closing MODEL tag to trigger the final phases, so they are started by hand.
    EXPECT_TRUE(precompiled.factory.OnModelEnd()) << precompiled.AllMessages();
    ASSERT_NE(nullptr, precompiled.Param("gain"));
    precompiled.Param("gain")->SetValue(2.5);
    // The value changed but no script was attached, so the counter stays at 0.
    EXPECT_EQ(0.0, precompiled.Param("count")->GetValue());
    EXPECT_FALSE(precompiled.model.IsEnabled()) << "a pre-compile build leaves its model disabled";
    // Compared with an ordinary build, the lines for storing object information and for scripts
    // are absent.
    EXPECT_EQ(std::vector<std::string>({"Skipping 'ITEM': unknown tag",
                                        "Pre-Linking objects (managing dynamic collections)...",
                                        "Pre-Compiling Collections...", "Setting up collections count...",
                                        "Linking objects...", "Executing Post Build Commands", "Cleaning..."}),
              precompiled.Messages(IMessageLog::kInfo));
    // Peeking must not create the engine, and the null result shows that this build did not need
    // one.
    EXPECT_EQ(nullptr, precompiled.model.PeekScriptEngine());
}

// A MODEL attribute can set a refresh time for one object by putting its id before
// '_refresh_time'. 'slow' gets 70 that way, while 'fast' has no such attribute and gets the
// general 30.
TEST(ModelFactory, ModelRefreshTimesReachTimedObjectsAlreadyInTheModel)
{
    CModelRig rig;
    auto* fast = new DataModel::Objects::CCaptureParamAnimation(nullptr, nullptr);
    auto* slow = new DataModel::Objects::CCaptureParamAnimation(nullptr, nullptr);
    // Both are added before the text is parsed, since the case of interest is an object that the
    // model's own attributes find already present.
    ASSERT_TRUE(rig.model.AddDisconnectableParam("fast", fast, nullptr, true));
    ASSERT_TRUE(rig.model.AddDisconnectableParam("slow", slow, nullptr, true));
    ASSERT_TRUE(rig.factory.ParseModelText("<MODEL refresh_time_ms='30' slow_refresh_time='70'/>", false))
        << rig.AllMessages();
    EXPECT_EQ(30, fast->GetRefreshTime());
    EXPECT_EQ(70, slow->GetRefreshTime()) << "the object's own attribute wins";
}

// An item of a collection is a model of its own whose names and objects are tied to an enclosing
// one. The formula reads 'g' from the parent, and 'f' then appears in the parent's dictionary.
TEST(ModelFactory, CollectionItemBuildsIntoItsParent)
{
    CModelRig parent;
    ASSERT_TRUE(parent.Parse("<PARAM id='g' max='10' default='3'/>", false));
    CModelRig item;
    // Set before parsing, because the formula can find 'g' nowhere but in the parent.
    item.factory.SetParentModel(&parent.model);
    ASSERT_TRUE(item.factory.ParseModelText("<MODEL><FORMULA_PARAM id='f' formula='g + 1'/></MODEL>", false))
        << item.AllMessages();
    // The item's objects are reachable from the enclosing model, and its
    // names resolve against it.
    auto* f = AppEngine::GetDictionaryObject<AppEngine::CParamFaces::Const>(parent.model.GetObjectsDictionary(), "f",
                                                                           false);
    ASSERT_NE(nullptr, f);
    // The parent's default of 3 plus 1.
    EXPECT_EQ(4.0, f->GetValue());
    // An item's build has no line for pre-compiling collections, unlike the ordinary builds above.
    // The pre-parse line is missing because none was asked for.
    EXPECT_EQ(std::vector<std::string>({"Parsing the model...",
                                        "Pre-Linking objects (managing dynamic collections)...",
                                        "Storing objects information...", "Setting up collections count...",
                                        "Linking objects...", "Executing Post Build Commands", "Cleaning..."}),
              item.Messages(IMessageLog::kInfo));
    EXPECT_EQ(nullptr, item.model.GetObjectsDictionary().GetObject("alive")) << "an item never publishes alive";
    // The item is declared last and so destroyed first. Taking 'f' out of the parent now keeps the
    // parent from listing an object whose own model is gone.
    parent.model.RemoveObject("f");
}

// LoadTextFile reports through its result, the text pointer and the log together, and each row
// fixes all three. An empty file is a success with a null text, so a caller has to check the
// pointer as well as the result.
TEST(ModelFactory, LoadTextFileReadsWholeRegularFilesAndRefusesHugeOnesAndPipes)
{
    // mkdtemp writes the generated name over the X characters, so this must be a writable array
    // and not a pointer to a literal.
    char folder[] = "/tmp/skinmodel-textXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string small = std::string(folder) + "/small.as";
    const std::string empty = std::string(folder) + "/empty.as";
    const std::string huge = std::string(folder) + "/huge.as";
    std::ofstream(small) << "void f() {}";
    std::ofstream(empty).flush();
    // One byte over the limit, without writing it out (a sparse file).
    ASSERT_EQ(0, truncate((std::ofstream(huge), huge.c_str()), AppEngine::CSkinModelFactory::kMaxTextFileBytes + 1));
    const std::string fits = std::string(folder) + "/fits.as";
    // The limit itself is still accepted, and one byte more is refused. The comma expression
    // creates the file first and then yields its path for truncate, which extends it to the wanted
    // size.
    ASSERT_EQ(0, truncate((std::ofstream(fits), fits.c_str()), AppEngine::CSkinModelFactory::kMaxTextFileBytes));
    // Opening a pipe for reading would wait for a writer.
    const std::string pipe = std::string(folder) + "/pipe.as";
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));

    struct SCase
    {
        std::string path;
        bool result;
        bool hasText;
        std::string error;
    };
    // A missing file, one that is too large and one that is not a regular file have separate
    // messages. /dev/zero stands for devices, which have no end to read up to.
    const SCase cases[] = {
        {small, true, true, ""},
        {empty, true, false, ""},
        {fits, true, true, ""},
        {huge, false, false, "Failed to load file '" + huge + "'"},
        {std::string(folder) + "/none.as", false, false, "Failed to open file '" + std::string(folder) + "/none.as'"},
        {pipe, false, false, "Failed to open file '" + pipe + "': not a regular file"},
        {"/dev/zero", false, false, "Failed to open file '/dev/zero': not a regular file"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        CoreUtilities::CMemMessageLog log;
        // Deliberately neither null nor a real address. The rows without text pass only if
        // LoadTextFile itself stores null, so a failure path that leaves the argument untouched is
        // noticed.
        char* text = reinterpret_cast<char*>(1);
        EXPECT_EQ(c.result, AppEngine::CSkinModelFactory::LoadTextFile(c.path.c_str(), text, &log));
        EXPECT_EQ(c.hasText, text != nullptr);
        if (c.path == small) {
            EXPECT_STREQ("void f() {}", text);
        }
        // The caller owns the text; for the rows without one this deletes null, which does
        // nothing.
        delete[] text;
        if (c.error.empty())
        {
            EXPECT_EQ(0, log.GetCount());
        }
        else
        {
            // Exactly one message for each failure, so a refused file is not reported twice.
            ASSERT_EQ(1, log.GetCount());
            EXPECT_EQ(c.error, log.GetMessages()[0].text.GetString());
            EXPECT_EQ(0, log.GetMessages()[0].type);
        }
    }
    // rmdir removes only an empty folder, so each file created above has to be in this list.
    for (const std::string& path : {small, empty, huge, fits, pipe})
        unlink(path.c_str());
    rmdir(folder);
}

} // namespace
