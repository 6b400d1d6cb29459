#pragma once

// CDirectoryWalker: lists the entries of one directory, "." and ".."
// included, in the order the file system returns them (unsorted).
//
//   CDirectoryWalker walker("/some/folder");
//   for (walker.GoFirst(); !walker.IsEnd(); walker.GoNext())
//       use(walker.GetValue(), walker.IsDirectory());
//
// Nothing is opened until GoFirst; after the last entry the directory stream
// is closed and the walker is at end. Destroying a walker closes a stream
// that is still open.

#include "foundation/core/ContainerInterfaces.h"
#include "foundation/core/CharString.h"

#include <dirent.h>

#include <string>
#include <vector>

namespace Tavrel {
namespace System {

class CDirectoryWalker : public virtual Containers::IConstValueIterator<const char*>
{
public:
    explicit CDirectoryWalker(const char* path);
    CDirectoryWalker(const CDirectoryWalker& other);
    CDirectoryWalker& operator=(const CDirectoryWalker&) = delete;
    ~CDirectoryWalker() override;

    // True when no directory stream is open.
    bool IsEnd() const override;
    // Closes the stream; the walker is at end.
    void Reset() override;
    // (Re)opens the directory and reads its first entry; at end when the
    // directory cannot be opened.
    void GoFirst() override;
    // Reads the next entry; after the last one the walker is at end.
    void GoNext() override;
    // The current entry's name, or null when there is none.
    const char* GetValue() const override;

    // True when the current entry is a directory itself (a link to a
    // directory is not).
    virtual bool IsDirectory() const;

private:
    void Close();

    DIR* m_stream = nullptr;
    struct dirent* m_entry = nullptr;
    Core::CCharString m_path;
};

struct CDirectoryEntry
{
    std::string name;
    bool isDirectory;
};

// The directory's entries but "." and "..", in name order (byte by byte), so
// that lists made from them are the same on every file system. Empty for a
// directory that cannot be read.
std::vector<CDirectoryEntry> ListDirectoryInNameOrder(const char* path);

} // namespace System
} // namespace Tavrel
