/*
 * Checks the product description: which texts it stores, how an unset short name is answered, and
 * when its changed event fires. CRecorder is connected to that event and photographs the watched
 * fields at each call, so the tests can compare both the number of notifications and the state
 * visible during them. Null and empty texts are kept apart throughout, because the getters treat
 * vendor, short name and the other texts differently. Copying is tested through construction,
 * assignment and CopyFrom.
 */
#include "datamodel/objects/ProductInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::DataModel::Objects;

namespace {

// Records, at each notification, the fields of the description it watches.
class CRecorder : public Core::ICommand
{
public:
    // Keeps a reference, not a copy, so the description must stay alive for as long as
    // notifications can arrive.
    explicit CRecorder(const CProductInfo& info) : m_info(info) {}
    // Reads the getters while the event is being fired. Null is written as a marker so that it can
    // be told from an empty text, and because a std::string must not be built from a null pointer.
    void Execute() override
    {
        std::string fields;
        for (const char* text : {m_info.GetVendor(), m_info.GetName(), m_info.GetShortName(), m_info.GetVersion(),
                                 m_info.GetCopyright(), m_info.GetDescription()})
            fields += std::string(text != nullptr ? text : "<null>") + "|";
        seen.push_back(fields);
    }
    // One entry for each notification, so the size doubles as the notification count.
    std::vector<std::string> seen;

private:
    const CProductInfo& m_info;
};

// A description with every field filled and a short name that differs from the name, so a copy
// that loses or mixes up a field shows. The constructor has no parameter for the short name, hence
// the setter.
CProductInfo Distortion()
{
    CProductInfo info("Tavrel Audio", "Flexible Distortion", "1.2.0", "(c) Tavrel", "A distortion effect");
    info.SetShortName("FlexDist");
    return info;
}

TEST(ProductInfoTest, ConstructorCopiesTheTexts)
{
    const CProductInfo info("Vendor", "Name", "1.0", "(c)", "Desc");
    EXPECT_STREQ(info.GetVendor(), "Vendor");
    EXPECT_STREQ(info.GetName(), "Name");
    EXPECT_STREQ(info.GetVersion(), "1.0");
    EXPECT_STREQ(info.GetCopyright(), "(c)");
    EXPECT_STREQ(info.GetDescription(), "Desc");
    // The comment of the general object interface is the description text under another name.
    EXPECT_STREQ(info.GetComment(), "Desc");
    EXPECT_STREQ(info.GetShortName(), "Name");

    // A default-constructed description has an empty vendor but null for the other texts, so
    // callers must check those before using them as strings.
    const CProductInfo empty;
    EXPECT_STREQ(empty.GetVendor(), "");
    EXPECT_EQ(empty.GetName(), nullptr);
    EXPECT_EQ(empty.GetShortName(), nullptr);
    EXPECT_EQ(empty.GetVersion(), nullptr);
    EXPECT_EQ(empty.GetCopyright(), nullptr);
    EXPECT_EQ(empty.GetDescription(), nullptr);

    // Through the read interface.
    const IConstProductInfo& read = info;
    EXPECT_STREQ(read.GetVendor(), "Vendor");
    const DataModel::IConstObjectInfo& object = info;
    EXPECT_STREQ(object.GetName(), "Name");
    EXPECT_STREQ(object.GetComment(), "Desc");
}

TEST(ProductInfoTest, ShortNameFallsBackToTheName)
{
    CProductInfo info("V", "Flexible Distortion", nullptr, nullptr, nullptr);
    EXPECT_STREQ(info.GetShortName(), "Flexible Distortion");
    info.SetShortName("FlexDist");
    EXPECT_STREQ(info.GetShortName(), "FlexDist");
    // An empty short name counts as unset and brings the fallback back.
    info.SetShortName("");
    EXPECT_STREQ(info.GetShortName(), "Flexible Distortion");
    // The fallback follows the name as it is now. With the name gone too, there is nothing to fall
    // back to and the answer is null, not an empty text.
    info.SetName(nullptr);
    EXPECT_EQ(info.GetShortName(), nullptr);
}

TEST(ProductInfoTest, SetterNotifications)
{
    CProductInfo info("Vendor", "Name", nullptr, nullptr, nullptr);
    CRecorder recorder(info);
    info.GetChangedEvent().Connect(recorder);

    // Vendor and short name: only on change (null equals empty).
    info.SetVendor("Vendor");
    EXPECT_EQ(recorder.seen.size(), 0u);
    info.SetVendor("Other");
    EXPECT_EQ(recorder.seen.size(), 1u);
    // No short name has been set yet, so neither null nor an empty text is a change, even though
    // the getter currently answers with the name.
    info.SetShortName(nullptr);
    info.SetShortName("");
    EXPECT_EQ(recorder.seen.size(), 1u);
    info.SetShortName("N");
    info.SetShortName("N");
    EXPECT_EQ(recorder.seen.size(), 2u);
    // Vendor goes from "Other" to empty, which is a change, and it is read back as an empty text,
    // never as null.
    info.SetVendor(nullptr);
    EXPECT_EQ(recorder.seen.size(), 3u);
    EXPECT_STREQ(info.GetVendor(), "");

    // The other texts: on every call, also with the same text.
    info.SetName("Name");
    // The version was null already, yet the call still notifies.
    info.SetVersion(nullptr);
    info.SetCopyright("(c)");
    info.SetCopyright("(c)");
    info.SetDescription("Desc");
    // Three notifications from the vendor and short name, plus one for each of the five calls
    // above.
    EXPECT_EQ(recorder.seen.size(), 8u);
    // The new state is stored before listeners run.
    EXPECT_EQ(recorder.seen.back(), "|Name|N|<null>|(c)|Desc|");
}

TEST(ProductInfoTest, CopyFromCopiesEveryFieldAndNotifiesOnceAfterwards)
{
    const CProductInfo source = Distortion();
    CProductInfo target("Old vendor", "Old", "0.1", nullptr, "Old desc");
    // Gives the target a short name of its own, so the copy has to replace it.
    target.SetShortName("O");
    CRecorder recorder(target);
    target.GetChangedEvent().Connect(recorder);

    target.CopyFrom(source);
    // Asserted, not just expected, because the next line indexes the first entry.
    ASSERT_EQ(recorder.seen.size(), 1u);
    // The single entry already holds all the new texts: listeners never see a mixture of old and
    // new fields during the copy.
    EXPECT_EQ(recorder.seen[0], "Tavrel Audio|Flexible Distortion|FlexDist|1.2.0|(c) Tavrel|A distortion effect|");

    // A source without a short name gives its name as the short name.
    const CProductInfo noShortName("V", "Long Name", nullptr, nullptr, nullptr);
    // The copy takes what the source's getter answers, so the fallback turns into a stored short
    // name.
    target.CopyFrom(noShortName);
    EXPECT_STREQ(target.GetShortName(), "Long Name");
    // Proof that the short name is now stored: had the target still been falling back, it would
    // answer "Renamed".
    target.SetName("Renamed");
    EXPECT_STREQ(target.GetShortName(), "Long Name");
    EXPECT_EQ(target.GetVersion(), nullptr);
    EXPECT_EQ(target.GetCopyright(), nullptr);
    EXPECT_EQ(target.GetDescription(), nullptr);

    // Copying from itself keeps every text.
    const size_t before = recorder.seen.size();
    // Source and target texts are the same buffers here, so a copy that released the old text
    // before reading the new one would lose it. It still notifies once.
    target.CopyFrom(target);
    EXPECT_EQ(recorder.seen.size(), before + 1);
    EXPECT_STREQ(target.GetName(), "Renamed");
    EXPECT_STREQ(target.GetShortName(), "Long Name");
    EXPECT_STREQ(target.GetVendor(), "V");
}

TEST(ProductInfoTest, CopiesAreIndependentAndQuiet)
{
    CProductInfo source = Distortion();
    CRecorder recorder(source);
    source.GetChangedEvent().Connect(recorder);

    CProductInfo copy(source);
    EXPECT_STREQ(copy.GetShortName(), "FlexDist");
    EXPECT_STREQ(copy.GetCopyright(), "(c) Tavrel");
    // A source that relies on the fallback must answer the same after copying.
    const CProductInfo unnamed("V", "Plain", nullptr, nullptr, nullptr);
    const CProductInfo unnamedCopy(unnamed);
    EXPECT_STREQ(unnamedCopy.GetShortName(), "Plain");

    const IConstProductInfo& read = source;
    // Takes only the read interface, so any implementation of it can be the source.
    CProductInfo fromInterface(read);
    EXPECT_STREQ(fromInterface.GetVendor(), "Tavrel Audio");
    EXPECT_STREQ(fromInterface.GetDescription(), "A distortion effect");

    // The copies have their own texts and their own (empty) listener lists.
    copy.SetName("Changed");
    fromInterface.SetVendor("Changed");
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_STREQ(source.GetName(), "Flexible Distortion");
    EXPECT_STREQ(source.GetVendor(), "Tavrel Audio");

    // Assignment copies like CopyFrom, notifying the target's listeners once.
    CProductInfo assigned;
    CRecorder assignedRecorder(assigned);
    assigned.GetChangedEvent().Connect(assignedRecorder);
    // The recorder was connected before the assignment and is still called, so assigning replaces
    // the texts but not the target's listeners.
    assigned = source;
    EXPECT_EQ(assignedRecorder.seen.size(), 1u);
    EXPECT_STREQ(assigned.GetShortName(), "FlexDist");
    EXPECT_TRUE(recorder.seen.empty());
}

} // namespace
