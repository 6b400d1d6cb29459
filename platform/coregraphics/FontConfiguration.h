#pragma once

// The process's fonts. Text is measured and drawn with the six faces of the
// DejaVu core family (Sans, Sans Mono and Serif, each plain and bold), read
// from their files and chosen by a font configuration of the project's own,
// with hinting off, so that a text measures the same on every machine
// whatever fonts and font settings the machine has.

namespace Tavrel {
namespace Platform {

// Makes the project's configuration the process's font configuration, once;
// later calls do nothing. Must run before the first text is measured or
// drawn. Returns whether every face was found.
bool UseProjectFontConfiguration();

// Adds a font file to the project's configuration (installing it first when
// needed), so that text can use its faces; false for null, a file that is
// not there, is not a regular file (a device or a pipe is never read) or
// holds no font face. Adding a file again changes nothing.
bool AddProjectFontFile(const char* path);

// The folder of the six face files.
const char* GetProjectFontFolder();

// Frees the font configuration at process exit, after the last text; the
// first call does it, later ones nothing. Installing the configuration
// registers this call at exit, so that a process that only matches fonts
// also gives it back.
void ReleaseProjectFontConfiguration();

} // namespace Platform
} // namespace Tavrel
