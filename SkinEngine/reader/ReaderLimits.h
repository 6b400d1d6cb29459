#pragma once

// The bounds within which the skin reader works. A skin comes from a file
// anyone may have written; these keep a hostile or broken one from taking
// the process's memory, stack or time. Each one reached is reported as an
// error of the skin (the load fails) and the reader stays usable.

#include <cstddef>

namespace Tavrel {
namespace AppEngine {

// Bytes of one document, read into memory before it is parsed.
const std::size_t kMaxDocumentBytes = 8u << 20;
// Documents nested through INCLUDE and INCLUDE_ONCE below the root document.
const int kMaxIncludeDepth = 32;
// Element definitions resolved one after another for one element.
const int kMaxDefinitionChain = 16;
// Elements open at once, read or replayed; deeper ones are skipped, and a
// skipped part that nests as deep again ends the pass.
const int kMaxOpenElements = 256;
// Bytes of one attribute value, as written or after expansion.
const std::size_t kMaxAttributeBytes = 1u << 20;
// Element starts plus REPEAT plays in one pass; reading stops there.
const long kMaxElementStarts = 1000000;
// Pixels of one side of a skin, of one of its windows and of one of its
// widgets: beyond any screen, while a picture of that side takes 256 MiB.
const int kMaxSkinSide = 8192;
// Terms (names and literals) of one formula: its parse takes a few
// kilobytes per term, so a longer one is refused before it is parsed.
const std::size_t kMaxFormulaTerms = 10000;

} // namespace AppEngine
} // namespace Tavrel
