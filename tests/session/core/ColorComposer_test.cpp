// The colour composer's codes: SGR sequences from the buttons' choices and
// the control letter.
#include "session/core/ColorComposer.h"

#include <gtest/gtest.h>

namespace {

// Head 0 puts two ESC bytes before '[', while Head 2 adds nothing. The Back part keeps the 1 and 7
// attributes but drops the 37 text colour. With nothing chosen, All gives a bare "[m" after the
// head.
TEST(ColorCode, BuiltAsTheButtonsSay) {
    session::TColorChoice c;
    c.Text = 2;
    EXPECT_EQ(session::BuildCode(c, session::TColorPart::Text), "\x1b\x1b[32m");
    c = {};
    c.Head = 2;
    c.HighLight = c.Inverse = true;
    c.Text = 7;
    c.Back = 4;
    EXPECT_EQ(session::BuildCode(c, session::TColorPart::All), "[1;7;37;44m");
    EXPECT_EQ(session::BuildCode(c, session::TColorPart::Back), "[1;7;44m");
    c = {};
    EXPECT_EQ(session::BuildCode(c, session::TColorPart::All), "\x1b\x1b[m");
    c.Underline = c.Flash = true;
    EXPECT_EQ(session::BuildCode(c, session::TColorPart::Text), "\x1b\x1b[4;5m");
    c.Head = 1;
    EXPECT_EQ(session::NormalCode(c), "\x15[0m");
    c.Head = 0;
    EXPECT_EQ(session::NormalCode(c), "\x1b\x1b[0m");
}

// ControlLetter upper-cases a single ASCII letter and gives 0 for empty text, a digit or a
// two-byte character. With Head 1, ColorHead uses the letter's control code: 'A' gives 0x01, and 0
// falls back to U (0x15).
TEST(ColorCode, ControlLetterIsOneLetterOrTheDefault) {
    EXPECT_EQ(session::ControlLetter("u"), 'U');
    EXPECT_EQ(session::ControlLetter("Z"), 'Z');
    EXPECT_EQ(session::ControlLetter(""), 0);
    EXPECT_EQ(session::ControlLetter("1"), 0);
    EXPECT_EQ(session::ControlLetter("\xA4\x40"), 0);
    session::TColorChoice c;
    c.Head = 1;
    c.Letter = session::ControlLetter("");
    EXPECT_EQ(session::ColorHead(c), "\x15[") << "no letter: the default U";
    c.Letter = 'A';
    EXPECT_EQ(session::ColorHead(c), "\x01[");
}

} // namespace
