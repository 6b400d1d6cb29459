#include "platform/coregraphics/FontConfiguration.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include "platform/files/RegularFile.h"

namespace Tavrel {
namespace Platform {
namespace {

const char* const kFaceFiles[] = {
    "DejaVuSans.ttf",     "DejaVuSans-Bold.ttf",  "DejaVuSansMono.ttf",
    "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf",
};

// A family that matches none of the faces falls back to sans-serif; the
// three generic names stand for the three families; hinting is off for every
// face; an italic request of a family without an italic face gets its
// upright face slanted.
const char kConfiguration[] = R"(<?xml version="1.0"?>
<fontconfig>
  <match target="pattern">
    <edit name="family" mode="append_last"><string>sans-serif</string></edit>
  </match>
  <alias binding="same"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>sans</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <alias binding="same"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <alias binding="same"><family>mono</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <match target="font">
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintnone</const></edit>
    <edit name="autohint" mode="assign"><bool>false</bool></edit>
    <edit name="embeddedbitmap" mode="assign"><bool>false</bool></edit>
  </match>
  <match target="font">
    <test name="slant"><const>roman</const></test>
    <test target="pattern" name="slant" compare="not_eq"><const>roman</const></test>
    <edit name="matrix" mode="assign">
      <times><name>matrix</name><matrix><double>1</double><double>0.2</double><double>0</double><double>1</double></matrix></times>
    </edit>
    <edit name="slant" mode="assign"><const>oblique</const></edit>
  </match>
</fontconfig>
)";

bool Install()
{
    FcConfig* config = FcConfigCreate();
    if (config == nullptr)
        return false;
    bool complete = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kConfiguration), FcTrue)
                    == FcTrue;
    const std::string folder = GetProjectFontFolder();
    for (const char* file : kFaceFiles)
    {
        const std::string path = folder + "/" + file;
        if (FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str())) != FcTrue)
            complete = false;
    }
    // The process's configuration keeps its own reference.
    if (FcConfigSetCurrent(config) != FcTrue)
        complete = false;
    FcConfigDestroy(config);
    return complete;
}

std::atomic<bool> g_released(false);

void ReleaseAtExit() { ReleaseProjectFontConfiguration(); }

} // namespace

bool UseProjectFontConfiguration()
{
    static const bool complete = [] {
        const bool installed = Install();
        // Registered before any later user of fonts registers its own
        // clean-up, so that it runs after theirs.
        std::atexit(ReleaseAtExit);
        return installed;
    }();
    return complete;
}

bool AddProjectFontFile(const char* path)
{
    if (path == nullptr || *path == 0)
        return false;
    // Only a regular file: the font library would block on a pipe and read a
    // device without end. It reads the file by its name later on, so this
    // check is what it can be for a file named, not opened.
    ERegularFileRead opened = ERegularFileRead::kUnreadable;
    const int descriptor = OpenRegularFile(path, opened);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    UseProjectFontConfiguration();
    FcConfig* config = FcConfigGetCurrent();
    return config != nullptr && FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path)) == FcTrue;
}

const char* GetProjectFontFolder() { return "/usr/share/fonts/truetype/dejavu"; }

void ReleaseProjectFontConfiguration()
{
    if (!g_released.exchange(true))
        FcFini();
}

} // namespace Platform
} // namespace Tavrel
