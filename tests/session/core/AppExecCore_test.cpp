// The starter against stand-in programs that record how they were started.
#include "session/core/AppExecCore.h"

#include "platform/core/Big5.h"
#include "support/ScratchFolder.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using testsupport::TScratchFolder;

namespace {

// A program that writes its arguments (NUL-ended), its folder and its
// session id to record, then ends.
std::string StandIn(const TScratchFolder& dir, const std::string& record) {
    // The program's own name holds a blank, so the path must reach the start unsplit as well.
    std::string path = dir.File("stand in");
    // The record is written to a .tmp file and then renamed, so WaitForFile never sees half a
    // record. Field 6 of /proc/$$/stat is the session id.
    TScratchFolder::Write(path,
                          "#!/bin/sh\n"
                          "out='" +
                              record +
                              "'\n"
                              "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.tmp\"\n"
                              "pwd >> \"$out.tmp\"\n"
                              "cut -d' ' -f6 /proc/$$/stat >> \"$out.tmp\"\n"
                              "mv \"$out.tmp\" \"$out\"\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

// Polls for the file up to 1000 times, 10 ms apart (about ten seconds).
bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 1000; ++i) {
        if (::access(path.c_str(), F_OK) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string Cwd() {
    char buf[4096];
    // Reads as empty when getcwd fails.
    return ::getcwd(buf, sizeof buf) ? buf : "";
}

// Zombie children of this process.
int Zombies() {
    int n = 0;
    DIR* d = ::opendir("/proc");
    while (dirent* e = d ? ::readdir(d) : nullptr) {
        // Only entries starting with a digit 1 to 9 are process ids; other /proc entries are
        // skipped.
        if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
        std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), {});
        // State and parent id are read after the last ')', because the command name in parentheses
        // may itself hold blanks or parentheses.
        auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        // Counts processes in state Z whose parent is this test process.
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && state == 'Z' &&
            ppid == ::getpid())
            ++n;
    }
    if (d) ::closedir(d);
    return n;
}

} // namespace

TEST(AppExec, ArgumentsArriveByteForByteInTheChildsFolderOnly) {
    TScratchFolder dir;
    std::string record = dir.File("record");
    ::mkdir(dir.File("work").c_str(), 0700);
    TAppExec exec;
    // ErrNo is -1 before any start.
    EXPECT_EQ(exec.ErrNo(), -1);
    exec.ExeName = StandIn(dir, record);
    exec.ExeParams = {
        "two words", "\"quoted\" 'single'", "$(touch " + dir.File("pwned") + ")", "-leading", "",
        "tab\there", "\xA1\x40 big5"};
    exec.SetExePath(dir.File("work/"));
    // SetExePath drops the trailing slash.
    EXPECT_EQ(exec.ExePath(), dir.File("work"));
    const std::string before = Cwd();
    exec.Execute();
    // Only the child enters the work folder; the test process keeps its own.
    EXPECT_EQ(Cwd(), before) << "the caller's folder never changes";
    EXPECT_EQ(exec.ErrNo(), -1) << "a start not waited for leaves ErrNo";
    ASSERT_TRUE(WaitForFile(record));
    std::string got = TScratchFolder::Read(record);
    // The expected record is each argument followed by a NUL, then the folder line as pwd prints
    // it. The session id after it is compared separately.
    std::string want;
    for (auto& p : exec.ExeParams)
        want += p + '\0';
    want += dir.File("work") + "\n";
    EXPECT_EQ(got.substr(0, want.size()), want);
    // The $(touch ...) argument was never run, so its file must not exist.
    EXPECT_NE(::access(dir.File("pwned").c_str(), F_OK), 0) << "no shell saw the arguments";
    // Its own session: the child leads it.
    long sid = std::atol(got.substr(want.size()).c_str());
    // A session id different from the test's shows the child was started in a new session.
    EXPECT_NE(sid, static_cast<long>(::getsid(0)));
}

TEST(AppExec, WaitingSetsErrNoToZero) {
    TScratchFolder dir;
    TAppExec exec;
    exec.ExeName = StandIn(dir, dir.File("record"));
    // With Wait set, Execute returns only after the child has ended, and ErrNo becomes 0.
    exec.Wait = true;
    exec.Execute();
    EXPECT_EQ(exec.ErrNo(), 0);
    EXPECT_EQ(::access(dir.File("record").c_str(), F_OK), 0) << "ended before Execute returned";
    // Clear puts ErrNo back to -1 and empties the name, the parameters and the path.
    exec.Clear();
    EXPECT_EQ(exec.ErrNo(), -1);
    EXPECT_TRUE(exec.ExeName.empty());
    EXPECT_TRUE(exec.ExeParams.empty());
    EXPECT_TRUE(exec.ExePath().empty());
}

TEST(AppExec, FailedStartsSayWhy) {
    TScratchFolder dir;
    TAppExec exec;
    exec.ExeName = dir.File("missing");
    // A missing absolute path throws EAppExecWinExec carrying a fixed Big5 message, with ErrNo set
    // to ENOENT.
    try {
        exec.Execute();
        FAIL() << "started a missing program";
    } catch (const EAppExecWinExec& e) {
        EXPECT_EQ(std::string(e.what()), win::Utf8ToBig5("執行檔不存在!"));
        EXPECT_EQ(exec.ErrNo(), ENOENT);
    }
    // A bare name that is not found anywhere also throws.
    exec.ExeName = "no-such-program-anywhere";
    EXPECT_THROW(exec.Execute(), EAppExecWinExec);

    TScratchFolder::Write(dir.File("plain"), "#!/bin/sh\n");
    ::chmod(dir.File("plain").c_str(), 0644);
    // A file with no execute bit and a folder both fail with EACCES, and the message is strerror's
    // text.
    for (const std::string& name : {dir.File("plain"), dir.Path()}) {
        exec.ExeName = name;
        try {
            exec.Execute();
            FAIL() << name;
        } catch (const EAppExecWinExec& e) {
            EXPECT_EQ(exec.ErrNo(), EACCES) << name;
            EXPECT_EQ(std::string(e.what()), std::strerror(EACCES)) << "the system's text";
        }
    }
}

TEST(AppExec, AFolderThatCannotBeEnteredStartsNothing) {
    TScratchFolder dir;
    TAppExec exec;
    exec.ExeName = StandIn(dir, dir.File("record"));
    // Both a missing folder and a path that names a file throw EAppExecChDir before anything
    // starts.
    exec.SetExePath(dir.File("no such folder"));
    EXPECT_THROW(exec.Execute(), EAppExecChDir);
    exec.SetExePath(exec.ExeName); // a file, not a folder
    EXPECT_THROW(exec.Execute(), EAppExecChDir);
    // With ChangeDir off, the bad path is ignored. Wait makes sure the record exists once Execute
    // returns.
    exec.ChangeDir = false;
    exec.Wait = true;
    exec.Execute();
    EXPECT_EQ(::access(dir.File("record").c_str(), F_OK), 0)
        << "the folder is ignored without ChangeDir";
}

TEST(AppExec, PathKeepsTheRootAndDropsOneTrailingSlash) {
    TAppExec exec;
    // Exactly one trailing slash is removed: "/opt//" keeps one, and the root "/" stays whole.
    exec.SetExePath("/opt/tools/");
    EXPECT_EQ(exec.ExePath(), "/opt/tools");
    exec.SetExePath("/");
    EXPECT_EQ(exec.ExePath(), "/");
    exec.SetExePath("/opt//");
    EXPECT_EQ(exec.ExePath(), "/opt/");
}

// A hundred starts without Wait must still have their children reaped. The check polls for up to
// about five seconds while zombies remain.
TEST(AppExec, AHundredStartsLeaveNoZombie) {
    TScratchFolder dir;
    TScratchFolder::Write(dir.File("quick"), "#!/bin/sh\nexit 0\n");
    ::chmod(dir.File("quick").c_str(), 0755);
    TAppExec exec;
    exec.ExeName = dir.File("quick");
    for (int i = 0; i < 100; ++i)
        exec.Execute();
    int zombies = 0;
    for (int i = 0; i < 500 && (zombies = Zombies()) > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(zombies, 0);
}
