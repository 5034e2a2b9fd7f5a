/*
 * Exercises THookRegistry, which keeps one record per callback with a reference count, counts per
 * hook how many registrations need it, and reports each hook going on or off through OnHookChange.
 * Each Proc appends a letter and its kind digit to Log, so "B3A3" reads as B then A for kind 3.
 * Current gives callbacks a way to change the registry from inside Dispatch. SetUp clears Log,
 * points Current at this test's registry and records each change as '+' or '-' then the hook id
 * digit.
 */
#include "controls/core/HookRegistry.h"

#include <gtest/gtest.h>

#include <string>

using namespace controls;

namespace {

std::string Log;
// Set in SetUp before any callback can run.
THookRegistry* Current = nullptr;

void ProcA(THookKind k, void*, win::WPARAM, win::LPARAM) {
    Log += 'A';
    Log += char('0' + k);
}
void ProcB(THookKind k, void*, win::WPARAM, win::LPARAM) {
    Log += 'B';
    Log += char('0' + k);
}
void ProcC(THookKind k, void*, win::WPARAM, win::LPARAM) {
    Log += 'C';
    Log += char('0' + k);
}
// Removes B and registers C while the walk is on.
void ProcRemovesB(THookKind, void*, win::WPARAM, win::LPARAM) {
    Log += "R";
    Current->UninstallHookProc(ProcB);
    Current->InstallHookProc(ProcC, HookKinds(hkMouseMove), false);
}
// Removes itself.
void ProcSelfRemoving(THookKind, void*, win::WPARAM, win::LPARAM) {
    Log += "S";
    Current->UninstallHookProc(ProcSelfRemoving);
}

struct HookRegistryTest : ::testing::Test {
    THookRegistry Reg;
    std::string Changes;
    void SetUp() override {
        Log.clear();
        Current = &Reg;
        // A hook only appears here on its first registration and its last removal, never on count
        // changes in between.
        Reg.OnHookChange = [this](THookId id, bool on) {
            Changes += on ? '+' : '-';
            Changes += char('0' + id);
        };
    }
};

} // namespace

// Two installs of ProcA merge into one record with RefCount 2, yet each hook counts both, so the
// first uninstall leaves both hooks on.
TEST_F(HookRegistryTest, SameCallbackTwiceInstallsEachHookOnceUntilBothGo) {
    const THookKinds kinds = HookKinds(hkActivateApp, hkMouseMove);
    Reg.InstallHookProc(ProcA, kinds, false);
    Reg.InstallHookProc(ProcA, kinds, false);
    EXPECT_EQ(Reg.RecordCount(), 1u);
    EXPECT_EQ(Reg.RefCount(ProcA), 2);
    EXPECT_EQ(Reg.HookCount(hiCallWndProc), 2);
    EXPECT_EQ(Reg.HookCount(hiGetMessage), 2);
    EXPECT_EQ(Changes, "+0+2");

    Reg.UninstallHookProc(ProcA);
    EXPECT_TRUE(Reg.HookInstalled(hiCallWndProc));
    EXPECT_TRUE(Reg.HookInstalled(hiGetMessage));
    EXPECT_EQ(Reg.RefCount(ProcA), 1);

    Reg.UninstallHookProc(ProcA);
    EXPECT_EQ(Changes, "+0+2-0-2");
    EXPECT_EQ(Reg.RecordCount(), 0u);
    EXPECT_FALSE(Reg.AnyHookInstalled());
}

TEST_F(HookRegistryTest, EachKindInstallsOnlyItsOwnHook) {
    Reg.InstallHookProc(ProcA, HookKinds(hkMouseMove), false);
    EXPECT_FALSE(Reg.HookInstalled(hiCallWndProc));
    EXPECT_FALSE(Reg.HookInstalled(hiCbt));
    EXPECT_TRUE(Reg.HookInstalled(hiGetMessage));

    // Both sent-message kinds share one hook, counted once per registration.
    Reg.InstallHookProc(ProcB, HookKinds(hkActivateApp, hkWindowPosChanged), false);
    EXPECT_EQ(Reg.HookCount(hiCallWndProc), 1);
    Reg.InstallHookProc(ProcC, HookKinds(hkDestroyWindow), false);
    EXPECT_EQ(Reg.HookCount(hiCbt), 1);
    EXPECT_EQ(Changes, "+2+0+1");
}

// With the last argument true the registration is counted per callback but touches no hook count,
// so no change is ever reported.
TEST_F(HookRegistryTest, CountingOnlyNeverInstallsAndCountsStayAtZero) {
    Reg.InstallHookProc(ProcA, HookKinds(hkActivateApp, hkMouseMove), true);
    EXPECT_EQ(Reg.RefCount(ProcA), 1);
    EXPECT_FALSE(Reg.AnyHookInstalled());
    Reg.UninstallHookProc(ProcA);
    EXPECT_EQ(Reg.HookCount(hiCallWndProc), 0);
    EXPECT_EQ(Reg.HookCount(hiGetMessage), 0);
    EXPECT_EQ(Changes, "");
    // Unknown callbacks are ignored.
    Reg.UninstallHookProc(ProcB);
    EXPECT_EQ(Reg.RecordCount(), 0u);
}

// B matches kinds 3 and 2 and comes first, A matches only 3, and kind 1 has no listener, giving
// "B3" "A3" then "B2".
TEST_F(HookRegistryTest, DispatchCallsMatchingRecordsInListOrder) {
    Reg.InstallHookProc(ProcB, HookKinds(hkMouseMove, hkDestroyWindow), false);
    Reg.InstallHookProc(ProcA, HookKinds(hkMouseMove), false);
    Reg.Dispatch(hkMouseMove, nullptr, 0, 0);
    Reg.Dispatch(hkDestroyWindow, nullptr, 0, 0);
    Reg.Dispatch(hkActivateApp, nullptr, 0, 0);
    EXPECT_EQ(Log, "B3A3B2");
}

// List order is A, S, R, B. S removes itself after logging, R removes B and adds C, so the walk
// ends at R. Once R is gone, the second walk runs A then C.
TEST_F(HookRegistryTest, CallbacksMayChangeTheListDuringDispatch) {
    Reg.InstallHookProc(ProcA, HookKinds(hkMouseMove), false);
    Reg.InstallHookProc(ProcSelfRemoving, HookKinds(hkMouseMove), false);
    Reg.InstallHookProc(ProcRemovesB, HookKinds(hkMouseMove), false);
    Reg.InstallHookProc(ProcB, HookKinds(hkMouseMove), false);
    Reg.Dispatch(hkMouseMove, nullptr, 0, 0);
    // B was removed before its turn; C joined and waits for the next event.
    EXPECT_EQ(Log, "A3SR");
    EXPECT_EQ(Reg.RefCount(ProcSelfRemoving), 0);
    Log.clear();
    Reg.UninstallHookProc(ProcRemovesB);
    Reg.Dispatch(hkMouseMove, nullptr, 0, 0);
    EXPECT_EQ(Log, "A3C3");
}

// ProcA holds kind 1 twice, but Reset still clears every hook and record.
TEST_F(HookRegistryTest, ResetRemovesEveryHookWhateverItsCount) {
    Reg.InstallHookProc(ProcA, HookKinds(hkActivateApp, hkDestroyWindow, hkMouseMove), false);
    Reg.InstallHookProc(ProcA, HookKinds(hkActivateApp), false);
    Reg.Reset();
    EXPECT_FALSE(Reg.AnyHookInstalled());
    EXPECT_EQ(Reg.RecordCount(), 0u);
    EXPECT_EQ(Reg.HookCount(hiCallWndProc), 0);
}
