// Windows of other processes: this test program runs itself again as the
// peer process (BP_CHANNEL_PEER names what the peer does), both sharing a
// runtime folder of the test's own.
#include "platform/core/CrossProcessFrames.h"
#include "platform/core/WindowChannel.h"

#include "platform/core/TempDir.h"
#include "support/PeerProcess.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

using namespace win;

namespace {

// Formats v as lowercase hex with no leading zeros or prefix, so 0x1234 becomes "1234"; the buffer
// holds any 64-bit value.
std::string Hex(std::uint64_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(v));
    return buf;
}

// A window of class TPeerWindow: answers "PeerPing" with wParam + 1, reports
// what reaches it, and answers a "PeerRequest" broadcast with a "PeerResponse"
// sent to the asking window from inside the broadcast.
int RunWindowPeer() {
    UINT ping = RegisterWindowMessage("PeerPing");
    UINT request = RegisterWindowMessage("PeerRequest");
    UINT response = RegisterWindowMessage("PeerResponse");
    bool quit = false;
    HWND self = 0;
    // Every peer report goes out through PeerSay, and the parent reads the reports as lines in the
    // same order. self is captured by reference and assigned only after AllocateHWnd returns, so
    // the handler sees the real handle only for messages that arrive after that.
    self = AllocateHWnd([&](TMessage& m) {
        if (m.Msg == ping) {
            m.Result = static_cast<LRESULT>(m.WParam + 1);
        } else if (m.Msg == request) {
            // WParam carries the asking window's handle. The reply is sent synchronously while the
            // broadcast is still being delivered, with this window as wParam and 7 as lParam; the
            // broadcast test checks both values.
            SendMessage(static_cast<HWND>(m.WParam), response, self, 7);
        } else if (m.Msg == WM_COPYDATA) {
            auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(m.LParam);
            std::string bytes;
            // OR-ing 0x100 forces three hex digits, and substr(1) keeps the last two. For example,
            // 0x0a becomes "10a", then "0a". The test's bytes 'a', 0, 'b', 0xff therefore read
            // "610062ff". A null cds yields no bytes and the word "none".
            for (DWORD i = 0; cds && i < cds->cbData; ++i)
                bytes += Hex(static_cast<const unsigned char*>(cds->lpData)[i] | 0x100).substr(1);
            PeerSay("copydata " + (cds ? Hex(cds->dwData) : std::string("none")) + " " + bytes);
            // The peer answers with the byte count it received, or -1 when no COPYDATASTRUCT
            // arrived, so the sender can check the data got through.
            m.Result = cds ? static_cast<LRESULT>(cds->cbData) : -1;
        } else if (m.Msg == WM_USER + 5) {
            PeerSay("posted " + std::to_string(m.WParam));
        } else if (m.Msg == WM_CLOSE) {
            quit = true;
        }
    });
    // The handler makes Show and SetForeground calls from another process visible as peer lines.
    // IsIconic always answers true.
    TWindowStateHandler h;
    h.Show = [](int cmd) {
        PeerSay("show " + std::to_string(cmd));
        return true;
    };
    h.SetForeground = [] {
        PeerSay("foreground");
        return true;
    };
    h.IsIconic = [] { return true; };
    SetWindowStateHandler(self, h);
    SetWindowClassName(self, "TPeerWindow");
    // The parent parses this exact form, "ready <hex handle> <decimal number>", in TPeerWindow's
    // constructor. The number lets it check that both processes register "PeerPing" as the same
    // message.
    PeerSay("ready " + Hex(self) + " " + std::to_string(ping));
    // Waiting at most 100 per round keeps the quit flag checked even when no message arrives.
    while (!quit) {
        ProcessMessages();
        WaitMessage(100);
    }
    return 0;
}

// Starts like a single-instance program: the first becomes the full one.
int RunSinglePeer() {
    HWND self = 0;
    {
        // The FindWindow check and the class naming both happen while the lock is held. Without
        // it, two simultaneous starts could both find no TSingle window and both become full.
        TWindowClassLock lock("TSingle");
        if (FindWindow("TSingle")) {
            PeerSay("second");
            return 0;
        }
        self = AllocateHWnd([](TMessage&) {});
        SetWindowClassName(self, "TSingle");
    }
    PeerSay("full");
    // The full instance never returns by itself.
    for (;;) {
        ProcessMessages();
        WaitMessage(100);
    }
}

// PR_SET_PDEATHSIG kills the peer when its parent dies, so a peer that loops forever or is stopped
// does not outlive the test. An unknown mode exits with 2.
int RunPeer(const std::string& mode) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (mode == "window") return RunWindowPeer();
    if (mode == "single") return RunSinglePeer();
    return 2;
}

// Every process of this test (and its peers) gets the same private folders.
class TChannelEnvironment : public testing::Environment {
public:
    void SetUp() override {
        // A peer inherits these variables from the parent test process. Returning here keeps both
        // processes on the same runtime, temp and home folders instead of fresh ones.
        if (std::getenv("BP_CHANNEL_PEER")) return;
        ::setenv("XDG_RUNTIME_DIR", (Dir / "run").c_str(), 1);
        ::mkdir((Dir / "run").c_str(), 0700);
        ::setenv("TMPDIR", Dir.Path.c_str(), 1);
        ::setenv("HOME", Dir.Path.c_str(), 1);
    }
    TTempDir Dir;
};
// Registering at namespace scope makes the environment's SetUp run before any test. The pointer
// exists only so the call runs during static initialisation.
const auto* kEnvironment = testing::AddGlobalTestEnvironment(new TChannelEnvironment);

std::vector<std::string> PeerArgs() {
    // The peer reruns this same executable, filtered down to PeerProcess.Run, which picks its role
    // from BP_CHANNEL_PEER.
    return {"/proc/self/exe", "--gtest_filter=PeerProcess.Run", "--gtest_brief=1"};
}

struct TPeerWindow {
    // The constructor blocks until the peer's first line arrives. If the line does not match the
    // ready format, Wnd stays 0, which each test rejects with ASSERT_NE before using the peer.
    TPeerWindow() : Child(PeerArgs(), {"BP_CHANNEL_PEER=window"}) {
        std::string line = Child.ReadPeerLine();
        unsigned long long h = 0;
        unsigned ping = 0;
        if (std::sscanf(line.c_str(), "ready %llx %u", &h, &ping) == 2) {
            Wnd = static_cast<HWND>(h);
            Ping = ping;
        }
    }
    // WM_CLOSE is posted only while the window still exists, since a killed peer has none. The
    // destructor then waits on the child with a limit of 5000.
    ~TPeerWindow() {
        if (IsWindow(Wnd)) PostMessage(Wnd, WM_CLOSE, 0, 0);
        Child.Wait(5000);
    }
    // The peer's socket is named after the window's handle tag, as eight zero-padded hex digits. A
    // tag of 0x1a2b gives "00001a2b.sock" inside WindowChannelFolder().
    std::string SocketPath() const {
        char name[16];
        std::snprintf(name, sizeof name, "%08x", HandleTag(Wnd));
        return WindowChannelFolder() + name + ".sock";
    }
    TPeerProcess Child;
    HWND Wnd = 0;
    UINT Ping = 0;
};

// Returns -1 when the connection is refused, closing the socket first. The zeroed address plus
// copying at most sun_path - 1 bytes keeps the path null-terminated.
int ConnectTo(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// How many bytes the peer answers to bytes before it closes the
// connection; -1 when it keeps the connection open.
int AnsweredBeforeClose(int fd, const std::string& bytes) {
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // Counts what the peer sends until recv reports end or an error. If nothing arrives within
    // 10000 ms, the peer is taken to be holding the connection open. For example, a peer that
    // closes at once returns 0.
    int total = 0;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) return -1;
        char buf[512];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return total;
        total += static_cast<int>(n);
    }
}

// True only when the peer closes without sending anything. An answer, or a connection left open,
// gives false.
bool DroppedWithoutAnswer(int fd, const std::string& bytes) {
    return AnsweredBeforeClose(fd, bytes) == 0;
}

} // namespace

// The peer process's body; skipped in a normal run.
TEST(PeerProcess, Run) {
    const char* mode = std::getenv("BP_CHANNEL_PEER");
    if (!mode) GTEST_SKIP() << "runs only as a peer";
    // _Exit ends the peer with RunPeer's code without running the test framework's exit steps or
    // static destructors.
    std::_Exit(RunPeer(mode));
}

TEST(WindowChannel, RegisteredNumbersAgreeAndIgnoreCase) {
    // An empty name registers nothing and yields 0.
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    UINT a = RegisterWindowMessage("IPCConnectRequest");
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    // Lookup ignores case, while a one-letter spelling change gives a different number.
    EXPECT_EQ(RegisterWindowMessage("ipcconnectrequest"), a);
    EXPECT_NE(RegisterWindowMessage("IPCConnectRespose"), a);
    // The name comes back in the spelling it was first registered with.
    EXPECT_EQ(RegisteredMessageName(a), "IPCConnectRequest");
    TPeerWindow peer;
    ASSERT_NE(peer.Wnd, 0u);
    // A peer process registering "PeerPing" gets the same number as this process asking with
    // "peerping".
    EXPECT_EQ(RegisterWindowMessage("peerping"), peer.Ping);
}

TEST(WindowChannel, LocalWindowsAnswerThroughTheirStateHandler) {
    HWND w = AllocateHWnd([](TMessage&) {});
    // Without a state handler, ShowWindow reports failure.
    EXPECT_FALSE(ShowWindow(w, SW_RESTORE)) << "no handler installed";
    std::vector<int> shown;
    TWindowStateHandler h;
    h.Show = [&](int cmd) {
        shown.push_back(cmd);
        return true;
    };
    h.IsIconic = [] { return true; };
    SetWindowStateHandler(w, h);
    SetWindowClassName(w, "TLocalOnly");
    EXPECT_EQ(FindWindow("TLocalOnly"), w);
    EXPECT_TRUE(ShowWindow(w, SW_RESTORE));
    EXPECT_TRUE(IsIconic(w));
    // The handler leaves SetForeground unset, so SetForegroundWindow reports false while Show and
    // IsIconic answer through the handler.
    EXPECT_FALSE(SetForegroundWindow(w));
    EXPECT_EQ(shown, std::vector<int>{SW_RESTORE});
    DeallocateHWnd(w);
    // Once deallocated, the window can no longer be found by class, and IsIconic falls back to
    // false.
    EXPECT_EQ(FindWindow("TLocalOnly"), 0u);
    EXPECT_FALSE(IsIconic(w));
}

TEST(WindowChannel, MessagesReachTheWindowOfAnotherProcess) {
    TPeerWindow peer;
    ASSERT_NE(peer.Wnd, 0u);
    // The handle carries its owning process's tag, which differs from this process's own tag.
    EXPECT_NE(HandleTag(peer.Wnd), ProcessHandleTag());
    EXPECT_EQ(FindWindow("TPeerWindow"), peer.Wnd);
    EXPECT_EQ(FindWindow("TNoSuchClass"), 0u);
    EXPECT_TRUE(IsWindow(peer.Wnd));

    // The peer returns wParam + 1, so 41 comes back as 42 through the cross-process send.
    EXPECT_EQ(SendMessage(peer.Wnd, RegisterWindowMessage("PeerPing"), 41, 0), 42);

    const char data[] = {'a', 0, 'b', '\xff'};
    COPYDATASTRUCT cds;
    cds.dwData = 0x1234;
    cds.cbData = sizeof data;
    cds.lpData = data;
    // The result is the peer's count of received bytes, 4, and its line shows the copied dwData
    // and bytes.
    EXPECT_EQ(SendMessage(peer.Wnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 4);
    EXPECT_EQ(peer.Child.ReadPeerLine(), "copydata 1234 610062ff");
    EXPECT_FALSE(PostMessage(peer.Wnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)))
        << "the bytes would be gone before the peer reads them";

    // Three posts must arrive in the order they were posted, as the next three peer lines show.
    for (WPARAM i = 1; i <= 3; ++i)
        EXPECT_TRUE(PostMessage(peer.Wnd, WM_USER + 5, i, 0));
    EXPECT_EQ(peer.Child.ReadPeerLine(), "posted 1");
    EXPECT_EQ(peer.Child.ReadPeerLine(), "posted 2");
    EXPECT_EQ(peer.Child.ReadPeerLine(), "posted 3");

    EXPECT_TRUE(ShowWindow(peer.Wnd, SW_RESTORE));
    // SW_RESTORE reaches the peer's Show handler as its Windows value, 9.
    EXPECT_EQ(peer.Child.ReadPeerLine(), "show 9");
    EXPECT_TRUE(SetForegroundWindow(peer.Wnd));
    EXPECT_EQ(peer.Child.ReadPeerLine(), "foreground");
    // IsIconic gets the peer handler's constant true across processes.
    EXPECT_TRUE(IsIconic(peer.Wnd));
}

TEST(WindowChannel, ABroadcastIsAnsweredFromInsideTheSend) {
    TPeerWindow peer;
    ASSERT_NE(peer.Wnd, 0u);
    UINT request = RegisterWindowMessage("PeerRequest");
    UINT response = RegisterWindowMessage("PeerResponse");
    std::vector<std::pair<WPARAM, LPARAM>> answers;
    int localRequests = 0;
    HWND mine = AllocateHWnd([&](TMessage& m) {
        if (m.Msg == response) answers.emplace_back(m.WParam, m.LParam);
        if (m.Msg == request) ++localRequests;
    });
    // The broadcast reaches the peer and this process's own window. The peer's reply comes back
    // while this call is still running.
    SendMessage(HWND_BROADCAST, request, mine, 0);
    ASSERT_EQ(answers.size(), 1u) << "the answer arrives before the broadcast returns";
    EXPECT_EQ(answers[0].first, peer.Wnd);
    EXPECT_EQ(answers[0].second, 7);
    EXPECT_EQ(localRequests, 1) << "own windows hear the broadcast too";
    DeallocateHWnd(mine);
}

TEST(WindowChannel, ADeadProcessHasNoWindows) {
    TPeerWindow peer;
    ASSERT_NE(peer.Wnd, 0u);
    std::string socket = peer.SocketPath();
    struct stat st {};
    // The socket must exist before the kill, so its absence afterwards shows it was removed.
    ASSERT_EQ(::stat(socket.c_str(), &st), 0);
    peer.Child.Kill();
    EXPECT_FALSE(IsWindow(peer.Wnd));
    // Every call to a dead peer fails or answers 0 instead of waiting.
    EXPECT_EQ(SendMessage(peer.Wnd, RegisterWindowMessage("PeerPing"), 1, 0), 0);
    EXPECT_FALSE(PostMessage(peer.Wnd, WM_USER, 0, 0));
    EXPECT_FALSE(ShowWindow(peer.Wnd, SW_SHOW));
    EXPECT_EQ(FindWindow("TPeerWindow"), 0u);
    EXPECT_NE(::stat(socket.c_str(), &st), 0) << "the dead process's socket is removed";
    // A broadcast with a dead peer in the folder still returns.
    SendMessage(HWND_BROADCAST, RegisterWindowMessage("PeerRequest"), 0, 0);
}

TEST(WindowChannel, AHungPeerCostsABoundedWaitAndAnswersZero) {
    TPeerWindow peer;
    ASSERT_NE(peer.Wnd, 0u);
    // While the peer is stopped, the send gives up after a bounded wait and returns 0.
    peer.Child.Signal(SIGSTOP);
    EXPECT_EQ(SendMessage(peer.Wnd, RegisterWindowMessage("PeerPing"), 1, 0), 0);
    peer.Child.Signal(SIGCONT);
    // After the peer resumes, a new ping gets its own answer of 2.
    EXPECT_EQ(SendMessage(peer.Wnd, RegisterWindowMessage("PeerPing"), 1, 0), 2);
}

TEST(WindowChannel, GarbledAndFloodingConnectionsLeaveThePeerWorking) {
    TPeerWindow peer;
    ASSERT_NE(peer.Wnd, 0u);
    const std::string path = peer.SocketPath();
    TChannelFrame find;
    find.Kind = TFrameKind::FindClass;
    find.ClassName = "TPeerWindow";
    std::string good = EncodeFrame(find);

    // Three kinds of bad input are sent: plain text, the fixed bytes shown, and the good frame's
    // first four bytes followed by other bytes. Each must be dropped with no answer.
    std::vector<std::string> garbage = {
        "hello, window",
        std::string("BPWC\xff\xff\xff\xff", 8),
        good.substr(0, 4) + std::string("\x10\0\0\0", 4) + std::string(16, '\0'),
    };
    for (auto& g : garbage) {
        int fd = ConnectTo(path);
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(DroppedWithoutAnswer(fd, g)) << g.size();
        ::close(fd);
    }
    // A good frame is answered before the garbage after it drops the connection.
    int mixed = ConnectTo(path);
    // The good frame is answered first, and the trailing "BPWX" then closes the connection. The
    // expected byte count is the good frame's size minus 11.
    EXPECT_EQ(AnsweredBeforeClose(mixed, good + "BPWX"), static_cast<int>(good.size()) - 11);
    ::close(mixed);
    // A frame cut short, then the connection closed.
    int cut = ConnectTo(path);
    ::send(cut, good.data(), good.size() / 2, MSG_NOSIGNAL);
    ::close(cut);

    // The open-file limit is raised to its hard maximum so this process can hold up to 1000
    // connections. At least 100 must succeed for the flood to count.
    rlimit lim{};
    ::getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = lim.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &lim);
    std::vector<int> flood;
    for (int i = 0; i < 1000; ++i) {
        int fd = ConnectTo(path);
        if (fd < 0) break;
        flood.push_back(fd);
    }
    EXPECT_GT(flood.size(), 100u);
    // While all the idle connections stay open, a real request must still be answered.
    EXPECT_EQ(SendMessage(peer.Wnd, RegisterWindowMessage("PeerPing"), 5, 0), 6)
        << "a real request still gets through";
    for (int fd : flood)
        ::close(fd);
    // After the flood closes, the peer still answers FindWindow.
    EXPECT_EQ(FindWindow("TPeerWindow"), peer.Wnd);
}

TEST(WindowChannel, AnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    TPeerWindow peer;
    ASSERT_NE(peer.Wnd, 0u);
    const std::string path = peer.SocketPath();
    // Open the folders to everyone for the moment, so only the peer's own
    // check stands between the other user and the window.
    std::vector<std::pair<std::string, mode_t>> opened;
    // The loop walks from the socket up through its parent folders while the path stays about as
    // long as TMPDIR. With TMPDIR "/tmp/abc", "/tmp/abc" is opened and "/tmp" is not. The +1 also
    // admits "/tmp/abc" when TMPDIR is "/tmp/abc/".
    const std::string root = std::getenv("TMPDIR");
    for (std::string p = path; p.size() + 1 >= root.size(); p = p.substr(0, p.rfind('/'))) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0) break;
        opened.emplace_back(p, st.st_mode & 07777);
        ::chmod(p.c_str(), S_ISDIR(st.st_mode) ? 0755 : 0777);
    }
    TChannelFrame find;
    find.Kind = TFrameKind::FindClass;
    find.ClassName = "TPeerWindow";
    std::string good = EncodeFrame(find);
    // The forked child switches group, then user, and reports 3 if it cannot switch, 4 if it
    // cannot connect, 0 if dropped unanswered and 1 otherwise.
    pid_t pid = fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
        int fd = ConnectTo(path);
        if (fd < 0) _exit(4);
        _exit(DroppedWithoutAnswer(fd, good) ? 0 : 1);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    // Modes are restored before the assertions, so a failed check does not leave the folders open.
    for (auto& [p, mode] : opened)
        ::chmod(p.c_str(), mode);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0) << "the other user's request is closed unanswered";
}

TEST(WindowChannel, SimultaneousStartsMakeOneFullInstance) {
    std::vector<std::unique_ptr<TPeerProcess>> starts;
    // Six peers start at once in "single" mode. Each reports one line, either "full" or "second".
    for (int i = 0; i < 6; ++i)
        starts.push_back(std::make_unique<TPeerProcess>(
            PeerArgs(), std::vector<std::string>{"BP_CHANNEL_PEER=single"}));
    int full = 0, second = 0;
    for (auto& s : starts) {
        std::string line = (*s).ReadPeerLine();
        full += line == "full";
        second += line == "second";
    }
    // Exactly one start becomes the full instance and the other five find its window.
    EXPECT_EQ(full, 1);
    EXPECT_EQ(second, 5);
}
