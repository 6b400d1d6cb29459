// The link elements of a MODEL: which link each makes, which attribute sets
// which property, the connections queued for its ends and what the linking
// phase makes of them.

#include "SkinEngine/model/SkinModelFactory.h"
#include "SkinEngine/model/tests/support/ModelRig.h"
#include "datamodel/links/MultipleLinks.h"
#include "datamodel/links/ParamConnection.h"
#include "datamodel/links/ParamLink.h"
#include "datamodel/links/TimedParamLink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::ModelTests;
using Core::IMessageLog;
using DataModel::Objects::CCaptureParamConnection;
using DataModel::Objects::CCaptureParamLink;
using DataModel::Objects::CCaptureParamTimeLink;
using DataModel::Objects::CMultipleCaptureParamLink;

namespace {

// Gives null both when the model holds no link or several and when its single link is of another
// class, so one ASSERT_NE in a test checks the count and the kind together.
template <class Link>
Link* OnlyLink(CModelRig& rig)
{
    return rig.model.links.size() == 1 ? dynamic_cast<Link*>(rig.model.links.front()) : nullptr;
}

// Looks the string up by id in the model's dictionary, through its writable face. The tests use
// the result without a null check, so the id has to be one that the parsed body declares as a
// STRING.
AppEngine::CStringFaces::Writable* String(CModelRig& rig, const char* id)
{
    return AppEngine::GetDictionaryObject<AppEngine::CStringFaces::Writable>(rig.model.GetObjectsDictionary(), id,
                                                                            false);
}

// The ranges differ, so a link that maps positions can be told from one that copies values. With
// the normalised square curve, 5 of 10 is position 0.5, its square 0.25, and that is 25 of 100; a
// plain link takes 3 to 3.
const char* kSourceAndTarget = "<PARAM id='a' max='10'/><PARAM id='b' max='100'/>";

} // namespace

// Each case parses a link with its attributes, writes the source and reads the target. The formula
// wins over a curve named beside it, and its variable is x unless the element names another.
TEST(LinkElements, ParamLinkFormulaUsesItsVariableAndOverridesTheResponseCurve)
{
    struct SCase
    {
        const char* attributes;
        double source;
        double target;
    };
    const SCase cases[] = {
        // x without "variable"; an "exp" curve would not give 9 for 3.
        {"formula='x * x' response_curve='exp'", 3.0, 9.0},
        {"formula='t + 1' variable='t'", 3.0, 4.0},
        // Without a formula the named curve maps the normalised position.
        {"response_curve='square' normalized='true'", 5.0, 25.0},
        {"", 3.0, 3.0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CModelRig rig;
        ASSERT_TRUE(rig.Parse(std::string(kSourceAndTarget) + "<PARAM_LINK from='a' to='b' " + c.attributes + "/>",
                              false))
            << rig.AllMessages();
        // The source is written after parsing, so the value read from the target came through the
        // live link and not from the copy made when the model was enabled.
        rig.Param("a")->SetValue(c.source);
        EXPECT_DOUBLE_EQ(c.target, rig.Param("b")->GetValue());
    }
}

// A formula that cannot be built makes Parse return false, yet the link is already in the model
// with its source connected. Code that walks the links after a failed parse therefore still meets
// it.
TEST(LinkElements, ParamLinkFormulaThatDoesNotBuildFailsButTheLinkStays)
{
    // "t" is no variable of a formula over x.
    for (const char* formula : {"1 +* x", "t * 2"})
    {
        SCOPED_TRACE(formula);
        CModelRig rig;
        EXPECT_FALSE(
            rig.Parse(std::string(kSourceAndTarget) + "<PARAM_LINK from='a' to='b' formula='" + formula + "'/>", false));
        // The whole error list is compared, so an additional message or another order fails as
        // well. The formula's own error comes first, the verdict on the whole parse last.
        EXPECT_EQ(std::vector<std::string>(
                      {"Cannot create curve for link, invalid formula.", "Fatal error: model parsing failed"}),
                  rig.Messages(IMessageLog::kError));
        auto* link = OnlyLink<CCaptureParamLink>(rig);
        ASSERT_NE(nullptr, link);
        EXPECT_EQ(rig.Param("a"), link->GetSource()) << "still connected";
    }
}

// Checks that a multi link keeps its ends in the order of the id lists, and that the commands
// which connect them run for all sources before the targets.
TEST(LinkElements, MultiLinkQueuesSourcesThenTargetsInListOrder)
{
    const std::string objects = "<PARAM id='s1'/><PARAM id='s2'/><PARAM id='s3'/><PARAM id='t1'/><PARAM id='t2'/>";
    {
        CModelRig rig;
        // Neither list is in the order of declaration or of the alphabet, so a link that sorted
        // its ends or took them in document order would fail the index checks below.
        ASSERT_TRUE(rig.Parse(objects + "<PARAM_MULTI_LINK from='s3;s1;s2' to='t2;t1'/>", false))
            << rig.AllMessages();
        auto* link = OnlyLink<CMultipleCaptureParamLink>(rig);
        ASSERT_NE(nullptr, link);
        ASSERT_EQ(3, link->GetSourceCount());
        EXPECT_EQ(rig.Param("s3"), link->GetSource(0));
        EXPECT_EQ(rig.Param("s1"), link->GetSource(1));
        EXPECT_EQ(rig.Param("s2"), link->GetSource(2));
        ASSERT_EQ(2, link->GetTargetCount());
        EXPECT_EQ(rig.Param("t2"), link->GetTarget(0));
        EXPECT_EQ(rig.Param("t1"), link->GetTarget(1));
    }
    {
        // Unknown ids are reported in the order their commands run: the
        // last source before the first target.
        CModelRig rig;
        // One unknown id stands at the end of the sources and one at the start of the targets.
        // Both are reported, so the first failure does not stop the commands queued after it.
        EXPECT_FALSE(rig.Parse(objects + "<PARAM_MULTI_LINK from='s1;s2;u1' to='u2;t1'/>", false));
        EXPECT_EQ(std::vector<std::string>({"u1: Unknown identifier (object does not exist).",
                                            "u2: Unknown identifier (object does not exist).",
                                            "Fatal error: model parsing failed"}),
                  rig.Messages(IMessageLog::kError));
    }
}

// The list 'a;;b' is split into three pieces, and the middle one is looked up like the others
// instead of being skipped. The message starts with a colon because the id printed before it is
// empty.
TEST(LinkElements, EmptyPieceOfAnIdListFailsAsAnUnknownId)
{
    // The gap stands once among the targets and once among the sources, so both lists are covered,
    // and a parameter link and a string link as well.
    const char* bodies[] = {
        "<PARAM id='a'/><PARAM id='b'/><PARAM id='c'/><PARAM_MULTI_LINK from='c' to='a;;b'/>",
        "<STRING id='a'/><STRING id='b'/><STRING id='c'/><STRING_MULTI_LINK from='a;;b' to='c'/>",
    };
    for (const char* body : bodies)
    {
        SCOPED_TRACE(body);
        CModelRig rig;
        EXPECT_FALSE(rig.Parse(body, false));
        EXPECT_EQ(std::vector<std::string>(
                      {": Unknown identifier (object does not exist).", "Fatal error: model parsing failed"}),
                  rig.Messages(IMessageLog::kError));
    }
}

// A missing end is found while the element is read, so the error names the element and the
// attribute. Single links and connections are then not made at all, whereas a multi link is
// already in the model and stays there without ends.
TEST(LinkElements, LinkWithoutAnEndFails)
{
    struct SCase
    {
        const char* element;
        const char* error;
        size_t links; // multi links are made before their ends are read
    };
    // An attribute that is present but empty counts as missing, as from='' shows. With both ends
    // absent only the missing "to" is reported, so a multi link gives one error and not two.
    const SCase cases[] = {
        {"<PARAM_MULTI_LINK from='a'/>", "PARAM_MULTI_LINK: invalid link, missing to attribute.", 1},
        {"<CURVE_MULTI_LINK to='a'/>", "CURVE_MULTI_LINK: invalid link, missing from attribute.", 1},
        {"<STRING_MULTI_LINK/>", "STRING_MULTI_LINK: invalid link, missing to attribute.", 1},
        {"<PARAM_LINK from='a'/>", "PARAM_LINK: invalid link, missing to attribute.", 0},
        {"<CURVE_LINK to='a' from=''/>", "CURVE_LINK: invalid link, missing from attribute.", 0},
        {"<PARAM_CONNECTION id1='a'/>", "PARAM_CONNECTION: invalid connection, missing id2 attribute.", 0},
        {"<PARAM_CONNECTION id2='a'/>", "PARAM_CONNECTION: invalid connection, missing id1 attribute.", 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        CModelRig rig;
        EXPECT_FALSE(rig.Parse(std::string("<PARAM id='a'/>") + c.element, false));
        EXPECT_EQ(std::vector<std::string>({c.error, "Fatal error: model parsing failed"}),
                  rig.Messages(IMessageLog::kError));
        EXPECT_EQ(c.links, rig.model.links.size());
    }
    // The first case once more, to look into the link that stays. Its "from" names an existing
    // parameter, but with "to" missing nothing is connected, so the source count is 0 as well. The
    // result of Parse is not looked at here because the loop has checked it.
    CModelRig rig;
    rig.Parse("<PARAM id='a'/><PARAM_MULTI_LINK from='a'/>", false);
    auto* link = OnlyLink<CMultipleCaptureParamLink>(rig);
    ASSERT_NE(nullptr, link);
    EXPECT_EQ(0, link->GetSourceCount());
    EXPECT_EQ(0, link->GetTargetCount());
}

// The sources hold 1, 2 and 3, and the order in "from" decides what a comparison sees. It gives 1
// when it holds between all neighbours in the list and 0 otherwise; a leading minus negates the
// result of max, min or mean.
TEST(LinkElements, MuxFunctionCombinesTheSourcesInListOrder)
{
    struct SCase
    {
        const char* from;
        const char* mux;
        double expected;
    };
    // For 's1;s3;s2' the values are 1, 3, 2: "<" gives 0 because 3 < 2 fails, although the first
    // value is below the last. A single source has no neighbour to fail against, so "=" gives 1.
    // Unknown names such as "average", and "MAX" in capitals, fall back to the mean, 2, like a
    // missing attribute. "<" has to be written as an entity inside an XML attribute; ">" need not
    // be.
    const SCase cases[] = {
        {"s1;s3;s2", "max", 3.0},  {"s1;s3;s2", "-max", -3.0}, {"s1;s3;s2", "min", 1.0},
        {"s1;s3;s2", "-min", -1.0}, {"s1;s3;s2", "mean", 2.0},  {"s1;s3;s2", "-mean", -2.0},
        {"s1;s3;s2", "&lt;", 0.0}, {"s1;s2;s3", "&lt;", 1.0}, {"s1;s1;s3", "&lt;=", 1.0},     {"s1;s3;s2", ">=", 0.0},
        {"s3;s2;s1", ">", 1.0},    {"s1", "=", 1.0},           {"s1;s1", "=", 1.0},
        {"s1;s3", "=", 0.0},       {"s1;s3;s2", "average", 2.0}, {"s1;s3;s2", "MAX", 2.0},
        {"s1;s3;s2", nullptr, 2.0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.from) + " " + (c.mux != nullptr ? c.mux : "(none)"));
        CModelRig rig;
        // The ranges reach down to -10 so that negated results such as -3 fit. The target starts
        // at 7, a value no case expects, so a link that wrote nothing would be noticed.
        std::string body = "<PARAM id='s1' min='-10' max='10' default='1'/>"
                           "<PARAM id='s2' min='-10' max='10' default='2'/>"
                           "<PARAM id='s3' min='-10' max='10' default='3'/>"
                           "<PARAM id='t' min='-10' max='10' default='7'/>";
        body += std::string("<PARAM_MULTI_LINK from='") + c.from + "' to='t'";
        // For the null case the attribute is left out altogether, which tests the link's own
        // default and not the reading of some text.
        if (c.mux != nullptr)
            body += std::string(" mux_function='") + c.mux + "'";
        body += "/>";
        ASSERT_TRUE(rig.Parse(body, false)) << rig.AllMessages();
        EXPECT_DOUBLE_EQ(c.expected, rig.Param("t")->GetValue()) << "written when the model is enabled";
    }
}

// The presence of a trigger attribute switches its bound on, whatever its text: 'x' is no number
// and reads as 0, but the upper bound is enabled all the same. Without the attributes both bounds
// are off.
TEST(LinkElements, MultiLinkTriggerBounds)
{
    CModelRig rig;
    ASSERT_TRUE(rig.Parse("<PARAM id='s' max='10'/><PARAM id='t' max='10'/>"
                          "<PARAM_MULTI_LINK id='m' from='s' to='t' trigger_min='2.5' trigger_max='x'/>",
                          false))
        << rig.AllMessages();
    auto* link = OnlyLink<CMultipleCaptureParamLink>(rig);
    ASSERT_NE(nullptr, link);
    EXPECT_TRUE(link->IsTriggerMinEnabled());
    EXPECT_DOUBLE_EQ(2.5, link->GetTriggerMin());
    EXPECT_TRUE(link->IsTriggerMaxEnabled()) << "present, though not a number";
    EXPECT_DOUBLE_EQ(0.0, link->GetTriggerMax());

    // The counterpart: a link with neither attribute, in a rig of its own because OnlyLink needs a
    // model with a single link.
    CModelRig plain;
    ASSERT_TRUE(plain.Parse("<PARAM id='s'/><PARAM id='t'/><PARAM_MULTI_LINK from='s' to='t'/>", false));
    auto* other = OnlyLink<CMultipleCaptureParamLink>(plain);
    ASSERT_NE(nullptr, other);
    EXPECT_FALSE(other->IsTriggerMinEnabled());
    EXPECT_FALSE(other->IsTriggerMaxEnabled());
}

// Both attributes are compared with one exact, case-sensitive word. Only 'false' turns the
// constraint off, so 'False' and '0' leave it on, and only 'diff' turns the difference mode on.
TEST(LinkElements, ConnectionConstraintIsOnUnlessFalse)
{
    struct SCase
    {
        const char* attributes;
        bool constraint;
        bool diff;
    };
    const SCase cases[] = {
        {"", true, false},
        {"constraint='false'", false, false},
        {"constraint='False'", true, false},
        {"constraint='0'", true, false},
        {"mode='diff'", true, true},
        {"mode='Diff'", true, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CModelRig rig;
        ASSERT_TRUE(rig.Parse(std::string("<PARAM id='a'/><PARAM id='b'/><PARAM_CONNECTION id1='a' id2='b' ") +
                                  c.attributes + "/>",
                              false))
            << rig.AllMessages();
        auto* connection = OnlyLink<CCaptureParamConnection>(rig);
        ASSERT_NE(nullptr, connection);
        EXPECT_EQ(c.constraint, connection->IsConstraint());
        EXPECT_EQ(c.diff, connection->IsDiffMode());
        EXPECT_EQ(rig.Param("a"), connection->GetParam1());
        EXPECT_EQ(rig.Param("b"), connection->GetParam2());
    }
}

// Without the condition a link copies its source as soon as it is linked and enabled. With
// trigger_condition='modify' the target keeps its own value until the source changes for the first
// time; from then on both kinds behave alike.
TEST(LinkElements, ModifyTriggerWritesNothingUntilTheSourceChanges)
{
    struct SCase
    {
        const char* link;
        bool modify;
    };
    // The word is case-sensitive here too: 'Modify' leaves the link copying at once, like a link
    // without the attribute.
    const SCase cases[] = {
        {"<PARAM_LINK from='a' to='b' trigger_condition='modify'/>", true},
        {"<PARAM_MULTI_LINK from='a' to='b' trigger_condition='modify'/>", true},
        {"<STRING_LINK from='a' to='b' trigger_condition='modify'/>", true},
        {"<PARAM_LINK from='a' to='b'/>", false},
        {"<PARAM_LINK from='a' to='b' trigger_condition='Modify'/>", false},
        {"<PARAM_MULTI_LINK from='a' to='b'/>", false},
        {"<STRING_LINK from='a' to='b'/>", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.link);
        CModelRig rig;
        // The element's name decides which kind of objects the case needs, as string links connect
        // STRING objects and the others PARAM objects.
        const bool strings = std::string(c.link).find("STRING") != std::string::npos;
        // The source starts at 4 and the target at nothing or 0, so an early copy is visible. The
        // later write of 6 differs from both.
        const std::string objects = strings ? "<STRING id='a' default='4'/><STRING id='b'/>"
                                            : "<PARAM id='a' max='10' default='4'/><PARAM id='b' max='10'/>";
        ASSERT_TRUE(rig.Parse(objects + c.link, false)) << rig.AllMessages();
        // Reads the target as text for both kinds, so that one set of checks serves them.
        // Parameters go through std::to_string on both sides of the comparison, which makes 4.0
        // the text "4.000000".
        auto read = [&rig, strings]() -> std::string {
            return strings ? String(rig, "b")->GetValue() : std::to_string(rig.Param("b")->GetValue());
        };
        const std::string initial = strings ? "" : std::to_string(0.0);
        const std::string source = strings ? "4" : std::to_string(4.0);
        EXPECT_EQ(c.modify ? initial : source, read()) << "linking and enabling copy the source unless on modify";
        if (strings)
            String(rig, "a")->SetValue("6");
        else
            rig.Param("a")->SetValue(6.0);
        EXPECT_EQ(strings ? "6" : std::to_string(6.0), read());
    }
}

// Follows a chain of links: the parameter feeds s, and s feeds both the copy and the joined text.
// A single write to g has to pass through all of them.
TEST(LinkElements, StringLinksFollowTheirSources)
{
    CModelRig rig;
    // The format '.3' turns 0.5 into "0.500", and the content template puts that in place of
    // {value}, giving "[0.500]". The multi link joins its sources in list order with the separator
    // between them.
    ASSERT_TRUE(rig.Parse("<PARAM id='g' default='0.5' max='1'/><STRING id='s'/><STRING id='copy'/>"
                          "<STRING id='joined'/><STRING id='other' default='z'/>"
                          "<PARAM_TO_STRING_LINK from='g' to='s' value_format='.3' content='[{value}]'/>"
                          "<STRING_LINK from='s' to='copy'/>"
                          "<STRING_MULTI_LINK from='s;other' to='joined' separator='|'/>",
                          false))
        << rig.AllMessages();
    EXPECT_STREQ("[0.500]", String(rig, "s")->GetValue());
    EXPECT_STREQ("[0.500]", String(rig, "copy")->GetValue());
    EXPECT_STREQ("[0.500]|z", String(rig, "joined")->GetValue());
    // Only g is written. The new text reaches the copy and the joined string through s, while the
    // part from the other source remains "z".
    rig.Param("g")->SetValue(0.25);
    EXPECT_STREQ("[0.250]", String(rig, "copy")->GetValue());
    EXPECT_STREQ("[0.250]|z", String(rig, "joined")->GetValue());
}

// The source curves have no points and give their y_default at the place evaluated, 2 and 3. The
// copy is therefore 2, the product 6 and the sum 5.
TEST(LinkElements, CurveLinksFollowTheirSources)
{
    CModelRig rig;
    ASSERT_TRUE(rig.Parse("<CURVE id='c1' y_max='10' y_default='2'/><CURVE id='c2' y_max='10' y_default='3'/>"
                          "<CURVE id='copy'/><CURVE id='product'/><CURVE id='sum'/>"
                          "<CURVE_LINK from='c1' to='copy'/>"
                          "<CURVE_MULTI_LINK from='c1;c2' to='product' mux_function='*'/>"
                          "<CURVE_MULTI_LINK from='c1;c2' to='sum' mux_function='unknown'/>",
                          false))
        << rig.AllMessages();
    // Looks a curve up through its read-only face. The result is used without a null check, so the
    // id has to be a CURVE of the body above.
    auto curve = [&rig](const char* id) {
        return AppEngine::GetDictionaryObject<AppEngine::CCurveFaces::Const>(rig.model.GetObjectsDictionary(), id,
                                                                            false);
    };
    EXPECT_DOUBLE_EQ(2.0, curve("copy")->GetValue().Evaluate(0.3));
    EXPECT_DOUBLE_EQ(6.0, curve("product")->GetValue().Evaluate(0.3));
    // No operation named: the link keeps its own, the sum.
    EXPECT_DOUBLE_EQ(5.0, curve("sum")->GetValue().Evaluate(0.3));
}

// Surface and property links look their ends up by kind. The surface value shows that the link
// copies; for the property link, the successful parse shows that both ends were found.
TEST(LinkElements, SurfaceAndPropertyLinksConnectTheirKinds)
{
    CModelRig rig;
    ASSERT_TRUE(rig.Parse("<SURFACE id='s1' z_max='10' z_default='4'/><SURFACE id='s2'/>"
                          "<PROPERTY id='p1'/><PROPERTY id='p2'/>"
                          "<SURFACE_LINK from='s1' to='s2'/><PROPERTY_LINK from='p1' to='p2'/>",
                          false))
        << rig.AllMessages();
    auto* copy = AppEngine::GetDictionaryObject<AppEngine::CSurfaceFaces::Const>(rig.model.GetObjectsDictionary(),
                                                                                "s2", false);
    ASSERT_NE(nullptr, copy);
    EXPECT_DOUBLE_EQ(4.0, copy->GetValue().Evaluate(0.5, 0.5));
    // A property is no surface: the kinds are told apart.
    CModelRig wrong;
    EXPECT_FALSE(wrong.Parse("<SURFACE id='s'/><PROPERTY id='p'/><PROPERTY_LINK from='s' to='p'/>", false));
}

// The sources are combined first and the result is then mapped. No mux function is named, so 1 and
// 3 make their mean, 2, and each expected value starts from there.
TEST(LinkElements, MultiLinkMapsTheCombinedValue)
{
    struct SCase
    {
        const char* attributes;
        bool built;
        double expected;
    };
    // 'x * 2' makes 4 of 2, and 'v - 1' makes 1. A formula that does not build fails the parse,
    // but the link still passes the unmapped 2 on. With reverse and normalized, 2 of 10 is
    // position 0.2, reversed 0.8, which is 8 of 10.
    const SCase cases[] = {
        {"formula='x * 2' response_curve='square'", true, 4.0},
        {"formula='v - 1' variable='v'", true, 1.0},
        {"formula='1 +* x'", false, 2.0},
        {"reverse='true' normalized='true'", true, 8.0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CModelRig rig;
        // An EXPECT and not an ASSERT, so that the case with the bad formula goes on to the
        // target's value, which is written even though Parse returned false.
        EXPECT_EQ(c.built, rig.Parse(std::string("<PARAM id='a' max='10' default='1'/><PARAM id='b' max='10' "
                                                 "default='3'/><PARAM id='t' max='10'/>"
                                                 "<PARAM_MULTI_LINK from='a;b' to='t' ") +
                                         c.attributes + "/>",
                                     false))
            << rig.AllMessages();
        EXPECT_DOUBLE_EQ(c.expected, rig.Param("t")->GetValue());
    }
}

// The link keeps the duration it was made with unless the attribute gives a usable one: -1 is
// passed over like a missing attribute. In the same element the refresh time of 20 is still taken.
TEST(LinkElements, AnimatedLinkDurationIsKeptWithoutTheAttribute)
{
    struct SCase
    {
        const char* attributes;
        double duration;
        int refresh;
    };
    // A refresh of 0 in this table means that the element has no such attribute and the link's
    // initial refresh time is expected.
    const SCase cases[] = {
        {"", CCaptureParamTimeLink::kDefaultDurationMs, 0},
        {"duration_ms='1200'", 1200.0, 0},
        {"duration_ms='-1' refresh_time_ms='20'", CCaptureParamTimeLink::kDefaultDurationMs, 20},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CModelRig rig;
        // The initial refresh time is read from a link made without ends, so the test holds
        // whatever that time is.
        const int before = CCaptureParamTimeLink(nullptr, nullptr, nullptr).GetRefreshTime();
        ASSERT_TRUE(rig.Parse(std::string("<PARAM id='a'/><PARAM id='b'/><PARAM_ANIMATED_LINK from='a' to='b' ") +
                                  c.attributes + "/>",
                              false))
            << rig.AllMessages();
        auto* link = OnlyLink<CCaptureParamTimeLink>(rig);
        ASSERT_NE(nullptr, link);
        EXPECT_DOUBLE_EQ(c.duration, link->GetDuration());
        EXPECT_EQ(c.refresh != 0 ? c.refresh : before, link->GetRefreshTime());
    }
}

// A link with an id publishes its controls as parameters named after it, "l.enabled" for id 'l'.
// Which ones exist depends on the kind of link: only the animated link has a refresh time here,
// and a string link has no mode or reverse.
TEST(LinkElements, PublishedSubObjects)
{
    struct SCase
    {
        const char* link;
        std::vector<std::string> published;
        std::vector<std::string> absent;
    };
    const SCase cases[] = {
        {"<PARAM_LINK id='l' from='a' to='b'/>", {"l.reverse", "l.enabled", "l.mode"}, {"l.refresh_time_ms"}},
        {"<PARAM_CONNECTION id='l' id1='a' id2='b'/>", {"l.reverse", "l.enabled", "l.mode"}, {}},
        {"<PARAM_MULTI_LINK id='l' from='a' to='b'/>", {"l.reverse", "l.enabled"}, {"l.mode"}},
        {"<PARAM_ANIMATED_LINK id='l' from='a' to='b'/>", {"l.refresh_time_ms", "l.enabled"}, {"l.reverse", "l.mode"}},
        {"<STRING_LINK id='l' from='s' to='t'/>", {"l.enabled"}, {"l.reverse", "l.mode"}},
        {"<PARAM_LINK from='a' to='b'/>", {}, {".mode", "mode", ".enabled"}},
    };
    // The last case has no id, and then nothing is published, neither under a bare name such as
    // "mode" nor under one that begins with the dot.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.link);
        CModelRig rig;
        ASSERT_TRUE(rig.Parse(std::string("<PARAM id='a'/><PARAM id='b'/><STRING id='s'/><STRING id='t'/>") + c.link,
                              false))
            << rig.AllMessages();
        for (const std::string& name : c.published)
            EXPECT_NE(nullptr, rig.Param(name.c_str())) << name;
        for (const std::string& name : c.absent)
            EXPECT_EQ(nullptr, rig.Param(name.c_str())) << name;
    }
}

// The sub-object "l.mode" is a parameter over the link's difference mode: 1 reads as "diff" and 0
// as "normal". It starts from the attribute, and writing it changes the link itself.
TEST(LinkElements, ModeSubObjectSwitchesDifferenceMode)
{
    CModelRig rig;
    ASSERT_TRUE(rig.Parse("<PARAM id='a'/><PARAM id='b'/><PARAM_LINK id='l' from='a' to='b' mode='diff'/>", false))
        << rig.AllMessages();
    auto* mode = rig.Param("l.mode");
    ASSERT_NE(nullptr, mode);
    EXPECT_EQ(1.0, mode->GetValue());
    EXPECT_EQ("diff", ValueText(mode->GetInfo(), 1.0));
    EXPECT_EQ("normal", ValueText(mode->GetInfo(), 0.0));
    EXPECT_STREQ("l.mode", mode->GetInfo().GetName());
    mode->SetValue(0.0);
    auto* link = OnlyLink<CCaptureParamLink>(rig);
    ASSERT_NE(nullptr, link);
    EXPECT_FALSE(link->IsDiffMode());
}

// Publishing a link's sub-objects and connecting its ends are independent. Nothing asks for 'l',
// so its controls are left out, but the value 3 in b shows that the link works.
TEST(LinkElements, LinkWhoseIdIsNotRequiredPublishesNothingButIsConnected)
{
    CModelRig rig;
    // With true as the last argument only required objects are published. The other tests pass
    // false, and there "l.mode" is found although nobody required it.
    ASSERT_TRUE(rig.Parse("<PARAM id='a' max='10' default='3'/><PARAM id='b' max='10'/>"
                          "<PARAM_LINK id='l' from='a' to='b'/>",
                          true))
        << rig.AllMessages();
    EXPECT_EQ(nullptr, rig.Param("l.mode"));
    EXPECT_EQ(nullptr, rig.Param("l.enabled"));
    ASSERT_NE(nullptr, rig.Param("b")) << "the link's ends are required by the pre-parse";
    EXPECT_EQ(3.0, rig.Param("b")->GetValue());
}

// Being enabled and being paused are two states. The end of the build lifts the pause from this
// link too but leaves enabled='false' as it is, so b stays at 0 until SetEnabled copies the 3 at
// once.
TEST(LinkElements, LinksStayPausedUntilTheBuildEnds)
{
    CModelRig rig;
    ASSERT_TRUE(rig.Parse("<PARAM id='a' max='10' default='3'/><PARAM id='b' max='10'/>"
                          "<PARAM_LINK from='a' to='b' enabled='false'/>",
                          false))
        << rig.AllMessages();
    auto* link = OnlyLink<CCaptureParamLink>(rig);
    ASSERT_NE(nullptr, link);
    EXPECT_FALSE(link->IsEnabled());
    EXPECT_FALSE(link->IsPaused()) << "resumed when the model was enabled";
    EXPECT_EQ(0.0, rig.Param("b")->GetValue());
    link->SetEnabled(true);
    EXPECT_EQ(3.0, rig.Param("b")->GetValue());
}
