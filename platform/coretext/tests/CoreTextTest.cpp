/*
 * Checks the font functions against the DejaVu faces that the project's configuration ships. Two
 * tables drive the tests for names and for trait copies; single tests cover the system font, null
 * arguments and the face that cairo ends up drawing with. FontNamed and FamilyOf do the string
 * conversions and release their strings, so a test only has to release its fonts.
 */
#include "platform/coretext/CoreText.h"

#include <ostream>
#include <string>

#include <cairo.h>
#include <gtest/gtest.h>

#include "platform/coregraphics/CairoQuartz.h"

namespace {

// cairo keeps the faces it resolved until its static data is reset.
class CCairoReset : public ::testing::Environment
{
public:
    // A global environment is torn down after the last test, when the tests have released their
    // cairo objects; the reset must not run while any are still in use.
    void TearDown() override { cairo_debug_reset_static_data(); }
};

// The variable exists so that the registration runs during static initialisation, before the tests
// start. GoogleTest owns the environment and deletes it.
const ::testing::Environment* const kCairoReset = ::testing::AddGlobalTestEnvironment(new CCairoReset);

std::string FamilyOf(CTFontRef font)
{
    CFStringRef family = CTFontCopyFamilyName(font);
    // The characters belong to the CFString, so they are copied before the release below. A null
    // family reads as empty text.
    std::string text = family != nullptr ? CFStringGetCStringPtr(family, kCFStringEncodingUTF8) : "";
    if (family != nullptr)
        CFRelease(family);
    return text;
}

CTFontRef FontNamed(const char* name, CGFloat size)
{
    CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
    CTFontRef font = CTFontCreateWithName(string, size, nullptr);
    // The font has its own copy of the family it matched and does not need the name any more.
    CFRelease(string);
    return font;
}

// `name` and `size` are what is asked for; `family` and `points` are what the font must answer.
struct NameCase
{
    const char* name;
    CGFloat size;
    const char* family;
    CGFloat points;
};

// GoogleTest finds this by the argument's namespace, so it must stay beside the struct. Without it
// a failing case would be shown as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class FontByNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(FontByNameTest, TheFamilyIsTheMatchedOne)
{
    CTFontRef font = FontNamed(GetParam().name, GetParam().size);
    ASSERT_NE(nullptr, font);
    // One side is a std::string, so this compares text and not pointers.
    EXPECT_EQ(GetParam().family, FamilyOf(font));
    EXPECT_EQ(GetParam().points, CTFontGetSize(font));
    // Creation by name asks for a regular, upright face.
    EXPECT_EQ(0u, CTFontGetSymbolicTraits(font));
    CFRelease(font);
}

// The rows cover exact names, the alias serif that leads to DejaVu Serif, an unknown family that
// falls back to DejaVu Sans, and a size of 0 that becomes 12.
INSTANTIATE_TEST_SUITE_P(Names, FontByNameTest,
                         ::testing::Values(NameCase{"DejaVu Sans", 12, "DejaVu Sans", 12},
                                           NameCase{"DejaVu Serif", 9.5f, "DejaVu Serif", 9.5f},
                                           NameCase{"DejaVu Sans Mono", 30, "DejaVu Sans Mono", 30},
                                           NameCase{"serif", 10, "DejaVu Serif", 10},
                                           NameCase{"Helvetica", 12, "DejaVu Sans", 12},
                                           NameCase{"", 12, "DejaVu Sans", 12},
                                           NameCase{"DejaVu Sans", 0, "DejaVu Sans", 12}));

// `value` and `mask` go to the copy call. `traits` is compared only when `made` is true, so its 0
// in the refused rows is never looked at.
struct TraitCase
{
    const char* family;
    CTFontSymbolicTraits value;
    CTFontSymbolicTraits mask;
    bool made;
    CTFontSymbolicTraits traits;
};

void PrintTo(const TraitCase& c, std::ostream* os) { *os << c.family << " value " << c.value << " mask " << c.mask; }

class TraitCopyTest : public ::testing::TestWithParam<TraitCase>
{
};

// The configuration ships bold faces and no italic ones.
TEST_P(TraitCopyTest, OnlyShippedFacesAreMade)
{
    // 11 is neither of the default sizes, 12 and 13, so a copy that took a default instead of the
    // font's own size would show.
    CTFontRef plain = FontNamed(GetParam().family, 11);
    CTFontRef copy = CTFontCreateCopyWithSymbolicTraits(plain, 0, nullptr, GetParam().value, GetParam().mask);
    ASSERT_EQ(GetParam().made, copy != nullptr);
    if (copy != nullptr)
    {
        EXPECT_EQ(GetParam().traits, CTFontGetSymbolicTraits(copy));
        EXPECT_EQ(11, CTFontGetSize(copy)) << "size 0 keeps the font's";
        EXPECT_EQ(FamilyOf(plain), FamilyOf(copy));
        // And back to plain from the bold copy.
        CTFontRef back = CTFontCreateCopyWithSymbolicTraits(copy, 20, nullptr, 0, kCTFontBoldTrait);
        // For a bold copy the call clears the bit, (2 & ~2) | (0 & 2) = 0, and the regular face is
        // matched anew. In the row with mask 0 the copy is already plain, so this takes the path
        // that shares the pattern.
        ASSERT_NE(nullptr, back);
        EXPECT_EQ(0u, CTFontGetSymbolicTraits(back));
        EXPECT_EQ(20, CTFontGetSize(back));
        CFRelease(back);
        CFRelease(copy);
    }
    CFRelease(plain);
}

// The two refused rows ask for traits 1 and 3. A bold face exists for the second, but it lacks the
// slant, and one matching bit is not enough.
INSTANTIATE_TEST_SUITE_P(
    Traits, TraitCopyTest,
    ::testing::Values(TraitCase{"DejaVu Sans", kCTFontBoldTrait, kCTFontBoldTrait, true, kCTFontBoldTrait},
                      TraitCase{"DejaVu Serif", kCTFontBoldTrait, kCTFontBoldTrait, true, kCTFontBoldTrait},
                      TraitCase{"DejaVu Sans Mono", kCTFontBoldTrait, kCTFontBoldTrait, true, kCTFontBoldTrait},
                      TraitCase{"DejaVu Sans", kCTFontItalicTrait, kCTFontItalicTrait, false, 0},
                      TraitCase{"DejaVu Serif", kCTFontItalicTrait | kCTFontBoldTrait,
                                kCTFontItalicTrait | kCTFontBoldTrait, false, 0},
                      // Outside the mask the value does not count.
                      TraitCase{"DejaVu Sans", kCTFontItalicTrait | kCTFontBoldTrait, kCTFontBoldTrait, true,
                                kCTFontBoldTrait},
                      TraitCase{"DejaVu Sans", 0, 0, true, 0}));

TEST(CoreTextTest, TheSystemFontIsDejaVuSans13)
{
    CTFontRef font = CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, 0, nullptr);
    ASSERT_NE(nullptr, font);
    EXPECT_EQ("DejaVu Sans", FamilyOf(font));
    // 13 and not 12: the interface font has a default of its own.
    EXPECT_EQ(13, CTFontGetSize(font));
    CFRelease(font);
    CTFontRef larger = CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, 18, nullptr);
    EXPECT_EQ(18, CTFontGetSize(larger));
    CFRelease(larger);
    // Type 0 is refused before size or language matter.
    EXPECT_EQ(nullptr, CTFontCreateUIFontForLanguage(0, 0, nullptr));
}

TEST(CoreTextTest, NullIsRefusedEverywhere)
{
    EXPECT_EQ(nullptr, CTFontCreateWithName(nullptr, 12, nullptr));
    EXPECT_EQ(nullptr, CTFontCreateCopyWithSymbolicTraits(nullptr, 0, nullptr, 0, 0));
    EXPECT_EQ(nullptr, CTFontCopyFamilyName(nullptr));
    EXPECT_EQ(0, CTFontGetSize(nullptr));
    EXPECT_EQ(0u, CTFontGetSymbolicTraits(nullptr));
    // Starts as a non-null value, its own address, so that the check below can tell whether the
    // call cleared it even though the font is null.
    const void* attributes = &attributes;
    EXPECT_EQ(nullptr, CTFontCopyGraphicsFont(nullptr, &attributes));
    EXPECT_EQ(nullptr, attributes);
}

// The same text at the same size measures alike through a font's graphics
// font and through cairo's own selection of the family; bold is wider.
double Advance(cairo_font_face_t* face, const char* family, cairo_font_weight_t weight)
{
    // Nothing is drawn; the surface only gives cairo a context to measure in, so its size does not
    // matter.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(surface);
    // A given face wins, and `family` and `weight` are then ignored.
    if (face != nullptr)
        cairo_set_font_face(cr, face);
    else
        cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, weight);
    // Both ways of choosing the face share this size, so their advances can be compared directly.
    cairo_set_font_size(cr, 15);
    cairo_text_extents_t e;
    cairo_text_extents(cr, "Distortion", &e);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return e.x_advance;
}

TEST(CoreTextTest, GraphicsFontsDrawTheMatchedFace)
{
    CTFontRef plain = FontNamed("DejaVu Serif", 15);
    CTFontRef bold = CTFontCreateCopyWithSymbolicTraits(plain, 0, nullptr, kCTFontBoldTrait, kCTFontBoldTrait);
    double advances[2] = {0, 0};
    int i = 0;
    // The order fixes the indices: advances[0] is the plain font's, advances[1] the bold one's.
    for (CTFontRef font : {plain, bold})
    {
        CGFontRef graphicsFont = CTFontCopyGraphicsFont(font, nullptr);
        ASSERT_NE(nullptr, graphicsFont);
        cairo_font_face_t* face = Tavrel::Platform::CreateQuartzFontFaceForCGFont(graphicsFont);
        // Released before measuring, so the cairo face has to work without the caller's reference.
        CGFontRelease(graphicsFont);
        ASSERT_NE(nullptr, face);
        advances[i++] = Advance(face, nullptr, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_font_face_destroy(face);
    }
    // Exact equality is meant: the same face at the same size with the same options goes through
    // the same arithmetic.
    EXPECT_EQ(Advance(nullptr, "DejaVu Serif", CAIRO_FONT_WEIGHT_NORMAL), advances[0]);
    EXPECT_EQ(Advance(nullptr, "DejaVu Serif", CAIRO_FONT_WEIGHT_BOLD), advances[1]);
    // If the bold request had ended at the regular face on both routes, the two comparisons above
    // would still pass; this one would not.
    EXPECT_GT(advances[1], advances[0]);
    EXPECT_EQ(nullptr, Tavrel::Platform::CreateQuartzFontFaceForCGFont(nullptr));
    CFRelease(bold);
    CFRelease(plain);
}

} // namespace
