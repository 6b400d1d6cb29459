#include "foundation/utilities/TextShortening.h"

#include <string>
#include <vector>

namespace Tavrel {
namespace CoreUtilities {

namespace {

// Character classes of the "C" locale, so that the result does not depend
// on the process locale; bytes above 127 belong to no class.
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

bool IsPunctuation(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 33 && u <= 126 && !(u >= '0' && u <= '9') && !(u >= 'A' && u <= 'Z') && !(u >= 'a' && u <= 'z');
}

bool IsRemovablePunctuation(char c) { return IsPunctuation(c) && c != '(' && c != ')'; }

bool IsVowel(char c)
{
    switch (c) {
    case 'a': case 'e': case 'i': case 'o': case 'u': case 'y': return true;
    default: return false;
    }
}

// Removes, scanning from the last character to the first, the characters at
// positions [first, last] for which `removable(word, position)` holds, while
// `remaining` is above 0. The predicate sees the word as it was on entry.
template <class TPredicate>
void RemoveFromEnd(std::string& word, int first, int last, int& remaining, TPredicate removable)
{
    if (remaining <= 0 || last < first)
        return;
    const std::string original = word;
    std::vector<bool> keep(original.size(), true);
    for (int i = last; i >= first && remaining > 0; --i) {
        if (removable(original, i)) {
            keep[static_cast<size_t>(i)] = false;
            --remaining;
        }
    }
    word.clear();
    for (size_t i = 0; i < original.size(); ++i) {
        if (keep[i])
            word += original[i];
    }
}

} // namespace

Core::CCharString ShortenText(const Core::CCharString& text, int maxLength, bool strip)
{
    const std::string source(text.GetString());
    const int length = static_cast<int>(source.size());
    const int excess = length - maxLength;
    if (excess < 0)
        return Core::CCharString(text);

    int spaces = 0;
    for (char c : source) {
        if (c == ' ')
            ++spaces;
    }
    int remaining = excess - spaces;

    if (remaining <= 0) {
        // Dropping spaces is enough: the rightmost ones go.
        std::string result = source;
        int toRemove = excess;
        for (int i = length - 1; i >= 0 && toRemove > 0; --i) {
            if (result[static_cast<size_t>(i)] == ' ') {
                result.erase(static_cast<size_t>(i), 1);
                --toRemove;
            }
        }
        return Core::CCharString(result.c_str());
    }

    std::vector<std::string> words;
    {
        std::string word;
        for (char c : source) {
            if (c == ' ') {
                if (!word.empty())
                    words.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
        if (!word.empty())
            words.push_back(word);
    }

    auto lowerOrStripped = [strip](char c) { return IsLower(c) || (strip && IsRemovablePunctuation(c)); };

    // Each stage visits the words in order and stops once enough is gone.
    if (strip) {
        for (std::string& word : words) {
            if (remaining <= 0)
                break;
            RemoveFromEnd(word, 0, static_cast<int>(word.size()) - 1, remaining,
                          [](const std::string& w, int i) { return IsRemovablePunctuation(w[static_cast<size_t>(i)]); });
        }
    }
    for (std::string& word : words) {
        if (remaining <= 0)
            break;
        RemoveFromEnd(word, 1, static_cast<int>(word.size()) - 1, remaining,
                      [](const std::string& w, int i) { return IsVowel(w[static_cast<size_t>(i)]); });
    }
    for (std::string& word : words) {
        if (remaining <= 0)
            break;
        RemoveFromEnd(word, 1, static_cast<int>(word.size()) - 1, remaining,
                      [&lowerOrStripped](const std::string& w, int i) {
                          const char c = w[static_cast<size_t>(i)];
                          return c == w[static_cast<size_t>(i) - 1] && lowerOrStripped(c);
                      });
    }
    for (std::string& word : words) {
        if (remaining <= 0)
            break;
        auto removable = [&lowerOrStripped](const std::string& w, int i) {
            return lowerOrStripped(w[static_cast<size_t>(i)]);
        };
        // The inner characters first, the last one only when that was not
        // enough; the first character always stays.
        const int size = static_cast<int>(word.size());
        RemoveFromEnd(word, 1, size - 2, remaining, removable);
        if (word.size() >= 2) {
            const int lastIndex = static_cast<int>(word.size()) - 1;
            RemoveFromEnd(word, lastIndex, lastIndex, remaining, removable);
        }
    }

    std::string result;
    for (const std::string& word : words)
        result += word;
    if (remaining > 0) {
        const size_t cut = static_cast<size_t>(remaining) < result.size() ? static_cast<size_t>(remaining) : result.size();
        result.resize(result.size() - cut);
    }
    return Core::CCharString(result.c_str());
}

} // namespace CoreUtilities
} // namespace Tavrel
