// Finding sites by a keyword over the whole list.
#include "sitelist/core/SiteSearch.h"

#include "sitelist/core/SiteListFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

using namespace sitelist;

TEST(SiteListSearch, KeywordsMatchAtCharacterBoundariesWithFolderPaths) {
    // 0xA4 0x61 is one Chinese character whose second byte is "a".
    std::string chinese = "\xA4\x61";
    TSiteList list =
        Load("/Top\r\n-//xyz;h;23;\r\n-/" + chinese + "\r\n--//" + chinese + ";h;23;\r\n");
    EXPECT_TRUE(SearchSites(list, "a").empty());
    EXPECT_EQ(SearchSites(list, "yz").size(), 1u);
    auto hits = SearchSites(list, chinese);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].FolderPath, "Top/" + chinese);
    EXPECT_EQ(SearchSites(list, "").size(), 2u);
    EXPECT_FALSE(ContainsAtCharBoundary("\xA4\x61", "\x61"));
    EXPECT_TRUE(ContainsAtCharBoundary("x\xA4\x61", "x"));
}
