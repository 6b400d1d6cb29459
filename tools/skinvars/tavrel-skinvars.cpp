// tavrel-skinvars FILE: writes the skin variables of the effect's plug-in
// core (SkinVariables.h) to FILE, replacing it whole or not at all.

#include "foundation/system/ReplacingFile.h"
#include "tools/skinvars/SkinVariables.h"

#include <cstdio>
#include <string>

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "tavrel-skinvars: error: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-')
    {
        std::fprintf(stderr, "usage: tavrel-skinvars FILE\n"
                             "Writes the ids of the effect's parameters, meters and curves as skin variables to FILE.\n");
        return 2;
    }
    std::string text;
    std::string error;
    if (!Tavrel::Tools::ComposeEffectSkinVariables(text, error))
        return Fail(error);
    Tavrel::System::CReplacingFile file;
    if (!file.Open(argv[1], error) || !file.Write(text.data(), text.size()) || !file.Commit(error))
        return Fail(error.empty() ? std::string("cannot write ") + argv[1] : error);
    return 0;
}
