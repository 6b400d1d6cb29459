/*
 * Checks how fonts with equal descriptions share one platform font through a manager that counts
 * its users. A CSharedFont joins an entry when its native font is first asked for, moves when it
 * is asked again after its description changed, and leaves the entry it holds when it is
 * destroyed. The tests follow this through the manager's user and entry counts and through Core
 * Foundation retain counts. Each test has its own manager, declared before the fonts that use it,
 * so the fonts are destroyed first.
 */
#include "graphics/FontManager.h"

#include <cstdint>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

namespace Tavrel {
namespace Graphics {
namespace {

CFontDescription Describe(const char* family, int size, int sizeMode, int weight = 400, bool italic = false)
{
    CFontDescription description;
    description.SetFamilyName(family);
    description.SetSize(size, sizeMode);
    description.SetWeight(weight);
    description.SetItalic(italic);
    return description;
}

TEST(FontManagerTest, PointsAndPixelsOfOneFontShareOneEntry)
{
    CFontManager manager;
    CSharedFont points(manager, Describe("Helvetica", 12, 1));
    // At three quarters of a point per pixel, 16 pixels are 12 points, so both descriptions name
    // the same font.
    CFontDescription pixelsDescription = Describe("Helvetica", 16, 0);
    pixelsDescription.SetQuality(3); // quality does not count
    std::unique_ptr<CSharedFont> pixels(new CSharedFont(manager, pixelsDescription));

    CTFontRef font = points.GetNativeFont();
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(font, pixels->GetNativeFont());
    // Both fonts have now asked for their native font, which is what makes them users: there is
    // one entry with two users.
    EXPECT_EQ(1, manager.GetEntryCount());
    EXPECT_EQ(2, manager.GetUserCount(points.GetDescription()));
    EXPECT_EQ(12.0, pixels->GetPixelSize(nullptr));

    pixels.reset();
    EXPECT_EQ(1, manager.GetUserCount(points.GetDescription()));
    // The retain count stays at 1 however many fonts share the entry, because users are counted by
    // the manager and not by extra references.
    EXPECT_EQ(1, CFGetRetainCount(font)) << "the entry's reference keeps the font alive";
    EXPECT_EQ(font, points.GetNativeFont());
}

TEST(FontManagerTest, AFontNeverDrawnAcquiresAndReleasesNothing)
{
    CFontManager manager;
    CSharedFont user(manager, Describe("DejaVu Sans", 10, 1));
    // Only this font asks for its native font. The fonts in the block below are created, cloned
    // and copied but never use it, so none of them may raise or lower the count.
    user.GetNativeFont();
    {
        CSharedFont idle(manager, Describe("DejaVu Sans", 10, 1));
        std::unique_ptr<IFont> clone(user.Clone());
        CSharedFont copy(user);
        EXPECT_EQ(1, manager.GetUserCount(user.GetDescription()));
    }
    EXPECT_EQ(1, manager.GetUserCount(user.GetDescription()));
}

TEST(FontManagerTest, ANewSizeMovesTheFontToAnotherEntry)
{
    CFontManager manager;
    CSharedFont stay(manager, Describe("DejaVu Sans", 10, 1));
    CSharedFont move(manager, Describe("DejaVu Sans", 10, 1));
    CTFontRef shared = stay.GetNativeFont();
    move.GetNativeFont();
    EXPECT_EQ(2, manager.GetUserCount(Describe("DejaVu Sans", 10, 1)));

    // Changing the description does not touch the manager yet. The move takes place in the next
    // GetNativeFont call, which gives up the old entry and acquires the new one.
    move.GetDescription().SetSize(20, 1);
    CTFontRef moved = move.GetNativeFont();
    EXPECT_NE(shared, moved);
    EXPECT_EQ(20, CTFontGetSize(moved));
    EXPECT_EQ(1, manager.GetUserCount(Describe("DejaVu Sans", 10, 1)));
    EXPECT_EQ(1, manager.GetUserCount(Describe("DejaVu Sans", 20, 1)));

    // The only user of the 20-point entry leaves it: its font goes with it.
    CFRetain(moved);
    move.GetDescription().SetSize(10, 1);
    EXPECT_EQ(shared, move.GetNativeFont());
    EXPECT_EQ(0, manager.GetUserCount(Describe("DejaVu Sans", 20, 1)));
    // The one remaining reference is the retain taken above, which is also what makes it possible
    // to inspect the font after its entry has gone.
    EXPECT_EQ(1, CFGetRetainCount(moved));
    CFRelease(moved);
    EXPECT_EQ(1, manager.GetEntryCount());
}

TEST(FontManagerTest, AFontGivesBackTheEntryItAcquiredAfterItsDescriptionChanged)
{
    CFontManager manager;
    CSharedFont keeper(manager, Describe("DejaVu Serif", 11, 1));
    keeper.GetNativeFont();
    {
        CSharedFont font(manager, Describe("DejaVu Serif", 11, 1));
        font.GetNativeFont();
        EXPECT_EQ(2, manager.GetUserCount(keeper.GetDescription()));
        // Changed and never drawn again: what it holds is still the 11-point entry.
        font.SetDescription(Describe("DejaVu Sans Mono", 30, 1));
        EXPECT_EQ(2, manager.GetUserCount(keeper.GetDescription()));
    }
    // The destructor must release the 11-point entry that was acquired. Releasing by the current
    // description would name an entry that does not exist and leave the count at 2.
    EXPECT_EQ(1, manager.GetUserCount(keeper.GetDescription()));
    EXPECT_EQ(0, manager.GetUserCount(Describe("DejaVu Sans Mono", 30, 1)));
}

TEST(FontManagerTest, CopyingAnEqualDescriptionKeepsTheEntry)
{
    CFontManager manager;
    CSharedFont font(manager, Describe("DejaVu Sans", 12, 1));
    CTFontRef before = font.GetNativeFont();
    // These 16 pixels equal the 12 points already held, and neither the size mode nor the quality
    // takes part in the comparison.
    CFontDescription sameFont = Describe("DejaVu Sans", 16, 0);
    sameFont.SetQuality(0);
    font.SetDescription(sameFont);
    EXPECT_EQ(1, font.GetDescription().GetSizeMode()) << "equal by the rule: nothing copied";
    EXPECT_EQ(before, font.GetNativeFont());
    EXPECT_EQ(1, manager.GetUserCount(sameFont));
}

TEST(FontManagerTest, ReleasingAnUnknownDescriptionChangesNothing)
{
    CFontManager manager;
    EXPECT_NE(nullptr, manager.AcquireFont(Describe("DejaVu Sans", 12, 1)));
    // Neither the other size nor the other weight has an entry, so these calls must not lower the
    // count of the regular 12-point font, which has the same family.
    manager.ReleaseFont(Describe("DejaVu Sans", 13, 1));
    manager.ReleaseFont(Describe("DejaVu Sans", 12, 1, 700));
    EXPECT_EQ(1, manager.GetUserCount(Describe("DejaVu Sans", 12, 1)));
    manager.ReleaseFont(Describe("DejaVu Sans", 12, 1));
    EXPECT_EQ(0, manager.GetEntryCount());
}

struct HashCase
{
    const char* family;
    std::uint32_t hash;
};

void PrintTo(const HashCase& c, std::ostream* os) { *os << '"' << c.family << '"'; }

class FontHashTest : public ::testing::TestWithParam<HashCase>
{
};

TEST_P(FontHashTest, IsFNV1aOfTheFamilyName)
{
    // Size, weight and slant do not enter the hash.
    EXPECT_EQ(GetParam().hash, HashFontDescription(Describe(GetParam().family, 12, 1)));
    // Pixels, bold and italic are all changed here, and the hash must still be the same as for the
    // plain description.
    EXPECT_EQ(GetParam().hash, HashFontDescription(Describe(GetParam().family, 30, 0, 700, true)));
}

INSTANTIATE_TEST_SUITE_P(Names, FontHashTest,
                         ::testing::Values(HashCase{"", 0x811c9dc5u},
                                           // (0x811c9dc5 ^ 0x61) * 16777619 mod 2^32
                                           HashCase{"a", 0xe40c292cu},
                                           // FNV-1a test vector
                                           HashCase{"foobar", 0xbf9cf968u}));

TEST(FontManagerTest, DescriptionsThatHashAlikeAreToldApart)
{
    // All four descriptions have one family and therefore one hash, so an entry can be found only
    // by comparing the full description as well.
    CFontManager manager;
    CTFontRef plain = manager.AcquireFont(Describe("DejaVu Sans", 12, 1));
    CTFontRef bold = manager.AcquireFont(Describe("DejaVu Sans", 12, 1, 700));
    CTFontRef italic = manager.AcquireFont(Describe("DejaVu Sans", 12, 1, 400, true));
    CTFontRef larger = manager.AcquireFont(Describe("DejaVu Sans", 13, 1));
    EXPECT_EQ(4, manager.GetEntryCount());
    EXPECT_NE(plain, bold);
    EXPECT_NE(plain, italic);
    EXPECT_NE(plain, larger);
    EXPECT_EQ(kCTFontBoldTrait, CTFontGetSymbolicTraits(bold));
    // Each acquire is paired with a release of the same description. The count reaches 0 only if
    // each release finds its own entry among those with equal hashes.
    manager.ReleaseFont(Describe("DejaVu Sans", 12, 1));
    manager.ReleaseFont(Describe("DejaVu Sans", 12, 1, 700));
    manager.ReleaseFont(Describe("DejaVu Sans", 12, 1, 400, true));
    manager.ReleaseFont(Describe("DejaVu Sans", 13, 1));
    EXPECT_EQ(0, manager.GetEntryCount());
}

} // namespace
} // namespace Graphics
} // namespace Tavrel
