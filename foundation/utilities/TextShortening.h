#pragma once

// Abbreviating a text to a maximum length the way a person would shorten a
// control name ("Output Level" in six characters gives "OttLvl"), for hosts
// and drawing areas that allow only a few characters.

#include "foundation/core/CharString.h"

namespace Tavrel {
namespace CoreUtilities {

// Returns `text` shortened to at most `maxLength` bytes: spaces go first
// (the rightmost ones when that is enough), then, word by word, punctuation
// (only with `strip`; parentheses always stay), vowels, doubled letters and
// lower-case letters, always keeping the first character of every word.
// When that is still too long the end is cut off. A text that fits comes
// back unchanged.
Core::CCharString ShortenText(const Core::CCharString& text, int maxLength, bool strip);

} // namespace CoreUtilities
} // namespace Tavrel
