/*
 * Follows a font from its description to the platform font built from it and on to the text drawn
 * with it. Descriptions are tested for when they notify and when they count as equal, which
 * decides whether CopyFrom changes anything. CFont builds its platform font on first use and again
 * after a change, and retain counts show who owns each reference. Later tests cover the fonts
 * shared by the whole process and compare text widths with those of a face selected directly.
 */
#include "graphics/Font.h"

#include <memory>
#include <ostream>
#include <string>

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "graphics/CairoDrawSurface.h"
#include "graphics/FontManager.h"
#include "graphics/tests/support/Probe.h"

namespace Tavrel {
namespace Graphics {
namespace {

using Testing::CairoOf;
using Testing::CCanvas;

// Counts the changed events of a description.
struct CChangeCounter
{
    // Connects in the body, once both members exist. The counter keeps a reference, so the
    // description must outlive it, and it counts changes to that one object and not to copies.
    explicit CChangeCounter(const CFontDescription& description) : m_description(description)
    {
        m_description.GetChangedEvent().Connect(m_command);
    }
    // Disconnecting first keeps the description from calling a counter that no longer exists.
    ~CChangeCounter() { m_description.GetChangedEvent().DisconnectAll(&m_command); }
    void Count() { ++count; }

    int count = 0;

private:
    const CFontDescription& m_description;
    // The command holds this counter's address, so a counter must stay where it was created.
    Core::TCommand<CChangeCounter> m_command{this, &CChangeCounter::Count};
};

CFontDescription Describe(const char* family, int size, int sizeMode, int weight = 400, bool italic = false)
{
    CFontDescription description;
    description.SetFamilyName(family);
    description.SetSize(size, sizeMode);
    description.SetWeight(weight);
    description.SetItalic(italic);
    return description;
}

// The name comes from a Copy function, so this code owns it and must release it. The text is
// copied into the string before that happens.
std::string FamilyOf(CTFontRef font)
{
    CFStringRef family = CTFontCopyFamilyName(font);
    std::string text = family != nullptr ? CFStringGetCStringPtr(family, kCFStringEncodingUTF8) : "";
    if (family != nullptr)
        CFRelease(family);
    return text;
}

// --- Descriptions ---------------------------------------------------------------------

TEST(FontDescriptionTest, StartsAsThePlainDefault)
{
    const CFontDescription d;
    EXPECT_STREQ("", d.GetFamilyName());
    EXPECT_EQ(0, d.GetSize());
    EXPECT_EQ(1, d.GetSizeMode());
    EXPECT_EQ(1, d.GetQuality());
    EXPECT_EQ(400, d.GetWeight());
    EXPECT_FALSE(d.IsItalic());
    EXPECT_FALSE(d.IsUnderline());
    EXPECT_FALSE(d.HasExtraStyle());
}

struct SetterCase
{
    const char* name;
    void (*set)(IFontDescription&);
    int notifications;
};

void PrintTo(const SetterCase& c, std::ostream* os) { *os << c.name; }

class FontDescriptionSetterTest : public ::testing::TestWithParam<SetterCase>
{
};

// Each case starts from "Sans" 12 points, quality 1, weight 400.
TEST_P(FontDescriptionSetterTest, NotifiesOnlyAChange)
{
    CFontDescription d = Describe("Sans", 12, 1);
    CChangeCounter counter(d);
    GetParam().set(d);
    EXPECT_EQ(GetParam().notifications, counter.count);
    // The value is now already in place, so a second identical call must add nothing, even in the
    // cases where the first one notified.
    GetParam().set(d);
    EXPECT_EQ(GetParam().notifications, counter.count) << "setting the same value again";
}

// A size is compared together with its mode: 12 pixels after 12 points is a change, though the
// number is the same. Setters report any stored difference, including quality and underline, which
// FontsEqual ignores.
INSTANTIATE_TEST_SUITE_P(
    Setters, FontDescriptionSetterTest,
    ::testing::Values(SetterCase{"same family", [](IFontDescription& d) { d.SetFamilyName("Sans"); }, 0},
                      SetterCase{"other family", [](IFontDescription& d) { d.SetFamilyName("Serif"); }, 1},
                      SetterCase{"same size and mode", [](IFontDescription& d) { d.SetSize(12, 1); }, 0},
                      SetterCase{"same size in pixels", [](IFontDescription& d) { d.SetSize(12, 0); }, 1},
                      SetterCase{"other size", [](IFontDescription& d) { d.SetSize(13, 1); }, 1},
                      SetterCase{"same quality", [](IFontDescription& d) { d.SetQuality(1); }, 0},
                      SetterCase{"quality", [](IFontDescription& d) { d.SetQuality(3); }, 1},
                      SetterCase{"weight", [](IFontDescription& d) { d.SetWeight(700); }, 1},
                      SetterCase{"italic", [](IFontDescription& d) { d.SetItalic(true); }, 1},
                      SetterCase{"underline", [](IFontDescription& d) { d.SetUnderline(true); }, 1},
                      SetterCase{"extra style", [](IFontDescription& d) { d.SetExtraStyle(true); }, 1}));

struct EqualityCase
{
    const char* name;
    CFontDescription (*other)();
    bool equal;
};

void PrintTo(const EqualityCase& c, std::ostream* os) { *os << c.name; }

class FontEqualityTest : public ::testing::TestWithParam<EqualityCase>
{
};

// Against "Helvetica" 12 points, weight 400, upright.
TEST_P(FontEqualityTest, FamilySizeWeightAndSlantDecide)
{
    const CFontDescription base = Describe("Helvetica", 12, 1);
    const CFontDescription other = GetParam().other();
    EXPECT_EQ(GetParam().equal, FontsEqual(base, other));
    // Equality must not depend on the order of the arguments, even when one size is in pixels and
    // the other in points.
    EXPECT_EQ(GetParam().equal, FontsEqual(other, base));
    // CopyFrom copies, and notifies, exactly when they differ.
    CFontDescription target(base);
    CChangeCounter counter(target);
    target.CopyFrom(other);
    EXPECT_EQ(GetParam().equal ? 0 : 1, counter.count);
    // When the two are equal, nothing is copied, not even the fields that differ. A source of
    // quality 3 leaves the target at its old quality, and one of 16 pixels leaves it in points.
    EXPECT_EQ(GetParam().equal ? base.GetQuality() : other.GetQuality(), target.GetQuality());
    EXPECT_EQ(GetParam().equal ? base.GetSizeMode() : other.GetSizeMode(), target.GetSizeMode());
}

// Sizes are compared in points, as pixels times three quarters, rounded up. So 15 and 16 pixels
// both match 12 points, 17 becomes 13, and 12 pixels is only 9. The family name is compared with
// regard to case.
INSTANTIATE_TEST_SUITE_P(
    Pairs, FontEqualityTest,
    ::testing::Values(
        EqualityCase{"16 pixels", [] { return Describe("Helvetica", 16, 0); }, true},
        EqualityCase{"15 pixels", [] { return Describe("Helvetica", 15, 0); }, true}, // ceil(11.25)
        EqualityCase{"17 pixels", [] { return Describe("Helvetica", 17, 0); }, false}, // ceil(12.75)
        EqualityCase{"12 pixels", [] { return Describe("Helvetica", 12, 0); }, false},
        EqualityCase{"quality 3",
                     [] {
                         CFontDescription d = Describe("Helvetica", 12, 1);
                         d.SetQuality(3);
                         return d;
                     },
                     true},
        EqualityCase{"underlined",
                     [] {
                         CFontDescription d = Describe("Helvetica", 12, 1);
                         d.SetUnderline(true);
                         return d;
                     },
                     true},
        EqualityCase{"bold", [] { return Describe("Helvetica", 12, 1, 700); }, false},
        EqualityCase{"italic", [] { return Describe("Helvetica", 12, 1, 400, true); }, false},
        EqualityCase{"family case", [] { return Describe("helvetica", 12, 1); }, false}));

TEST(FontDescriptionTest, CopiesKeepTheirOwnListeners)
{
    CFontDescription original = Describe("Sans", 10, 1);
    CChangeCounter counter(original);
    CFontDescription copy(original);
    // Listeners are not copied along with the values, so changing the copy must not reach the
    // counter on the original.
    copy.SetWeight(700);
    EXPECT_EQ(0, counter.count);
    EXPECT_STREQ("Sans", copy.GetFamilyName());
    EXPECT_EQ(10, copy.GetSize());
}

// --- Platform fonts from descriptions -------------------------------------------------

struct PlatformFontCase
{
    const char* name;
    CFontDescription (*description)();
    // When this is false, no font is expected, and the three fields after it are not looked at.
    bool made;
    const char* family;
    double points;
    CTFontSymbolicTraits traits;
};

void PrintTo(const PlatformFontCase& c, std::ostream* os) { *os << c.name; }

class CreateFontFromDescriptionTest : public ::testing::TestWithParam<PlatformFontCase>
{
};

TEST_P(CreateFontFromDescriptionTest, MatchesTheShippedFaces)
{
    const PlatformFontCase& c = GetParam();
    CTFontRef font = Quartz::CreateFontFromDescription(c.description());
    // This has to stop the test on a mismatch, because the checks below would otherwise pass a
    // null font to Core Text.
    ASSERT_EQ(c.made, font != nullptr);
    if (font == nullptr)
        return;
    EXPECT_EQ(c.family, FamilyOf(font));
    EXPECT_EQ(c.points, CTFontGetSize(font));
    // The traits are compared as a whole, so an extra trait fails the case just as a missing one
    // does.
    EXPECT_EQ(c.traits, CTFontGetSymbolicTraits(font));
    EXPECT_EQ(1, CFGetRetainCount(font)) << "the plain font a copy replaced is released";
    CFRelease(font);
}

// Styles are applied as a copy of the plain font, and where no face has them the plain font is
// kept. An unknown family still gives a font, but a name with the byte 0xFF gives none, since that
// byte cannot occur in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, CreateFontFromDescriptionTest,
    ::testing::Values(
        PlatformFontCase{"16 px bold becomes the bold copy of a 12 pt font",
                         [] { return Describe("Helvetica", 16, 0, 700); }, true, "DejaVu Sans", 12, kCTFontBoldTrait},
        PlatformFontCase{"known family", [] { return Describe("DejaVu Serif", 10, 1); }, true, "DejaVu Serif", 10, 0},
        PlatformFontCase{"generic family", [] { return Describe("monospace", 9, 1, 700); }, true, "DejaVu Sans Mono",
                         9, kCTFontBoldTrait},
        PlatformFontCase{"an unknown family falls back", [] { return Describe("No Such Family", 11, 1); }, true,
                         "DejaVu Sans", 11, 0},
        PlatformFontCase{"no italic face: the plain font stays",
                         [] { return Describe("DejaVu Sans", 14, 1, 400, true); }, true, "DejaVu Sans", 14, 0},
        PlatformFontCase{"bold italic cannot be had: plain", [] { return Describe("DejaVu Sans", 14, 1, 700, true); },
                         true, "DejaVu Sans", 14, 0},
        PlatformFontCase{"weight 600 is not bold", [] { return Describe("DejaVu Sans", 14, 1, 600); }, true,
                         "DejaVu Sans", 14, 0},
        PlatformFontCase{"size 0 gets the default size", [] { return Describe("DejaVu Sans", 0, 0); }, true,
                         "DejaVu Sans", 12, 0},
        PlatformFontCase{"a name that is not UTF-8", [] { return Describe("Bad \xff name", 12, 1); }, false, "", 0,
                         0}));

TEST(PlatformFontTest, DescriptionsComeBackFromPlatformFonts)
{
    // An unknown family at 16 pixels and weight 700 becomes the fallback family at 12 points in
    // bold. The description read back must report what the platform font is, not what was asked
    // for.
    CTFontRef font = Quartz::CreateFontFromDescription(Describe("Whatever", 16, 0, 700));
    CFontDescription d;
    // Underline and quality are first set to values the result must not have, which shows that the
    // call overwrites them instead of leaving them alone.
    d.SetUnderline(true);
    d.SetQuality(3);
    Quartz::GetDescriptionFromFont(font, d);
    EXPECT_STREQ("DejaVu Sans", d.GetFamilyName());
    EXPECT_EQ(12, d.GetSize());
    EXPECT_EQ(1, d.GetSizeMode());
    EXPECT_EQ(700, d.GetWeight());
    EXPECT_EQ(2, d.GetQuality());
    EXPECT_FALSE(d.IsItalic());
    EXPECT_FALSE(d.IsUnderline());
    EXPECT_EQ(12.0, Quartz::GetFontSize(font, nullptr));
    EXPECT_EQ(0.0, Quartz::GetFontSize(nullptr, nullptr));
    CFRelease(font);
}

TEST(PlatformFontTest, PixelsBecomePointsRoundedUp)
{
    // The pairs are pixels and points. One pixel is 0.75 and rounds up to 1, 17 are 12.75 and
    // become 13, while 4 and -4 convert exactly to 3 and -3.
    const int cases[][2] = {{0, 0}, {1, 1}, {15, 12}, {16, 12}, {17, 13}, {4, 3}, {-4, -3}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], Quartz::PixelsToPoints(c[0])) << c[0] << " pixels";
}

// --- Plain fonts ----------------------------------------------------------------------

TEST(CFontTest, DetachingTwiceGivesTheFontThenNothing)
{
    CFont font(Describe("DejaVu Sans", 12, 1));
    // Detaching hands the font's reference to the caller, who must release it.
    CTFontRef first = font.DetachNativeFont();
    ASSERT_NE(nullptr, first);
    // The description has not changed since the font was built, so the second call finds nothing
    // to hand over and does not build another.
    EXPECT_EQ(nullptr, font.DetachNativeFont());
    EXPECT_EQ(1, CFGetRetainCount(first)) << "the caller's reference only";
    CFRelease(first);
    // A change makes the next use build again.
    font.GetDescription().SetSize(20, 1);
    CTFontRef rebuilt = font.DetachNativeFont();
    ASSERT_NE(nullptr, rebuilt);
    EXPECT_EQ(20, CTFontGetSize(rebuilt));
    CFRelease(rebuilt);
}

TEST(CFontTest, AChangedDescriptionReleasesTheOldPlatformFont)
{
    CFont font(Describe("DejaVu Sans", 12, 1));
    CTFontRef old = font.GetNativeFont();
    // The extra reference keeps the old font alive, so its count can be read later and its address
    // cannot be reused by the new font, which would upset the comparison below.
    CFRetain(old);
    EXPECT_EQ(old, font.GetNativeFont()) << "built once";
    // Any change leads to a rebuild, even this one, although the family has no italic face and the
    // result looks the same.
    font.GetDescription().SetItalic(true);
    CTFontRef fresh = font.GetNativeFont();
    EXPECT_NE(old, fresh);
    EXPECT_EQ(1, CFGetRetainCount(old)) << "only the test's reference is left";
    CFRelease(old);
}

TEST(CFontTest, AdoptsAPlatformFontAndItsDescription)
{
    // The caller owns the reference this returns, which is why the test ends with a release of its
    // own.
    CTFontRef system = GetSystemUIFont();
    const CFIndex before = CFGetRetainCount(system);
    CFRetain(system);
    {
        CFont font(system); // takes over the reference just added
        EXPECT_EQ(system, font.GetNativeFont()) << "a font made from a platform font is built";
        EXPECT_STREQ("DejaVu Sans", font.GetDescription().GetFamilyName());
        EXPECT_EQ(13, font.GetDescription().GetSize());
        EXPECT_EQ(2, font.GetDescription().GetQuality());
        EXPECT_EQ(400, font.GetDescription().GetWeight());
        EXPECT_EQ(13.0, font.GetPixelSize(nullptr));
    }
    // The font has released the reference it took over, and no other, so the count is back where
    // it was before the retain.
    EXPECT_EQ(before, CFGetRetainCount(system));
    CFRelease(system);
}

TEST(CFontTest, ANullPlatformFontResetsTheDescription)
{
    CFont font(Describe("DejaVu Serif", 30, 1, 700));
    font.SetNativeFont(nullptr);
    // Nothing of the old description remains: name, size and weight return to the values of a new
    // one.
    EXPECT_STREQ("", font.GetDescription().GetFamilyName());
    EXPECT_EQ(0, font.GetDescription().GetSize());
    EXPECT_EQ(400, font.GetDescription().GetWeight());
    // The missing font counts as the current result. The empty description is not used to build a
    // fallback font.
    EXPECT_EQ(nullptr, font.GetNativeFont()) << "built: nothing until the description changes";
}

TEST(CFontTest, ClonesCarryTheDescriptionAndBuildTheirOwnFont)
{
    CFont font(Describe("DejaVu Sans Mono", 9, 1, 700));
    std::unique_ptr<IFont> clone(font.Clone());
    ASSERT_NE(nullptr, dynamic_cast<CFont*>(clone.get()));
    EXPECT_TRUE(FontsEqual(font.GetDescription(), clone->GetDescription()));
    // Both fonts are alive at this point, so different addresses mean two separate platform fonts
    // made from equal descriptions.
    EXPECT_NE(font.GetNativeFont(), clone->GetNativeFont());
    EXPECT_EQ(kCTFontBoldTrait, CTFontGetSymbolicTraits(clone->GetNativeFont()));
}

// --- Process-wide fonts ---------------------------------------------------------------

TEST(ProcessFontsTest, TheSystemFontIsDejaVuSansAt13Points)
{
    CTFontRef a = GetSystemUIFont();
    CTFontRef b = GetSystemUIFont();
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, b);
    EXPECT_EQ("DejaVu Sans", FamilyOf(a));
    EXPECT_EQ(13, CTFontGetSize(a));
    // Each call handed out a reference of its own to the same font. Releasing one lowers the count
    // by exactly one and leaves the other valid.
    const CFIndex count = CFGetRetainCount(a);
    CFRelease(a);
    EXPECT_EQ(count - 1, CFGetRetainCount(b));
    CFRelease(b);
}

TEST(ProcessFontsTest, TheDefaultFontDescribesTheSystemFont)
{
    IFont& font = GetDefaultFont();
    EXPECT_EQ(&font, &GetDefaultFont());
    // The default description is the one inside the default font and not a copy, so the two cannot
    // drift apart.
    EXPECT_EQ(&font.GetDescription(), &GetDefaultFontDescription());
    EXPECT_STREQ("DejaVu Sans", font.GetDescription().GetFamilyName());
    EXPECT_EQ(13, font.GetDescription().GetSize());
    EXPECT_EQ(1, font.GetDescription().GetSizeMode());
    EXPECT_NE(nullptr, font.GetNativeFont());
    EXPECT_NE(nullptr, dynamic_cast<CSharedFont*>(&font));
}

TEST(ProcessFontsTest, AFontFileIsAddedOnceAndAnythingElseIsRefused)
{
    const char* const dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf";
    EXPECT_TRUE(RegisterFontFile(dejaVu));
    // Removing the file must leave it possible to add it again, which the next line tries.
    UnregisterFontFile(dejaVu);
    EXPECT_TRUE(RegisterFontFile(dejaVu)) << "again";
    // A null path, an empty one, a missing file and a readable file that holds no font must all
    // return false.
    EXPECT_FALSE(RegisterFontFile(nullptr));
    EXPECT_FALSE(RegisterFontFile(""));
    EXPECT_FALSE(RegisterFontFile("/no/such/font.ttf"));
    EXPECT_FALSE(RegisterFontFile("/proc/self/status")) << "no font face in it";
}

// The font library would wait on a pipe for a writer and read a device
// without end: neither is handed to it.
TEST(ProcessFontsTest, AFontFileThatIsNoRegularFileIsRefusedUnread)
{
    Testing::CTemporaryFolder folder;
    const std::string pipe = folder.File("font.ttf");
    // The pipe has a font file's name, so a check of the extension alone would let it through.
    // Opening it for reading would block, because nothing ever writes to it.
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    EXPECT_FALSE(RegisterFontFile(pipe.c_str()));
    EXPECT_FALSE(RegisterFontFile("/dev/zero"));
    // A folder exists and can be opened, but it is not a regular file either.
    EXPECT_FALSE(RegisterFontFile(folder.GetPath().c_str()));
    ::unlink(pipe.c_str());
}

// --- Drawing with fonts ---------------------------------------------------------------

double WidthWithFont(IFont& font, const char* text)
{
    // Each measurement gets a new canvas, so no font carries over from one to the next. Its size
    // does not matter, since nothing is drawn.
    CCanvas canvas(4, 4);
    canvas->GetFont().SetFont(&font);
    return canvas->GetFont().GetTextSize(text, 1).width;
}

double WidthWithFace(const char* family, FontWeight weight, double size, const char* text)
{
    // Selects the face through cairo's own family, slant and weight, which gives a width to
    // compare with that does not involve a font description.
    CCanvas canvas(4, 4);
    canvas->GetFont().SelectFontFace(family, kFontSlantNormal, weight);
    canvas->GetFont().SetFontSize(size);
    return canvas->GetFont().GetTextSize(text, 1).width;
}

TEST(FontDrawingTest, AFontDrawsItsFaceAtItsPointSize)
{
    CFont regular(Describe("DejaVu Sans", 16, 0));
    CFont bold(Describe("DejaVu Sans", 16, 0, 700));
    const char* text = "Frequency 440 Hz";
    // The description asks for 16 pixels, which is 12 points, so the width must equal that of the
    // face selected directly at size 12.
    EXPECT_EQ(WidthWithFace("DejaVu Sans", kFontWeightNormal, 12, text), WidthWithFont(regular, text));
    EXPECT_EQ(WidthWithFace("DejaVu Sans", kFontWeightBold, 12, text), WidthWithFont(bold, text));
    // Guards against both fonts falling back to the same face, in which case the bold text would
    // be no wider.
    EXPECT_GT(WidthWithFont(bold, text), WidthWithFont(regular, text));
}

TEST(FontDrawingTest, APlatformFontDrawsWithSubpixelQuality)
{
    CCanvas canvas(4, 4);
    CTFontRef font = Quartz::CreateFontFromDescription(Describe("DejaVu Serif", 20, 1));
    // CTFontRef points to const data while the setter takes a plain void pointer, so the const has
    // to be cast away.
    canvas->GetFont().SetNativeFont(const_cast<void*>(static_cast<const void*>(font)));
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_get_font_options(CairoOf(*canvas), options);
    EXPECT_EQ(CAIRO_ANTIALIAS_SUBPIXEL, cairo_font_options_get_antialias(options));
    cairo_font_options_destroy(options);
    cairo_matrix_t matrix;
    cairo_get_font_matrix(CairoOf(*canvas), &matrix);
    // The scale in cairo's font matrix is the font size, so it must equal the platform font's 20
    // points.
    EXPECT_EQ(20.0, matrix.xx);
    EXPECT_EQ(WidthWithFace("DejaVu Serif", kFontWeightNormal, 20, "Serif"),
              canvas->GetFont().GetTextSize("Serif", 1).width);
    // The test still owns the reference from the create call and gives it up only after the last
    // measurement.
    CFRelease(font);
}

} // namespace
} // namespace Graphics
} // namespace Tavrel
