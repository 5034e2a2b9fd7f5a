// Stand-in programs on a private PATH with private XDG folders for the tests
// of the desktop components, and the private HOME every such test program
// runs under.
#pragma once
#include "support/SandboxHome.h"
#include "support/ScratchFolder.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using testsupport::TScratchFolder;

namespace {

class TDesktopEnvironment : public testing::Environment {
public:
    void SetUp() override { Home = std::make_unique<testpeer::TSandboxHome>(); }
    void TearDown() override { Home.reset(); }
    std::unique_ptr<testpeer::TSandboxHome> Home;
};
const auto* kEnvironment = testing::AddGlobalTestEnvironment(new TDesktopEnvironment);

// A folder of stand-in programs that is the whole PATH for one test, with
// private XDG folders; restored afterwards.
class TStandIns {
public:
    TStandIns() {
        for (const char* v : {"PATH", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME",
                              "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"}) {
            const char* old = std::getenv(v);
            Saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
        }
        std::filesystem::create_directories(Dir.File("bin"));
        for (const char* sub : {"config", "etc", "data/applications", "system/applications"})
            std::filesystem::create_directories(Dir.File(sub));
        ::setenv("PATH", Dir.File("bin").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", Dir.File("config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", Dir.File("etc").c_str(), 1);
        ::setenv("XDG_DATA_HOME", Dir.File("data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", Dir.File("system").c_str(), 1);
        ::unsetenv("XDG_CURRENT_DESKTOP");
    }
    ~TStandIns() {
        for (auto& [name, value] : Saved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }

    // A program that appends a line "start", its arguments (NUL-separated)
    // to <name>.log, runs body, then appends "end".
    std::string Program(const std::string& name, const std::string& body = "",
                        const std::string& where = "bin/") {
        std::string path = Dir.File(where + name);
        std::string log = Dir.File(name + ".log");
        TScratchFolder::Write(
            path, "#!/bin/sh\n"
                  "PATH=/usr/bin:/bin\n"
                  "log='" +
                      log +
                      "'\n"
                      "{ printf 'start'; for a in \"$@\"; do printf '\\0%s' \"$a\"; done; "
                      "echo; } >> \"$log\"\n" +
                      body + "\necho end >> \"$log\"\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }
    std::string Log(const std::string& name) const {
        return TScratchFolder::Read(Dir.File(name + ".log"));
    }
    // Waits for the log to hold n "end" lines (bounded; not a timing test).
    bool WaitForEnds(const std::string& name, int n) const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Count(Log(name), "end\n") >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos;
             at = text.find(what, at + 1))
            ++n;
        return n;
    }
    // The argument vector of the first start in a log.
    static std::vector<std::string> FirstArgs(const std::string& log) {
        std::vector<std::string> out;
        std::string line = log.substr(0, log.find('\n'));
        if (line.rfind("start", 0) != 0) return out;
        std::size_t at = 5;
        while (at < line.size() && line[at] == '\0') {
            std::size_t next = line.find('\0', at + 1);
            out.push_back(
                line.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
            at = next == std::string::npos ? line.size() : next;
        }
        return out;
    }

    TScratchFolder Dir;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
};

} // namespace
