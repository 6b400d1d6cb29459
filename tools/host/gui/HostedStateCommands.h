#pragma once

// `tavrel-host hosted state save|load MODULE FILE [--shell ID | --class ID]`:
// the saved form of a hosted plug-in as the plug-in state keeps it (the
// property value of the module's format, as an XML document with root
// "HostedPlugin").
//
// save loads the plug-in into a value of its format and writes the value's
// saved form to FILE (whole or not at all); load reads FILE into a new
// value of the module's format, which loads the plug-in the form names
// when it may (a saved module path opens nothing outside the format's
// plug-in folder), and prints "name<TAB>NAME", "state<TAB>loaded|missing|
// empty" and the form it would save again. A file that cannot be read, is
// no such document, or that the value reads only in part fails with exit
// code 1 and says why.

#include <cstdio>
#include <string>
#include <vector>

namespace Tavrel {
namespace Tools {

// Whether the arguments are "hosted state ...".
bool IsHostedStateCommand(const std::vector<std::string>& arguments);
int RunHostedStateCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

} // namespace Tools
} // namespace Tavrel
