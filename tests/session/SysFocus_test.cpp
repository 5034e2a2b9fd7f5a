// The focus among this program's own windows.
#include "session/SysFocus.h"

#include "support/DesktopStandIns.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(SysFocus, MovesTheFocusAmongOurWindowsAndReportsWhoHadIt) {
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* a = new QLineEdit;
    auto* b = new QLineEdit;
    layout->addWidget(a);
    layout->addWidget(b);
    form.show();
    form.activateWindow();
    // The form must be the active window before the focus changes can be observed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    TSysFocus f;
    a->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(f.GetFocus(), a);
    // SetFocus returns the widget that held the focus before the call, and processEvents lets the
    // change take effect before GetFocus is asked.
    EXPECT_EQ(f.SetFocus(b), a);
    QApplication::processEvents();
    EXPECT_EQ(f.GetFocus(), b);
    // Passing nullptr still reports the widget that had the focus.
    EXPECT_EQ(f.SetFocus(nullptr), b);
}
