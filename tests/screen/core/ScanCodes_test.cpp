// X key codes as the scan codes key-map files store, and their virtual keys.
#include "screen/core/ScanCodes.h"

#include "screen/core/KeyTable.h"

#include <gtest/gtest.h>

using namespace screen;

TEST(ScanCodes, XKeyCodesGiveStoredScanCodesAndVirtualKeys) {
    struct {
        std::uint32_t X;
        std::uint8_t Scan;
        bool Ext;
        std::uint8_t VkNumLock, Vk;
    } cases[] = {
        {9, 0x01, false, 27, 27},    // Esc
        {22, 0x0E, false, 8, 8},     // Backspace
        {38, 0x1E, false, 'A', 'A'}, // A
        {67, 0x3B, false, 112, 112}, // F1
        {95, 0x57, false, 122, 122}, // F11
        {80, 0x48, false, 104, 38},  // keypad 8 / Up
        {91, 0x53, false, 110, 46},  // keypad . / Delete
        {90, 0x52, false, 96, 45},   // keypad 0 / Insert
        {111, 0x48, true, 38, 38},   // Up
        {113, 0x4B, true, 37, 37},   // Left
        {119, 0x53, true, 46, 46},   // Delete
        {118, 0x52, true, 45, 45},   // Insert
        {104, 0x1C, true, 13, 13},   // keypad Enter
        {105, 0x1D, true, 17, 17},   // right Ctrl
        {106, 0x35, true, 111, 111}, // keypad /
        {77, 0x45, true, 144, 144},  // Num Lock
        {127, 0x45, false, 19, 19},  // Pause
        {112, 0x49, true, 33, 33},   // Page Up
    };
    for (auto& c : cases) {
        TScanCode s = ScanFromXKeyCode(c.X);
        EXPECT_EQ(s.Scan, c.Scan) << c.X;
        EXPECT_EQ(s.Extended, c.Ext) << c.X;
        EXPECT_EQ(VirtualKeyFromScan(s, true), c.VkNumLock) << c.X;
        EXPECT_EQ(VirtualKeyFromScan(s, false), c.Vk) << c.X;
    }
    EXPECT_EQ(ScanFromXKeyCode(0).Scan, 0);
    EXPECT_EQ(ScanFromXKeyCode(300).Scan, 0);
    EXPECT_EQ(ScanFromXKeyCode(8 + 200).Scan, 0);
    EXPECT_TRUE(IsKeypadKey(VirtualKeyFromScan(ScanFromXKeyCode(80), true), 0x48));
    EXPECT_FALSE(IsKeypadKey(VirtualKeyFromScan(ScanFromXKeyCode(111), true), 0x48));
}
