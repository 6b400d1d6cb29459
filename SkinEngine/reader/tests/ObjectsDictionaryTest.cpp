// The id dictionary of a skin model, the typed lookup and the two-dictionary
// view; the interface ids under which entries file their interfaces (they
// are stored in files and on the clipboard, so they are fixed).

#include "SkinEngine/reader/ObjectsDictionary.h"

#include "SkinEngine/reader/SkinObjectsGroup.h"
#include "SkinEngine/reader/tests/support/ModelTestSupport.h"
#include "datamodel/capture/CapturedCurve.h"
#include "datamodel/capture/CapturedCustomProperty.h"
#include "datamodel/capture/CapturedParam.h"
#include "datamodel/capture/CapturedString.h"
#include "datamodel/capture/CapturedSurface.h"
#include "datamodel/controls/Action.h"
#include "foundation/core/RefreshTime.h"
#include "foundation/runtime/InterfaceObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;
using CoreUtilities::CMemMessageLog;
using Runtime::CDynamicObject;
using Runtime::IDynamicObject;

namespace {

// Adds, looks up, walks and removes entries of an id dictionary and judges the result by the
// messages in a log, the notifications caught by a recorder and the names that tracked objects
// leave in a list when they are destroyed. The typed lookup is tried with many interfaces to see
// which word its complaint uses, and interface names and ids are compared with literal tables. The
// last test joins two dictionaries in one view. A list of destroyed names has to be declared
// before a dictionary that still owns tracked objects at its end, because they write to it then.
typedef TTracked<CDynamicObject> CTrackedObject;

// An entry holding one parameter, as the skin model files it.
CDynamicObject* ParamEntry(DataModel::Objects::CCaptureParam& param, bool writable)
{
    // The caller receives a new entry and has to see to its deletion; the tests do so by adding it
    // to a dictionary as owned.
    CDynamicObject* entry = new CDynamicObject();
    Runtime::AddInterface<Core::IValueChangedEventProvider>(*entry, &param);
    Runtime::AddInterface<DataModel::IConstCaptureParam>(*entry, &param);
    // A read-only entry differs from a writable one just by this missing interface, which is what
    // lets the typed lookup tell the two apart.
    if (writable)
        Runtime::AddInterface<DataModel::ICaptureParam>(*entry, &param);
    return entry;
}

// Takes the read-only interface, so it can list a plain dictionary as well as the view over two of
// them. The names come in the order of the walk, which the last test relies on.
std::vector<std::string> Names(const IConstSkinDynamicObjectsDictionary& dictionary)
{
    std::vector<std::string> names;
    // The dictionary hands out a new iterator that belongs to the caller, hence the delete after
    // the loop.
    Runtime::IConstDynamicObjectsDictionary::CNamesIterator* it = dictionary.CreateNamesIterator();
    for (it->GoFirst(); !it->IsEnd(); it->GoNext())
        names.push_back(it->GetValue());
    delete it;
    return names;
}

} // namespace

TEST(ObjectsDictionaryTest, ATakenIdKeepsTheFirstEntryAndFreesAnOwnedNewcomer)
{
    std::vector<std::string> destroyed;
    CMemMessageLog log;
    CDynamicObjectsDictionary dictionary(&log);
    CEntryRecorder recorder(dictionary);
    CTrackedObject* first = new CTrackedObject(&destroyed, "first");
    // Stays in the dictionary through both cases below, since a refused newcomer must not disturb
    // it.
    ASSERT_TRUE(dictionary.AddObject("gain", first, true));

    const struct
    {
        const char* name;
        bool owned;
        bool freed;
    } cases[] = {{"owned newcomer", true, true}, {"borrowed newcomer", false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.Clear();
        // The log, the list of destroyed names and the recorded additions are emptied for each
        // case, so that the second case is not judged by traces of the first.
        destroyed.clear();
        recorder.added.clear();
        CTrackedObject* second = new CTrackedObject(&destroyed, "second");
        EXPECT_FALSE(dictionary.AddObject("gain", second, c.owned));
        EXPECT_EQ(dictionary.GetObject("gain"), first);
        EXPECT_EQ(Messages(log),
                  std::vector<std::string>{"'gain' : this object identifier already exists, use another identifier."});
        // The unary plus turns the constant into a plain integer value, because EXPECT_EQ takes
        // its arguments by reference.
        EXPECT_EQ(log.GetMessages()[0].type, +Core::IMessageLog::kError);
        EXPECT_TRUE(recorder.added.empty());
        EXPECT_EQ(destroyed, c.freed ? std::vector<std::string>{"second"} : std::vector<std::string>{});
        // A refused object that was passed as owned is already destroyed at this point. A borrowed
        // one still belongs to the test, so it is deleted here and must not be deleted in the
        // other case.
        if (!c.freed)
            delete second;
    }
}

TEST(ObjectsDictionaryTest, NullAndEmptyIdsAreRefusedSilently)
{
    CMemMessageLog log;
    CDynamicObjectsDictionary dictionary(&log);
    CEntryRecorder recorder(dictionary);
    std::vector<std::string> destroyed;
    // An object passed as owned is destroyed even when its id is refused, so a caller can hand
    // over a new object without keeping a pointer for the failure case.
    EXPECT_FALSE(dictionary.AddObject(nullptr, new CTrackedObject(&destroyed, "null id"), true));
    EXPECT_FALSE(dictionary.AddObject("", new CTrackedObject(&destroyed, "empty id"), true));
    EXPECT_EQ(destroyed, (std::vector<std::string>{"null id", "empty id"}));
    EXPECT_EQ(dictionary.GetCount(), 0);
    EXPECT_TRUE(recorder.added.empty());
    // A taken id is reported as an error, but a null or empty one leaves no message, so the return
    // value is the only sign of the refusal.
    EXPECT_EQ(log.GetCount(), 0);
    EXPECT_EQ(dictionary.GetObject(nullptr), nullptr);
    EXPECT_EQ(dictionary.GetObject(""), nullptr);
}

// A saved state could not give such ids back (ModelState.h).
TEST(ObjectsDictionaryTest, IdsThatASavedStateCouldNotGiveBackAreRefused)
{
    // Control characters and bytes that are not valid UTF-8 are refused, but tab and line feed are
    // accepted although they are control characters too. In the first row the literal is split
    // after \x1E because the following b would otherwise be read as another hex digit.
    const struct
    {
        const char* id;
        // The id as the message prints it, with U+FFFD (EF BF BD) for each refused byte. ED A0 80
        // encodes a surrogate, which UTF-8 does not allow, and its three bytes become three such
        // characters. The field is null for an accepted id, which gives no message to compare.
        const char* shown;
        bool added;
    } cases[] = {
        {"a\x1E" "b", "a\xEF\xBF\xBD" "b", false},
        {"\x01", "\xEF\xBF\xBD", false},
        {"a\xC3", "a\xEF\xBF\xBD", false},
        {"a\xED\xA0\x80", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false},
        {"tab\there", nullptr, true},
        {"line\nfeed", nullptr, true},
        {"caf\xC3\xA9", nullptr, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        // Outlives the dictionary, which destroys an added object.
        std::vector<std::string> destroyed;
        CMemMessageLog log;
        CDynamicObjectsDictionary dictionary(&log);
        EXPECT_EQ(dictionary.AddObject(c.id, new CTrackedObject(&destroyed, "object"), true), c.added);
        EXPECT_EQ(dictionary.GetCount(), c.added ? 1 : 0);
        if (c.added)
        {
            EXPECT_EQ(log.GetCount(), 0);
            continue;
        }
        EXPECT_EQ(destroyed, std::vector<std::string>{"object"});
        EXPECT_EQ(Messages(log), std::vector<std::string>{"'" + std::string(c.shown) +
                                                          "' : this object identifier holds a control character or a "
                                                          "byte that is not UTF-8, use another identifier."});
    }
}

TEST(ObjectsDictionaryTest, RemovalsAnnounceTheEntryWhileItsObjectLives)
{
    CDynamicObjectsDictionary dictionary;
    CEntryRecorder recorder(dictionary);
    std::vector<std::string> destroyed;
    std::vector<std::string> aliveAtNotification;
    // Runs during the removal and looks for the entry's name in the list that tracked objects fill
    // on destruction. Finding it there would mean that a listener is given an object that no
    // longer exists.
    recorder.onRemoved = [&](CEntryRecorder::Entry& entry) {
        const bool alive = std::find(destroyed.begin(), destroyed.end(), entry.name) == destroyed.end();
        aliveAtNotification.push_back(std::string(entry.name) + (alive ? " alive" : " gone"));
    };
    // Lives on the stack and is added as borrowed below. Its destructor adds to the list of
    // destroyed names, so it has to be declared after that list.
    CTrackedObject borrowed(&destroyed, "borrowed");
    CTrackedObject* detached = new CTrackedObject(&destroyed, "detached");
    ASSERT_TRUE(dictionary.AddObject("owned", new CTrackedObject(&destroyed, "owned"), true));
    ASSERT_TRUE(dictionary.AddObject("borrowed", &borrowed, false));
    ASSERT_TRUE(dictionary.AddObject("detached", detached, true));
    ASSERT_TRUE(dictionary.AddObject("cleared", new CTrackedObject(&destroyed, "cleared"), true));
    EXPECT_EQ(recorder.added, (std::vector<std::string>{"owned", "borrowed", "detached", "cleared"}));

    dictionary.RemoveObject("owned");
    dictionary.RemoveObject("borrowed");
    // Both entries are out of the dictionary now, but just the owned object was destroyed with its
    // entry.
    EXPECT_EQ(destroyed, std::vector<std::string>{"owned"});

    bool owned = false;
    // Detaching takes the entry out without destroying its object and reports through the second
    // argument that the dictionary owned it. From here on the test is responsible for deleting it.
    EXPECT_EQ(dictionary.DetachObject("detached", owned), detached);
    EXPECT_TRUE(owned);
    // Starts as true so that a lookup that fails but still resets the flag to false would be
    // noticed.
    bool untouched = true;
    EXPECT_EQ(dictionary.DetachObject("absent", untouched), nullptr);
    EXPECT_TRUE(untouched);
    // Removing an id that does not exist must pass without a notification: the list checked below
    // has no fifth name.
    dictionary.RemoveObject("absent");

    dictionary.Clear();
    // Detaching and clearing announce their entries in the same way as a plain removal, so a
    // listener sees four removals here, one for each entry that was added.
    EXPECT_EQ(aliveAtNotification,
              (std::vector<std::string>{"owned alive", "borrowed alive", "detached alive", "cleared alive"}));
    // The detached object is missing from this list although the dictionary was cleared, which
    // shows that the dictionary really let go of it.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"owned", "cleared"}));
    EXPECT_EQ(dictionary.GetCount(), 0);
    delete detached;
}

TEST(ObjectsDictionaryTest, ObjectAndNameIteratorsStayPaired)
{
    CDynamicObjectsDictionary dictionary;
    // The vector has its full size from the start, so the addresses given to the dictionary as
    // borrowed objects do not move.
    std::vector<CDynamicObject> objects(40);
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(dictionary.AddObject(("id" + std::to_string(i)).c_str(), &objects[i], false));
    Runtime::IConstDynamicObjectsDictionary::CIterator* values = dictionary.CreateIterator();
    Runtime::IConstDynamicObjectsDictionary::CConstIterator* constValues = dictionary.CreateConstIterator();
    Runtime::IConstDynamicObjectsDictionary::CNamesIterator* names = dictionary.CreateNamesIterator();
    std::set<std::string> seen;
    values->GoFirst();
    constValues->GoFirst();
    names->GoFirst();
    // Three separate iterators advance together. Nothing is assumed about the order itself, just
    // that the three agree on it, because callers pair names with objects by stepping side by
    // side.
    for (; !names->IsEnd(); values->GoNext(), constValues->GoNext(), names->GoNext())
    {
        ASSERT_FALSE(values->IsEnd());
        EXPECT_EQ(values->GetValue(), dictionary.GetObject(names->GetValue()));
        EXPECT_EQ(constValues->GetValue(), dictionary.GetObject(names->GetValue()));
        seen.insert(names->GetValue());
    }
    EXPECT_TRUE(values->IsEnd());
    // The names went into a set, so 40 different ones mean that no entry was skipped and replaced
    // by a repeated one.
    EXPECT_EQ(seen.size(), 40u);
    delete values;
    delete constValues;
    delete names;
}

TEST(ObjectsDictionaryTest, TheTypedLookupSaysWhyNothingCameBack)
{
    CMemMessageLog log;
    CDynamicObjectsDictionary dictionary(&log);
    DataModel::Objects::CCaptureParam param;
    // Both entries refer to the same parameter, but "meter" is filed without the writable
    // interface, so a lookup can fail on it by type and not by id.
    ASSERT_TRUE(dictionary.AddObject("meter", ParamEntry(param, false), true));
    ASSERT_TRUE(dictionary.AddObject("gain", ParamEntry(param, true), true));

    // The expected pointer is cast to the interface first, because a base class within an object
    // can have an address different from the object's own.
    EXPECT_EQ(GetDictionaryObject<DataModel::ICaptureParam>(dictionary, "gain", true),
              static_cast<DataModel::ICaptureParam*>(&param));
    EXPECT_EQ(GetDictionaryObject<DataModel::IConstCaptureParam>(dictionary, "meter", true),
              static_cast<DataModel::IConstCaptureParam*>(&param));
    // Asking for the general object interface gives the entry itself, although ParamEntry filed no
    // such interface in it.
    EXPECT_EQ(GetDictionaryObject<IDynamicObject>(dictionary, "gain", true), dictionary.GetObject("gain"));
    EXPECT_EQ(log.GetCount(), 0);

    const struct
    {
        const char* name;
        const char* id;
        // Says whether the lookup may complain. With false an absent id gives null and no message,
        // which suits a caller that is merely probing.
        bool report;
        bool withLog;
        std::vector<std::string> messages;
    } cases[] = {
        {"absent", "x", true, true, {"x: Unknown identifier (object does not exist)."}},
        {"read-only asked as writable", "meter", true, true,
         {"meter: Unknown parameter identifier (wrong object type)."}},
        {"not reporting", "x", false, true, {}},
        {"no log", "meter", true, false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.Clear();
        // The log is set again for each case, so the case without one does not affect others. That
        // case asks for a wrong type with reporting on, and must return null without a log to
        // write to.
        dictionary.SetMessageLog(c.withLog ? &log : nullptr);
        EXPECT_EQ(GetDictionaryObject<DataModel::ICaptureParam>(dictionary, c.id, c.report), nullptr);
        EXPECT_EQ(Messages(log), c.messages);
    }
}

namespace {

// One line of the word table: the name that the type information gives for an interface and the
// word that the lookup's complaint uses for it.
struct SKindRow
{
    std::string typeName;
    std::string word;
};

// What the wrong-type complaint names for an entry that lacks T.
template <class T>
SKindRow KindRow()
{
    CMemMessageLog log;
    CDynamicObjectsDictionary dictionary(&log);
    // An entry without any interface exists under its id, so the lookup gets past the missing-id
    // check and has to complain about the type.
    CDynamicObject empty;
    dictionary.AddObject("x", &empty, false);
    GetDictionaryObject<T>(dictionary, "x", true);
    // Anything but exactly one message gives an empty text, which matches none of the expected
    // words.
    std::string text = log.GetCount() == 1 ? log.GetMessages()[0].text.GetString() : "";
    const std::string head = "x: Unknown ";
    const std::string tail = " identifier (wrong object type).";
    // Cuts the word out of the sentence. "x: Unknown curve identifier (wrong object type)." has 48
    // characters, and taking away 11 in front and 32 behind leaves the 5 of "curve". A text that
    // starts differently is kept whole, so that the failing comparison shows it.
    if (text.size() > head.size() + tail.size() && text.compare(0, head.size(), head) == 0)
        text = text.substr(head.size(), text.size() - head.size() - tail.size());
    return {Runtime::TTypeInfo<T>::TypeName(), text};
}

} // namespace

TEST(ObjectsDictionaryTest, EveryKindHasItsWord)
{
    const std::vector<SKindRow> rows = {
        KindRow<DataModel::ICaptureParam>(),
        KindRow<DataModel::IConstCaptureParam>(),
        KindRow<DataModel::Objects::IConstParamInfo>(),
        KindRow<DataModel::ICaptureCurve>(),
        KindRow<DataModel::IConstCaptureCurve>(),
        KindRow<DataModel::ICaptureSurface>(),
        KindRow<DataModel::IConstCaptureSurface>(),
        KindRow<DataModel::ICaptureString>(),
        KindRow<DataModel::IConstCaptureString>(),
        KindRow<DataModel::ICaptureCustomProperty>(),
        KindRow<DataModel::IConstCaptureCustomProperty>(),
        KindRow<DataModel::ICollection>(),
        KindRow<DataModel::IConstCollection>(),
        KindRow<DataModel::Objects::IConstAction>(),
        KindRow<Core::IEventProvider>(),
        KindRow<DataModel::IObjectsGroup>(),
    };
    // Has to list the interfaces in the same order as the rows above, because the two are compared
    // by position. A new kind needs a line in both.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"ICaptureParam", "parameter"},
        {"IConstCaptureParam", "read only parameter"},
        {"IConstParamInfo", "parameter info"},
        {"ICaptureCurve", "curve"},
        {"IConstCaptureCurve", "read only curve"},
        {"ICaptureSurface", "surface"},
        {"IConstCaptureSurface", "read only surface"},
        {"ICaptureString", "string"},
        {"IConstCaptureString", "read only string"},
        {"ICaptureCustomProperty", "custom property"},
        {"IConstCaptureCustomProperty", "read only custom property"},
        {"ICollection", "collection"},
        {"IConstCollection", "read only collection"},
        {"IConstAction", "action"},
        {"IEventProvider", "event"},
        {"IObjectsGroup", "group"},
    };
    // An assertion and not an expectation, since the loop below uses one index for both lists and
    // would run past the shorter one.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ(rows[i].typeName, expected[i].first);
        EXPECT_EQ(rows[i].word, expected[i].second) << expected[i].first;
    }
}

TEST(ObjectsDictionaryTest, TheInterfaceIdsAndDataTypesAreTheStoredOnes)
{
    struct SRow
    {
        const char* name;
        const char* id;
    };
    // These names and ids come from the type information in use, while the table below spells them
    // out as literals, so a changed id shows up as a difference between the two.
    const SRow actual[] = {
        {Runtime::TTypeInfo<Core::IRefreshTime>::TypeName(), Runtime::TTypeInfo<Core::IRefreshTime>::TypeId()},
        {Runtime::TTypeInfo<DataModel::Objects::IConstAction>::TypeName(),
         Runtime::TTypeInfo<DataModel::Objects::IConstAction>::TypeId()},
        {Runtime::TTypeInfo<DataModel::Objects::IConstParamInfo>::TypeName(),
         Runtime::TTypeInfo<DataModel::Objects::IConstParamInfo>::TypeId()},
        {Runtime::TTypeInfo<DataModel::ICaptureParam>::TypeName(), Runtime::TTypeInfo<DataModel::ICaptureParam>::TypeId()},
        {Runtime::TTypeInfo<DataModel::ICaptureCurve>::TypeName(), Runtime::TTypeInfo<DataModel::ICaptureCurve>::TypeId()},
        {Runtime::TTypeInfo<DataModel::ICaptureSurface>::TypeName(),
         Runtime::TTypeInfo<DataModel::ICaptureSurface>::TypeId()},
        {Runtime::TTypeInfo<DataModel::ICaptureString>::TypeName(),
         Runtime::TTypeInfo<DataModel::ICaptureString>::TypeId()},
        {Runtime::TTypeInfo<DataModel::ICaptureCustomProperty>::TypeName(),
         Runtime::TTypeInfo<DataModel::ICaptureCustomProperty>::TypeId()},
        {Runtime::TTypeInfo<DataModel::IConstCaptureParam>::TypeName(),
         Runtime::TTypeInfo<DataModel::IConstCaptureParam>::TypeId()},
        {Runtime::TTypeInfo<DataModel::IConstCaptureCurve>::TypeName(),
         Runtime::TTypeInfo<DataModel::IConstCaptureCurve>::TypeId()},
        {Runtime::TTypeInfo<DataModel::IConstCaptureSurface>::TypeName(),
         Runtime::TTypeInfo<DataModel::IConstCaptureSurface>::TypeId()},
        {Runtime::TTypeInfo<DataModel::IConstCaptureString>::TypeName(),
         Runtime::TTypeInfo<DataModel::IConstCaptureString>::TypeId()},
        {Runtime::TTypeInfo<DataModel::IConstCaptureCustomProperty>::TypeName(),
         Runtime::TTypeInfo<DataModel::IConstCaptureCustomProperty>::TypeId()},
        {Runtime::TTypeInfo<Core::IValueChangedEventProvider>::TypeName(),
         Runtime::TTypeInfo<Core::IValueChangedEventProvider>::TypeId()},
        {Runtime::TTypeInfo<Core::IEventProvider>::TypeName(), Runtime::TTypeInfo<Core::IEventProvider>::TypeId()},
        {Runtime::TTypeInfo<DataModel::IConstCollection>::TypeName(),
         Runtime::TTypeInfo<DataModel::IConstCollection>::TypeId()},
        {Runtime::TTypeInfo<DataModel::ICollection>::TypeName(), Runtime::TTypeInfo<DataModel::ICollection>::TypeId()},
        {Runtime::TTypeInfo<DataModel::IConstObjectsGroup>::TypeName(),
         Runtime::TTypeInfo<DataModel::IConstObjectsGroup>::TypeId()},
        {Runtime::TTypeInfo<DataModel::IObjectsGroup>::TypeName(), Runtime::TTypeInfo<DataModel::IObjectsGroup>::TypeId()},
    };
    const SRow expected[] = {
        {"IRefreshTime", "{27D125AE-F5BF-49a3-BFC1-50C5E94910B9}"},
        {"IConstAction", "{4C631B07-8FDD-4987-9124-736B79C0F3E0}"},
        {"IConstParamInfo", "{DFBF1DCC-A091-49ea-A2A0-6A347FDEB201}"},
        {"ICaptureParam", "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}"},
        {"ICaptureCurve", "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}"},
        {"ICaptureSurface", "{98B642F9-935C-4f63-94FD-66A23E6E11B2}"},
        {"ICaptureString", "{1D41C51D-D802-4836-BFC9-14D33EDE6974}"},
        {"ICaptureCustomProperty", "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}"},
        {"IConstCaptureParam", "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}"},
        {"IConstCaptureCurve", "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}"},
        {"IConstCaptureSurface", "{72BCFC64-1048-4321-BA13-3A56808BD2F3}"},
        {"IConstCaptureString", "{30196F3F-B5D5-4571-930A-83D3F0E32D16}"},
        {"IConstCaptureCustomProperty", "{3DBC9638-F75F-40c4-866D-74377031ECC8}"},
        {"IValueChangedEventProvider", "{DC3A7CEB-F679-4717-9E05-43AA308C0208}"},
        {"IEventProvider", "{BC06277B-720E-490E-A863-C52138618F0B}"},
        {"IConstCollection", "{678763D0-382C-4946-A1B9-5F13ACD72127}"},
        {"ICollection", "{933F7F5A-E9E7-41f1-BD26-D139A3175F33}"},
        {"IConstObjectsGroup", "{0779F8E6-34E0-4DA5-9307-ECC37BE0FA8A}"},
        {"IObjectsGroup", "{12663D68-42B5-49C5-B0FD-980E2E9CC844}"},
    };
    // The loop below takes its length from one table and indexes both, so a row added to just one
    // of them has to stop the build.
    static_assert(sizeof(actual) == sizeof(expected), "one row per interface");
    for (std::size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
    {
        EXPECT_STREQ(actual[i].name, expected[i].name);
        // Compares the texts and not the addresses. Case counts as well: some of the ids mix upper
        // and lower case letters and have to stay exactly as they are.
        EXPECT_STREQ(actual[i].id, expected[i].id) << expected[i].name;
    }

    // The data type of a model object is the id of its first read-only
    // interface in this order.
    DataModel::Objects::CCaptureParam param;
    DataModel::Objects::CCaptureString text;
    DataModel::Objects::CCaptureCurve curve;
    DataModel::Objects::CCaptureSurface surface;
    DataModel::Objects::CCaptureCustomProperty property;
    CObjectsGroup group;
    DataModel::Objects::CAction action;
    // Declared after the objects that its entries point to, so the entries are destroyed first.
    CDynamicObject kinds[8];
    Runtime::AddInterface<DataModel::IConstCaptureParam>(kinds[0], &param);
    Runtime::AddInterface<DataModel::IConstCaptureString>(kinds[1], &text);
    Runtime::AddInterface<DataModel::IConstCaptureCurve>(kinds[2], &curve);
    Runtime::AddInterface<DataModel::IConstCaptureSurface>(kinds[3], &surface);
    Runtime::AddInterface<DataModel::IConstCaptureCustomProperty>(kinds[4], &property);
    Runtime::AddInterface<DataModel::IConstObjectsGroup>(kinds[5], &group);
    Runtime::AddInterface<DataModel::IConstCaptureString>(kinds[6], &text); // both: the parameter wins
    // The parameter is added after the string and still decides the data type, so the order in
    // which interfaces are added does not matter.
    Runtime::AddInterface<DataModel::IConstCaptureParam>(kinds[6], &param);
    Runtime::AddInterface<DataModel::Objects::IConstAction>(kinds[7], &action);
    // One id for each entry of kinds, in the same order. The seventh repeats the parameter's id
    // for the entry that holds both interfaces, and the last is null because an action has no data
    // type.
    const char* const dataTypes[8] = {
        "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}", "{30196F3F-B5D5-4571-930A-83D3F0E32D16}",
        "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}", "{72BCFC64-1048-4321-BA13-3A56808BD2F3}",
        "{3DBC9638-F75F-40c4-866D-74377031ECC8}", "{0779F8E6-34E0-4DA5-9307-ECC37BE0FA8A}",
        "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}", nullptr,
    };
    for (int i = 0; i < 8; ++i)
    {
        if (dataTypes[i] == nullptr)
            EXPECT_EQ(GetModelObjectDataType(kinds[i]), nullptr) << i;
        else
            EXPECT_STREQ(GetModelObjectDataType(kinds[i]), dataTypes[i]) << i;
    }
}

TEST(ObjectsDictionaryTest, TheMuxWalksTheFirstThenTheSecond)
{
    CDynamicObjectsDictionary first;
    CDynamicObjectsDictionary second;
    // Built while both dictionaries are still empty, so the entries added below have to show
    // through the view without it being made again.
    CConstObjectsDictionaryMux mux(first, second);
    // Listens to the view and not to the dictionaries, so what it records shows that the view
    // passes on the notifications of both.
    CEntryRecorder recorder(mux);
    CDynamicObject a, b, c, shadow;

    // With both dictionaries empty the walk has to end at once, without stopping on an entry that
    // does not exist.
    EXPECT_TRUE(Names(mux).empty());
    ASSERT_TRUE(second.AddObject("b", &b, false));
    ASSERT_TRUE(second.AddObject("shared", &shadow, false));
    EXPECT_EQ(Names(mux).size(), 2u) << "an empty first walks the second's entries";

    ASSERT_TRUE(first.AddObject("a", &a, false));
    // The same id now exists in both dictionaries with different objects. A lookup has to find
    // this one, while a walk still has to yield both, so an id can come up twice in the names.
    ASSERT_TRUE(first.AddObject("shared", &c, false));
    const std::vector<std::string> names = Names(mux);
    const std::vector<std::string> firstNames = Names(first);
    const std::vector<std::string> secondNames = Names(second);
    std::vector<std::string> expected = firstNames;
    expected.insert(expected.end(), secondNames.begin(), secondNames.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(mux.GetObject("shared"), &c);
    EXPECT_EQ(mux.GetObject("b"), &b);

    Runtime::IConstDynamicObjectsDictionary::CIterator* objects = mux.CreateIterator();
    std::vector<IDynamicObject*> walked;
    for (objects->GoFirst(); !objects->IsEnd(); objects->GoNext())
        walked.push_back(objects->GetValue());
    delete objects;
    ASSERT_EQ(walked.size(), 4u);
    // The first dictionary holds two entries, so positions 0 and 1 belong to it and 2 and 3 to the
    // second. Looking up each name in its own dictionary keeps the two objects called "shared"
    // apart.
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(walked[i], (i < 2 ? first : second).GetObject(names[i].c_str()));

    first.RemoveObject("a");
    // The additions come in the order in which they were made, not in the order of the walk: the
    // second dictionary was filled first. The hidden "shared" is announced as well, so a listener
    // hears that id twice.
    EXPECT_EQ(recorder.added, (std::vector<std::string>{"b", "shared", "a", "shared"}));
    EXPECT_EQ(recorder.removed, std::vector<std::string>{"a"});
}
