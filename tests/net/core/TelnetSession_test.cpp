// The session on a headless screen: status lines, keys, line ends, pastes,
// quoted-printable decoding, and failures, against the scripted server.
#include "ScriptedServer.h"
#include "net/core/TelnetSession.h"
#include "platform/core/Big5.h"
#include "screen/core/ScreenDump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>

using namespace net;

namespace {

// A headless terminal: buffer, interpreter and session.
struct TTerm {
    TScreenBuffer Screen;
    TVtInterpreter Vt{Screen};
    TTelnetSession Session{Screen, Vt};
    std::vector<int> SendSizes;
    TTerm() {
        Session.TelnetCnx().Socket()->OnSendData = [this](TCustomAsyncSocket*, int n) {
            SendSizes.push_back(n);
        };
    }
    std::string Line(int y) const {
        std::string s;
        for (const TCell& c : Screen.ScreenRow(y).Cells)
            s.push_back(static_cast<char>(c.Char));
        while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
            s.pop_back();
        return s;
    }
    std::string Text() const {
        std::string all;
        for (int y = 0; y < Screen.Rows(); ++y)
            all += Line(y) + "\n";
        return all;
    }
    bool Shows(const std::string& utf8) const {
        return Text().find(win::Utf8ToBig5(utf8)) != std::string::npos;
    }
    // Whether the first place showing `utf8` is light grey on black without
    // blink or underline, every cell of it.
    testing::AssertionResult Plain(const std::string& utf8) const {
        const std::string want = win::Utf8ToBig5(utf8);
        for (int y = 0; y < Screen.Rows(); ++y) {
            const std::size_t x = Line(y).find(want);
            if (x == std::string::npos) continue;
            for (std::size_t i = x; i < x + want.size(); ++i) {
                const TCell& c = Screen.ScreenRow(y).Cells[i];
                if (c.Fg != 7 || c.Bg != 0 || c.Blink || c.Underline)
                    return testing::AssertionFailure()
                           << "column " << i << ": " << int(c.Fg) << " on " << int(c.Bg)
                           << (c.Blink ? ", blinking" : "") << (c.Underline ? ", underlined" : "");
            }
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "not shown:\n" << Text();
    }
    void Feed(const std::string& s) {
        std::string copy = s;
        Session.HandleTelnetData(copy.data(), static_cast<int>(copy.size()));
    }
    void ConnectTo(int port) {
        Session.HostName = "127.0.0.1";
        Session.Port = std::to_string(port);
        Session.Connect();
    }
};

} // namespace

TEST(TelnetSession, QuotedPrintable) {
    TTerm t;
    t.Session.qpEnabled = true;
    t.Feed("=41=42|=4\n=1|=4Z|==|");
    EXPECT_EQ(t.Line(0), "AB|A|=4Z|==|");
    TTerm u;
    u.Session.qpEnabled = true;
    u.Feed("=\r\nabc\r\nx");
    // The first CR after the soft break is dropped: LF alone moves down
    // without returning to column 0.
    EXPECT_EQ(u.Line(0), "abc");
    EXPECT_EQ(u.Line(1), "   x");
}

TEST(TelnetSession, DataHandlerCannotReadPastTheBlock) {
    TTerm t;
    t.Session.OnDataAvailable = [](char*, int& len) { len += 1000; };
    t.Feed("abc");
    EXPECT_EQ(t.Line(0), "abc");
    t.Session.OnDataAvailable = [](char*, int& len) { len = -5; };
    t.Feed("zzz");
    EXPECT_EQ(t.Line(0), "abc");
}

TEST(TelnetSession, KeysLineEndsAndHeadString) {
    std::string got;
    bptest::TScriptedServer server([&](int fd, int) {
        bptest::SendAll(fd, "welcome");
        bptest::ReadUntil(fd, "END", got);
    });
    TTerm t;
    std::string head;
    t.Session.OnHeadString = [&](const std::string& h) { head = h; };
    bool connected = false;
    t.Session.OnSessionConnected = [&] { connected = true; };
    t.ConnectTo(server.Port());
    EXPECT_TRUE(t.Session.IsConnecting());
    EXPECT_TRUE(t.Shows("正在連線到 '127.0.0.1'"));
    ASSERT_TRUE(win::PumpUntil(
        [&] { return connected && t.Text().find("welcome") != std::string::npos; }, 5000));
    EXPECT_FALSE(t.Session.IsConnecting());
    EXPECT_TRUE(t.Shows("連線成功"));

    t.SendSizes.clear();
    const std::string big5 = win::Utf8ToBig5("中");
    t.Session.KeyPress(static_cast<std::uint8_t>(big5[0]));
    EXPECT_TRUE(t.SendSizes.empty()); // lead byte held
    t.Session.KeyPress(static_cast<std::uint8_t>(big5[1]));
    EXPECT_EQ(t.SendSizes, std::vector<int>{2});
    t.Session.KeyPress(0x81); // not a lead byte: sent at once
    EXPECT_EQ(t.SendSizes, (std::vector<int>{2, 1}));
    t.Session.KeyPress(0); // NUL not sent by default
    EXPECT_EQ(t.SendSizes.size(), 2u);
    for (char c : std::string("id"))
        t.Session.KeyPress(static_cast<std::uint8_t>(c));
    t.Session.KeyPress('\r');
    EXPECT_EQ(head, "\x81id");
    EXPECT_FALSE(t.Session.HeadStringEnabled);
    t.Session.CRLF = 1;
    t.Session.KeyPress('\r');
    t.Session.CRLF = 2;
    t.Session.KeyPress('\r');
    t.Session.SendNul = true;
    t.Session.KeyPress(0);
    t.Session.PasteText("a\r\nb\nc");
    t.Session.PasteAnsiText("\x1b[1m" + big5 + "\r\n\x1b[0m", 0);
    t.Session.PasteAnsiText(std::string("\x1b[1m|") + "\xa4\x1b", 1);
    t.Session.PasteAnsiText("\x1b[1m|END", 2);
    // The script has read everything once it has returned.
    ASSERT_TRUE(win::PumpUntil([&] { return server.Accepted() == 1 && server.Idle(); }, 5000));
    EXPECT_EQ(got, big5 + "\x81id\r" + "\n" + "\r\n" + std::string(1, '\0') + "a\rb\rc" +
                       "\x1b\x1b[1m" + big5 + "\r\x1b\x1b[0m" + "\x15[1m|\xa4\x1b" + "[1m|END");
}

TEST(TelnetSession, RefusedAndClosedLines) {
    TTerm t;
    int closed = 0;
    t.Session.OnSessionClosed = [&] { ++closed; };
    t.ConnectTo(bptest::UnusedPort());
    ASSERT_TRUE(win::PumpUntil([&] { return closed == 1; }, 5000));
    EXPECT_TRUE(t.Shows("連線失敗!"));
    // Nothing was connected, so nobody hung up.
    EXPECT_FALSE(t.Shows("*** 遠端主機已中斷連線 ***")) << t.Text();
    EXPECT_EQ(t.Session.Error(), 0);
    EXPECT_FALSE(t.Session.IsConnecting());
    // Typing on a closed session is refused by the socket.
    EXPECT_THROW(t.Session.KeyPress('x'), ESocketException);

    TTerm u;
    u.Session.HostName = "127.0.0.1";
    u.Session.Port = "99999";
    try {
        u.Session.Connect();
        FAIL() << "connect should fail";
    } catch (const ESocketException& e) {
        EXPECT_STREQ(e.what(), "connect: SocketResolvePort: Invalid Port.");
    }
    EXPECT_FALSE(u.Session.IsConnecting());
}

TEST(TelnetSession, AConnectionThatWasUpSaysTheFarEndHungUp) {
    bptest::TScriptedServer server([&](int fd, int) { bptest::SendAll(fd, "bye"); });
    TTerm t;
    int closed = 0;
    t.Session.OnSessionClosed = [&] { ++closed; };
    t.ConnectTo(server.Port());
    ASSERT_TRUE(win::PumpUntil([&] { return closed == 1; }, 5000));
    EXPECT_TRUE(t.Shows("*** 遠端主機已中斷連線 ***")) << t.Text();
    EXPECT_FALSE(t.Shows("連線失敗!"));
    // A refused reconnect of the same session shows only its failure.
    t.Session.Disconnect();
    t.Screen.ClearScreen();
    t.ConnectTo(bptest::UnusedPort());
    ASSERT_TRUE(win::PumpUntil([&] { return closed == 2; }, 5000));
    EXPECT_TRUE(t.Shows("連線失敗!"));
    EXPECT_FALSE(t.Shows("*** 遠端主機已中斷連線 ***")) << t.Text();
}

// A host that leaves its text invisible (concealed, black on black) or
// coloured and hangs up: the program's own lines are light grey on black
// anyway, and after each of them the host's attributes are in force again.
TEST(TelnetSession, OwnLinesWearTheDefaultAttributesAndGiveTheHostsBack) {
    const struct {
        const char* Sgr;
        std::uint8_t Fg, Bg;
        bool Blink, Underline;
    } hosts[] = {
        {"\x1b[8m", 0, 0, false, false},
        {"\x1b[1;33;44;4;5m", 11, 4, true, true},
    };
    TTerm t;
    int closed = 0;
    t.Session.OnSessionClosed = [&] { ++closed; };
    for (const auto& h : hosts) {
        SCOPED_TRACE(h.Sgr);
        auto hostsOwn = [&] {
            EXPECT_EQ(t.Screen.TextColor, h.Fg);
            EXPECT_EQ(t.Screen.BackColor, h.Bg);
            EXPECT_EQ(t.Screen.Blink, h.Blink);
            EXPECT_EQ(t.Screen.Underline, h.Underline);
        };
        const std::string sgr = h.Sgr;
        bptest::TScriptedServer server([&](int fd, int) { bptest::SendAll(fd, "hi" + sgr); });
        t.ConnectTo(server.Port());
        ASSERT_TRUE(win::PumpUntil([&] { return closed == 1; }, 5000));
        EXPECT_TRUE(t.Plain("正在連線到 '127.0.0.1'"));
        EXPECT_TRUE(t.Plain("連線成功"));
        EXPECT_TRUE(t.Plain("*** 遠端主機已中斷連線 ***"));
        hostsOwn();
        // A refused reconnect while the host's attributes are still set.
        t.Session.Disconnect();
        t.ConnectTo(bptest::UnusedPort());
        ASSERT_TRUE(win::PumpUntil([&] { return closed == 2; }, 5000));
        EXPECT_TRUE(t.Plain("正在連線到 '127.0.0.1'"));
        EXPECT_TRUE(t.Plain("連線失敗!"));
        hostsOwn();
        t.Session.Disconnect();
        closed = 0;
    }
}

TEST(TelnetSession, HeldLeadByteDoesNotSurviveReconnect) {
    std::string got[2];
    bptest::TScriptedServer server([&](int fd, int index) {
        bptest::SendAll(fd, "hi");
        bptest::ReadUntil(fd, "!", got[index], index == 0 ? 300 : 5000);
    });
    TTerm t;
    int connects = 0;
    t.Session.OnSessionConnected = [&] { ++connects; };
    t.ConnectTo(server.Port());
    ASSERT_TRUE(win::PumpUntil([&] { return connects == 1; }, 5000));
    t.Session.KeyPress(0xA4); // lead byte held when the session ends
    t.Session.Disconnect();
    t.ConnectTo(server.Port());
    ASSERT_TRUE(win::PumpUntil([&] { return connects == 2; }, 5000));
    t.Session.KeyPress('!');
    ASSERT_TRUE(win::PumpUntil([&] { return server.Accepted() == 2 && server.Idle(); }, 5000));
    EXPECT_EQ(got[1], "!");
}

namespace {

// What a hostile peer sends, over and over until the client goes away.
std::string HostileBlock(int kind) {
    std::string block;
    if (kind == 0) { // random bytes
        unsigned x = 99;
        block.resize(64 * 1024);
        for (char& c : block)
            c = static_cast<char>((x = x * 1103515245 + 12345) >> 16);
    } else if (kind == 1) { // a sub-negotiation that never ends
        block.assign(64 * 1024, 'x');
    } else { // escape sequences with 100,000 parameters each
        block = "\x1b[";
        for (int i = 0; i < 100000; ++i)
            block += "1;";
        block += "m";
    }
    return block;
}

} // namespace

TEST(TelnetSession, HostilePeersNeitherStallAnotherSessionNorGrowWithoutBound) {
    bptest::TScriptedServer server(
        [](int fd, int index) {
            if (index == 3) { // the well-behaved peer
                bptest::SleepMs(100);
                bptest::SendAll(fd, "hello");
                bptest::ReadToEnd(fd, 20000);
                return;
            }
            const std::string block = HostileBlock(index);
            if (index == 1) bptest::SendAll(fd, "\xff\xfa\x18");
            for (std::size_t sent = 0; sent < (256u << 20); sent += block.size())
                if (!bptest::SendAll(fd, block)) return;
        },
        true);
    // Turns as the program's loop makes them: the messages queued before
    // each turn, not also those their handlers post meanwhile.
    const auto turnsUntil = [](const std::function<bool()>& done, int ms) {
        const auto from = bptest::detail::NowMs();
        while (!done() && bptest::detail::NowMs() - from < ms) {
            win::ProcessQueuedMessages();
            win::WaitMessage(5);
        }
        return done();
    };
    std::vector<std::unique_ptr<TTerm>> terms;
    for (int i = 0; i < 4; ++i) {
        terms.push_back(std::make_unique<TTerm>());
        terms.back()->ConnectTo(server.Port());
        ASSERT_TRUE(turnsUntil([&] { return server.Accepted() == i + 1; }, 5000));
    }
    const auto floodBytes = [&] {
        long long n = 0;
        for (int i = 0; i < 3; ++i)
            n += terms[static_cast<std::size_t>(i)]->Session.TelnetCnx().Socket()->ReadCount();
        return n;
    };
    // The well-behaved session's greeting shows after a few turns of the
    // loop, not after the floods ran out.
    const auto start = bptest::detail::NowMs();
    int mostQueued = 0;
    while (!terms[3]->Shows("hello") && bptest::detail::NowMs() - start < 20000) {
        win::ProcessQueuedMessages();
        for (auto& t : terms)
            mostQueued = std::max(
                mostQueued,
                win::QueuedMessageCount(t->Session.TelnetCnx().Socket()->Handle(), WM_ASYNCSELECT,
                                        win::WSAMAKESELECTREPLY(win::FD_READ, 0)));
        win::WaitMessage(5);
    }
    EXPECT_TRUE(terms[3]->Shows("hello"));
    EXPECT_LT(floodBytes(), 64 << 20) << "the greeting waited for the floods";
    EXPECT_LE(mostQueued, 1);
    EXPECT_LE(terms[1]->Session.TelnetCnx().SubnegotiationCapacity(),
              2 * TTelnetCnx::MaxSubnegotiation);
    for (auto& t : terms)
        t->Session.Disconnect();
}

namespace {

// What a peer sends for some text, built piece by piece: Clean is what the
// screen must get, Data what the telnet layer hands over (the text, or its
// quoted-printable form), Wire the bytes on the connection (Data with 255
// doubled, and telnet commands in between).
struct TWire {
    bool Qp = false;
    std::string Clean, Data, Wire;
    int Column = 0; // of the quoted-printable line, for its soft breaks

    void Text(const std::string& text) {
        Clean += text;
        std::string data;
        for (char c : text) {
            const auto b = static_cast<std::uint8_t>(c);
            if (!Qp) {
                data.push_back(c);
                continue;
            }
            // Every byte that is not plain ASCII, CR and LF included, as
            // =XX; a soft line break now and then.
            char hex[4];
            if (b < 0x20 || b >= 0x7F || c == '=')
                std::snprintf(hex, sizeof hex, "=%02X", b);
            else
                std::snprintf(hex, sizeof hex, "%c", c);
            data += hex;
            Column += static_cast<int>(std::strlen(hex));
            if (Column >= 70) {
                data += "=\r\n";
                Column = 0;
            }
        }
        Data += data;
        for (char c : data) {
            Wire.push_back(c);
            if (c == '\xff') Wire.push_back(c);
        }
    }
    void Command(const std::string& bytes) { Wire += bytes; }
};

// Coloured lines of Big5 pairs, from line `from` to `to`.
std::string Big5Lines(int from, int to) {
    std::string s;
    for (int i = from; i < to; ++i) {
        s += "\x1b[" + std::to_string(30 + i % 8) + ";" + std::to_string(40 + i / 8 % 8) + "m";
        for (int k = 0; k < 36; ++k) {
            s.push_back(static_cast<char>(0xA4 + (i + k) % 12));
            s.push_back(static_cast<char>(0xA1 + (i * 5 + k) % 94));
        }
        s += "\x1b[0m\r\n";
    }
    return s;
}

} // namespace

TEST(TelnetSession, DataAroundCommandsAndAcrossReadsReachesTheScreenByteForByte) {
    const std::string termTypeRequest = "\xff\xfa\x18\x01\xff\xf0";
    const std::string answers =
        std::string("\xff\xfb\x18") + "\xff\xfa\x18" + '\0' + "VT100" + "\xff\xf0" + "\xff\xfc\x63";
    for (const bool qp : {false, true}) {
        SCOPED_TRACE(qp ? "quoted-printable" : "plain");
        // Several reads' worth: commands inside data runs (one between the
        // two bytes of a pair), a 255 data byte, bare bytes from 244 up as
        // data (a pair with such a lead), and the first part ending on a
        // lead byte (quoted-printable: inside its =XX) whose rest comes in a
        // later read.
        TWire w;
        w.Qp = qp;
        w.Text(Big5Lines(0, 700));
        w.Command("\xff\xfd\x18");
        w.Text("a\xff"
               "b\xa4");
        w.Command("\xff\xf1");
        w.Text("\xa1\xf5\x40\xf8\x41\xfe");
        w.Text(Big5Lines(700, 1400));
        w.Command(termTypeRequest);
        w.Text("\xa7");
        const std::size_t cut = qp ? w.Wire.rfind("=A7") + 2 : w.Wire.size();
        w.Text("\x41");
        w.Text(Big5Lines(1400, 3000));
        w.Command("\xff\xfd\x63");

        std::string got;
        std::atomic<bool> answered{false};
        bptest::TScriptedServer server([&](int fd, int) {
            bptest::SendAll(fd, w.Wire.substr(0, cut));
            // Answered: the first part was read up to its end.
            bptest::ReadUntil(fd, "VT100\xff\xf0", got);
            bptest::SleepMs(50);
            bptest::SendAll(fd, w.Wire.substr(cut));
            bptest::ReadUntil(fd, "\xff\xfc\x63", got);
            answered = true;
            bptest::ReadToEnd(fd, 10000);
        });
        TTerm t;
        t.Session.qpEnabled = qp;
        std::string handed;
        int blocks = 0;
        t.Session.OnDataAvailable = [&](char* buf, int& len) {
            handed.append(buf, static_cast<std::size_t>(len));
            ++blocks;
        };
        t.ConnectTo(server.Port());
        ASSERT_TRUE(win::PumpUntil([&] { return answered.load(); }, 20000));
        EXPECT_EQ(got, answers);
        EXPECT_TRUE(handed == w.Data) << "the telnet layer handed over other bytes than the "
                                      << w.Data.size() << " data bytes sent";
        EXPECT_GT(blocks, 2);

        // The same text written to a screen directly, after the same lines
        // of the session's own.
        TTerm ref;
        ref.Session.HostName = "127.0.0.1";
        ref.Session.BeginConnect();
        ref.Session.WriteStatus(win::Utf8ToBig5("連線成功"));
        ref.Vt.ProcessBuffer(reinterpret_cast<const std::uint8_t*>(w.Clean.data()), w.Clean.size());
        EXPECT_TRUE(DumpScreen(t.Screen, true) == DumpScreen(ref.Screen, true))
            << "the screen differs from the text written directly";
        t.Session.Disconnect();
    }
}
