// No two of the project's shared libraries define one symbol. A class whose
// members two libraries both export is two classes under one name: which
// definition a call reaches depends on the order the libraries were loaded
// in, and with different layouts that is a wrong virtual table at run time.
// Symbols that every user may emit (inline functions, template instances:
// weak or unique bindings) are meant to be merged and are not counted.
// And a library once loaded stays loaded: what it registers from its static
// initialisers with the libraries below it must outlive the plug-in module
// that brought it in.

#include <dlfcn.h>
#include <elf.h>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The whole file, or an empty text.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The functions and data a 64-bit ELF shared object defines and exports
// with global (strong) binding; false when the file is no such object.
bool ReadStrongExports(const std::string& image, std::set<std::string>& names)
{
    if (image.size() < sizeof(Elf64_Ehdr) || image.compare(0, SELFMAG, ELFMAG) != 0 ||
        image[EI_CLASS] != ELFCLASS64)
        return false;
    const char* base = image.data();
    const Elf64_Ehdr* header = reinterpret_cast<const Elf64_Ehdr*>(base);
    if (header->e_shoff == 0 || header->e_shentsize != sizeof(Elf64_Shdr) ||
        header->e_shoff + std::size_t(header->e_shnum) * sizeof(Elf64_Shdr) > image.size())
        return false;
    const Elf64_Shdr* sections = reinterpret_cast<const Elf64_Shdr*>(base + header->e_shoff);
    bool found = false;
    for (int i = 0; i < header->e_shnum; ++i)
    {
        const Elf64_Shdr& table = sections[i];
        if (table.sh_type != SHT_DYNSYM || table.sh_link >= header->e_shnum)
            continue;
        const Elf64_Shdr& strings = sections[table.sh_link];
        if (table.sh_offset + table.sh_size > image.size() || strings.sh_offset + strings.sh_size > image.size() ||
            table.sh_entsize != sizeof(Elf64_Sym))
            return false;
        found = true;
        const Elf64_Sym* symbols = reinterpret_cast<const Elf64_Sym*>(base + table.sh_offset);
        for (std::size_t s = 0; s < table.sh_size / sizeof(Elf64_Sym); ++s)
        {
            const Elf64_Sym& symbol = symbols[s];
            const int type = ELF64_ST_TYPE(symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_BIND(symbol.st_info) != STB_GLOBAL ||
                (type != STT_FUNC && type != STT_OBJECT) || symbol.st_name >= strings.sh_size)
                continue;
            names.insert(base + strings.sh_offset + symbol.st_name);
        }
    }
    return found;
}

// The project's shared libraries, as the build lists them.
std::vector<std::string> ProjectLibraries()
{
    std::ifstream list(TAVREL_SHARED_LIBRARIES_LIST);
    std::vector<std::string> libraries;
    for (std::string line; std::getline(list, line);)
        if (!line.empty())
            libraries.push_back(line);
    return libraries;
}

TEST(LibrarySymbols, NoTwoLibrariesOfTheProjectDefineOneSymbol)
{
    const std::vector<std::string> libraries = ProjectLibraries();
    // One library per subsystem folder at least.
    ASSERT_GT(libraries.size(), 10u) << TAVREL_SHARED_LIBRARIES_LIST;

    std::map<std::string, std::string> definedBy;
    std::vector<std::string> twice;
    for (const std::string& library : libraries)
    {
        std::set<std::string> names;
        ASSERT_TRUE(ReadStrongExports(ReadFile(library), names)) << library << " is no 64-bit shared object";
        for (const std::string& name : names)
        {
            const auto entry = definedBy.emplace(name, library);
            if (!entry.second)
                twice.push_back(name + "\n    in " + entry.first->second + "\n    and " + library);
        }
    }
    std::string report;
    for (const std::string& line : twice)
        report += "  " + line + "\n";
    EXPECT_TRUE(twice.empty()) << twice.size() << " symbols defined twice:\n" << report;
}

// What the check above compares: a class's out-of-line members are among
// the exports of the library that defines them; a file that is no shared
// object is refused rather than read as one without symbols.
TEST(LibrarySymbols, ExportsOfALibraryHoldItsClassesMembers)
{
    std::string datamodel;
    for (const std::string& library : ProjectLibraries())
        if (library.size() >= 15 && library.compare(library.size() - 15, 15, "libdatamodel.so") == 0)
            datamodel = library;
    ASSERT_FALSE(datamodel.empty());
    std::set<std::string> names;
    ASSERT_TRUE(ReadStrongExports(ReadFile(datamodel), names));
    // CConstantToCaptureParamAdapter::CConstantToCaptureParamAdapter(const IConstant*, bool)
    EXPECT_EQ(1u, names.count("_ZN6Tavrel9DataModel7Objects30CConstantToCaptureParamAdapterC1EPKNS_4Math9IConstantEb"));

    std::set<std::string> none;
    EXPECT_FALSE(ReadStrongExports("not an object", none));
    EXPECT_FALSE(ReadStrongExports(std::string(ELFMAG) + std::string(60, '\0'), none));
    EXPECT_TRUE(none.empty());
}

// Each library is opened and closed on its own; it is still there after.
TEST(LibrarySymbols, EveryLibraryOfTheProjectStaysLoadedOnceLoaded)
{
    const std::vector<std::string> libraries = ProjectLibraries();
    ASSERT_GT(libraries.size(), 10u) << TAVREL_SHARED_LIBRARIES_LIST;
    for (const std::string& library : libraries)
    {
        void* opened = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(opened, nullptr) << dlerror();
        EXPECT_EQ(dlclose(opened), 0) << library;
        void* still = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        EXPECT_NE(still, nullptr) << library << " was unloaded";
        if (still != nullptr)
            dlclose(still);
    }
}

} // namespace
