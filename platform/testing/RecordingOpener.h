#pragma once

// A scratch folder with a recording program that stands in for the
// desktop's opener (platform/appkit/Workspace.h) while the object lives:
// the program writes its name and each argument on a line of its own (an
// "<end>" line closes each run) and exits with the status kept in the
// folder's file "status". Header only, like the fixture.

#include "platform/appkit/Workspace.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace Tavrel {
namespace Platform {
namespace Testing {

class CRecordingOpener
{
public:
    CRecordingOpener()
    {
        char pattern[] = "/tmp/tavrel-open-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
        {
            ADD_FAILURE() << "no scratch folder";
            return;
        }
        m_folder = pattern;
        m_program = m_folder + "/recorder";
        std::ofstream script(m_program);
        script << "#!/bin/sh\n"
               << "{ printf '%s\\n' \"$(basename \"$0\")\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; "
               << "echo '<end>'; } >> '" << m_folder << "/log'\n"
               << "exit $(cat '" << m_folder << "/status')\n";
        script.close();
        chmod(m_program.c_str(), 0755);
        SetStatus(0);
        SetDesktopOpener(m_program.c_str());
    }
    CRecordingOpener(const CRecordingOpener&) = delete;
    CRecordingOpener& operator=(const CRecordingOpener&) = delete;

    ~CRecordingOpener()
    {
        SetDesktopOpener(nullptr);
        if (!m_folder.empty())
        {
            const std::string command = "rm -rf '" + m_folder + "'";
            EXPECT_EQ(std::system(command.c_str()), 0);
        }
    }

    void SetStatus(int status)
    {
        std::ofstream file(m_folder + "/status");
        file << status << "\n";
    }

    // The recorded lines; empty when nothing ran.
    std::vector<std::string> Log() const
    {
        std::ifstream file(m_folder + "/log");
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(file, line))
            lines.push_back(line);
        return lines;
    }

    // The arguments of every run, one text per run ("" for a run without).
    std::vector<std::string> Arguments() const
    {
        std::vector<std::string> runs;
        std::string current;
        bool first = true;
        for (const std::string& line : Log())
        {
            if (line == "<end>")
            {
                runs.push_back(current);
                current.clear();
                first = true;
            }
            else if (first)
                first = false; // the program's name
            else
                current += line.size() >= 2 ? line.substr(1, line.size() - 2) : line;
        }
        return runs;
    }

    void Forget() { std::remove((m_folder + "/log").c_str()); }

    const std::string& GetFolder() const { return m_folder; }
    const std::string& GetProgram() const { return m_program; }

private:
    std::string m_folder;
    std::string m_program;
};

} // namespace Testing
} // namespace Platform
} // namespace Tavrel
