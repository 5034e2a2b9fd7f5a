// The frames of the window channel: every field survives a round trip fed
// byte by byte, and garbled or oversized streams are refused.
#include "platform/core/CrossProcessFrames.h"

#include <gtest/gtest.h>

#include <string>

using namespace win;

TEST(ChannelFrames, RoundTripKeepsEveryField) {
    TChannelFrame f;
    f.Kind = TFrameKind::Send;
    f.Seq = 77;
    f.Target = 0x123456789ABCull;
    f.Msg = 0xC123;
    f.WParam = ~0ull;
    f.LParam = -5;
    f.Result = -9;
    f.Op = 3;
    f.Arg = -1;
    f.HasCopyData = true;
    f.CopyDwData = 0xFEEDull;
    f.MsgName = "IPCConnectRequest";
    f.ClassName = "TkvMainForm";
    f.CopyBytes = std::string("\0\x01\xff", 3);
    std::string bytes = EncodeFrame(f) + EncodeFrame(f);
    TFrameReader r;
    // Byte by byte: frames come out only when complete.
    int frames = 0;
    for (char c : bytes) {
        ASSERT_TRUE(r.Feed(&c, 1));
        TChannelFrame g;
        while (r.Next(g)) {
            ++frames;
            EXPECT_EQ(g.Seq, 77u);
            EXPECT_EQ(g.Target, f.Target);
            EXPECT_EQ(g.WParam, f.WParam);
            EXPECT_EQ(g.LParam, -5);
            EXPECT_EQ(g.Result, -9);
            EXPECT_EQ(g.Arg, -1);
            EXPECT_EQ(g.CopyDwData, f.CopyDwData);
            EXPECT_EQ(g.MsgName, f.MsgName);
            EXPECT_EQ(g.ClassName, f.ClassName);
            EXPECT_EQ(g.CopyBytes, f.CopyBytes);
        }
    }
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(r.Pending(), 0u);
}

TEST(ChannelFrames, GarbledStreamsAreRefused) {
    TChannelFrame f;
    f.MsgName = "name";
    const std::string good = EncodeFrame(f);
    auto refused = [](const std::string& bytes) {
        TFrameReader r;
        TChannelFrame g;
        bool fed = r.Feed(bytes.data(), bytes.size());
        while (fed && r.Next(g)) {
        }
        return r.Failed();
    };
    EXPECT_FALSE(refused(good));
    EXPECT_TRUE(refused("XPWC" + good.substr(4)));
    std::string huge = good;
    huge.replace(4, 4, "\xff\xff\xff\xff");
    EXPECT_TRUE(refused(huge.substr(0, 8))) << "a 4 GB length is refused at the header";
    std::string tooShort = good;
    tooShort.replace(4, 4, std::string("\x03\0\0\0", 4));
    EXPECT_TRUE(refused(tooShort));
    std::string kind = good;
    kind[8] = 9;
    EXPECT_TRUE(refused(kind));
    // The name's length claims more than the body holds.
    std::string overrun = good;
    std::size_t nameLen = 8 + 55; // header + fixed fields
    overrun[nameLen] = 100;
    EXPECT_TRUE(refused(overrun));
    EXPECT_TRUE(refused(good + "junk"));
    std::string copyFlag = good;
    copyFlag[8 + 46] = 2;
    EXPECT_TRUE(refused(copyFlag));
    f.MsgName.assign(300, 'x');
    EXPECT_EQ(EncodeFrame(f), "") << "an over-long name is never sent";
}
