/*
 * Splits semicolon-separated path lists and converts paths between relative and absolute form
 * against an ordered list of roots. Both conversions change the path in place and return the index
 * of the root used, or -1.
 */
#include "SkinEngine/ui/PathLists.h"

#include <cstring>
#include <string>

namespace Tavrel {
namespace AppEngine {

// Appends to the list without clearing it. Empty pieces are dropped, so "a;;b" adds two paths.
void SplitPathList(CPathList& paths, const char* text)
{
    if (text == nullptr)
        return;
    const char* start = text;
    for (;;)
    {
        const char* end = std::strchr(start, ';');
        const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - start) : std::strlen(start);
        System::CFilePath piece(std::string(start, length).c_str());
        piece.Normalize();
        if (piece.GetLength() > 0)
            paths.push_back(piece);
        if (end == nullptr)
            break;
        start = end + 1;
    }
}

namespace {

// The path made absolute against the root when it passes the test.
bool TryRoot(const System::CFilePath& root, System::CFilePath& path, bool mustExist)
{
    // Works on a copy, so a failed test leaves the caller's path unchanged for the next root.
    System::CFilePath candidate(path);
    candidate.MakeAbsolute(root.GetString());
    if (mustExist && !System::CFilePath::Exists(candidate.GetString()))
        return false;
    path = candidate;
    return true;
}

} // namespace

int ResolveInRootPaths(const CPathList& roots, System::CFilePath& path, bool mustExist, int preferredIndex)
{
    // An absolute path also gives -1, so -1 alone doesn't mean failure.
    if (path.IsAbsolute())
        return -1;
    const int count = static_cast<int>(roots.size());
    if (preferredIndex >= 0 && preferredIndex < count && TryRoot(roots[preferredIndex], path, mustExist))
        return preferredIndex;
    // Without mustExist the first root always wins.
    for (int index = 0; index < count; ++index)
    {
        if (TryRoot(roots[index], path, mustExist))
            return index;
    }
    return -1;
}

int MakeRelativeToRootPaths(const CPathList& roots, System::CFilePath& path)
{
    // The path stays normalized even when no root matches.
    path.Normalize();
    for (std::size_t index = 0; index < roots.size(); ++index)
    {
        if (path.MakeRelativeTo(roots[index].GetString(), false))
            return static_cast<int>(index);
    }
    return -1;
}

} // namespace AppEngine
} // namespace Tavrel
