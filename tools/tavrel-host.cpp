// tavrel-host: renders audio files through the effect, standing in for an
// audio host. See tools/host/CommandLine.h for the command line.

#include "tools/host/CommandLine.h"
#include "tools/host/HostedEffect.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // A run stopped from outside leaves no temporary file behind.
    Tavrel::Tools::InstallStopHandlers();
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    return Tavrel::Tools::RunCommandLine(arguments, &Tavrel::Tools::CreateHostedEffect, stdout, stderr,
                                         &Tavrel::Tools::CountHostedEffectReplacedSamples);
}
