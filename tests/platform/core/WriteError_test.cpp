// The once-per-run message of a failed settings write.
#include "platform/core/WriteError.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace win;

TEST(WriteError, ShownOnceWithFullPath) {
    std::vector<std::string> shown;
    // The handler collects each message text. Rearming first means earlier tests cannot suppress
    // the one shown here, and the old handler is restored at the end.
    auto old = SetWriteErrorHandler([&](const std::string& t) { shown.push_back(t); });
    RearmWriteError();
    ShowWriteErrorOnce("/x/Brannoc.ini");
    // A second failure in the same run is not shown.
    ShowWriteErrorOnce("/y/Directory.ini");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "無法寫入 /x/Brannoc.ini!");
    RearmWriteError();
    ShowWriteErrorOnce("rel.ini");
    ASSERT_EQ(shown.size(), 2u);
    // A relative path is reported joined to the current directory.
    EXPECT_EQ(shown[1], WriteErrorText(std::filesystem::current_path().string() + "/rel.ini"));
    SetWriteErrorHandler(old);
}
