#include "foundation/system/ReplacingFile.h"

#include <cerrno>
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

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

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

// The process's file creation mask, read without changing it (umask() can
// only be read by setting it, which would race with other threads).
mode_t CurrentUmask()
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

} // namespace

std::string SystemErrorText(int error)
{
    char buffer[256];
    // The GNU form returns the text, which may or may not be the buffer.
    const char* text = ::strerror_r(error, buffer, sizeof(buffer));
    return text != nullptr ? text : "unknown error";
}

CReplacingFile::CReplacingFile() : m_descriptor(-1) {}

CReplacingFile::~CReplacingFile() { Discard(); }

bool CReplacingFile::Open(const std::string& path, std::string& error)
{
    Discard();
    const std::string base = BaseNameOf(path);
    if (base.empty() || base == "." || base == "..")
    {
        error = "cannot write " + Quoted(path) + ": not a file name";
        return false;
    }

    struct stat existing;
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode))
    {
        m_descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (m_descriptor < 0)
        {
            error = "cannot write " + Quoted(path) + ": " + SystemErrorText(errno);
            return false;
        }
        m_path = path;
        return true;
    }

    // A hidden name beside the target: a crash leaves a file that is
    // visibly not the target.
    const std::string pattern = FolderOf(path) + "/." + base + ".tavrel-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    m_descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_descriptor < 0)
    {
        error = "cannot write " + Quoted(path) + ": " + SystemErrorText(errno);
        return false;
    }
    m_temporaryPath = name.data();
    m_path = path;
    // mkstemp makes the file readable by its owner only; the target gets
    // the permissions any new file of this process would get.
    if (::fchmod(m_descriptor, 0666 & ~CurrentUmask()) != 0)
    {
        // Harmless: the file is still written, only more private.
    }
    return true;
}

bool CReplacingFile::Write(const void* bytes, std::size_t size)
{
    if (m_descriptor < 0)
        return false;
    const char* next = static_cast<const char*>(bytes);
    while (size > 0)
    {
        const ssize_t written = ::write(m_descriptor, next, size);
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

bool CReplacingFile::Commit(std::string& error)
{
    if (m_descriptor < 0)
    {
        error = "no output file is open";
        return false;
    }
    if (m_temporaryPath.empty())
    {
        // Written directly: closing is all there is.
        const bool closed = ::close(m_descriptor) == 0;
        m_descriptor = -1;
        if (!closed)
            error = "cannot write " + Quoted(m_path) + ": " + SystemErrorText(errno);
        return closed;
    }
    if (::fsync(m_descriptor) != 0 || ::close(m_descriptor) != 0)
    {
        m_descriptor = -1;
        error = "cannot write " + Quoted(m_path) + ": " + SystemErrorText(errno);
        Discard();
        return false;
    }
    m_descriptor = -1;
    if (std::rename(m_temporaryPath.c_str(), m_path.c_str()) != 0)
    {
        error = "cannot write " + Quoted(m_path) + ": " + SystemErrorText(errno);
        Discard();
        return false;
    }
    m_temporaryPath.clear();
    return true;
}

void CReplacingFile::Close()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

void CReplacingFile::Discard()
{
    Close();
    if (!m_temporaryPath.empty())
        ::unlink(m_temporaryPath.c_str());
    m_temporaryPath.clear();
}

} // namespace System
} // namespace Tavrel
