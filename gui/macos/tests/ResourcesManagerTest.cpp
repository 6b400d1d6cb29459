/*
 * Checks the resources manager against real PNG files and the platform's own cursors: there is one
 * instance, cursor copies share a single reference, and the kind of release decides which cached
 * pictures stay. The cases compare reference and entry counts around each step, so a leak or a
 * double release shows as a wrong number. The manager outlives each test, so the fixture empties
 * it in TearDown before deleting the temporary folder.
 */
#include <gtest/gtest.h>

#include <cairo.h>
#include <memory>
#include <string>
#include <unistd.h>

#include "gui/macos/ResourcesManager.h"
#include "platform/appkit/Services.h"
#include "platform/testing/Fixture.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::Platform;

namespace {

class ResourcesManagerTest : public Testing::CPlatformTest
{
protected:
    void SetUp() override
    {
        Testing::CPlatformTest::SetUp();
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/resources-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        CResourcesManager::GetInstance().ReleaseResources(true);
        // rmdir removes only an empty folder, so the files that Picture recorded go first.
        for (const std::string& file : m_files)
            unlink(file.c_str());
        rmdir(m_folder.c_str());
        Testing::CPlatformTest::TearDown();
    }

    // A 2 x 2 opaque picture file.
    std::string Picture(const char* name)
    {
        const std::string path = m_folder + "/" + name;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0, 1, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(surface);
        m_files.push_back(path);
        return path;
    }

private:
    std::string m_folder;
    std::vector<std::string> m_files;
};

} // namespace

TEST_F(ResourcesManagerTest, OneInstanceWithTheProcessWideFontManager)
{
    CResourcesManager& manager = CResourcesManager::GetInstance();
    EXPECT_EQ(&CResourcesManager::GetInstance(), &manager);
    EXPECT_EQ(&manager.GetFontManager(), &Graphics::GetDefaultFontManager());
}

TEST_F(ResourcesManagerTest, ASystemCursorHoldsOneReferenceOfThePlatformsCursor)
{
    NSCursor* arrow = Send<NSCursor*>(objc_getClass("NSCursor"), "arrowCursor");
    // The platform's cursor is shared, so the test compares with the count found here rather than
    // with a fixed number.
    const long before = arrow->GetRetainCount();
    ICursor* cursor = CreateSystemCursor(0);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->GetNativeCursor(), static_cast<void*>(arrow));
    EXPECT_EQ(arrow->GetRetainCount(), before + 1);
    // Copies share the reference; the last one releases it, once.
    ICursor* copy = cursor->Clone();
    delete cursor;
    EXPECT_EQ(arrow->GetRetainCount(), before + 1);
    delete copy;
    EXPECT_EQ(arrow->GetRetainCount(), before);

    std::unique_ptr<ICursor> beam(CreateSystemCursor(12));
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->GetNativeCursor(), Send<id>(objc_getClass("NSCursor"), "IBeamCursor"));
}

TEST_F(ResourcesManagerTest, CursorsFromImageFilesAreNotMadeAndNothingIsKept)
{
    CResourcesManager& manager = CResourcesManager::GetInstance();
    const std::string path = Picture("cursor.png");
    EXPECT_EQ(manager.GetCursor(path.c_str()), nullptr);
    EXPECT_EQ(manager.GetCursor(nullptr), nullptr);
    EXPECT_EQ(manager.GetCursor(""), nullptr);
    EXPECT_EQ(manager.CreateImageFileCursor(path.c_str()), nullptr);
    // The failed requests leave no empty entry in the cache.
    EXPECT_EQ(manager.GetCursorEntryCount(), 0);
}

TEST_F(ResourcesManagerTest, APartialReleaseKeepsThePicturesThatAreHeld)
{
    CResourcesManager& manager = CResourcesManager::GetInstance();
    manager.ReleaseResources(true);
    const std::string held = Picture("held.png");
    const std::string dropped = Picture("dropped.png");
    std::unique_ptr<Graphics::ISharedBitmap> kept(manager.graphicResources.GetBitmap(held.c_str()));
    ASSERT_NE(kept, nullptr);
    // Deleting the returned object gives up the caller's hold but leaves the picture cached, hence
    // a count of 2 with just one held.
    delete manager.graphicResources.GetBitmap(dropped.c_str());
    EXPECT_EQ(manager.graphicResources.GetPictureEntryCount(), 2);

    // A release with false drops the entry that nobody holds: 2 becomes 1. With true the held
    // entry goes as well, giving 0.
    manager.ReleaseResources(false);
    EXPECT_EQ(manager.graphicResources.GetPictureEntryCount(), 1);
    // The held picture is still the cached one.
    std::unique_ptr<Graphics::ISharedBitmap> again(manager.graphicResources.GetBitmap(held.c_str()));
    EXPECT_EQ(again->GetNativeBitmap(), kept->GetNativeBitmap());

    manager.ReleaseResources(true);
    EXPECT_EQ(manager.graphicResources.GetPictureEntryCount(), 0);
    // What was handed out stays valid.
    EXPECT_NE(kept->GetNativeBitmap(), nullptr);
}
