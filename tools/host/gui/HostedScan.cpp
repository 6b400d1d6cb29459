/*
 * Scans the plug-in folders and prints what each module holds, with the plug-in code running only
 * in forked children. For each module the parent opens a pipe and forks; the child lists the
 * module, loads its plug-ins one by one and sends the finished lines back in one go. The parent
 * reads until the pipe ends or the deadline passes, reaps the child, and prints either the child's
 * text or one error line made from how the child ended. Modules are probed one after another, so
 * at most one child is being waited for.
 */
#include "tools/host/gui/HostedScan.h"

#include "audio/host/PluginFolders.h"
#include "tools/host/CommandLine.h"
#include "tools/host/HostedCommandLine.h"
#include "tools/host/gui/HostedPlugins.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

namespace Tavrel {
namespace Tools {

namespace {

// Tabs separate the fields and line ends the records, so such characters inside a name or message
// become spaces: "A<TAB>B" gives "A B", and the line keeps its number of fields.
std::string Clean(const std::string& text)
{
    std::string clean = text;
    for (char& c : clean)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return clean;
}

// What the child writes for the module: its lines.
std::string Probe(const std::string& module)
{
    std::vector<CHostedPluginEntry> entries;
    std::string reason;
    if (!ListHostedPlugins(module, entries, &reason))
        return module + "\terror: " + Clean(reason.empty() ? "it opens as no module of its format" : reason) + "\n";
    std::string lines;
    for (const CHostedPluginEntry& entry : entries)
    {
        CHostedPluginChoice choice;
        // The listed id goes back in the form its format loads by: class text for VST3, a decimal
        // shell number for VST.
        if (IsVST3Module(module))
            choice.classId = entry.id;
        else
            choice.shellId = static_cast<std::int32_t>(std::strtol(entry.id.c_str(), nullptr, 10));
        std::string identity;
        std::string error;
        std::unique_ptr<Audio::Plugin::IAudioPlugin> plugin = LoadHostedPlugin(module, choice, identity, error);
        // A plug-in that fails to load gets its own error line, and the module's other plug-ins
        // are still tried.
        if (!plugin)
        {
            lines += module + "\terror: " + Clean(error) + "\n";
            continue;
        }
        const Audio::DSP::IConstFilterProductInfo& info = plugin->GetProductInfo();
        const Audio::DSP::IProcessInfo& io = plugin->GetAudioProcessor().GetProcessInfo();
        // Only the value behind the label is kept: in "unique id: 123" the separator is at 9, so
        // the text from 11 on is "123".
        const std::size_t colon = identity.find(": ");
        const std::string id = colon != std::string::npos ? identity.substr(colon + 2) : identity;
        lines += module + "\t" + Clean(info.GetName()) + "\t" + Clean(info.GetVendor()) + "\t" + id + "\tcategory " +
                 std::to_string(info.GetCategory()) + "\t" + std::to_string(io.GetInputs().GetCount()) + " in / " +
                 std::to_string(io.GetOutputs().GetCount()) + " out\teditor " +
                 (plugin->GetEditor() != nullptr ? "yes" : "no") + "\n";
    }
    return lines;
}

// Runs the probe in a child; a child that dies or hangs gives the reason.
std::string ProbeInChild(const std::string& module)
{
    int ends[2];
    // Close-on-exec keeps the pipe out of programs that a plug-in starts. One that held the write
    // end would keep the parent from seeing the end of the data.
    if (pipe2(ends, O_CLOEXEC) != 0)
        return module + "\terror: cannot start a probe (" + std::strerror(errno) + ")\n";
    // Pending stdio output is written before the fork; otherwise the child would hold a copy that
    // could come out a second time.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
    {
        close(ends[0]);
        close(ends[1]);
        return module + "\terror: cannot start a probe (" + std::strerror(errno) + ")\n";
    }
    if (child == 0)
    {
        close(ends[0]);
        // What the plug-in prints stays out of the listing.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0)
        {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        const std::string lines = Probe(module);
        std::size_t done = 0;
        // A write may take only part of the data, so the loop goes on from the first byte not yet
        // sent.
        while (done < lines.size())
        {
            const ssize_t written = write(ends[1], lines.data() + done, lines.size() - done);
            if (written <= 0)
                break;
            done += static_cast<std::size_t>(written);
        }
        close(ends[1]);
        // No destructors, no exit handlers: the modules' own could hang.
        _exit(0);
    }
    // The parent has to give up its own write end, or its reads would never report the end of the
    // data after the child is gone.
    close(ends[1]);
    std::string text;
    // One deadline covers the whole probe. The time left is worked out anew before every wait, so
    // neither signals nor output arriving in pieces extend it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kScanProbeSeconds);
    bool timedOut = false;
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
        {
            timedOut = true;
            break;
        }
        pollfd waiting = {ends[0], POLLIN, 0};
        const int ready = poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
        {
            timedOut = ready == 0;
            break;
        }
        char buffer[4096];
        const ssize_t got = read(ends[0], buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    // The kill has to come before the wait below, which would otherwise block on a child that
    // hangs.
    if (timedOut)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    // Tested before the signal, since a child killed here for its time would otherwise be listed
    // as crashed.
    if (timedOut)
        return module + "\terror: its probe did not end within " + std::to_string(kScanProbeSeconds) + " seconds\n";
    // The child writes only after it has probed the whole module. A crash in its third plug-in
    // thus also loses the lines of the first two, and the module gets this one line.
    if (WIFSIGNALED(status))
        return module + "\terror: it crashed while probed (signal " + std::to_string(WTERMSIG(status)) + ", " +
               strsignal(WTERMSIG(status)) + ")\n";
    // A completed probe gives at least one line, so no text means that the child ended early, for
    // example because a module called exit itself.
    if (text.empty())
        return module + "\terror: its probe ended without an answer (exit status " +
               std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")\n";
    return text;
}

} // namespace

bool IsHostedScanCommand(const std::vector<std::string>& arguments)
{
    return arguments.size() >= 2 && arguments[0] == "hosted" && arguments[1] == "scan";
}

int RunHostedScanCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err)
{
    bool vst = true;
    bool vst3 = true;
    for (std::size_t i = 2; i < arguments.size(); ++i)
    {
        // "--format vst3" clears `vst` and sets `vst3`; when the option is repeated, the last one
        // counts. A missing or different value falls through to the usage error below.
        if (arguments[i] == "--format" && i + 1 < arguments.size() &&
            (arguments[i + 1] == "vst" || arguments[i + 1] == "vst3"))
        {
            vst = arguments[i + 1] == "vst";
            vst3 = !vst;
            ++i;
            continue;
        }
        const std::string message = arguments[i] == "--format" ? "--format takes vst or vst3"
                                                                 : "hosted scan does not take \"" + arguments[i] + "\"";
        return ReportCommandError(err, message, kExitUsage, GetHostedCommandsUsage());
    }
    std::vector<std::string> modules;
    if (vst)
        modules = Audio::PluginHost::FindVSTModules(Audio::PluginHost::GetLinuxVSTFolders());
    if (vst3)
        for (const std::string& module : Audio::PluginHost::FindVST3Modules(Audio::PluginHost::GetLinuxVST3Folders()))
            modules.push_back(module);
    for (const std::string& module : modules)
    {
        // Each result is flushed before the next module is probed, so the listing grows while the
        // scan runs. Modules that fail do not change the exit code.
        const std::string lines = ProbeInChild(module);
        std::fputs(lines.c_str(), out);
        std::fflush(out);
    }
    return kExitSuccess;
}

} // namespace Tools
} // namespace Tavrel
