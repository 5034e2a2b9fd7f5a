// The taskbar flasher of the bell: both entries toggled on each tick and
// restored when off, the real attention state per window, and a handler
// that deletes the flasher.
#include "controls/Flash.h"
#include "platform/FlashWindow.h"
#include "support/FakeClock.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

// Records FlashWindow calls: "F+" = form toggled, "A-" = application off.
struct TFlashStandIn {
    std::string Log;
    QWidget* Form;
    explicit TFlashStandIn(QWidget* form) : Form(form) {
        win::SetFlashWindowHandler([this](QWidget* w, bool invert) {
            Log += w == nullptr ? 'A' : w == Form ? 'F' : '?';
            Log += invert ? '+' : '-';
            return false;
        });
    }
    ~TFlashStandIn() { win::SetFlashWindowHandler(nullptr); }
};

} // namespace

TEST(Flash, TogglesBothEntriesOnEachTickAndRestoresThemWhenOff) {
    TFakeClock clock;
    QWidget form;
    TFlashStandIn standIn(&form);
    TFlash flash(&form);
    int ticks = 0;
    flash.OnFlash = [&](TFlash*, bool app) {
        EXPECT_TRUE(app);
        ++ticks;
    };
    flash.SetEnabled(true);
    flash.SetEnabled(true); // the same value again does nothing
    EXPECT_EQ(standIn.Log, "F+A+");
    clock.Advance(500);
    clock.Advance(500);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(standIn.Log, "F+A+A+F+A+F+");
    flash.SetEnabled(false);
    EXPECT_EQ(standIn.Log, "F+A+A+F+A+F+A-F-");
    clock.Advance(1000);
    EXPECT_EQ(ticks, 2);

    // An interval of 0 keeps the timer off.
    flash.SetInterval(0);
    flash.SetInterval(-3);
    EXPECT_EQ(flash.Interval(), 0u);
    flash.SetEnabled(true);
    clock.Advance(1);
    clock.Advance(1);
    EXPECT_EQ(ticks, 2);
}

TEST(Flash, RealAttentionStateTogglesPerWindowAndIgnoresTheApplication) {
    QWidget form;
    EXPECT_FALSE(win::FlashWindow(&form, true));
    EXPECT_TRUE(win::FlashWindow(&form, true));
    EXPECT_FALSE(win::FlashWindow(&form, false));
    EXPECT_FALSE(win::FlashWindow(nullptr, true));
    EXPECT_FALSE(win::FlashWindow(nullptr, true));
}

TEST(Flash, AHandlerMayDeleteTheFlasher) {
    TFakeClock clock;
    QWidget form;
    TFlashStandIn standIn(&form);
    QPointer<TFlash> flash = new TFlash(&form);
    flash->OnFlash = [](TFlash* f, bool) { delete f; };
    flash->SetEnabled(true);
    clock.Advance(500);
    EXPECT_TRUE(flash.isNull());
    clock.Advance(500);
    EXPECT_EQ(standIn.Log, "F+A+");
}
