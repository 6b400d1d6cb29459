/*
 * Recognises the skin command and hands it to the GUI module, whose result becomes the command's
 * own.
 */
#include "tools/host/SkinCommandLine.h"

#include "tools/host/GUIModule.h"

namespace Tavrel {
namespace Tools {

// The empty test comes first because arguments[0] needs an element.
bool IsSkinCommand(const std::vector<std::string>& arguments) { return !arguments.empty() && arguments[0] == "skin"; }

std::string GetSkinCommandUsage()
{
    return "Usage: tavrel-host skin FILE.xml [--snapshot FILE.png]\n"
           "  loads the skin without a plug-in and prints its loading report; --snapshot writes the\n"
           "  window's picture as a PNG file, otherwise the window is shown until it is closed\n";
}

// The arguments go on whole, with "skin" still in front.
int RunSkinCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err)
{
    return RunGUIModuleCommand(kSkinCommandEntry, arguments, out, err);
}

} // namespace Tools
} // namespace Tavrel
