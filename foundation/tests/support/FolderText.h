#pragma once

// What a standard folder function stores, as a text the tests compare.

#include <string>

namespace Tavrel::Tests {

typedef void (*CFolderGetter)(char**);

// The folder's path, freed after reading; "<null>" when the function left
// the out pointer null (it is set to garbage first, so that a function that
// forgets to clear it shows).
inline std::string FolderText(CFolderGetter getter)
{
    char* text = reinterpret_cast<char*>(1);
    getter(&text);
    if (text == nullptr)
        return "<null>";
    std::string result = text;
    delete[] text;
    return result;
}

} // namespace Tavrel::Tests
