#pragma once

// The report shown after a skin was loaded: what its message log collected,
// in one modal message box. Errors always show (an error box titled "TUIML
// Loading Error"); warnings and information messages on request. A load
// without errors and without shown warnings logs "Skin loading successful"
// into the log and shows a box only when information messages are asked
// for. The log is not cleared here.

#include "foundation/utilities/MemMessageLog.h"

namespace Tavrel {
namespace AppEngine {

// `owner` is the owner window of the box (may be null); `path` the skin
// file, shown by its file name ("the skin" when it has none).
void ShowSkinLoadingReport(CoreUtilities::CMemMessageLog& log, void* owner, bool showWarnings,
                           bool showInformation, const char* path);

} // namespace AppEngine
} // namespace Tavrel
