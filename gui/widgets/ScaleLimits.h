#pragma once

// How many lines or labels a scale drawer (grid, ruler) lays out at most
// along one axis: positions counts above it are drawn as this many, which
// still puts a line in every pixel of any widget up to that size.

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

const int kMaxGridLines = 4096;

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
