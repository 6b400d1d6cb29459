#pragma once

// The pictures of the effect's editor skin, drawn over cairo (the list is in
// tavrel-skinart.cpp). Each picture is a PNG with alpha; a film strip holds
// its frames one under the other, frame 0 at the top, as the skin's image
// widgets read them by default.

#include <string>

namespace Tavrel {
namespace Tools {

// Draws every picture into `folder` (which must exist), each file written
// whole or not at all. False with the reason in `error` at the first
// picture that cannot be drawn or written.
bool WriteSkinArt(const std::string& folder, std::string& error);

} // namespace Tools
} // namespace Tavrel
