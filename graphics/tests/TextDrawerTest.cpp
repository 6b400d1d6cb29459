/*
 * Compares what a text drawer paints, pixel by pixel, with the same text drawn directly on a
 * canvas, and checks when it resizes and invalidates itself. The fixture pairs a text source with
 * a drawer listening to it, so setting the text is enough to drive the drawer. Expected shortened
 * texts are found by measuring with the drawer's own font rather than written down, so they follow
 * the font in use.
 */
#include "graphics/TextDrawer.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/utilities/TextShortening.h"
#include "graphics/FontManager.h"
#include "graphics/tests/support/Probe.h"
#include "graphics/tests/support/TextSource.h"

namespace Tavrel {
namespace Graphics {
namespace {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Testing::CCanvas;
using Testing::CTextSource;

// Counts the events of one provider while it lives. It disconnects in its destructor, so the
// provider must outlive it.
struct CEventCounter
{
    explicit CEventCounter(Core::IEventProvider& provider_) : provider(provider_) { provider.Connect(command); }
    ~CEventCounter() { provider.DisconnectAll(&command); }
    void Count() { ++count; }

    Core::IEventProvider& provider;
    Core::TCommand<CEventCounter> command{this, &CEventCounter::Count};
    int count = 0;
};

// Is itself the connected command and keeps a copy of each invalidated rectangle, in order of
// arrival. It must be destroyed before the graphics object it watches; a local in a test body is,
// since the fixture's members go later.
struct CInvalidations : public Core::TIArgCommand<const C2DRectangle&>
{
    explicit CInvalidations(I2DGraphics& graphics_) : graphics(graphics_)
    {
        graphics.GetInvalidateEventProvider().Connect(this);
    }
    ~CInvalidations() override { graphics.GetInvalidateEventProvider().DisconnectAll(this); }
    void Execute(const C2DRectangle& rectangle) override { rectangles.push_back(rectangle); }

    I2DGraphics& graphics;
    std::vector<C2DRectangle> rectangles;
};

// The pixels of a drawing, to compare two drawings.
std::vector<std::uint32_t> PixelsOf(const CCanvas& canvas, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(canvas.Word(x, y));
    return pixels;
}

// What the drawer should show: the text drawn directly in its font and
// settings on a white background, in black.
std::vector<std::uint32_t> Expected(const char* text, IFont& font, int width, int height)
{
    CCanvas canvas(width, height);
    Draw::SetSourceColor(*canvas, CColor(255, 255, 255), 1.0);
    // The fill covers the whole canvas, so pixels outside the text compare equal only if the
    // drawer paints its white background everywhere.
    Draw::FillRectangle(*canvas, C2DRectangle(0, 0, width, height));
    Draw::SetSourceColor(*canvas, CColor(0, 0, 0), 1.0);
    canvas->GetFont().SetFont(&font);
    Draw::DrawText(*canvas, text, C2DRectangle(0, 0, width, height), CTextSettings());
    return PixelsOf(canvas, width, height);
}

// The canvas takes the drawer's current size, so the expected pixels must be made with the same
// width and height; vectors of different lengths never compare equal.
std::vector<std::uint32_t> Drawn(const CTextDrawer& drawer)
{
    const C2DSize size = drawer.GetSize();
    CCanvas canvas(size.width, size.height);
    drawer.Draw(*canvas);
    return PixelsOf(canvas, size.width, size.height);
}

// The rounded width of the text in the font.
int WidthOf(const std::string& text, IFont& font)
{
    // Nothing is drawn here: the small canvas only gives access to a font for measuring.
    CCanvas canvas(2, 2);
    canvas->GetFont().SetFont(&font);
    // Adding 0.5 before the cast rounds to nearest: 40.4 gives 40 and 40.5 gives 41.
    return static_cast<int>(canvas->GetFont().GetTextSize(text.c_str(), 1).width + 0.5);
}

class TextDrawerTest : public ::testing::Test
{
protected:
    TextDrawerTest() : text("Gain"), drawer(text)
    {
        drawer.SetBackgroundColor(CColor(255, 255, 255));
    }

    // A fixed box of 40 x 20 pixels.
    void FixBox()
    {
        // With auto size off, a later text change leaves the box at 40 x 20, which the pixel
        // comparisons rely on.
        drawer.SetAutoSize(false);
        drawer.SetSize(C2DSize(40, 20));
    }

    // Declared before the drawer, which is built on it and listens to it. Members are destroyed in
    // reverse order, so the drawer goes first.
    CTextSource text;
    CTextDrawer drawer;
};

TEST_F(TextDrawerTest, SizesItselfToItsText)
{
    EXPECT_EQ(Draw::MeasureText("Gain", &GetDefaultFont(), nullptr), drawer.GetSize());
    EXPECT_EQ(drawer.MeasureText(0, nullptr), drawer.GetSize());
    EXPECT_GT(drawer.GetSize().width, 0);
    // Kept because the invalidation expected below covers the size before the change, not the new
    // one.
    const C2DSize before = drawer.GetSize();
    CEventCounter sizeChanged(drawer.GetSizeChangedEventProvider());
    CInvalidations invalidations(drawer);
    text.SetValue("Frequency");
    EXPECT_EQ(1, sizeChanged.count);
    EXPECT_GT(drawer.GetSize().width, before.width);
    EXPECT_EQ(drawer.MeasureText(0, nullptr), drawer.GetSize());
    ASSERT_EQ(1u, invalidations.rectangles.size());
    EXPECT_EQ(C2DRectangle(0, 0, before.width, before.height), invalidations.rectangles[0]) << "the old area";
}

TEST_F(TextDrawerTest, AnEmptyTextHasTheLineHeightAndNoWidth)
{
    text.SetValue("");
    EXPECT_EQ(0, drawer.GetSize().width);
    EXPECT_EQ(Draw::MeasureText("Gain", &GetDefaultFont(), nullptr).height, drawer.GetSize().height);
}

TEST_F(TextDrawerTest, OneAutoFlagKeepsTheOtherSide)
{
    drawer.SetAutoSize(false);
    // A height of 3 can't be mistaken for the measured line height, so it shows whether the side
    // without auto size was left alone. The flags are width, then height.
    drawer.SetSize(C2DSize(100, 3));
    drawer.SetAutoSize(true, false);
    EXPECT_EQ(C2DSize(drawer.MeasureText(0, nullptr).width, 3), drawer.GetSize());
    drawer.SetAutoSize(false, true);
    EXPECT_EQ(drawer.MeasureText(0, nullptr).height, drawer.GetSize().height);
}

TEST_F(TextDrawerTest, ANewFontRefitsAndIsHeldAsAClone)
{
    CFontManager manager;
    CFontDescription large;
    large.SetFamilyName("DejaVu Serif");
    large.SetSize(30, 1);
    CSharedFont font(manager, large);
    drawer.SetFont(font);
    // The drawer must hold another object with an equal description, not the font passed in.
    EXPECT_NE(static_cast<IFont*>(&font), &drawer.GetFont());
    EXPECT_TRUE(FontsEqual(large, drawer.GetFont().GetDescription()));
    EXPECT_EQ(Draw::MeasureText("Gain", &font, nullptr), drawer.GetSize());
    drawer.SetFont(GetDefaultFont()); // gives the manager's entry back before the manager goes
}

struct FitCase
{
    // Only printed, never part of a test name, as the suite is instantiated without a name
    // generator; spaces and colons are therefore fine.
    const char* name;
    int mode;
    const char* text;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class TextFitTest : public TextDrawerTest, public ::testing::WithParamInterface<FitCase>
{
};

// The longest prefix of the text that fits in 40 pixels, with "..." in
// ellipsis mode; for a text that fits, the text itself.
std::string LongestFittingPrefix(const std::string& text, int mode, IFont& font)
{
    CCanvas canvas(2, 2);
    canvas->GetFont().SetFont(&font);
    // The whole text is rounded up but the candidates below to nearest: at 40.3 pixels the whole
    // text counts as 41 and is shortened, while a candidate of that width counts as 40 and fits.
    if (static_cast<int>(std::ceil(canvas->GetFont().GetTextSize(text.c_str(), 1).width)) <= 40)
        return text;
    const std::string suffix = mode == CTextDrawer::kFitEllipsis ? "..." : "";
    // Starts one character short, as the whole text has just been ruled out: "Frequency" has 9
    // characters, so the first candidate keeps 8. The last one, at n = 0, is the suffix alone.
    for (std::size_t n = text.size(); n-- > 0;)
    {
        const std::string candidate = text.substr(0, n) + suffix;
        if (WidthOf(candidate, font) <= 40)
            return candidate;
    }
    // Reached only when the dots alone are too wide; they are returned all the same.
    return suffix;
}

TEST_P(TextFitTest, ShortensToTheLongestPrefixThatFits)
{
    FixBox();
    drawer.SetFitMode(GetParam().mode);
    text.SetValue(GetParam().text);
    const std::string shown = LongestFittingPrefix(GetParam().text, GetParam().mode, drawer.GetFont());
    EXPECT_EQ(Expected(shown.c_str(), drawer.GetFont(), 40, 20), Drawn(drawer)) << "drawn as \"" << shown << "\"";
}

// Abbreviate mode appears only with a text that fits, because the expectation here knows prefixes
// and not abbreviations.
INSTANTIATE_TEST_SUITE_P(Modes, TextFitTest,
                         ::testing::Values(FitCase{"ellipsis", CTextDrawer::kFitEllipsis, "Frequency"},
                                           FitCase{"truncate", CTextDrawer::kFitTruncate, "Frequency"},
                                           FitCase{"fits: ellipsis", CTextDrawer::kFitEllipsis, "Gain"},
                                           FitCase{"fits: truncate", CTextDrawer::kFitTruncate, "Gain"},
                                           FitCase{"fits: abbreviate", CTextDrawer::kFitAbbreviate, "Gain"}));

TEST(TextFitCaseTest, FrequencyNeedsShorteningIn40Pixels)
{
    // The cases above would not show shortening otherwise.
    IFont& font = GetDefaultFont();
    EXPECT_GT(WidthOf("Frequency", font), 40);
    const std::string ellipsis = LongestFittingPrefix("Frequency", CTextDrawer::kFitEllipsis, font);
    const std::string truncated = LongestFittingPrefix("Frequency", CTextDrawer::kFitTruncate, font);
    // More than the three dots, so at least one letter is kept.
    EXPECT_GT(ellipsis.size(), 3u);
    EXPECT_LT(ellipsis.size(), std::strlen("Frequency...")) << ellipsis;
    EXPECT_FALSE(truncated.empty());
    // The dots count towards the size: four letters and the dots make 7, so truncation may then
    // keep at most 6 letters.
    EXPECT_LT(truncated.size(), ellipsis.size());
}

TEST_F(TextDrawerTest, WithoutModeALongTextIsDrawnWhole)
{
    FixBox();
    text.SetValue("Frequency");
    // Both canvases are 40 pixels wide, so the overlong text is cut at the same edge in each.
    EXPECT_EQ(Expected("Frequency", drawer.GetFont(), 40, 20), Drawn(drawer));
}

TEST_F(TextDrawerTest, ABoxTooNarrowForOneCharacter)
{
    drawer.SetAutoSize(false);
    drawer.SetSize(C2DSize(2, 20));
    text.SetValue("Frequency");
    drawer.SetFitMode(CTextDrawer::kFitTruncate);
    EXPECT_EQ(Expected("", drawer.GetFont(), 2, 20), Drawn(drawer)) << "nothing but the background";
    drawer.SetFitMode(CTextDrawer::kFitEllipsis);
    // Even the dots are wider than 2 pixels, yet they are drawn and cut at the canvas edge,
    // whereas truncation leaves no text.
    EXPECT_EQ(Expected("...", drawer.GetFont(), 2, 20), Drawn(drawer));
}

TEST_F(TextDrawerTest, AbbreviatesFromTheWholeText)
{
    FixBox();
    text.SetValue("Output Level");
    drawer.SetFitMode(CTextDrawer::kFitAbbreviate);
    // The longest abbreviation that fits, each one made from the whole text.
    std::string shown;
    // "Output Level" has 12 characters, so 11 is the first length that asks for a shortening.
    for (int n = 11; n >= 0; --n)
    {
        shown = CoreUtilities::ShortenText("Output Level", n, true).GetString();
        if (WidthOf(shown, drawer.GetFont()) <= 40)
            break;
    }
    ASSERT_LT(shown.size(), std::strlen("Output Level"));
    EXPECT_EQ(Expected(shown.c_str(), drawer.GetFont(), 40, 20), Drawn(drawer)) << shown;
}

TEST_F(TextDrawerTest, AnOpaqueBackgroundRefusesAnOpacity)
{
    FixBox();
    EXPECT_FALSE(drawer.SetOpacity(0.5));
    EXPECT_FALSE(drawer.IsTransparent());
    CCanvas canvas(40, 20);
    drawer.Draw(*canvas);
    // Had the refused opacity been applied, the corner's alpha would be about half.
    EXPECT_EQ(0xFFFFFFFFu, canvas.Word(0, 0)) << "drawn at opacity 1";

    drawer.SetTransparentBackground(true);
    EXPECT_TRUE(drawer.IsTransparent());
    EXPECT_TRUE(drawer.SetOpacity(0.5));
    CCanvas faded(40, 20);
    drawer.Draw(*faded);
    int darkest = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            darkest = std::max<int>(darkest, faded.Alpha(x, y));
    EXPECT_EQ(0, faded.Alpha(0, 0)) << "no background";
    EXPECT_GT(darkest, 64);
    // Half of 255 is 127.5, so rounding up may give 128. The lower bound of 64 shows that text was
    // drawn at all.
    EXPECT_LE(darkest, 128) << "text at alpha 0.5";
}

TEST_F(TextDrawerTest, OnlyRealChangesInvalidate)
{
    FixBox();
    CInvalidations invalidations(drawer);
    // These four calls repeat the values in force: black text, the fixture's white background,
    // opaque, no fit mode.
    drawer.SetTextColor(CColor(0, 0, 0));
    drawer.SetBackgroundColor(CColor(255, 255, 255));
    drawer.SetTransparentBackground(false);
    drawer.SetFitMode(0);
    EXPECT_TRUE(invalidations.rectangles.empty());
    drawer.SetTextColor(CColor(0, 0, 1));
    drawer.SetBackgroundColor(CColor(1, 0, 0));
    drawer.SetTransparentBackground(true);
    drawer.SetFitMode(CTextDrawer::kFitEllipsis);
    drawer.SetTextSettings(drawer.GetTextSettings()); // always, even unchanged
    ASSERT_EQ(5u, invalidations.rectangles.size());
    for (const C2DRectangle& r : invalidations.rectangles)
        EXPECT_EQ(C2DRectangle(0, 0, 40, 20), r);
}

TEST_F(TextDrawerTest, HitsEverywhere)
{
    EXPECT_TRUE(drawer.HitTest(C2DPoint(-100, 1000)));
}

TEST(TextDrawerLifeTest, LetsGoOfItsTextAtTeardown)
{
    CTextSource text("x");
    {
        CTextDrawer drawer(text);
        EXPECT_TRUE(text.HasListeners());
    }
    EXPECT_FALSE(text.HasListeners());
    // Were the drawer still connected, this change would notify a destroyed object.
    text.SetValue("y");
}

} // namespace
} // namespace Graphics
} // namespace Tavrel
