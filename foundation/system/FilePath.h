#pragma once

// CFilePath: a framework string holding a file path, with path operations and
// static file-system helpers.
//
// Paths use "/" as the separator and are stored as given; only Normalize and
// the operations that call it rewrite them. Texts returned as char* are new[]
// C strings that the caller frees with delete[].
//
// The tree helpers (CopyDirectory, DeleteTree) never follow symbolic links
// found inside a tree: a link is copied as a link and deleted as a link, so an
// outside folder a link points to is never read into a copy or deleted.

#include "foundation/core/CharString.h"

namespace Tavrel {
namespace System {

// How a path's "\" is read. A path a person wrote (a skin, a preset, a
// setting) may come from a system whose separator it is; a path the file
// system gave (a folder's listing) names a file whose name may hold it.
enum class EBackslash
{
    kSeparator,
    kInName
};

class CFilePath : public Core::CCharString
{
public:
    CFilePath() = default;
    CFilePath(const char* path) : Core::CCharString(path) {}
    CFilePath(const CFilePath& other) = default;
    CFilePath& operator=(const CFilePath& other) = default;
    CFilePath& operator=(const char* path)
    {
        Core::CCharString::operator=(path);
        return *this;
    }

    // True when the path is not empty and starts with "/".
    bool IsAbsolute() const;

    // The text up to and including the last "/"; "" when there is none.
    char* GetDirectory() const;
    // The text from the last "." of the whole path to the end, dot included;
    // "" when there is no ".".
    char* GetExtension() const;
    // The last non-empty component ('a/b/' gives 'b'); the whole path when it
    // has no "/"; null for a path made only of "/".
    char* GetFileName() const;
    // The file name up to its last "."; the whole file name without "."; ""
    // when GetFileName gives null.
    char* GetFileNameWithoutExtension() const;
    // The path up to its last "."; a copy without "."; null when the only "."
    // is the first character.
    char* GetPathWithoutExtension() const;
    // Inserts `text` before the last "."; nothing when there is no ".".
    void InsertBeforeExtension(const char* text);

    // "\" becomes "/" and runs of "/" collapse into one; "." and ".." stay.
    // With EBackslash::kInName a "\" stays a character of its name.
    void Normalize(EBackslash backslash = EBackslash::kSeparator);
    // Normalizes, then removes the last component ('a/b/c' -> 'a/b',
    // 'a/b/' -> 'a/'); appends ".." where nothing can be removed ('/b' ->
    // '/b/..', 'b' -> 'b/..', 'a/..' -> 'a/../..', '' -> '..').
    void GoToParent();
    // Appends "/" to a non-empty path that does not end with one.
    void EnsureTrailingSlash();
    // EnsureTrailingSlash, then the component text as it is.
    void Append(const char* component);
    // Removes every "/" at the end ("/" becomes empty).
    void RemoveTrailingSlashes();
    // Replaces every "\" by "/"; returns the number of replacements.
    int ToForwardSlashes();

    // A relative (or empty) path becomes the normalised `base`, a "/", and the
    // path as it was; true. An absolute path is left alone; false.
    bool MakeAbsolute(const char* base);
    // Normalizes the path; when it starts with the normalised `base` followed
    // by "/", keeps only the rest and returns true; otherwise returns false.
    // Letter case is ignored unless `ignoreCase` is false. On this system
    // folders that differ only in case are different folders, so callers
    // that decide where a file lies pass false. Both paths are normalised
    // with `backslash`: a path from the file system passes kInName, so that
    // 'a\b.xml' and 'a/b.xml' stay two files.
    bool MakeRelativeTo(const char* base, bool ignoreCase = true, EBackslash backslash = EBackslash::kSeparator);

    // File-system helpers ---------------------------------------------------
    // A file or directory of that path exists.
    static bool Exists(const char* path);
    // The path names a directory (a link to one counts).
    static bool IsDirectory(const char* path);
    // mkdir with mode 0700 (less the process umask); true when the directory
    // was made or a directory of that name already exists.
    static bool CreateDirectory(const char* path);
    // Creates the directory and every missing parent (mode 0700 each).
    static bool CreateDirectories(const char* path);
    // Copies the content of a file; copying an empty file succeeds. A
    // destination that is a link is never written through (the copy fails),
    // and a copy onto the source itself fails and keeps the file.
    static bool CopyFile(const char* source, const char* destination);
    // Copies a directory tree into `destination` (created when missing);
    // true only when every entry was copied. Links inside are copied as links;
    // links found in the destination, the destination itself included, are
    // never written through. A destination that is the source or lies inside
    // it is refused before anything is made.
    static bool CopyDirectory(const char* source, const char* destination);
    // remove(): a file, a link or an empty directory.
    static bool Delete(const char* path);
    // unlink(): a file or a link, never a directory; true when it was
    // removed.
    static bool RemoveFile(const char* path);
    // Removes a directory with everything in it, links inside removed as
    // links; true when everything was removed, false when the path is not a
    // directory or something was left. Neither the depth of the tree nor the
    // length of its paths limits it: one folder is open at a time.
    static bool DeleteTree(const char* path);
};

} // namespace System
} // namespace Tavrel
