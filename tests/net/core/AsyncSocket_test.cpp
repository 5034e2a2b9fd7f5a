// The socket component: send queue, resolution, state machine and events,
// against a loopback server.
#include "ScriptedServer.h"
#include "net/core/AsyncSocket.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace net;

namespace {

// Records the component's events in order.
struct TLog {
    explicit TLog(TCustomAsyncSocket& s) {
        s.OnSessionConnected = [this](TCustomAsyncSocket*, WORD e) {
            Lines.push_back("connected " + std::to_string(e));
        };
        s.OnSessionClosed = [this](TCustomAsyncSocket*, WORD e) {
            Lines.push_back("closed " + std::to_string(e));
        };
        s.OnDataAvailable = [this, &s](TCustomAsyncSocket*, WORD) {
            char buf[4096];
            int n = s.Receive(buf, sizeof buf);
            if (n > 0) Data.append(buf, static_cast<std::size_t>(n));
            if (n > 0 && Lines.back() != "data") Lines.push_back("data");
        };
    }
    bool Has(const std::string& line) const {
        for (auto& l : Lines)
            if (l == line) return true;
        return false;
    }
    std::vector<std::string> Lines{""};
    std::string Data;
};

// Exposes the send queue and lets a test decide how much each send takes.
class TProbeSocket : public TAsyncSocket {
public:
    std::vector<int> ChunkSizes() const {
        std::vector<int> v;
        for (auto& b : FBufList)
            v.push_back(b->WrCount() - b->RdCount());
        return v;
    }
    int Limit = -1; // bytes one send may take; -1 = no limit
    std::vector<int> Sent;

protected:
    int SendRaw(const void* Data, int Len) override {
        if (Limit == 0) {
            win::wsock32::WSASetLastError(win::WSAEWOULDBLOCK);
            return -1;
        }
        int n = Limit < 0 ? Len : std::min(Len, Limit);
        n = TAsyncSocket::SendRaw(Data, n);
        if (n > 0) Sent.push_back(n);
        return n;
    }
};

void Open(TCustomAsyncSocket& s, int port) {
    s.SetProto("tcp");
    s.SetAddr("127.0.0.1");
    s.SetPort(std::to_string(port));
    s.Connect();
}

std::string What(const std::function<void()>& f) {
    try {
        f();
    } catch (const ESocketException& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(AsyncSocket, ResolvesPortsProtocolsAndAddresses) {
    EXPECT_EQ(SocketResolvePort("telnet", "tcp"), 23);
    EXPECT_EQ(SocketResolvePort("23abc", "tcp"), 23);
    EXPECT_EQ(What([] { SocketResolvePort("65536", "tcp"); }), "SocketResolvePort: Invalid Port.");
    EXPECT_EQ(What([] { SocketResolvePort("", "tcp"); }), "SocketResolvePort: Invalid Port.");
    EXPECT_EQ(What([] { SocketResolvePort("23", ""); }), "SocketResolvePort: Invalid Proto.");
    EXPECT_EQ(What([] { SocketResolvePort("nosuchservice", "tcp"); }),
              "SocketResolvePort: Cannot convert port 'nosuchservice', Error #11004");
    EXPECT_EQ(SocketResolveProto("tcp"), 6);
    EXPECT_EQ(SocketResolveProto("17"), 17);
    EXPECT_EQ(SocketResolveHost(" 127.0.0.1 "), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(SocketResolveHost("255.255.255.255"), INADDR_NONE);
    EXPECT_EQ(What([] { SocketResolveHost(""); }), "SocketResolveHost: '' Invalid Hostname.");
    // Names up to 256 characters are looked at; longer ones are refused.
    std::string padded = "127.0.0.1" + std::string(256 - 9, ' ');
    EXPECT_EQ(SocketResolveHost(padded), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(What([&] { SocketResolveHost(padded + " "); }),
              "SocketResolveHost: '" + padded + " ' Invalid Hostname.");
    // A NUL would end the look-up early and find the host before it.
    EXPECT_EQ(What([] { SocketResolveHost(std::string("127.0.0.1\0x", 11)); }),
              "SocketResolveHost: '127.0.0.1' Invalid Hostname.");
    EXPECT_TRUE(IsDottedIp(" 1.2.3.4"));
    EXPECT_FALSE(IsDottedIp("1.2.3"));
    EXPECT_FALSE(IsDottedIp("1.2.3.256"));
    EXPECT_FALSE(IsDottedIp("1..3.4"));
    EXPECT_EQ(WinsockErrorText(10065), "No route to host");
    EXPECT_EQ(WinsockErrorText(12345), "Not a WinSock error");

    TAsyncSocket s;
    s.SetAddr("127.0.0.1");
    s.SetPort("nosuchservice");
    EXPECT_EQ(What([&] { s.Connect(); }),
              "connect: SocketResolvePort: Cannot convert port 'nosuchservice', Error #11004");
    TAsyncSocket t;
    t.SetAddr("127.0.0.1");
    t.SetPort("70000");
    EXPECT_EQ(What([&] { t.Connect(); }), "connect: SocketResolvePort: Invalid Port.");
    TAsyncSocket u;
    EXPECT_EQ(What([&] { u.Connect(); }), "Connect: No Port Specified");
}

TEST(AsyncSocket, SendBeforeConnectIsRefused) {
    TAsyncSocket s;
    EXPECT_EQ(What([&] { s.SendStr("x"); }),
              "Error 10057 in function Send\r\nSocket is not connected");
    bool errorFired = false;
    s.OnError = [&](TCustomAsyncSocket*) { errorFired = true; };
    EXPECT_EQ(s.SendStr("x"), -1);
    EXPECT_TRUE(errorFired);
    EXPECT_EQ(s.LastError(), 10057);
}

TEST(AsyncSocket, ExchangesDataAndQueuesInChunks) {
    std::string received;
    bptest::TScriptedServer server([&](int fd, int) {
        bptest::SendAll(fd, "hello");
        bptest::ReadExactly(fd, 3000, received);
        bptest::SendAll(fd, "done");
        bptest::SleepMs(100);
    });
    TProbeSocket s;
    TLog log(s);
    Open(s, server.Port());
    EXPECT_EQ(s.State(), wsConnecting);
    EXPECT_EQ(What([&] { s.SetPort("1"); }), "Cannot change Port if not closed");
    ASSERT_TRUE(win::PumpUntil([&] { return log.Data == "hello"; }, 5000));
    EXPECT_EQ(s.State(), wsConnected);

    // Nothing may be sent yet: the queue keeps 1460-byte chunks.
    s.Limit = 0;
    std::string payload(3000, 'p');
    for (int i = 0; i < 3000; ++i)
        payload[static_cast<std::size_t>(i)] = static_cast<char>('a' + i % 26);
    EXPECT_EQ(s.SendStr(payload), 3000);
    EXPECT_EQ(s.ChunkSizes(), (std::vector<int>{1460, 1460, 80}));
    EXPECT_FALSE(s.AllSent());
    // A partial send leaves the rest for the next FD_WRITE.
    s.Limit = 1000;
    bool sent = false;
    s.OnDataSent = [&](TCustomAsyncSocket*, WORD) { sent = true; };
    win::PostMessage(s.Handle(), WM_ASYNCSELECT, s.HSocket(),
                     win::WSAMAKESELECTREPLY(win::FD_WRITE, 0));
    win::ProcessMessages();
    EXPECT_EQ(s.Sent, (std::vector<int>{1000}));
    s.Limit = -1;
    win::PostMessage(s.Handle(), WM_ASYNCSELECT, s.HSocket(),
                     win::WSAMAKESELECTREPLY(win::FD_WRITE, 0));
    ASSERT_TRUE(win::PumpUntil([&] { return sent && log.Data == "hellodone"; }, 5000));
    ASSERT_TRUE(win::PumpUntil([&] { return server.Idle(); }, 5000));
    EXPECT_EQ(received, payload);
    ASSERT_TRUE(win::PumpUntil([&] { return log.Has("closed 0"); }, 5000));
    EXPECT_EQ(s.State(), wsClosed);
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"", "connected 0", "data", "closed 0"}));
}

TEST(AsyncSocket, DataPendingAtCloseComesFirst) {
    bptest::TScriptedServer server(
        [&](int fd, int) { bptest::SendAll(fd, std::string(100000, 'z')); });
    TAsyncSocket s;
    s.ComponentOptions = wsoNoReceiveLoop;
    TLog log(s);
    // Read slowly: small reads, one per message.
    s.OnDataAvailable = [&](TCustomAsyncSocket*, WORD) {
        char buf[100];
        int n = s.Receive(buf, sizeof buf);
        if (n > 0) log.Data.append(buf, static_cast<std::size_t>(n));
    };
    Open(s, server.Port());
    ASSERT_TRUE(win::PumpUntil([&] { return log.Has("closed 0"); }, 10000));
    EXPECT_EQ(log.Data.size(), 100000u);
    EXPECT_EQ(log.Lines.back(), "closed 0");
}

TEST(AsyncSocket, RefusedConnectReportsThenCloses) {
    TAsyncSocket s;
    TLog log(s);
    Open(s, bptest::UnusedPort());
    ASSERT_TRUE(win::PumpUntil([&] { return log.Has("closed 0"); }, 5000));
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"", "connected 10061", "closed 0"}));
    EXPECT_EQ(s.State(), wsClosed);
    // Closing resets the address: it must be given again.
    EXPECT_EQ(What([&] { s.Connect(); }), "Connect: No Port Specified");
}

TEST(AsyncSocket, ReadBeforeConnectStillConnectsOnce) {
    bptest::TScriptedServer server([&](int fd, int) {
        bptest::SendAll(fd, "abc");
        bptest::SleepMs(200);
    });
    TAsyncSocket s;
    TLog log(s);
    Open(s, server.Port());
    // An FD_READ handled first: the component connects, then reads.
    ASSERT_TRUE(win::PumpUntil([&] { return server.Accepted() == 1; }, 5000));
    win::SendMessage(s.Handle(), WM_ASYNCSELECT, s.HSocket(),
                     win::WSAMAKESELECTREPLY(win::FD_READ, 0));
    ASSERT_TRUE(win::PumpUntil([&] { return log.Has("closed 0"); }, 5000));
    int connects = 0;
    for (auto& l : log.Lines)
        connects += l == "connected 0";
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(log.Lines[1], "connected 0");
    EXPECT_EQ(log.Data, "abc");
}

TEST(AsyncSocket, PeerResetAndConnectFromAnotherThread) {
    bptest::TScriptedServer server([&](int fd, int) {
        bptest::SendAll(fd, "x");
        bptest::SleepMs(100);
        bptest::ResetClose(fd);
    });
    TAsyncSocket s;
    TLog log(s);
    s.SetAddr("localhost");
    s.SetPort(server.PortStr());
    // The owner thread keeps handling its messages while another thread
    // connects: the connect's outcome must not be overwritten by it.
    std::atomic<bool> done{false};
    std::string error;
    std::thread worker([&] {
        error = What([&] { s.Connect(); });
        done = true;
    });
    ASSERT_TRUE(
        win::PumpUntil([&] { return done && log.Lines.back().rfind("closed", 0) == 0; }, 5000));
    worker.join();
    EXPECT_EQ(error, "");
    EXPECT_EQ(log.Lines[1], "connected 0");
    EXPECT_EQ(log.Data, "x");
    EXPECT_EQ(s.State(), wsClosed);
}

TEST(AsyncSocket, ListenAcceptAndDup) {
    TAsyncSocket listener;
    listener.SetAddr("127.0.0.1");
    listener.SetPort("0");
    std::unique_ptr<TAsyncSocket> served;
    listener.OnSessionAvailable = [&](TCustomAsyncSocket*, WORD) {
        served = std::make_unique<TAsyncSocket>();
        served->Dup(listener.Accept());
        served->SendStr("from server");
    };
    listener.Listen();
    EXPECT_EQ(listener.State(), wsListening);
    TAsyncSocket client;
    TLog log(client);
    Open(client, std::stoi(listener.GetSockPort()));
    ASSERT_TRUE(win::PumpUntil([&] { return log.Data == "from server"; }, 5000));
    EXPECT_EQ(served->State(), wsConnected);
    EXPECT_EQ(served->GetPeerAddr(), "127.0.0.1");
    EXPECT_EQ(client.GetPeerPort(), listener.GetSockPort());
    served->Close();
    // An orderly end followed by the reset of the abortive close: reported
    // as closed, reset or aborted depending on which the client sees first.
    ASSERT_TRUE(win::PumpUntil([&] { return log.Lines.back().rfind("closed", 0) == 0; }, 5000))
        << ::testing::PrintToString(log.Lines);
    EXPECT_EQ(client.State(), wsClosed);
}

TEST(AsyncSocket, AsynchronousLookups) {
    TAsyncSocket s;
    std::vector<WORD> done;
    s.OnDnsLookupDone = [&](TCustomAsyncSocket*, WORD e) { done.push_back(e); };
    s.DnsLookup(" 10.1.2.3 ");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(s.DnsResult(), "10.1.2.3");
    s.DnsLookup("localhost");
    ASSERT_TRUE(win::PumpUntil([&] { return done.size() == 2; }, 5000));
    EXPECT_EQ(done[1], 0);
    EXPECT_EQ(s.DnsResult(), "127.0.0.1");
    // A cancelled look-up reports 10004 at once and nothing afterwards.
    s.DnsLookup("localhost");
    s.CancelDnsLookup();
    ASSERT_EQ(done.size(), 3u);
    EXPECT_EQ(done[2], 10004);
    win::PumpUntil([] { return false; }, 200);
    EXPECT_EQ(done.size(), 3u);
    EXPECT_EQ(What([&] { s.DnsLookup(""); }), "DNS lookup: invalid host name.");
}

// A look-up whose answer is already queued (finished, not yet delivered)
// can still be cancelled: it reports 10004 once, raises nothing, and its
// queued answer is dropped.
TEST(AsyncSocket, CancellingAFinishedLookupIsNoError) {
    TAsyncSocket s;
    std::vector<WORD> done;
    s.OnDnsLookupDone = [&](TCustomAsyncSocket*, WORD e) { done.push_back(e); };
    s.DnsLookup("localhost");
    // No message is handled meanwhile: the answer waits in the queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(What([&] { s.CancelDnsLookup(); }), "");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0], 10004);
    win::PumpUntil([] { return false; }, 200);
    EXPECT_EQ(done.size(), 1u);
}

TEST(AsyncSocket, BackgroundExceptionAbortsUnlessKept) {
    TAsyncSocket s;
    std::string seen;
    bool keep = true;
    s.OnBgException = [&](TCustomAsyncSocket*, const std::exception& e, bool& canClose) {
        seen = e.what();
        canClose = !keep;
    };
    win::SendMessage(s.Handle(), WM_TRIGGER_EXCEPTION, 0, 0);
    EXPECT_EQ(seen, "Test exception in AsyncSocket");
}

TEST(AsyncSocket, SendWhileConnectingKeepsTheConnect) {
    bptest::TScriptedServer server([&](int fd, int) {
        bptest::SendAll(fd, "ok");
        bptest::SleepMs(100);
    });
    TAsyncSocket s;
    TLog log(s);
    Open(s, server.Port());
    ASSERT_EQ(s.State(), wsConnecting);
    EXPECT_EQ(What([&] { s.SendStr("early"); }),
              "Error 10057 in function Send\r\nSocket is not connected");
    ASSERT_TRUE(win::PumpUntil([&] { return log.Has("closed 0"); }, 5000));
    EXPECT_EQ(log.Lines[1], "connected 0");
    EXPECT_EQ(log.Data, "ok");
}

TEST(AsyncSocket, AHandlerThatReadsNothingDoesNotHoldTheLoop) {
    bptest::TScriptedServer server([&](int fd, int) {
        bptest::SendAll(fd, "pending");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    TAsyncSocket s;
    int rounds = 0;
    // The receive loop is on; a handler that leaves the bytes pending must
    // not be called again and again (the abort only stops a runaway loop).
    s.OnDataAvailable = [&](TCustomAsyncSocket*, WORD) {
        if (++rounds > 50) s.Abort();
    };
    Open(s, server.Port());
    ASSERT_TRUE(win::PumpUntil([&] { return rounds >= 1; }, 10000));
    win::PumpUntil([] { return false; }, 100);
    EXPECT_EQ(rounds, 1);
    char buf[16];
    EXPECT_EQ(s.Receive(buf, sizeof buf), 7) << "the bytes stay for a later read";
}

TEST(AsyncSocket, ASendThatTakesPartOfAChunkResumesWhenTheWireDrains) {
    // The peer reads nothing at first, so the kernel's buffer fills up and
    // some send takes only part of a chunk; the rest must still go out.
    const std::size_t total = 8u << 20;
    std::string received;
    bptest::TScriptedServer server([&](int fd, int) {
        bptest::SleepMs(300);
        bptest::ReadExactly(fd, total, received, 20000);
    });
    TAsyncSocket s;
    TLog log(s);
    bool sent = false;
    s.OnDataSent = [&](TCustomAsyncSocket*, WORD) { sent = true; };
    Open(s, server.Port());
    ASSERT_TRUE(win::PumpUntil([&] { return s.State() == wsConnected; }, 5000));
    std::string payload(total, '\0');
    for (std::size_t i = 0; i < total; ++i)
        payload[i] = static_cast<char>('a' + i % 26);
    EXPECT_EQ(s.SendStr(payload), static_cast<int>(total));
    ASSERT_TRUE(win::PumpUntil([&] { return server.Idle(); }, 30000));
    EXPECT_EQ(received.size(), total);
    EXPECT_TRUE(received == payload);
    ASSERT_TRUE(win::PumpUntil([&] { return sent; }, 5000));
}

TEST(AsyncSocket, DataSentFollowsASendThatWentOutAtOnce) {
    bptest::TScriptedServer server([&](int fd, int) {
        std::string got;
        bptest::SendAll(fd, "hello");
        for (const char* answer : {"one", "two"}) {
            got.clear();
            if (!bptest::ReadExactly(fd, 4, got)) return;
            bptest::SendAll(fd, answer);
        }
        bptest::ReadToEnd(fd);
    });
    TAsyncSocket s;
    TLog log(s);
    Open(s, server.Port());
    // The greeting comes after the connect's own FD_WRITE has been handled.
    ASSERT_TRUE(win::PumpUntil([&] { return log.Data == "hello"; }, 5000));
    int sent = 0;
    s.OnDataSent = [&](TCustomAsyncSocket*, WORD e) {
        EXPECT_EQ(e, 0);
        ++sent;
    };
    // A short send leaves at once; its event comes from the message loop,
    // not from inside Send, and once per send.
    EXPECT_EQ(s.SendStr("ping"), 4);
    EXPECT_TRUE(s.AllSent());
    EXPECT_EQ(sent, 0);
    ASSERT_TRUE(win::PumpUntil([&] { return sent >= 1 && log.Data == "helloone"; }, 5000));
    EXPECT_EQ(s.SendStr("pong"), 4);
    ASSERT_TRUE(win::PumpUntil([&] { return sent >= 2 && log.Data == "helloonetwo"; }, 5000));
    EXPECT_EQ(sent, 2);
    s.Close();
    ASSERT_TRUE(win::PumpUntil([&] { return server.Idle(); }, 5000));
}

TEST(AsyncSocket, DatagramSocketHearsItsPeer) {
    int peer = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(peer, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(peer, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ASSERT_EQ(::getsockname(peer, reinterpret_cast<sockaddr*>(&a), &len), 0);

    TAsyncSocket s;
    TLog log(s);
    s.SetProto("udp");
    s.SetAddr("127.0.0.1");
    s.SetPort(std::to_string(ntohs(a.sin_port)));
    s.Connect();
    ASSERT_EQ(s.State(), wsConnected);
    EXPECT_EQ(s.SendStr("ping"), 4);
    char buf[16];
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    ASSERT_EQ(::recvfrom(peer, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen),
              4);
    ASSERT_EQ(::sendto(peer, "pong", 4, 0, reinterpret_cast<sockaddr*>(&from), fromLen), 4);
    EXPECT_TRUE(win::PumpUntil([&] { return log.Data == "pong"; }, 5000));
    s.Close();
    ::close(peer);
}

TEST(AsyncSocket, ReadCountWrapsAfterTwoGigabytes) {
    // A long session may receive more than the counter holds: it wraps
    // around instead of overflowing.
    struct TNearlyFull : TAsyncSocket {
        void Fill() { FReadCount = 0x7FFFFFFF - 1; }
    };
    bptest::TScriptedServer server([&](int fd, int) {
        bptest::SendAll(fd, "abcd");
        bptest::SleepMs(100);
    });
    TNearlyFull s;
    TLog log(s);
    Open(s, server.Port());
    s.Fill();
    ASSERT_TRUE(win::PumpUntil([&] { return log.Data == "abcd"; }, 5000));
    EXPECT_EQ(s.ReadCount(), -0x7FFFFFFF - 1 + 2);
}

namespace {

// Sends random bytes without pause until the client goes away (or, as a
// guard, 64 MB were sent).
void Flood(int fd, int) {
    std::string block(64 * 1024, '\0');
    unsigned x = 12345;
    for (char& c : block)
        c = static_cast<char>((x = x * 1103515245 + 12345) >> 16);
    for (std::size_t sent = 0; sent < (64u << 20); sent += block.size())
        if (!bptest::SendAll(fd, block)) return;
}

} // namespace

TEST(AsyncSocket, AFloodingPeerGetsOneBoundedRoundPerTurnAndOneQueuedReadEvent) {
    bptest::TScriptedServer server(Flood);
    TAsyncSocket s;
    long long total = 0;
    int mostQueued = 0;
    const auto queuedReads = [&] {
        return win::QueuedMessageCount(s.Handle(), WM_ASYNCSELECT,
                                       win::WSAMAKESELECTREPLY(win::FD_READ, 0));
    };
    // A handler that reads in several small pieces: each read re-arms the
    // read event, which must still be queued only once.
    s.OnDataAvailable = [&](TCustomAsyncSocket*, WORD) {
        for (int i = 0; i < 4; ++i) {
            char buf[512];
            int n = s.Receive(buf, sizeof buf);
            if (n <= 0) break;
            total += n;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            mostQueued = std::max(mostQueued, queuedReads());
        }
    };
    // Another window's timer, as the screen's refresh timer is.
    int ticks = 0;
    win::HWND other = win::AllocateHWnd([&](win::TMessage& m) {
        if (m.Msg == win::WM_TIMER) ++ticks;
    });
    win::SetTimer(other, 1, 1);
    Open(s, server.Port());
    // Turns as the program's loop makes them: the messages queued before
    // each turn, not those their handlers post.
    for (int waited = 0; total == 0 && waited < 1000; ++waited) {
        win::ProcessQueuedMessages();
        win::WaitMessage(5);
    }
    ASSERT_GT(total, 0);
    long long mostPerTurn = 0;
    for (int turn = 0; turn < 300; ++turn) {
        const long long before = total;
        win::ProcessQueuedMessages();
        mostPerTurn = std::max(mostPerTurn, total - before);
        mostQueued = std::max(mostQueued, queuedReads());
        win::WaitMessage(5);
    }
    // One round per turn: its budget, and at most the handler's one call
    // that crossed it.
    EXPECT_LE(mostPerTurn, net::ReceiveRoundBytes + 2048) << "one bounded round per turn";
    EXPECT_LT(total, 64LL << 20) << "the flood was read in one go";
    EXPECT_LE(mostQueued, 1);
    EXPECT_GT(ticks, 0) << "the timer had its turns during the flood";
    EXPECT_GT(total, 100 * 512);
    win::KillTimer(other, 1);
    win::DeallocateHWnd(other);
    s.Abort();
}
