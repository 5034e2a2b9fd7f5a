// The send queue's buffer: writes up to its size, peeks and removes what
// was sent.
#include "net/core/SockBuf.h"

#include <gtest/gtest.h>
#include <string>

using namespace net;

TEST(SockBuf, WritePeekRemove) {
    TBuffer b(0);
    EXPECT_EQ(b.BufSize(), 1514);
    TBuffer c(4);
    EXPECT_EQ(c.Write("abcdef", 6), 4);
    EXPECT_EQ(c.Write("x", 1), 0);
    int len = 0;
    EXPECT_EQ(std::string(c.Peek(len), 4), "abcd");
    c.Remove(3);
    const char* rest = c.Peek(len);
    EXPECT_EQ(std::string(rest, static_cast<std::size_t>(len)), "d");
    c.SetBufSize(8);
    EXPECT_EQ(c.WrCount(), 4);
    c.Remove(99);
    EXPECT_EQ(c.Peek(len), nullptr);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(c.WrCount(), 0);
}
