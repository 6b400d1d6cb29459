#pragma once

// tavrel-host skin FILE.xml [--snapshot FILE.png]: loads a skin in a skin
// widget of its own, without a plug-in, and prints the loading report.
// With --snapshot the window's picture is written as a PNG file; without
// it the window is shown on the display (until it is closed) when one
// opens. A skin that does not load, a picture that cannot be written, or no
// display to show the window on exits 1 with a message. The command runs
// in the GUI commands' module (tools/host/GUIModule.h).

#include <cstdio>
#include <string>
#include <vector>

namespace Tavrel {
namespace Tools {

bool IsSkinCommand(const std::vector<std::string>& arguments);
int RunSkinCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);
std::string GetSkinCommandUsage();

} // namespace Tools
} // namespace Tavrel
