/*
 * Checks image sources against real files: a test writes files into the fixture's temporary
 * folder, opens them by path through SourceOf and looks at the source, the count or the decoded
 * pixels. File names come from Path, which also puts them on the list that the destructor removes.
 */
#include "platform/imageio/ImageIO.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

namespace {

// A temporary folder for the test's files, removed with them.
class ImageSourceTest : public ::testing::Test
{
protected:
    ImageSourceTest()
    {
        char name[] = "/tmp/tavrel-imageio-XXXXXX";
        if (::mkdtemp(name) != nullptr)
            m_folder = name;
    }
    ~ImageSourceTest() override
    {
        // The files go first, because rmdir removes just an empty folder. A name whose file was
        // never made, such as missing.png, merely makes remove fail, which is ignored.
        for (const std::string& file : m_files)
            std::remove(file.c_str());
        ::rmdir(m_folder.c_str());
    }

    const std::string& FolderPath() const { return m_folder; }

    // Records the name before the file exists, so a test that stops halfway still cleans up. The
    // result is a copy, since a later push_back may move the strings of the list.
    std::string Path(const std::string& name)
    {
        m_files.push_back(m_folder + "/" + name);
        return m_files.back();
    }

    // Writes RGBA bytes (not premultiplied) as a PNG through libpng.
    std::string WritePNG(const std::string& name, int width, int height, const std::vector<std::uint8_t>& rgba)
    {
        const std::string path = Path(name);
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = width;
        image.height = height;
        image.format = PNG_FORMAT_RGBA;
        // `rgba` must hold width x height x 4 bytes; the row stride of 0 tells libpng that the
        // rows follow each other without gaps.
        EXPECT_NE(0, png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr));
        return path;
    }

    std::string WriteBytes(const std::string& name, const std::string& bytes)
    {
        const std::string path = Path(name);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return path;
    }

    static CGImageSourceRef SourceOf(const std::string& path)
    {
        CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8);
        CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, string, kCFURLPOSIXPathStyle, false);
        CFRelease(string);
        CGImageSourceRef source = CGImageSourceCreateWithURL(url, nullptr);
        CFRelease(url);
        return source;
    }

private:
    std::string m_folder;
    std::vector<std::string> m_files;
};

// Reads the four bytes as one native word, so on a little-endian machine the bytes B, G, R, A come
// out as 0xAARRGGBB. memcpy makes no demand on alignment.
std::uint32_t WordAt(CGImageRef image, int x, int y)
{
    const unsigned char* data = static_cast<const unsigned char*>(CGDataProviderGetBytePtr(CGImageGetDataProvider(image)));
    std::uint32_t word;
    std::memcpy(&word, data + y * CGImageGetBytesPerRow(image) + 4 * x, 4);
    return word;
}

TEST_F(ImageSourceTest, PNGContentIsReadWhateverTheName)
{
    for (const char* name : {"picture.jpg", "picture", "picture.png"})
    {
        const std::string path = WritePNG(name, 2, 1, {255, 0, 64, 128, 10, 20, 30, 255});
        CGImageSourceRef source = SourceOf(path);
        ASSERT_NE(nullptr, source) << name;
        EXPECT_EQ(1u, CGImageSourceGetCount(source));
        CGImageRef image = CGImageSourceCreateImageAtIndex(source, 0, nullptr);
        // Released before the pixels are looked at, which shows that the image does not lean on
        // the source.
        CFRelease(source);
        ASSERT_NE(nullptr, image) << name;
        EXPECT_EQ(2u, CGImageGetWidth(image));
        EXPECT_EQ(1u, CGImageGetHeight(image));
        EXPECT_EQ(32u, CGImageGetBitsPerPixel(image));
        EXPECT_EQ(kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst, CGImageGetBitmapInfo(image));
        // Premultiplied: R (255 x 128 + 127) / 255 = 128, B (64 x 128 + 127) / 255 = 32.
        EXPECT_EQ(0x80800020u, WordAt(image, 0, 0));
        EXPECT_EQ(0xFF0A141Eu, WordAt(image, 1, 0));
        CGImageRelease(image);
    }
}

TEST_F(ImageSourceTest, OtherContentHasNoImage)
{
    // Two of the cases carry the PNG signature, so they pass the content test and must fail inside
    // libpng: one ends after the 8 signature bytes, the other after a chunk header that promises
    // 13 bytes of data.
    const std::string cases[] = {"GIF89a not a picture", std::string("\x89PNG\r\n\x1a\n", 8),
                                 std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), ""};
    int i = 0;
    for (const std::string& bytes : cases)
    {
        CGImageSourceRef source = SourceOf(WriteBytes("file" + std::to_string(i++), bytes));
        ASSERT_NE(nullptr, source) << "a readable file has a source";
        EXPECT_EQ(nullptr, CGImageSourceCreateImageAtIndex(source, 0, nullptr)) << i;
        CFRelease(source);
    }
    EXPECT_EQ(nullptr, SourceOf(Path("missing.png"))) << "a missing file has none";
    EXPECT_EQ(nullptr, CGImageSourceCreateWithURL(nullptr, nullptr));
    EXPECT_EQ(0u, CGImageSourceGetCount(nullptr));
}

// A pipe would wait for a writer and a device never end; a file beyond the
// limit is not read into memory.
TEST_F(ImageSourceTest, OnlyRegularFilesWithinTheSizeLimitHaveASource)
{
    const std::string pipe = Path("pipe.png");
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    const std::string huge = WriteBytes("huge.png", "");
    ASSERT_EQ(0, ::truncate(huge.c_str(), static_cast<off_t>(kCGImageSourceMaxFileBytes) + 1));
    const std::string fits = WritePNG("fits.png", 1, 1, {1, 2, 3, 255});
    for (const std::string& path : {pipe, std::string("/dev/zero"), FolderPath(), huge})
        EXPECT_EQ(nullptr, SourceOf(path)) << path;
    // A small picture from the same folder does open, so the nulls above come from the kind or the
    // size of the file.
    CGImageSourceRef source = SourceOf(fits);
    EXPECT_NE(nullptr, source);
    if (source != nullptr)
        CFRelease(source);
}

TEST_F(ImageSourceTest, OnlyPictureZeroExists)
{
    CGImageSourceRef source = SourceOf(WritePNG("one.png", 1, 1, {1, 2, 3, 255}));
    EXPECT_EQ(nullptr, CGImageSourceCreateImageAtIndex(source, 1, nullptr));
    CFRelease(source);
}

// At 16385 x 1 the picture is one pixel too wide. The count looks at the signature alone and still
// says 1; the refusal comes from the size test while decoding.
TEST_F(ImageSourceTest, PicturesLargerThanTheLimitAreRefused)
{
    std::vector<std::uint8_t> wide((kCGImageSourceMaxSide + 1) * 4, 255);
    CGImageSourceRef source = SourceOf(WritePNG("wide.png", static_cast<int>(kCGImageSourceMaxSide + 1), 1, wide));
    EXPECT_EQ(1u, CGImageSourceGetCount(source));
    EXPECT_EQ(nullptr, CGImageSourceCreateImageAtIndex(source, 0, nullptr));
    CFRelease(source);
}

} // namespace
