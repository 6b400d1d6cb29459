/*
 * Checks the small bridges between framework values and Cocoa objects: colours, strings, checked
 * casts, action targets, flipped view classes and autorelease pools. Objects are made and
 * questioned through selectors sent by name, so the results are seen as Cocoa code would see them.
 * Ownership is part of what is tested: whatever a helper returns retained is released by the test
 * itself, and retain counts are compared where a reference could be left over.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gui/macos/RuntimeClasses.h"
#include "gui/macos/Utilities.h"
#include "platform/corefoundation/AutoreleasePool.h"
#include "platform/testing/Fixture.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::GUI::OSX;
using namespace Tavrel::Platform;

namespace {

class UtilitiesTest : public Testing::CPlatformTest
{
};

struct CCountingCommand : public Core::ICommand
{
    int runs = 0;
    void Execute() override { ++runs; }
};

// Sends a class method with three components and alpha 1. By Cocoa convention such a constructor
// hands over no ownership, so the callers don't release the result.
id MakeColor(const char* selector, CGFloat r, CGFloat g, CGFloat b)
{
    return Send<id>(NSColor::GetNativeClass(), selector, r, g, b, CGFloat(1));
}

} // namespace

TEST_F(UtilitiesTest, ColoursConvertToBytesByTruncation)
{
    const struct
    {
        const char* constructor;
        CGFloat r, g, b;
        // Each component is multiplied by 255 and cut off: 0.999 gives 254.7 and so 254, 0.5 gives
        // 127.5 and so 127, and 0.0039 gives 0.99 and so 0. Rounding would give 255, 128 and 1.
        Graphics::CColor expected;
    } cases[] = {
        {"colorWithCalibratedRed:green:blue:alpha:", 1, 0, 0, {255, 0, 0}},
        {"colorWithCalibratedRed:green:blue:alpha:", 0.999f, 0.5f, 0.0039f, {254, 127, 0}},
        {"colorWithDeviceRed:green:blue:alpha:", 0, 1, 0.2f, {0, 255, 51}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(ColorToRGB(MakeColor(test.constructor, test.r, test.g, test.b)), test.expected)
            << test.r << " " << test.g << " " << test.b;
    // A grey has a single white component, so it has to be converted to RGB first; 0.5 then
    // appears as 127 in all three bytes.
    id grey = Send<id>(NSColor::GetNativeClass(), "colorWithCalibratedWhite:alpha:", CGFloat(0.5f), CGFloat(1));
    EXPECT_EQ(ColorToRGB(grey), Graphics::CColor(127, 127, 127));
    // A null colour gives the default CColor instead of failing.
    EXPECT_EQ(ColorToRGB(nullptr), Graphics::CColor());
}

TEST_F(UtilitiesTest, BytesBecomeACalibratedColourThatConvertsBack)
{
    for (unsigned value : {0u, 1u, 127u, 128u, 254u, 255u})
    {
        // Blue is the complement of red, so the two differ for every value in the list and a
        // swapped byte order would show in the red component.
        const unsigned char rgb[3] = {static_cast<unsigned char>(value), 0, static_cast<unsigned char>(255 - value)};
        NSColor* color = RGBToColor(rgb);
        ASSERT_NE(color, nullptr);
        EXPECT_EQ(color->GetRetainCount(), 1) << "retained for the caller, the pool's reference gone";
        EXPECT_FLOAT_EQ(color->GetRed(), value * 0.003921569f);
        EXPECT_EQ(color->GetKind(), NSColor::EKind::kCalibratedRGB);
        EXPECT_EQ(color->GetAlpha(), 1.0f);
        // value / 255 in single precision may land just below the byte.
        const Graphics::CColor back = ColorToRGB(color);
        // Reading back truncates, so a component that lands just under its byte loses one. The
        // result may be the byte or one less, but never more.
        EXPECT_GE(static_cast<int>(value) - back.R, 0) << value;
        EXPECT_LE(static_cast<int>(value) - back.R, 1) << value;
        Send<void>(color, "release");
    }
}

TEST_F(UtilitiesTest, APatternColourIsPaintedAndReadBack)
{
    // One pixel, bytes B, G, R, A.
    static unsigned char pixel[4] = {30, 20, 10, 255};
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // With no release callback the provider only refers to the bytes, so they must outlive it and
    // the image; the array is static.
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, pixel, sizeof(pixel), nullptr);
    // As a little-endian 32-bit word with alpha first, the pixel lies in memory as B, G, R, A. So
    // 30, 20, 10 reads as red 10, green 20, blue 30.
    CGImageRef image = CGImageCreate(1, 1, 8, 32, 4, space, kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst,
                                     provider, nullptr, false, kCGRenderingIntentDefault);
    ASSERT_NE(image, nullptr);
    id pattern = Send<id>(NSColor::GetNativeClass(), "colorWithPatternImage:", AsObject(image));
    // A pattern has no components to convert, and the colour space request gives nil. ColorToRGB
    // therefore has to get the colour by painting the pattern.
    EXPECT_EQ(Send<id>(pattern, "colorUsingColorSpaceName:", NSCalibratedRGBColorSpace), nullptr);
    EXPECT_EQ(ColorToRGB(pattern), Graphics::CColor(10, 20, 30));
    EXPECT_EQ(NSGraphicsContext::GetCurrent(), nullptr) << "the previous context is back";
    CGImageRelease(image);
    CGDataProviderRelease(provider);
    CGColorSpaceRelease(space);
}

TEST_F(UtilitiesTest, TheActionTargetRunsItsCommandOncePerAction)
{
    CCountingCommand command;
    id target = CreateActionTarget(&command);
    ASSERT_NE(target, nullptr);
    for (int i = 1; i <= 3; ++i)
    {
        Send<void>(target, "onAction:", target);
        EXPECT_EQ(command.runs, i);
    }
    // As a control's target.
    NSButton* button = Send<NSButton*>(Send<id>(NSButton::GetNativeClass(), "alloc"), "init");
    // A control does not retain its target, so the target is released only after the button.
    Send<void>(button, "setTarget:", target);
    Send<void>(button, "setAction:", sel_registerName("onAction:"));
    Send<void>(button, "performClick:", nullptr);
    // Three direct sends and one click make four.
    EXPECT_EQ(command.runs, 4);
    button->Release();

    id second = CreateActionTarget(nullptr);
    Send<void>(second, "onAction:", nullptr); // no command: nothing
    EXPECT_EQ(object_getClass(second), object_getClass(target)) << "one class";
    // Compares just the 19 characters of the prefix, since the rest of the class name is not
    // fixed.
    EXPECT_EQ(std::strncmp(object_getClassName(target), "COSXActionTarget_0x", 19), 0) << object_getClassName(target);
    second->Release();
    target->Release();
}

TEST_F(UtilitiesTest, AFlippedClassIsMadeOnceAndAnswersYes)
{
    Class first = GetFlippedViewClass(NSView::GetNativeClass());
    Class second = GetFlippedViewClass(NSView::GetNativeClass());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(class_getSuperclass(first), NSView::GetNativeClass());
    const std::string name = class_getName(first);
    EXPECT_EQ(name.find("OSXGUIUtils_Flipped_0x"), 0u) << name;
    // The name ends with the superclass's name, which is 7 characters long with its underscore.
    EXPECT_EQ(name.substr(name.size() - 7), "_NSView");
    // There is one flipped class for each superclass, so NSControl must not be given the one made
    // for NSView.
    EXPECT_NE(GetFlippedViewClass(NSControl::GetNativeClass()), first);
    id view = class_createInstance(first, 0);
    EXPECT_TRUE(Send<bool>(view, "isFlipped"));
    view->Release();
    EXPECT_EQ(GetFlippedViewClass(nullptr), nullptr);
}

TEST_F(UtilitiesTest, CheckedCastsAnswerOnlyInstancesOfTheirClass)
{
    // Bare instances are enough, because the casts are judged by class alone. A successful cast
    // gives back the same pointer, a failed one null.
    id view = class_createInstance(NSView::GetNativeClass(), 0);
    id control = class_createInstance(NSControl::GetNativeClass(), 0);
    id window = class_createInstance(NSWindow::GetNativeClass(), 0);
    EXPECT_EQ(AsView(view), view);
    EXPECT_EQ(AsView(control), control) << "a subclass";
    EXPECT_EQ(AsView(window), nullptr);
    EXPECT_EQ(AsWindow(window), window);
    EXPECT_EQ(AsWindow(view), nullptr);
    EXPECT_EQ(AsEvent(view), nullptr);
    EXPECT_EQ(AsCursor(view), nullptr);
    EXPECT_EQ(AsView(nullptr), nullptr);
    EXPECT_EQ(AsScrollView(view), nullptr);
    EXPECT_EQ(CastToClass(window, NSView::GetNativeClass()), nullptr);
    EXPECT_EQ(CastToClass(nullptr, NSView::GetNativeClass()), nullptr);
    window->Release();
    control->Release();
    view->Release();
}

TEST_F(UtilitiesTest, StringsComeBackAsTheyWent)
{
    // The third literal is split before the e because a hex escape takes in every hex digit that
    // follows, and e is one.
    for (const char* text : {"", "plain", "Gr\xc3\xbc\xc3\x9f" "e", "\xf0\x9f\x8e\xb8"})
    {
        NSString* string = ToNSString(text);
        EXPECT_STREQ(Send<const char*>(string, "UTF8String"), text);
        string->Release();
    }
    // Null becomes an empty string object, not nil, so the result can be used and released like
    // any other.
    NSString* empty = ToNSString(nullptr);
    EXPECT_EQ(Send<NSUInteger>(empty, "length"), 0u);
    empty->Release();
    NSString* guitar = ToNSString("\xf0\x9f\x8e\xb8");
    // One character of four UTF-8 bytes lies beyond the 16-bit range, so NSString counts a
    // surrogate pair.
    EXPECT_EQ(Send<NSUInteger>(guitar, "length"), 2u) << "two UTF-16 units";
    guitar->Release();
}

TEST_F(UtilitiesTest, APoolScopeReleasesWhatWasAutoreleasedInIt)
{
    // Taken as a starting value because pools may already be open here; only the difference
    // matters.
    const std::size_t depth = GetAutoreleasePoolDepth();
    NSString* kept = ToNSString("kept");
    {
        CAutoreleasePoolScope scope;
        EXPECT_EQ(GetAutoreleasePoolDepth(), depth + 1);
        // The extra retain is what the pool later releases. Without it, closing the scope would
        // take the reference that the last line still needs.
        Send<id>(kept, "retain");
        Send<id>(kept, "autorelease");
        // Autorelease only postpones the release, so the count stays at 2 until the scope ends.
        EXPECT_EQ(kept->GetRetainCount(), 2);
    }
    EXPECT_EQ(GetAutoreleasePoolDepth(), depth);
    EXPECT_EQ(kept->GetRetainCount(), 1);
    kept->Release();
}
