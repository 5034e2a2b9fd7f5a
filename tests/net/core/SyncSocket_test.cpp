// The blocking calls over the message-driven socket: waiting for a flag while
// events flow, the timeout, and a quit left for the thread's own loop.
#include "LoopbackServer.h"
#include "net/core/AsyncSocket.h"
#include "net/core/SyncSocket.h"

#include <gtest/gtest.h>

#include <string>

using namespace net;
using namespace testpeer;

TEST(SyncSocket, WaitsForAFlagWhileEventsFlow) {
    TLoopbackServer echo(Echo);
    TAsyncSocket s;
    bool connected = false;
    s.OnSessionConnected = [&](TCustomAsyncSocket*, WORD e) { connected = e == 0; };
    s.SetAddr("127.0.0.1");
    s.SetPort(std::to_string(echo.Port()));
    EXPECT_EQ(s.RunAndWait(connected, [&] { s.Connect(); }), 0);
    EXPECT_TRUE(connected);

    bool got = false;
    std::string data;
    s.OnDataAvailable = [&](TCustomAsyncSocket*, WORD) {
        data += s.ReceiveStr();
        got = data == "sync";
    };
    EXPECT_EQ(s.RunAndWait(got, [&] { s.SendStr("sync"); }), 0);
    EXPECT_EQ(data, "sync");

    bool never = false;
    s.WaitTimeout = 100;
    EXPECT_EQ(s.WaitForFlag(never), WAIT_TIMED_OUT);

    s.WaitTimeout = 0;
    win::PostQuitMessage(3);
    EXPECT_EQ(s.WaitForFlag(never), WAIT_TIMED_OUT) << "the thread is told to quit";
    int code = 0;
    EXPECT_TRUE(win::TakeQuit(&code)) << "the quit is left for the thread's own loop";
    EXPECT_EQ(code, 3);
    s.Close();
}
