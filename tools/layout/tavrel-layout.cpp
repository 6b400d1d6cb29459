// tavrel-layout ROOT MANIFEST: checks that every include of the tree under
// ROOT stays within what its library or program links, as the build's
// layout manifest declares it, and the tree's rules between folders
// (the order of the main folders, no circles between the sub-folders of a
// library). Prints one line per problem; exit status 1
// when there is any, 2 on a wrong call.

#include "tools/layout/LayoutCheck.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tavrel-layout ROOT MANIFEST\n");
        return 2;
    }
    const auto problems = Tavrel::LayoutCheck::CheckTree(argv[1], argv[2], Tavrel::LayoutCheck::TreeRules());
    for (const auto& problem : problems)
        std::printf("%s\n", problem.c_str());
    return problems.empty() ? 0 : 1;
}
