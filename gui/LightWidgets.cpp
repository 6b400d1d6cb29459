/*
 * Each constructor connects the widget's look to the base class once that look has been built, and
 * each destructor disconnects it while it still exists.
 */
#include "gui/LightWidgets.h"

#include "gui/NativeFacade.h"

namespace Tavrel {
namespace GUI {
namespace LightWidgets {

CGraphicsLightWidget::CGraphicsLightWidget(Graphics::I2DGraphics* graphics, bool owned) : m_graphics(graphics, owned)
{
    ConnectGraphics();
}

// The base destructor would be too late for this call: m_graphics is already destroyed by then.
CGraphicsLightWidget::~CGraphicsLightWidget() { DisconnectGraphics(); }

CBitmapLightWidget::CBitmapLightWidget() : image(true) { ConnectGraphics(); }

CBitmapLightWidget::~CBitmapLightWidget() { DisconnectGraphics(); }

// The drawer is constructed from text, so text must stay declared before it in the class.
CTextLightWidget::CTextLightWidget(bool transparentBackground) : text(""), drawer(text)
{
    drawer.SetTransparentBackground(transparentBackground);
    drawer.SetBackgroundColor(GetSystemColor(3));
    drawer.SetTextColor(GetSystemColor(0));
    ConnectGraphics();
}

CTextLightWidget::~CTextLightWidget() { DisconnectGraphics(); }

} // namespace LightWidgets
} // namespace GUI
} // namespace Tavrel
