#pragma once

// Light widgets that are nothing but a look: any graphics object, a picture
// through an image drawer, or a text through a text drawer. Position,
// visibility, opacity, children, invalidation and input come from the base
// (gui/LightWidget.h).

#include "datamodel/capture/CapturedText.h"
#include "graphics/ImageDrawers.h"
#include "graphics/TextDrawer.h"
#include "gui/LightWidget.h"

namespace Tavrel {
namespace GUI {
namespace LightWidgets {

class CGraphicsLightWidget : public CLightWidget
{
public:
    // The graphics is deleted with the widget when owned.
    CGraphicsLightWidget(Graphics::I2DGraphics* graphics, bool owned);
    ~CGraphicsLightWidget() override;

    Graphics::I2DGraphics* GetGraphics() override { return m_graphics.Get(); }

private:
    Core::TOwnership<Graphics::I2DGraphics> m_graphics;
};

class CBitmapLightWidget : public CLightWidget
{
public:
    // The picture is hit where it is opaque.
    CBitmapLightWidget();
    ~CBitmapLightWidget() override;

    Graphics::I2DGraphics* GetGraphics() override { return &image; }

    // The creator fills it (picture, mask, draw mode).
    Graphics::CImageGraphics image;
};

class CTextLightWidget : public CLightWidget
{
public:
    // Control-background colour behind text in the text colour, unless the
    // background is transparent.
    explicit CTextLightWidget(bool transparentBackground);
    ~CTextLightWidget() override;

    Graphics::I2DGraphics* GetGraphics() override { return &drawer; }

    // The shown text (initially empty) and the drawer that shows it.
    DataModel::CCaptureText text;
    Graphics::CTextDrawer drawer;
};

} // namespace LightWidgets
} // namespace GUI
} // namespace Tavrel
