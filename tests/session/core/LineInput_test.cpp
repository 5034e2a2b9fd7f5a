// The line box: which Ctrl keys become control bytes, what is sent and what
// the history keeps.
#include "session/core/LineInput.h"
#include "session/core/ShortcutKeys.h"

#include <gtest/gtest.h>

namespace {

namespace vk = session::vk;

TEST(LineBox, CtrlBytesLeaveEditingKeysAlone) {
    // C is 67, and 67 & 31 gives 3, the Ctrl+C byte.
    EXPECT_EQ(session::LineCtrlByte('C'), 3);
    // 219 & 31 is 27, the escape byte.
    EXPECT_EQ(session::LineCtrlByte(219), 219 & 31) << "the [ key's virtual key";
    // Navigation, insert, function, digit, numpad and modifier keys all return -1, meaning no
    // control byte.
    for (int k :
         std::initializer_list<int>{vk::Home, vk::End, vk::PageUp, vk::PageDown, vk::Left, vk::Up,
                                    vk::Right, vk::Down, vk::Insert, vk::F1, vk::F12, '0', '3', '9',
                                    vk::Numpad0 + 3, vk::Shift, vk::Control, vk::Menu})
        EXPECT_EQ(session::LineCtrlByte(k), -1) << k;
}

TEST(LineBox, SendAndHistoryRules) {
    // An empty line with the flag set still sends CRLF, and with the flag clear the text is sent
    // alone.
    EXPECT_EQ(session::LineToSend("", true), "\r\n");
    EXPECT_EQ(session::LineToSend("abc", false), "abc");
    // A single byte is not kept, while two bytes are kept, whether they form one Big5 character or
    // two letters.
    EXPECT_FALSE(session::KeptInLineHistory("a"));
    EXPECT_TRUE(session::KeptInLineHistory("\xA4\x40")) << "one Big5 character is kept";
    EXPECT_TRUE(session::KeptInLineHistory("ab"));
}

} // namespace
