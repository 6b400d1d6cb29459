#pragma once

// Writing a file so that it is either complete or not changed at all: the
// bytes go to a hidden temporary file in the same folder (so that the final
// rename stays on one file system), which replaces the target only once it
// was written completely. A failed or abandoned write removes the temporary
// file and leaves the old target as it was. A target that exists and is
// neither a regular file nor a folder (a device, a pipe) is written
// directly, since it cannot be replaced.

#include <cstddef>
#include <string>

namespace Tavrel {
namespace System {

class CReplacingFile
{
public:
    CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;
    // Discards a file that was not committed.
    ~CReplacingFile();

    // Starts a file that will become `path`. False, with the reason in
    // `error`, when no file can be made there.
    bool Open(const std::string& path, std::string& error);

    // The open file's descriptor, -1 when none is open. It stays owned by
    // this object.
    int GetDescriptor() const { return m_descriptor; }

    // Appends all of the bytes; false on a write error.
    bool Write(const void* bytes, std::size_t size);

    // Finishes the file and moves it to its path. On failure the temporary
    // file is removed, nothing changes at the path, and `error` says why.
    bool Commit(std::string& error);

    // Removes the temporary file; nothing happens at the path.
    void Discard();

    const std::string& GetPath() const { return m_path; }
    // Empty when the target is written directly or nothing is open.
    const std::string& GetTemporaryPath() const { return m_temporaryPath; }

private:
    void Close();

    int m_descriptor;
    std::string m_path;
    std::string m_temporaryPath;
};

// strerror's text for an errno value, thread-safe.
std::string SystemErrorText(int error);

} // namespace System
} // namespace Tavrel
