/*
 * Both widgets create their view through the inherited CreateNativeView and add no step.
 */
#include "gui/CustomWidget.h"

namespace Tavrel {
namespace GUI {

bool CCustomWidget::CreateInWidget(IWidget& parent) { return CreateNativeView(parent); }

bool CIsolationWidget::CreateInWidget(IWidget& parent) { return CreateNativeView(parent); }

} // namespace GUI
} // namespace Tavrel
