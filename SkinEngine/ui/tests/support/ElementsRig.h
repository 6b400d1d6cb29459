#pragma once

// What the tests of the UI element handlers share: a skin, a reader and
// handler set building into it, and a probe element registered as a host
// custom widget, which records the element context it meets (text colour,
// font, parent cell) and is placed like every custom widget.

#include "SkinEngine/reader/tests/support/PublishedObjects.h"
#include "SkinEngine/ui/SkinData.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"
#include "foundation/utilities/MemMessageLog.h"
#include "graphics/ColorDrawer.h"
#include "gui/LightWidgets.h"
#include "gui/macos/tests/support/TestWindow.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tavrel {
namespace AppEngine {
namespace Testing {

inline Containers::CNamedAttributes MakeAttributes(std::initializer_list<std::pair<const char*, const char*>> values)
{
    Containers::CNamedAttributes attributes;
    for (const auto& value : values)
        attributes.SetValue(value.first, value.second);
    return attributes;
}

// A light widget of that size (drawn in one colour), the caller's.
inline GUI::ILightWidget* NewLightWidget(const Core::C2DSize& size)
{
    Graphics::CColorDrawer* look = new Graphics::CColorDrawer(Graphics::CColor(255, 0, 0), true);
    look->SetSize(size);
    return new GUI::LightWidgets::CGraphicsLightWidget(look, true);
}

// A PNG of that size in one colour: with an alpha channel (half
// transparent) or opaque.
inline void WritePicture(const std::string& path, int width, int height, bool alpha)
{
    cairo_surface_t* surface = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
    cairo_t* context = cairo_create(surface);
    cairo_set_source_rgba(context, 1.0, 0.0, 0.0, alpha ? 0.5 : 1.0);
    cairo_paint(context);
    cairo_destroy(context);
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(surface, path.c_str()));
    cairo_surface_destroy(surface);
}

// A PNG of that size painted opaque in one colour.
inline void WriteColouredPicture(const std::string& path, int width, int height, unsigned r, unsigned g, unsigned b)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* context = cairo_create(surface);
    cairo_set_source_rgb(context, r / 255.0, g / 255.0, b / 255.0);
    cairo_paint(context);
    cairo_destroy(context);
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(surface, path.c_str()));
    cairo_surface_destroy(surface);
}

// A film strip of `frames` frames of frameWidth x frameHeight, stacked
// vertically (or side by side), frame k painted opaque (k, 0, 0): a pixel
// read from a drawn control names the frame it shows.
inline void WriteStrip(const std::string& path, int frameWidth, int frameHeight, int frames, bool vertical = true)
{
    const int width = vertical ? frameWidth : frameWidth * frames;
    const int height = vertical ? frameHeight * frames : frameHeight;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* context = cairo_create(surface);
    for (int k = 0; k < frames; ++k)
    {
        cairo_set_source_rgb(context, k / 255.0, 0.0, 0.0);
        if (vertical)
            cairo_rectangle(context, 0, k * frameHeight, frameWidth, frameHeight);
        else
            cairo_rectangle(context, k * frameWidth, 0, frameWidth, frameHeight);
        cairo_fill(context);
    }
    cairo_destroy(context);
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(surface, path.c_str()));
    cairo_surface_destroy(surface);
}

// What a probe met when its element started.
struct SProbe
{
    Graphics::CColor color;
    int fontSize;
    int sizeMode;
    Layout::IGroupLayoutCell* parent;
    std::string id;
};

class CProbeWidget : public virtual ICustomWidget, public virtual ICustomWidgetGraphics
{
public:
    explicit CProbeWidget(int* connects) : m_connects(connects) {}
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override
    {
        std::swap(log, m_log);
        return log;
    }
    bool Connect(IAppGuiConnect&) override
    {
        ++*m_connects;
        return true;
    }
    void Disconnect() override {}
    ICustomWidgetGraphics* GetGraphics() override { return this; }
    ICustomWidgetKeyboard* GetKeyboard() override { return nullptr; }
    ICustomWidgetMouse* GetMouse() override { return nullptr; }

    int GetPreferredWidth() const override { return 10; }
    int GetPreferredHeight() const override { return 10; }
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    void Draw(void*) const override {}
    bool IsTransparent() const override { return true; }
    bool HitTest(int, int) const override { return false; }

private:
    int* m_connects;
    Core::IMessageLog* m_log = nullptr;
};

class CProbeFactory : public virtual ICustomWidgetFactory
{
public:
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override
    {
        std::swap(log, m_log);
        return log;
    }
    // "make" none: no widget.
    ICustomWidget* CreateWidget(const Containers::IConstNamedAttributes& attributes) override
    {
        if (Containers::CNamedAttributesUtilities::IsValueEqual(attributes, "make", "none"))
            return nullptr;
        const char* id = attributes.GetValue("id");
        probes.push_back(SProbe{handler->GetCurrentColor(), handler->GetCurrentFont().GetDescription().GetSize(),
                                handler->GetFontSizeMode(), handler->GetCurrentLayoutCell(), id != nullptr ? id : ""});
        return new CProbeWidget(&connects);
    }

    CSkinUIElementsHandler* handler = nullptr;
    std::vector<SProbe> probes;
    int connects = 0;

private:
    Core::IMessageLog* m_log = nullptr;
};

// A reader and a handler set building into a skin, with the probe element
// "PROBE".
struct CBuilder
{
    CBuilder(CoreUtilities::CMemMessageLog& log, CGUISkinData& skin) : parser(&log)
    {
        handler = std::make_unique<CSkinUIElementsHandler>(&log, &parser, &skin, nullptr, nullptr);
        factory.handler = handler.get();
        handler->RegisterCustomWidget("PROBE", &factory, false);
        handler->RegisterElementHandlers();
    }
    bool Parse(const char* text) { return parser.ParseText(text); }

    CSkinParser parser;
    CProbeFactory factory;
    std::unique_ptr<CSkinUIElementsHandler> handler;
};

class CElementsTest : public GUI::Testing::CWindowTest
{
protected:
    void SetUp() override
    {
        GUI::Testing::CWindowTest::SetUp();
        skin = std::make_unique<CGUISkinData>(nullptr, nullptr, &log);
        builder = std::make_unique<CBuilder>(log, *skin);
    }
    void TearDown() override
    {
        builders.clear();
        builder.reset();
        skin.reset();
        GUI::Testing::CWindowTest::TearDown();
    }

    CSkinUIElementsHandler& Handler() { return *builder->handler; }
    CBuilder& AddBuilder()
    {
        builders.push_back(std::make_unique<CBuilder>(log, *skin));
        return *builders.back();
    }
    ISkinModel& Model() { return skin->GetSkinModel(); }
    void Require(const char* id) { Handler().GetModelFactory().GetRequiredIds().AddId(id); }
    int CountMessages(int type, const std::string& text) const
    {
        int count = 0;
        for (const auto& message : log.GetMessages())
            count += message.type == type && text == message.text.GetString() ? 1 : 0;
        return count;
    }

    CoreUtilities::CMemMessageLog log;
    std::unique_ptr<CGUISkinData> skin;
    std::unique_ptr<CBuilder> builder;
    std::vector<std::unique_ptr<CBuilder>> builders;
};

} // namespace Testing
} // namespace AppEngine
} // namespace Tavrel
