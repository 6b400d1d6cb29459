#pragma once

// Writing a file so that it is either complete or not changed at all: the
// one way every file the system writes (settings, presets, images, rendered
// audio) gets to its place.
//
// The bytes go to a hidden temporary file in the target's folder (so that
// the final rename stays on one file system), which is flushed to disk and
// replaces the target only once it was written completely. A failed or
// abandoned write removes the temporary file and leaves the old target as it
// was. A target that already exists keeps its permissions; a new one gets
// those of any new file of the process (0666 less the file creation mask). A
// symbolic link is followed and the file it names is replaced, so the link
// stays.
//
// A target that exists and is neither a regular file nor a folder (a device,
// a pipe) cannot be replaced: it is opened and written directly. A writer
// that must seek in its file (one that rewrites a header at the end) opens
// it with OpenSeekable: a target that cannot seek (a pipe) then gets the
// bytes from an unnamed staging file, copied into it on Commit.
//
// A folder in the target's place is not refused by Open: the rename of
// Commit fails on it, and nothing is left behind.
//
// The temporary name is registered with the files a signal removes
// (TemporaryFiles.h) while it exists, so that a program stopped by a signal
// leaves none behind.

#include <cstddef>
#include <string>
#include <sys/types.h>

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
    // The same for a writer that seeks in the descriptor.
    bool OpenSeekable(const std::string& path, std::string& error);

    // Starts writing into the process's standard output (a copy of its
    // descriptor), as into an existing special file: directly without
    // `seekable`, else through a staging file copied over on Commit (the
    // standard output may be a pipe, and is open for writing only). Nothing
    // is renamed; the messages name it "standard output".
    bool OpenStandardOutput(bool seekable, std::string& error);

    // The open file's descriptor, -1 when none is open. It stays owned by
    // this object.
    int GetDescriptor() const { return m_descriptor; }

    // Appends all of the bytes; false on a write error.
    bool Write(const void* bytes, std::size_t size);

    // Finishes the file and moves it to its path (or copies a staging file
    // into the target). On failure the temporary file is removed, nothing
    // changes at the path (a device or a pipe may have taken part of the
    // bytes), and `error` says why.
    bool Commit(std::string& error);

    // Removes the temporary file; nothing happens at the path.
    void Discard();

    // The path as given to Open.
    const std::string& GetPath() const { return m_path; }
    // Empty when the target is written directly or nothing is open.
    const std::string& GetTemporaryPath() const { return m_temporaryPath; }

private:
    enum ETarget
    {
        // A temporary file renamed into place.
        kTargetReplace,
        // The special file itself.
        kTargetDirect,
        // An unnamed staging file, copied into the special file.
        kTargetStaged
    };

    bool Start(const std::string& path, bool seekable, std::string& error);
    // Opens an existing special file. `isSpecial` false (and true returned)
    // when what was opened turned out to be a regular file.
    bool OpenSpecialFile(const std::string& target, bool seekable, bool& isSpecial, std::string& error);
    // Writes into an open special file (adopting the descriptor): directly,
    // unless a seeking writer needs a staging file (`direct` false: always
    // for such a writer).
    bool AdoptSpecialFile(int descriptor, bool seekable, bool direct, std::string& error);
    bool OpenTemporaryFile(const std::string& target, mode_t mode, std::string& error);
    bool CopyStagedFile(std::string& error);
    std::string ErrorText(const std::string& reason) const;
    void Close();

    // The file being written (temporary, staging or the target itself).
    int m_descriptor;
    // The special file a staging file goes to, or -1.
    int m_target;
    ETarget m_targetKind;
    std::string m_path;
    // Where the temporary file is renamed to: the path, or the file a link
    // at the path names.
    std::string m_targetPath;
    std::string m_temporaryPath;
    // The temporary name's slot among the files a signal removes
    // (TemporaryFiles.h), -1 when none.
    int m_registration;
};

// strerror's text for an errno value, thread-safe.
std::string SystemErrorText(int error);

// The process's file creation mask, read without changing it (umask() can
// only be read by setting it, which would race with other threads); 022 when
// the system does not tell.
mode_t GetFileCreationMask();

} // namespace System
} // namespace Tavrel
