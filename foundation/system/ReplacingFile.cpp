#include "foundation/system/ReplacingFile.h"

#include "foundation/system/TemporaryFiles.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Tavrel {
namespace System {

namespace {

std::string FolderOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a symbolic link finally names; the link itself when it dangles.
std::string ResolveLink(const std::string& path)
{
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr)
        return resolved;
    return path;
}

// mkstemp over a pattern ending in "XXXXXX"; the name made is left in
// `pattern`.
int MakeUniqueFile(std::string& pattern)
{
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor >= 0)
        pattern = name.data();
    return descriptor;
}

bool WriteAll(int descriptor, const void* bytes, std::size_t size)
{
    const char* next = static_cast<const char*>(bytes);
    while (size > 0)
    {
        const ssize_t written = ::write(descriptor, next, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        next += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

mode_t GetFileCreationMask()
{
    mode_t mask = 022;
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return mask;
    char line[256];
    while (std::fgets(line, sizeof(line), status) != nullptr)
    {
        if (std::strncmp(line, "Umask:", 6) == 0)
        {
            mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
            break;
        }
    }
    std::fclose(status);
    return mask;
}

std::string SystemErrorText(int error)
{
    char buffer[256];
    // The GNU form returns the text, which may or may not be the buffer.
    const char* text = ::strerror_r(error, buffer, sizeof(buffer));
    return text != nullptr ? text : "unknown error";
}

CReplacingFile::CReplacingFile() : m_descriptor(-1), m_target(-1), m_targetKind(kTargetReplace), m_registration(-1) {}

CReplacingFile::~CReplacingFile() { Discard(); }

bool CReplacingFile::Open(const std::string& path, std::string& error) { return Start(path, false, error); }

bool CReplacingFile::OpenSeekable(const std::string& path, std::string& error) { return Start(path, true, error); }

std::string CReplacingFile::ErrorText(const std::string& reason) const
{
    return "cannot write " + (m_path == "-" ? std::string("standard output") : "\"" + m_path + "\"") + ": " +
           reason;
}

bool CReplacingFile::OpenStandardOutput(bool seekable, std::string& error)
{
    Discard();
    m_path = "-";
    m_targetPath.clear();
    const int descriptor = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0)
    {
        error = ErrorText(SystemErrorText(errno));
        return false;
    }
    // A writer that seeks may also read back what it wrote, which the
    // standard output (opened for writing only) does not allow: it gets a
    // staging file, copied over on Commit.
    return AdoptSpecialFile(descriptor, seekable, !seekable, error);
}

bool CReplacingFile::Start(const std::string& path, bool seekable, std::string& error)
{
    Discard();
    m_path = path;
    const std::string base = BaseNameOf(path);
    if (base.empty() || base == "." || base == "..")
    {
        error = ErrorText("not a file name");
        return false;
    }

    // A link is followed: the file it names is replaced and the link stays.
    m_targetPath = path;
    struct stat info;
    bool exists = ::lstat(path.c_str(), &info) == 0;
    if (exists && S_ISLNK(info.st_mode))
    {
        m_targetPath = ResolveLink(path);
        exists = ::stat(m_targetPath.c_str(), &info) == 0;
    }
    if (exists && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
    {
        bool isSpecial = false;
        if (!OpenSpecialFile(m_targetPath, seekable, isSpecial, error))
            return false;
        if (isSpecial)
            return true;
        // The path changed meanwhile and is a regular file now.
        exists = ::stat(m_targetPath.c_str(), &info) == 0;
    }
    // An existing file keeps its permissions; a new one gets those any new
    // file of this process would get, not the private ones of mkstemp.
    const mode_t mode = exists && S_ISREG(info.st_mode) ? (info.st_mode & 07777) : (0666 & ~GetFileCreationMask());
    return OpenTemporaryFile(m_targetPath, mode, error);
}

bool CReplacingFile::OpenSpecialFile(const std::string& target, bool seekable, bool& isSpecial, std::string& error)
{
    isSpecial = false;
    const int descriptor = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
    {
        error = ErrorText(SystemErrorText(errno));
        return false;
    }
    // What was opened decides, should the path have changed meanwhile.
    struct stat info;
    if (::fstat(descriptor, &info) != 0 || S_ISREG(info.st_mode))
    {
        ::close(descriptor);
        return true;
    }
    isSpecial = true;
    return AdoptSpecialFile(descriptor, seekable, true, error);
}

bool CReplacingFile::AdoptSpecialFile(int descriptor, bool seekable, bool direct, std::string& error)
{
    if (!seekable || (direct && ::lseek(descriptor, 0, SEEK_CUR) >= 0))
    {
        m_descriptor = descriptor;
        m_targetKind = kTargetDirect;
        return true;
    }
    // The writer seeks and the target cannot: the file is made in an
    // unnamed staging file (removed from its folder at once, so nothing is
    // left behind) and copied over on Commit.
    const char* folder = std::getenv("TMPDIR");
    std::string name = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/tavrel-XXXXXX";
    const int staging = MakeUniqueFile(name);
    if (staging < 0)
    {
        error = ErrorText("no staging file: " + SystemErrorText(errno));
        ::close(descriptor);
        return false;
    }
    ::unlink(name.c_str());
    m_descriptor = staging;
    m_target = descriptor;
    m_targetKind = kTargetStaged;
    return true;
}

bool CReplacingFile::OpenTemporaryFile(const std::string& target, mode_t mode, std::string& error)
{
    // A hidden name beside the target: the rename into place stays inside
    // one folder, and a crash leaves a file that is visibly not the target.
    std::string name = FolderOf(target) + "/." + BaseNameOf(target) + ".tavrel-XXXXXX";
    m_descriptor = MakeUniqueFile(name);
    if (m_descriptor < 0)
    {
        error = ErrorText(SystemErrorText(errno));
        return false;
    }
    m_temporaryPath = name;
    m_registration = RegisterTemporaryFile(name.c_str());
    m_targetKind = kTargetReplace;
    // Harmless when it fails: the file is still written, only more private.
    (void)::fchmod(m_descriptor, mode);
    return true;
}

bool CReplacingFile::Write(const void* bytes, std::size_t size)
{
    if (m_descriptor < 0)
        return false;
    return WriteAll(m_descriptor, bytes, size);
}

bool CReplacingFile::Commit(std::string& error)
{
    if (m_descriptor < 0)
    {
        error = "no output file is open";
        return false;
    }
    if (m_targetKind != kTargetReplace)
    {
        if (m_targetKind == kTargetStaged && !CopyStagedFile(error))
        {
            Discard();
            return false;
        }
        // A device or a pipe: nothing to sync or rename; its close still
        // reports a late write error.
        int& target = m_targetKind == kTargetStaged ? m_target : m_descriptor;
        const bool closed = ::close(target) == 0;
        target = -1;
        if (!closed)
            error = ErrorText(SystemErrorText(errno));
        Discard();
        return closed;
    }
    if (::fsync(m_descriptor) != 0 || ::close(m_descriptor) != 0)
    {
        m_descriptor = -1;
        error = ErrorText(SystemErrorText(errno));
        Discard();
        return false;
    }
    m_descriptor = -1;
    if (std::rename(m_temporaryPath.c_str(), m_targetPath.c_str()) != 0)
    {
        error = ErrorText(SystemErrorText(errno));
        Discard();
        return false;
    }
    // Renamed: the name no longer exists to be removed.
    ForgetTemporaryFile(m_registration);
    m_registration = -1;
    m_temporaryPath.clear();
    Discard();
    return true;
}

bool CReplacingFile::CopyStagedFile(std::string& error)
{
    if (::lseek(m_descriptor, 0, SEEK_SET) != 0)
    {
        error = ErrorText(SystemErrorText(errno));
        return false;
    }
    std::vector<char> buffer(65536);
    for (;;)
    {
        const ssize_t got = ::read(m_descriptor, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            error = ErrorText(SystemErrorText(errno));
            return false;
        }
        if (got == 0)
            return true;
        ssize_t done = 0;
        while (done < got)
        {
            const ssize_t written = ::write(m_target, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
            {
                error = ErrorText(SystemErrorText(written < 0 ? errno : EIO));
                return false;
            }
            done += written;
        }
    }
}

void CReplacingFile::Close()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    if (m_target >= 0)
        ::close(m_target);
    m_target = -1;
}

void CReplacingFile::Discard()
{
    Close();
    // Only the temporary file has a name of its own: a special file stays.
    if (!m_temporaryPath.empty())
        ::unlink(m_temporaryPath.c_str());
    // Forgotten after the unlink: a signal in between removes it too.
    ForgetTemporaryFile(m_registration);
    m_registration = -1;
    m_temporaryPath.clear();
    m_targetKind = kTargetReplace;
}

} // namespace System
} // namespace Tavrel
