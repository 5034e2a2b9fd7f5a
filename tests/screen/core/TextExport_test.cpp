// Screen rows out as text: trailing blanks dropped, lines joined with CR LF.
#include "screen/core/TextExport.h"

#include "screen/core/RowsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace screen;

TEST(TextExport, LinesLoseTrailingBlanksAndEndInCrLf) {
    TRows rows({"abc", "", "  x \xA4\x61"});
    auto lines = RowLines(rows.View(), 80);
    EXPECT_EQ(lines, (std::vector<std::string>{"abc", "", "  x \xA4\x61"}));
    EXPECT_EQ(JoinLines(lines), "abc\r\n\r\n  x \xA4\x61");
    EXPECT_EQ(FileText(lines), "abc\r\n\r\n  x \xA4\x61\r\n");
    // Only the first `columns` cells count.
    EXPECT_EQ(RowText(rows.Rows[2], 3), "  x");
}
