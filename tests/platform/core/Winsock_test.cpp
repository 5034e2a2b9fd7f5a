// The socket functions and their notifications, against a loopback server.
#include "platform/core/Messages.h"
#include "platform/core/Winsock.h"
#include "support/ScriptedServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace win;
namespace ws = win::wsock32;

namespace {

// This is the message number that every socket notification in these tests is delivered with.
constexpr UINT kMsg = WM_USER + 77;

struct TEvent {
    SOCKET S;
    WORD Event;
    WORD Error;
};

// A hidden window that records the socket notifications it receives.
struct TRecorder {
    TRecorder() {
        // Each notification is recorded as the socket from wParam, plus the low and high words of
        // lParam as event and error.
        Wnd = AllocateHWnd([this](TMessage& m) {
            if (m.Msg == kMsg)
                Events.push_back(
                    {static_cast<SOCKET>(m.WParam), LOWORD(m.LParam), HIWORD(m.LParam)});
        });
    }
    ~TRecorder() { DeallocateHWnd(Wnd); }
    int Count(WORD ev) const {
        int n = 0;
        for (auto& e : Events)
            if (e.Event == ev) ++n;
        return n;
    }
    bool WaitFor(WORD ev, int n = 1) {
        // Runs the message loop until at least n events of this kind have been recorded, with a
        // limit of 5000.
        return PumpUntil([&] { return Count(ev) >= n; }, 5000);
    }
    HWND Wnd;
    std::vector<TEvent> Events;
};

sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = (ws::htons)(static_cast<u_short>(port));
    a.sin_addr.s_addr = (ws::htonl)(INADDR_LOOPBACK);
    return a;
}

SOCKET ConnectAsync(TRecorder& r, int port) {
    SOCKET s = ws::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_NE(s, INVALID_SOCKET);
    // The socket is put into notification mode before connect. connect then either succeeds at
    // once or fails with WSAEWOULDBLOCK, and any other error fails the test.
    EXPECT_EQ(ws::WSAAsyncSelect(s, r.Wnd, kMsg, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE), 0);
    sockaddr_in a = Loopback(port);
    int rc = ws::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (rc != 0) {
        EXPECT_EQ(ws::WSAGetLastError(), WSAEWOULDBLOCK);
    }
    return s;
}

} // namespace

TEST(Winsock, LibraryIsBoundByName) {
    // Only WSOCK32.DLL is known; any other name loads nothing.
    EXPECT_EQ(LoadLibraryA("other.dll"), 0u);
    EXPECT_EQ(GetLastError(), 126u);
    HMODULE h = LoadLibraryA("WSOCK32.DLL");
    ASSERT_NE(h, 0u);
    // Looking up a name returns the address of the library's own function.
    EXPECT_EQ(GetProcAddress(h, "recv"), reinterpret_cast<FARPROC>(&ws::recv));
    EXPECT_EQ(GetProcAddress(h, "nothing"), nullptr);
    EXPECT_EQ(GetLastError(), 127u);
    EXPECT_TRUE(FreeLibrary(h));
}

TEST(Winsock, HandlesAreNeverReusedAndErrorsArePerThread) {
    SOCKET a = ws::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(ws::closesocket(a), 0);
    SOCKET b = ws::socket(AF_INET, SOCK_STREAM, 0);
    // A new socket gets a fresh handle even right after one was closed, so the old handle becomes
    // invalid.
    EXPECT_NE(a, b);
    EXPECT_EQ(ws::closesocket(a), SOCKET_ERROR);
    EXPECT_EQ(ws::WSAGetLastError(), WSAENOTSOCK);
    // A new thread starts with error 0, and its own setting does not change this thread's
    // WSAENOTSOCK.
    std::thread([] {
        EXPECT_EQ(ws::WSAGetLastError(), 0);
        ws::WSASetLastError(WSAECONNRESET);
    }).join();
    EXPECT_EQ(ws::WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(ws::closesocket(b), 0);

    EXPECT_EQ(WsaErrorFromErrno(ECONNREFUSED), WSAECONNREFUSED);
    EXPECT_EQ(WsaErrorFromErrno(EINPROGRESS), WSAEWOULDBLOCK);
    EXPECT_EQ(WsaErrorFromErrno(EHOSTUNREACH), WSAEHOSTUNREACH);
    EXPECT_EQ(WsaErrorFromGai(EAI_NONAME), WSAHOST_NOT_FOUND);
    EXPECT_EQ(WsaErrorFromGai(EAI_AGAIN), WSATRY_AGAIN);
}

TEST(Winsock, NotificationsFollowTheRearmRules) {
    bptest::TScriptedServer server([](int fd, int) {
        bptest::SendAll(fd, "first");
        std::string got;
        bptest::ReadUntil(fd, "ping", got);
        bptest::SendAll(fd, "second");
        bptest::ReadUntil(fd, "bye", got);
    });
    TRecorder r;
    SOCKET s = ConnectAsync(r, server.Port());
    // One FD_CONNECT, one FD_WRITE and one FD_READ for "first" arrive.
    ASSERT_TRUE(r.WaitFor(FD_CONNECT));
    ASSERT_TRUE(r.WaitFor(FD_WRITE));
    ASSERT_TRUE(r.WaitFor(FD_READ));
    // Not re-armed until recv: no second FD_READ even though data waits.
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(r.Count(FD_READ), 1);
    char buf[64];
    // recv takes all 5 bytes of "first" and re-arms FD_READ. The next recv would block.
    EXPECT_EQ(ws::recv(s, buf, sizeof buf, 0), 5);
    EXPECT_EQ(ws::recv(s, buf, sizeof buf, 0), SOCKET_ERROR);
    EXPECT_EQ(ws::WSAGetLastError(), WSAEWOULDBLOCK);
    // "ping" makes the server send "second", which arrives with 6 bytes and raises the second
    // FD_READ.
    EXPECT_EQ(ws::send(s, "ping", 4, 0), 4);
    ASSERT_TRUE(r.WaitFor(FD_READ, 2));
    EXPECT_EQ(ws::recv(s, buf, sizeof buf, 0), 6);
    EXPECT_EQ(ws::send(s, "bye", 3, 0), 3);
    ASSERT_TRUE(r.WaitFor(FD_CLOSE));
    EXPECT_EQ(r.Count(FD_CONNECT), 1);
    // FD_WRITE is raised only once, because no send blocked.
    EXPECT_EQ(r.Count(FD_WRITE), 1);
    // After "bye" the close is graceful, so the last event carries error 0.
    EXPECT_EQ(r.Events.back().Error, 0);
    EXPECT_EQ(ws::closesocket(s), 0);
}

TEST(Winsock, RefusedConnectAndStaleEvents) {
    TRecorder r;
    SOCKET s = ConnectAsync(r, bptest::UnusedPort());
    ASSERT_TRUE(r.WaitFor(FD_CONNECT));
    // A refused connect shows up as FD_CONNECT carrying WSAECONNREFUSED, with no FD_CLOSE.
    EXPECT_EQ(r.Events[0].Error, WSAECONNREFUSED);
    EXPECT_EQ(r.Count(FD_CLOSE), 0);
    ws::closesocket(s);
    // A socket opened next gets another handle, so the events recorded for
    // the old one can be told apart.
    SOCKET t = ws::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_NE(t, s);
    ws::closesocket(t);
}

TEST(Winsock, ResetIsReportedWithItsCode) {
    bptest::TScriptedServer server([](int fd, int) {
        bptest::SendAll(fd, "x");
        bptest::SleepMs(50);
        bptest::ResetClose(fd);
    });
    TRecorder r;
    SOCKET s = ConnectAsync(r, server.Port());
    ASSERT_TRUE(r.WaitFor(FD_READ));
    ASSERT_TRUE(PumpUntil([&] { return server.Idle() && server.Accepted() == 1; }, 5000));
    char buf[16];
    // The byte may be lost with the reset; either way the end is FD_CLOSE
    // with the reset code.
    while (r.Count(FD_CLOSE) == 0) {
        // Each pass reads whatever is left and then pumps for up to 200, until FD_CLOSE is seen.
        ws::recv(s, buf, sizeof buf, 0);
        PumpUntil([&] { return r.Count(FD_CLOSE) > 0; }, 200);
    }
    EXPECT_EQ(r.Events.back().Event, FD_CLOSE);
    EXPECT_EQ(r.Events.back().Error, WSAECONNRESET);
    ws::closesocket(s);
}

TEST(Winsock, WouldBlockThenFdWrite) {
    bptest::TScriptedServer server([](int fd, int) {
        // The server waits 300 before reading, so 64 KiB sends fill the buffers. Up to 2000 tries
        // are allowed until one fails with WSAEWOULDBLOCK.
        bptest::SleepMs(300);
        bptest::ReadToEnd(fd, 10000);
    });
    TRecorder r;
    SOCKET s = ConnectAsync(r, server.Port());
    ASSERT_TRUE(r.WaitFor(FD_WRITE));
    std::string chunk(65536, 'a');
    bool blocked = false;
    for (int i = 0; i < 2000 && !blocked; ++i) {
        if (ws::send(s, chunk.data(), static_cast<int>(chunk.size()), 0) == SOCKET_ERROR) {
            EXPECT_EQ(ws::WSAGetLastError(), WSAEWOULDBLOCK);
            blocked = true;
        }
    }
    ASSERT_TRUE(blocked);
    // Once the server drains the data, a second FD_WRITE arrives.
    EXPECT_TRUE(r.WaitFor(FD_WRITE, 2));
    ws::closesocket(s);
}
