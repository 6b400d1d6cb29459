/*
 * Checks how arrays of descriptions keep, copy and release their elements, and how collections
 * show them through a read-only interface. The plain vectors store descriptions by value, so
 * growing means assigning into a new array; the non-copying kind starts over with defaults
 * instead. The owned collections hold pointers and delete them. A traced converter reveals what
 * happened: its label shows that a clone still works after its source is gone, and its counter
 * shows when the original was destroyed.
 */
#include "datamodel/objects/DescriptionCollections.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Tavrel::DataModel::Objects;

namespace {

// A converter that counts its destructions (its clones do not).
class CTracedConverter : public virtual IParamValueToText
{
public:
    // The counter may be null, which means not counted; otherwise it must outlive the converter.
    CTracedConverter(const char* label, int* destroyed) : m_label(label), m_destroyed(destroyed) {}
    ~CTracedConverter() override
    {
        if (m_destroyed != nullptr)
            ++*m_destroyed;
    }
    void ValueToText(double, char*& text) const override
    {
        // One byte more than the label for the terminator. The caller releases the array with
        // delete[], as Display does.
        text = new char[m_label.size() + 1];
        std::memcpy(text, m_label.c_str(), m_label.size() + 1);
    }
    bool TextToValue(const char*, double&) const override { return false; }
    // Passes no counter, so the count stays at one for each converter handed in, however many
    // clones come and go.
    IParamValueToText* Clone() const override { return new CTracedConverter(m_label.c_str(), nullptr); }

private:
    std::string m_label;
    int* m_destroyed;
};

std::string Display(const IConstParamInfo& info, double value)
{
    char* text = nullptr;
    info.GetValueToText().ValueToText(value, text);
    // A converter that leaves the text null shows as "(null)", since a string cannot be built from
    // a null pointer.
    std::string result = text != nullptr ? text : "(null)";
    delete[] text;
    return result;
}

// For texts where the tests accept null and "" alike as not set.
bool IsNullOrEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

// The state of an element nobody has filled. The last check also proves that such an element has a
// working converter: 0.5 is shown with two decimals, as "0.50".
void ExpectDefaultParamInfo(const IConstParamInfo& info)
{
    EXPECT_EQ(info.GetType(), kParamTypeReal);
    EXPECT_EQ(info.GetMin(), 0);
    EXPECT_EQ(info.GetMax(), 0);
    EXPECT_EQ(info.GetDefault(), 0);
    EXPECT_TRUE(IsNullOrEmpty(info.GetName()));
    EXPECT_TRUE(IsNullOrEmpty(info.GetUnit()));
    EXPECT_TRUE(IsNullOrEmpty(info.GetComment()));
    EXPECT_EQ(Display(info, 0.5), "0.50");
}

// Every field differs from its default, so one lost in a copy is noticed. The description takes
// over both heap objects; the optional counter therefore rises when the description owning the
// original converter dies.
CParamInfo MakeGain(int* converterDestroyed = nullptr)
{
    return CParamInfo(kParamTypeInteger, -10, 10, 2, "Gain", "dB", "Output gain",
                      new CTracedConverter("gain", converterDestroyed),
                      new CLogPositionMapper(kParamTypeReal, 1, 100));
}

TEST(DescriptionCollectionsTest, ParamInfoVectorKeepsDescriptionsWhenItGrows)
{
    CParamInfoVector vector(1);
    vector[0] = MakeGain();
    vector.SetSize(3, false); // a new array: the element is assigned over
    ASSERT_EQ(vector.GetSize(), 3);
    const CParamInfo& kept = vector[0];
    EXPECT_STREQ(kept.GetName(), "Gain");
    EXPECT_STREQ(kept.GetUnit(), "dB");
    EXPECT_STREQ(kept.GetComment(), "Output gain");
    EXPECT_EQ(kept.GetType(), kParamTypeInteger);
    EXPECT_EQ(kept.GetMin(), -10);
    EXPECT_EQ(kept.GetMax(), 10);
    EXPECT_EQ(kept.GetDefault(), 2);
    EXPECT_EQ(Display(kept, 0), "gain");
    // The logarithmic mapper runs from 1 to 100, so 10 lies halfway: log 10 / log 100 = 1 / 2.
    EXPECT_DOUBLE_EQ(kept.GetPositionMapper().ValueToPosition(10), 0.5);
    ExpectDefaultParamInfo(vector[1]);
    ExpectDefaultParamInfo(vector[2]);

    // Shrinking with freeing copies again; the survivors still work.
    vector.SetSize(1, true);
    // The second argument asks for spare room to be given back, so the capacity falls to the size.
    EXPECT_EQ(vector.GetCapacity(), 1);
    EXPECT_EQ(Display(vector[0], 0), "gain");
}

TEST(DescriptionCollectionsTest, ParamInfoVectorCopiesAreIndependent)
{
    int destroyed = 0;
    // On the heap, so that it can be deleted before the assigned copy is examined.
    auto* original = new CParamInfoVector(2);
    (*original)[1] = MakeGain(&destroyed); // the temporary's converter goes
    // The element got a clone, so the one converter that counts died with the temporary while the
    // element still shows its label.
    EXPECT_EQ(destroyed, 1);
    {
        CParamInfoVector copy(*original);
        ASSERT_EQ(copy.GetSize(), 2);
        EXPECT_NE(&copy[1].GetValueToText(), &(*original)[1].GetValueToText());
        EXPECT_EQ(Display(copy[1], 0), "gain");
    }
    // The copy has been destroyed by now; had it shared its converter, this call would use a
    // deleted one.
    EXPECT_EQ(Display((*original)[1], 0), "gain");
    CParamInfoVector assigned;
    assigned = *original;
    delete original;
    EXPECT_STREQ(assigned[1].GetName(), "Gain");
    EXPECT_EQ(Display(assigned[1], 0), "gain");
}

TEST(DescriptionCollectionsTest, NonCopyingVectorStartsOverWhenItGrows)
{
    CParamInfoNCVector vector(1);
    vector[0] = MakeGain();
    vector.SetSize(2, false);
    ASSERT_EQ(vector.GetSize(), 2);
    // Growing made a new array without carrying anything over, so the filled element is back to
    // its defaults too.
    ExpectDefaultParamInfo(vector[0]);
    ExpectDefaultParamInfo(vector[1]);
}

TEST(DescriptionCollectionsTest, CollectionPresentsTheReadInterface)
{
    CParamInfoCollection collection(2);
    collection.GetStorage()[0] = MakeGain();
    collection.GetStorage()[1].SetName("Mix");

    const IConstParamInfoVector& list = collection;
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list.GetItem(0).GetName(), "Gain");
    EXPECT_STREQ(list.GetItem(1).GetName(), "Mix");
    // The interface hands out the stored element itself, not a copy. The cast gives the address of
    // its interface part for the comparison.
    EXPECT_EQ(&list.GetItem(1), static_cast<const IConstParamInfo*>(&collection.GetStorage()[1]));

    collection.GetStorage().SetSize(3, false);
    // The list refers to the collection and not to its array, so it stays valid and sees the new
    // size after the storage has grown.
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_STREQ(list.GetItem(0).GetName(), "Gain");
    EXPECT_EQ(Display(list.GetItem(0), 0), "gain");
    ExpectDefaultParamInfo(list.GetItem(2));
}

TEST(DescriptionCollectionsTest, OtherDescriptionVectorsKeepTheirContent)
{
    {
        CStringInfoCollection strings(1);
        strings.GetStorage()[0].SetName("Preset");
        strings.GetStorage()[0].SetDefaultValue("Init");
        strings.GetStorage().SetSize(2, false);
        const IConstStringInfoVector& list = strings;
        ASSERT_EQ(list.GetCount(), 2);
        EXPECT_STREQ(list.GetItem(0).GetName(), "Preset");
        EXPECT_STREQ(list.GetItem(0).GetDefaultValue(), "Init");
        EXPECT_TRUE(IsNullOrEmpty(list.GetItem(1).GetName()));
        // Stricter than for the name: an unset default text has to be an empty string and not
        // null, so that callers can read it directly.
        ASSERT_NE(list.GetItem(1).GetDefaultValue(), nullptr);
        EXPECT_STREQ(list.GetItem(1).GetDefaultValue(), "");
    }
    {
        CCurveInfoCollection curves(1);
        curves.GetStorage()[0].SetName("Response");
        // Sets a value in a nested axis description, to show that growth carries the inner parts
        // over and not just the curve's name.
        curves.GetStorage()[0].GetXInfo().SetMax(20000);
        curves.GetStorage().SetSize(2, false);
        const IConstCurveInfoVector& list = curves;
        ASSERT_EQ(list.GetCount(), 2);
        EXPECT_STREQ(list.GetItem(0).GetName(), "Response");
        EXPECT_EQ(list.GetItem(0).GetXInfo().GetMax(), 20000);
        EXPECT_TRUE(IsNullOrEmpty(list.GetItem(1).GetName()));
        ExpectDefaultParamInfo(list.GetItem(1).GetXInfo());
        ExpectDefaultParamInfo(list.GetItem(1).GetYInfo());
    }
    {
        CSurfaceInfoCollection surfaces(1);
        surfaces.GetStorage()[0].SetName("Spectrum");
        surfaces.GetStorage().SetSize(3, false);
        const IConstSurfaceInfoVector& list = surfaces;
        ASSERT_EQ(list.GetCount(), 3);
        EXPECT_STREQ(list.GetItem(0).GetName(), "Spectrum");
        EXPECT_TRUE(IsNullOrEmpty(list.GetItem(2).GetName()));
        // The added elements must have complete axes of their own, each with a working converter.
        ExpectDefaultParamInfo(list.GetItem(2).GetZInfo());
    }
    {
        CCustomPropertyInfoCollection properties(1);
        properties.GetStorage()[0].SetName("Routing");
        properties.GetStorage()[0].SetComment("Channel routing");
        properties.GetStorage().SetSize(2, false);
        const IConstCustomPropertyInfoVector& list = properties;
        ASSERT_EQ(list.GetCount(), 2);
        EXPECT_STREQ(list.GetItem(0).GetName(), "Routing");
        EXPECT_STREQ(list.GetItem(0).GetComment(), "Channel routing");
        EXPECT_STREQ(list.GetItem(1).GetName(), "");
        // A default value always stands in.
        EXPECT_NE(&list.GetItem(1).GetDefaultValue(), nullptr);
    }
}

TEST(DescriptionCollectionsTest, OwnedCollectionsDeleteTheirItems)
{
    int destroyed = 0;
    {
        // Slot 1 is left unfilled. It still counts towards the three items and the destructor must
        // cope with it, but GetItem returns a reference, so the test does not read it.
        CParamInfoOwnedCollection params(3);
        params.SetItem(0, new CParamInfo(kParamTypeReal, 0, 1, 0, "A", nullptr, nullptr,
                                         new CTracedConverter("a", &destroyed)));
        params.SetItem(2, new CParamInfo(kParamTypeReal, 0, 1, 0, "C", nullptr, nullptr,
                                         new CTracedConverter("c", &destroyed)));
        const IConstParamInfoVector& list = params;
        ASSERT_EQ(list.GetCount(), 3);
        EXPECT_STREQ(list.GetItem(0).GetName(), "A");
        EXPECT_EQ(Display(list.GetItem(2), 0), "c");
        // Nothing is deleted while the collection lives, which also shows that the items are the
        // objects handed in and not copies.
        EXPECT_EQ(destroyed, 0);
    }
    // One for each of the two items set; the unfilled slot adds nothing.
    EXPECT_EQ(destroyed, 2);

    // Curve items are deleted too (the leak checker of the sanitizer build
    // reports any that stay).
    CCurveInfoOwnedCollection curves(2);
    curves.SetItem(0, new CCurveInfo("Gain curve", "dB over frequency"));
    curves.SetItem(1, new CCurveInfo("Phase curve", nullptr));
    const IConstCurveInfoVector& list = curves;
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list.GetItem(1).GetName(), "Phase curve");
}

} // namespace
