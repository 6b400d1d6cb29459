/*
 * Decides whether a module file can be handed to the loader, by reading its ELF headers without
 * mapping or running its code. Check opens the file, tests its kind, the ELF header, the program
 * header table and the loadable segments in turn, and returns the first reason to refuse it or an
 * empty text. TavrelCheckModuleFile turns that text into 0 or 1 and a copied reason. The order
 * matters, as later steps rely on sizes and layouts that earlier ones have established.
 */
#include "platform/bundle/ModuleFile.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

#if defined(__x86_64__)
constexpr unsigned kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr unsigned kMachine = EM_386;
#elif defined(__arm__)
constexpr unsigned kMachine = EM_ARM;
#else
#error "the machine of this build has no ELF machine number here"
#endif

#if UINTPTR_MAX > 0xFFFFFFFFu
// The structures differ in layout between 32 and 64 bits, so headers are read with the build's own
// and files of the other class are refused.
typedef Elf64_Ehdr CHeader;
typedef Elf64_Phdr CProgramHeader;
constexpr unsigned char kClass = ELFCLASS64;
#else
typedef Elf32_Ehdr CHeader;
typedef Elf32_Phdr CProgramHeader;
constexpr unsigned char kClass = ELFCLASS32;
#endif

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kByteOrder = ELFDATA2MSB;
#endif

// Reads exactly `count` bytes at `offset`; false when the file holds fewer.
bool ReadAt(int fd, void* buffer, size_t count, off_t offset)
{
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < count)
    {
        // pread may return fewer bytes than asked, so the rest is requested from where it stopped.
        // An interrupting signal only repeats the call, and a result of 0 means the file ended
        // early.
        const ssize_t got = pread(fd, bytes + done, count - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// The reason a file may not be loaded; empty when it may.
std::string Check(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return "no file is named";
    // Not blocking: a named pipe must not hold the check up.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::string("it cannot be opened (") + std::strerror(errno) + ")";
    // Closes the descriptor on every return below.
    struct CCloser
    {
        int fd;
        ~CCloser() { close(fd); }
    } closer{fd};
    struct stat info;
    // Examines the open descriptor and not the path, so the size belongs to the file being read
    // even if the path is replaced meanwhile.
    if (fstat(fd, &info) != 0)
        return std::string("it cannot be examined (") + std::strerror(errno) + ")";
    if (!S_ISREG(info.st_mode))
        return "it is not a regular file";
    const unsigned long long fileSize = static_cast<unsigned long long>(info.st_size);
    CHeader header;
    if (fileSize < sizeof(header) || !ReadAt(fd, &header, sizeof(header), 0))
        return "it is too short for a shared object (" + std::to_string(fileSize) + " bytes)";
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return "it is not an ELF file";
    // e_ident is a byte array at the same place in both classes, so class and byte order are
    // settled before wider fields such as e_machine are read as numbers.
    if (header.e_ident[EI_CLASS] != kClass)
        return kClass == ELFCLASS64 ? "it is not a 64-bit ELF file" : "it is not a 32-bit ELF file";
    if (header.e_ident[EI_DATA] != kByteOrder)
        return "its byte order is not this machine's";
    if (header.e_machine != kMachine)
        return "it is built for another machine (ELF machine " + std::to_string(header.e_machine) + ")";
    if (header.e_type != ET_DYN)
        return "it is not a shared object";
    if (header.e_phnum == 0 || header.e_phentsize != sizeof(CProgramHeader))
        return "its program headers are missing or malformed";
    // For a 64-bit file with 9 headers of 56 bytes starting at byte 64, the table ends at 64 + 504
    // = 568; a file of 500 bytes is refused.
    const unsigned long long tableEnd =
        static_cast<unsigned long long>(header.e_phoff) + static_cast<unsigned long long>(header.e_phnum) *
                                                              sizeof(CProgramHeader);
    if (tableEnd > fileSize)
        return "it is truncated: its program headers end at byte " + std::to_string(tableEnd) + " of " +
               std::to_string(fileSize);
    std::vector<CProgramHeader> headers(header.e_phnum);
    if (!ReadAt(fd, headers.data(), headers.size() * sizeof(CProgramHeader), static_cast<off_t>(header.e_phoff)))
        return "its program headers cannot be read";
    bool loadable = false;
    for (const CProgramHeader& segment : headers)
    {
        if (segment.p_type != PT_LOAD)
            continue;
        loadable = true;
        const unsigned long long offset = segment.p_offset;
        const unsigned long long bytes = segment.p_filesz;
        // Compared by subtraction because offset + bytes could wrap round. In a file of 20000
        // bytes, a segment of 5000 at offset 16384 has only 3616 left, so it is refused as ending
        // at byte 21384.
        if (offset > fileSize || bytes > fileSize - offset)
            return "it is truncated: a loadable segment ends at byte " + std::to_string(offset + bytes) + " of " +
                   std::to_string(fileSize);
        // A segment may take more memory than file bytes, the rest being zero-filled, but not
        // less.
        if (segment.p_memsz < segment.p_filesz)
            return "a loadable segment is malformed";
    }
    if (!loadable)
        return "it has no loadable segment";
    return std::string();
}

} // namespace

extern "C" int TavrelCheckModuleFile(const char* path, char* reason, size_t size)
{
    const std::string problem = Check(path);
    if (reason != nullptr && size > 0)
        std::snprintf(reason, size, "%s", problem.c_str());
    return problem.empty() ? 1 : 0;
}
