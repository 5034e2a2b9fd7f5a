// The program-wide shortcut rules: a virtual key, its shifts and a snapshot of
// the window in, the action and whether the key is consumed out.
#include "session/core/ShortcutKeys.h"

#include <gtest/gtest.h>

namespace {

using session::AltKeyReachesMenus;
using session::TShortcutAction;
namespace vk = session::vk;

// Three sessions at indexes 0 to 2, numbered 1, 2 and 3, with the first one current, the terminal
// focused and its session connected.
session::TShortcutState ThreeSessions() {
    session::TShortcutState s;
    s.CurrentSession = 0;
    s.Numbers = {1, 2, 3};
    s.NumberUsed[1] = s.NumberUsed[2] = s.NumberUsed[3] = true;
    s.ActivationCount = 3;
    s.TerminalFocused = true;
    s.CurrentConnected = true;
    return s;
}

// The flags follow the key in the order shift, alt, ctrl.
session::TShortcutResult Key(int key, const session::TShortcutState& s, bool shift = false,
                             bool alt = false, bool ctrl = false) {
    return session::DecideShortcut(key, shift, alt, ctrl, s);
}

// F5 presses speed button index 4, with or without Ctrl. The button is chosen even with no current
// session (-1).
TEST(Shortcut, FunctionKeysPressSpeedButtonsWithOrWithoutCtrl) {
    auto s = ThreeSessions();
    auto r = Key(vk::F5, s);
    EXPECT_EQ(r.Action, TShortcutAction::ClickSpeedButton);
    EXPECT_EQ(r.Arg, 4);
    EXPECT_TRUE(r.Consumed);
    r = Key(vk::F5, s, false, false, true);
    EXPECT_EQ(r.Action, TShortcutAction::ClickSpeedButton);
    s.CurrentSession = -1;
    EXPECT_EQ(Key(vk::F1, s).Action, TShortcutAction::ClickSpeedButton)
        << "the button decides what an empty one or no session means";
}

// Shift+F5 selects group 5, Home group 1 and End group 5, and PageUp and PageDown spin the groups.
// F5 + 1 selects nothing. Without a focused terminal or a current session, the key is not
// consumed.
TEST(Shortcut, ShiftWorksOnlyOnAFocusedTerminal) {
    auto s = ThreeSessions();
    auto r = Key(vk::F5, s, true);
    EXPECT_EQ(r.Action, TShortcutAction::SelectGroup);
    EXPECT_EQ(r.Arg, 5);
    EXPECT_EQ(Key(vk::PageUp, s, true).Action, TShortcutAction::SpinUp);
    EXPECT_EQ(Key(vk::PageDown, s, true).Action, TShortcutAction::SpinDown);
    EXPECT_EQ(Key(vk::Home, s, true).Arg, 1);
    EXPECT_EQ(Key(vk::End, s, true).Arg, 5);
    r = Key('1', s, true);
    EXPECT_TRUE(r.Consumed) << "Shift+1 is consumed (its ! still types)";
    EXPECT_EQ(r.Action, TShortcutAction::None);
    EXPECT_TRUE(Key(vk::Shift, s, true).Consumed);
    EXPECT_EQ(Key(vk::F5 + 1, s, true).Action, TShortcutAction::None);
    // Shift wins over Alt.
    EXPECT_EQ(Key('C', s, true, true).Action, TShortcutAction::None);
    s.TerminalFocused = false;
    r = Key(vk::F5, s, true);
    EXPECT_FALSE(r.Consumed) << "host box focused: Shift+F5 passes on";
    s.TerminalFocused = true;
    s.CurrentSession = -1;
    EXPECT_FALSE(Key(vk::F5, s, true).Consumed);
}

// With the numbers 1 3 2, Alt+3 activates index 1, where number 3 sits, with caption "&3". Alt+1
// names the current session, so only the caption is set. Alt+0 means number 10, which needs a
// session that carries 10, not just the used flag.
TEST(Shortcut, AltDigitsPickSessionsByNumber) {
    auto s = ThreeSessions();
    s.Numbers = {1, 3, 2};
    auto r = Key('3', s, false, true);
    EXPECT_EQ(r.Action, TShortcutAction::ActivateSession);
    EXPECT_EQ(r.Arg, 1);
    EXPECT_EQ(r.Caption, "&3");
    EXPECT_TRUE(r.Consumed);
    r = Key('1', s, false, true);
    EXPECT_EQ(r.Action, TShortcutAction::None) << "already current: caption only";
    EXPECT_TRUE(r.SetCaption);
    EXPECT_TRUE(r.Consumed);
    r = Key('4', s, false, true);
    EXPECT_EQ(r.Action, TShortcutAction::Beep);
    EXPECT_FALSE(r.Consumed) << "an unused number beeps and passes on";
    s.NumberUsed[10] = true; // flag set, but no session carries 10
    r = Key('0', s, false, true);
    EXPECT_EQ(r.Action, TShortcutAction::None);
    EXPECT_FALSE(r.Consumed);
    s.Numbers[2] = 10;
    r = Key('0', s, false, true);
    EXPECT_EQ(r.Arg, 2);
    EXPECT_EQ(r.Caption, "&0");
}

// Enabled receives the control's name. While the target is disabled, Alt+C is consumed with no
// action and no caption. The listed keys are consumed and do nothing, and Alt+F4 closes the main
// window without a caption.
TEST(Shortcut, EveryAltKeyIsConsumedGuardedOrNot) {
    auto s = ThreeSessions();
    std::string disabled = "ConnectSpeedBtn";
    s.Enabled = [&](const std::string& c) { return c != disabled; };
    auto r = Key('C', s, false, true);
    EXPECT_TRUE(r.Consumed);
    EXPECT_EQ(r.Action, TShortcutAction::None);
    EXPECT_FALSE(r.SetCaption);
    disabled.clear();
    r = Key('C', s, false, true);
    EXPECT_EQ(r.Action, TShortcutAction::ClickControl);
    EXPECT_EQ(r.Control, "ConnectSpeedBtn");
    EXPECT_EQ(r.Caption, "&C");
    EXPECT_EQ(Key('D', s, false, true).Control, "Disconnect") << "the menu item is clicked";
    EXPECT_EQ(Key('G', s, false, true).Control, "SingleConnect");
    for (int k : std::initializer_list<int>{'E', 'F', 'I', 'M', 'Q', 'T', 'V', 'W', vk::Menu,
                                            vk::F5, '/'}) {
        r = Key(k, s, false, true);
        EXPECT_TRUE(r.Consumed) << k;
        EXPECT_EQ(r.Action, TShortcutAction::None) << k;
    }
    EXPECT_EQ(Key(vk::F4, s, false, true).Action, TShortcutAction::CloseMain);
    EXPECT_FALSE(Key(vk::F4, s, false, true).SetCaption);
}

// The arguments are key, shift, alt, ctrl. Only Alt without Shift or Ctrl, with the first list of
// keys, reaches the menus; the second list never does.
TEST(Shortcut, OnlyAltAloneAndLettersWithoutACommandReachTheMenus) {
    for (int k : std::initializer_list<int>{'E', 'F', 'I', 'M', 'Q', 'T', 'V', 'W', vk::Menu})
        EXPECT_TRUE(AltKeyReachesMenus(k, false, true, false)) << k;
    for (int k : std::initializer_list<int>{'A', 'C', 'H', 'O', 'Z', '1', vk::F4, vk::Comma})
        EXPECT_FALSE(AltKeyReachesMenus(k, false, true, false)) << k;
    EXPECT_FALSE(AltKeyReachesMenus('F', false, false, false)) << "without Alt";
    EXPECT_FALSE(AltKeyReachesMenus('F', true, true, false)) << "Shift takes the Shift rule";
    EXPECT_FALSE(AltKeyReachesMenus('F', false, true, true)) << "Ctrl+Alt";
}

// With the connection bar hidden, Alt+H and Alt+P are consumed and do nothing. Alt+L still focuses
// its control until the shortcut bar is hidden too.
TEST(Shortcut, BoxFocusNeedsItsBarShown) {
    auto s = ThreeSessions();
    s.ConnectionBarVisible = false;
    auto r = Key('H', s, false, true);
    EXPECT_TRUE(r.Consumed);
    EXPECT_EQ(r.Action, TShortcutAction::None);
    EXPECT_EQ(Key('P', s, false, true).Action, TShortcutAction::None);
    EXPECT_EQ(Key('L', s, false, true).Action, TShortcutAction::FocusControl);
    s.ShortcutBarVisible = false;
    EXPECT_EQ(Key('L', s, false, true).Action, TShortcutAction::None);
}

// From current index 0 of three, Alt+comma gives Arg 2 and Alt+period gives 1. From index 2,
// period wraps to 0. With one activation, the key is consumed and does nothing.
TEST(Shortcut, AltCommaAndPeriodStepTabs) {
    auto s = ThreeSessions();
    auto r = Key(vk::Comma, s, false, true);
    EXPECT_EQ(r.Action, TShortcutAction::StepSession);
    EXPECT_EQ(r.Arg, 2);
    EXPECT_EQ(r.Caption, "&,");
    EXPECT_EQ(Key(vk::Period, s, false, true).Arg, 1);
    s.CurrentSession = 2;
    EXPECT_EQ(Key(vk::Period, s, false, true).Arg, 0);
    s.ActivationCount = 1;
    r = Key(vk::Period, s, false, true);
    EXPECT_TRUE(r.Consumed);
    EXPECT_EQ(r.Action, TShortcutAction::None);
}

// Alt+A enters the line editor, or leaves it when the line box has focus.
TEST(Shortcut, AltAChoosesByLineBoxFocus) {
    auto s = ThreeSessions();
    EXPECT_EQ(Key('A', s, false, true).Action, TShortcutAction::LineEditorEnter);
    s.LineBoxFocused = true;
    EXPECT_EQ(Key('A', s, false, true).Action, TShortcutAction::LineEditorLeave);
}

// Ctrl with semicolon, comma or period sends a fixed two-byte text and is consumed. This needs
// Punctuation on and a connected session; otherwise the key, like Ctrl+C, is not consumed.
TEST(Shortcut, CtrlPunctuation) {
    auto s = ThreeSessions();
    EXPECT_EQ(Key(vk::Semicolon, s, false, false, true).Text, "\xA1\x46");
    EXPECT_EQ(Key(vk::Comma, s, false, false, true).Text, "\xA1\x41");
    auto r = Key(vk::Period, s, false, false, true);
    EXPECT_EQ(r.Text, "\xA1\x43");
    EXPECT_TRUE(r.Consumed);
    EXPECT_FALSE(Key('C', s, false, false, true).Consumed);
    s.Punctuation = false;
    EXPECT_FALSE(Key(vk::Period, s, false, false, true).Consumed);
    s.Punctuation = true;
    s.CurrentConnected = false;
    EXPECT_FALSE(Key(vk::Period, s, false, false, true).Consumed);
    EXPECT_EQ(Key('C', s).Action, TShortcutAction::None) << "plain keys pass";
}

} // namespace
