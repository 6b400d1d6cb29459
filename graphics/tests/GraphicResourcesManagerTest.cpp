/*
 * Checks how the manager caches pictures and masks read from disk. The tests write small picture
 * files into a temporary folder, ask a manager for them and compare native bitmaps, reference
 * counts, entry counts and single pixels. Two results with the same native bitmap came from one
 * load, and a reference count is the cache's own reference plus those the test still holds. The
 * fixture is built anew for each test, so entry counts start at zero. Failed loads matter as much
 * as good ones, since some are remembered and others leave no entry.
 */
#include "graphics/GraphicResourcesManager.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/tests/support/PNGFiles.h"
#include "graphics/tests/support/Probe.h"

namespace Tavrel {
namespace Graphics {
namespace {

using Core::C2DSize;
using Testing::CCanvas;
using Testing::CTemporaryFolder;

// Each successful call hands the caller an object of its own to delete, even when the pixels
// behind it are shared. Letting it go is what lowers the reference count.
typedef std::unique_ptr<ISharedBitmap> Bitmap;

// Shared by the plain and the parameterized tests below, each of which gets a new folder and a new
// manager.
class GraphicResourcesManagerTest : public ::testing::Test
{
protected:
    // A picture file of 0xAARRGGBB words (not premultiplied).
    std::string Picture(const std::string& name, int width, int height, const std::vector<std::uint32_t>& pixels)
    {
        // The same name gives the same path, so a second call replaces the file; the cache tests
        // rely on this.
        const std::string path = folder.File(name);
        // A fatal ASSERT needs a function returning void, so a failed write is only recorded here
        // and the test runs on.
        EXPECT_TRUE(Testing::WriteBytes(path, Testing::EncodeRGBA(width, height, pixels)));
        return path;
    }

    // Declared before the manager, so it is destroyed after it.
    CTemporaryFolder folder;
    CGraphicResourcesManager manager;
};

TEST_F(GraphicResourcesManagerTest, OnePathLoadsOnce)
{
    const std::string path = Picture("a.png", 1, 1, {0xFF102030u});
    Bitmap first(manager.GetBitmap(path.c_str()));
    // Replaced on disk: the cache does not look again.
    Picture("a.png", 1, 1, {0xFF405060u});
    Bitmap second(manager.GetBitmap(path.c_str()));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // Two separate objects around one native bitmap: deleting one leaves the other usable.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->GetNativeBitmap(), second->GetNativeBitmap());
    // One reference for the cache, one for first and one for second.
    EXPECT_EQ(3, second->GetReferenceCount());
    // The old colour, although the file now holds 0xFF405060, so the second call did not read the
    // disk.
    EXPECT_EQ(0xFF102030u, CCanvas::WordOf(*second, 0, 0));
    first.reset();
    second.reset();
    Bitmap third(manager.GetBitmap(path.c_str()));
    // The cache kept its reference while no caller held one: 1 + third = 2.
    EXPECT_EQ(2, third->GetReferenceCount());
    EXPECT_EQ(1, manager.GetPictureEntryCount());
}

TEST_F(GraphicResourcesManagerTest, AMissingFileStaysMissingUntilEverythingIsReleased)
{
    const std::string path = folder.File("late.png");
    // Starts as true so that the check below proves the flag is written on failure too.
    bool transparent = true;
    EXPECT_EQ(nullptr, manager.GetBitmap(path.c_str(), &transparent));
    EXPECT_FALSE(transparent);
    Picture("late.png", 1, 1, {0x80FFFFFFu});
    // The file exists by now, but the failure was stored under its path and is answered from
    // there. The temporary Bitmap deletes the result if one comes back after all.
    EXPECT_EQ(nullptr, Bitmap(manager.GetBitmap(path.c_str())));
    manager.ReleaseBitmaps(false);
    EXPECT_EQ(nullptr, Bitmap(manager.GetBitmap(path.c_str()))) << "failed loads survive a partial release";
    // Only the full release forgets the failure, so the next call reads the file for the first
    // time.
    manager.ReleaseBitmaps(true);
    Bitmap loaded(manager.GetBitmap(path.c_str(), &transparent));
    EXPECT_NE(nullptr, loaded);
    EXPECT_TRUE(transparent);
}

TEST_F(GraphicResourcesManagerTest, NoPathNoPicture)
{
    bool transparent = true;
    EXPECT_EQ(nullptr, manager.GetBitmap(nullptr, &transparent));
    EXPECT_FALSE(transparent);
    EXPECT_EQ(nullptr, manager.GetBitmap(""));
    // A mask path does not help when the picture path is empty, and the mask is not loaded either,
    // as the count below shows.
    EXPECT_EQ(nullptr, manager.GetMaskedBitmap("", "mask.png"));
    EXPECT_EQ(nullptr, manager.GetMaskBitmap(nullptr));
    EXPECT_EQ(nullptr, manager.GetAlphaMask(""));
    // An empty path leaves no entry, unlike the path of a missing file, which is remembered as
    // failed.
    EXPECT_EQ(0, manager.GetPictureEntryCount());
}

struct ReaderCase
{
    const char* file;
    bool transparent;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of ReaderCase. It
// makes reports show the file name instead of raw bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.file; }

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CacheReaderTest : public GraphicResourcesManagerTest, public ::testing::WithParamInterface<ReaderCase>
{
};

// Only libpng tells transparency; the platform reader never does.
TEST_P(CacheReaderTest, TheExtensionChoosesTheReader)
{
    // Every case writes the same encoded pixels, so the name alone can change the outcome.
    const std::string path = Picture(GetParam().file, 2, 1, {0xFFFFFFFFu, 0x80FF0000u});
    // Starts as the opposite of the expected value, so a flag that is never written fails the
    // test.
    bool transparent = !GetParam().transparent;
    Bitmap bitmap(manager.GetBitmap(path.c_str(), &transparent));
    ASSERT_NE(nullptr, bitmap);
    EXPECT_EQ(GetParam().transparent, transparent);
    // Half transparent red, premultiplied: 0xFF x 0x80 / 0xFF = 0x80. The pixel keeps its alpha
    // even where the flag says false.
    EXPECT_EQ(0x80800000u, CCanvas::WordOf(*bitmap, 1, 0));
    // The flag is remembered with the picture.
    transparent = !GetParam().transparent;
    Bitmap again(manager.GetBitmap(path.c_str(), &transparent));
    EXPECT_EQ(GetParam().transparent, transparent);
}

// The extension is compared without regard to case, and a name without one goes to the platform
// reader.
INSTANTIATE_TEST_SUITE_P(Files, CacheReaderTest,
                         ::testing::Values(ReaderCase{"upper.PNG", true}, ReaderCase{"lower.png", true},
                                           ReaderCase{"photo.jpg", false}, ReaderCase{"noextension", false}));

struct CombineCase
{
    const char* name;
    std::uint32_t picture; // not premultiplied
    std::uint32_t mask;
    std::uint32_t result; // premultiplied
};

void PrintTo(const CombineCase& c, std::ostream* os) { *os << c.name; }

class MaskedBitmapTest : public GraphicResourcesManagerTest, public ::testing::WithParamInterface<CombineCase>
{
};

TEST_P(MaskedBitmapTest, TheMaskGivesTheAlpha)
{
    const std::string picture = Picture("p.png", 1, 1, {GetParam().picture});
    const std::string mask = Picture("m.png", 1, 1, {GetParam().mask});
    bool transparent = false;
    Bitmap combined(manager.GetMaskedBitmap(picture.c_str(), mask.c_str(), &transparent));
    ASSERT_NE(nullptr, combined);
    // True for the white mask as well, which leaves the alpha at 255: having a mask decides, not
    // the resulting pixels.
    EXPECT_TRUE(transparent);
    EXPECT_EQ(GetParam().result, CCanvas::WordOf(*combined, 0, 0));
    // Kept: the picture, the mask and the pair.
    EXPECT_EQ(3, manager.GetPictureEntryCount());
    Bitmap again(manager.GetMaskedBitmap(picture.c_str(), mask.c_str()));
    EXPECT_EQ(combined->GetNativeBitmap(), again->GetNativeBitmap());
}

// The brightness of the mask becomes the alpha, not the mask's own alpha: the black mask is
// opaque, yet clears the pixel. Grey 0x80 scales the colours too: 0x40 x 128 / 255 = 0x20, 0x80
// gives 0x40 and 0xC0 gives 0x60.
INSTANTIATE_TEST_SUITE_P(Masks, MaskedBitmapTest,
                         ::testing::Values(CombineCase{"white", 0xFF4080C0u, 0xFFFFFFFFu, 0xFF4080C0u},
                                           CombineCase{"black", 0xFF4080C0u, 0xFF000000u, 0x00000000u},
                                           CombineCase{"grey", 0xFF4080C0u, 0xFF808080u, 0x80204060u}));

TEST_F(GraphicResourcesManagerTest, WithoutAMaskThePlainPictureComesBack)
{
    const std::string picture = Picture("p.png", 1, 1, {0xFF4080C0u});
    Bitmap plain(manager.GetBitmap(picture.c_str()));
    Bitmap noMask(manager.GetMaskedBitmap(picture.c_str(), ""));
    EXPECT_EQ(plain->GetNativeBitmap(), noMask->GetNativeBitmap());
    bool transparent = true;
    // A mask that cannot be loaded counts as no mask, and the flag is then that of the opaque
    // picture.
    Bitmap missingMask(manager.GetMaskedBitmap(picture.c_str(), folder.File("none.png").c_str(), &transparent));
    EXPECT_EQ(plain->GetNativeBitmap(), missingMask->GetNativeBitmap());
    EXPECT_FALSE(transparent);
    // The picture and the failed mask; nothing for the pair.
    EXPECT_EQ(2, manager.GetPictureEntryCount());
    // The roles are swapped: with the picture missing there is no result, although the mask file
    // exists.
    EXPECT_EQ(nullptr, Bitmap(manager.GetMaskedBitmap(folder.File("none.png").c_str(), picture.c_str())));
}

TEST_F(GraphicResourcesManagerTest, MouseMasksAreGreyCopies)
{
    const std::string path = Picture("mouse.png", 2, 1, {0xFFFF0000u, 0xFF00FF00u});
    Bitmap mask(manager.GetMaskBitmap(path.c_str()));
    ASSERT_NE(nullptr, mask);
    EXPECT_EQ(8, mask->GetBitsPerPixel());
    EXPECT_EQ(255 / 4, CCanvas::ByteOf(*mask, 0, 0)); // (R + 2G + B) / 4
    // Integer division: 510 / 4 = 127, while the red pixel above gives 255 / 4 = 63.
    EXPECT_EQ(2 * 255 / 4, CCanvas::ByteOf(*mask, 1, 0));
    Bitmap again(manager.GetMaskBitmap(path.c_str()));
    EXPECT_EQ(mask->GetNativeBitmap(), again->GetNativeBitmap());
    EXPECT_EQ(1, manager.GetMaskEntryCount());
    EXPECT_EQ(nullptr, Bitmap(manager.GetMaskBitmap(folder.File("none.png").c_str())));
    // A failed mask leaves no entry here, whereas failed pictures are counted.
    EXPECT_EQ(1, manager.GetMaskEntryCount());
}

TEST_F(GraphicResourcesManagerTest, AlphaMasksOnlyForTransparentPictures)
{
    const std::string opaque = Picture("opaque.png", 1, 1, {0xFF123456u});
    EXPECT_EQ(nullptr, Bitmap(manager.GetAlphaMask(opaque.c_str())));
    EXPECT_EQ(0, manager.GetMaskEntryCount()) << "an opaque picture's missing mask is not kept";

    const std::string clear = Picture("clear.png", 3, 1, {0xFF123456u, 0x80123456u, 0x00000000u});
    Bitmap mask(manager.GetAlphaMask(clear.c_str()));
    ASSERT_NE(nullptr, mask);
    EXPECT_EQ(8, mask->GetBitsPerPixel());
    EXPECT_EQ(0xFF, CCanvas::ByteOf(*mask, 0, 0));
    // The mask holds the alpha of each pixel unchanged; the colours play no part.
    EXPECT_EQ(0x80, CCanvas::ByteOf(*mask, 1, 0));
    EXPECT_EQ(0x00, CCanvas::ByteOf(*mask, 2, 0));
    EXPECT_EQ(1, manager.GetMaskEntryCount());
    Bitmap again(manager.GetAlphaMask(clear.c_str()));
    EXPECT_EQ(mask->GetNativeBitmap(), again->GetNativeBitmap());
}

TEST_F(GraphicResourcesManagerTest, APartialReleaseKeepsWhatOthersHold)
{
    const std::string held = Picture("held.png", 1, 1, {0xFF000000u});
    const std::string dropped = Picture("dropped.png", 1, 1, {0xFFFFFFFFu});
    Bitmap keep(manager.GetBitmap(held.c_str()));
    // The temporary dies at the end of the statement, so only the cache still holds this picture.
    Bitmap(manager.GetBitmap(dropped.c_str()));
    Bitmap keepMask(manager.GetMaskBitmap(held.c_str()));
    Bitmap(manager.GetMaskBitmap(dropped.c_str()));
    manager.ReleaseBitmaps(false);
    EXPECT_EQ(1, manager.GetPictureEntryCount());
    EXPECT_EQ(1, manager.GetMaskEntryCount());
    // The test and the cache. The grey mask is a bitmap of its own and adds nothing to the
    // picture's count.
    EXPECT_EQ(2, keep->GetReferenceCount());
    // What was handed out stays valid after everything is released.
    manager.ReleaseBitmaps(true);
    EXPECT_EQ(0, manager.GetPictureEntryCount());
    EXPECT_EQ(0, manager.GetMaskEntryCount());
    // The cache has let go and the test is the last holder, so the pixels can still be read below.
    EXPECT_EQ(1, keep->GetReferenceCount());
    EXPECT_EQ(0xFF000000u, CCanvas::WordOf(*keep, 0, 0));
}

TEST_F(GraphicResourcesManagerTest, CombiningWithoutTheCacheTellsAMissingMask)
{
    const std::string picture = Picture("p.png", 1, 1, {0xFF4080C0u});
    const std::string mask = Picture("m.png", 1, 1, {0xFF000000u});
    // Both flags start opposite to what the first call must write, and the second call has to turn
    // them round again.
    bool missing = true;
    bool transparent = false;
    // A static call that works without a manager, so neither p.png nor m.png gets an entry from
    // it.
    Bitmap combined(CGraphicResourcesManager::LoadMaskedBitmap(picture.c_str(), mask.c_str(), &missing, &transparent));
    EXPECT_FALSE(missing);
    EXPECT_TRUE(transparent);
    EXPECT_EQ(0u, CCanvas::WordOf(*combined, 0, 0));
    Bitmap plain(manager.CombineMaskedBitmap(picture.c_str(), folder.File("none.png").c_str(), &missing, &transparent));
    EXPECT_TRUE(missing);
    EXPECT_FALSE(transparent);
    EXPECT_EQ(0xFF4080C0u, CCanvas::WordOf(*plain, 0, 0));
    // The entries are p.png and the failed none.png, both from the second call.
    EXPECT_EQ(2, manager.GetPictureEntryCount()) << "the pair itself is never kept";
}

} // namespace
} // namespace Graphics
} // namespace Tavrel
