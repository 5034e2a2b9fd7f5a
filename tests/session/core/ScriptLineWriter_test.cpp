// The address book's script lines: sites that would read back wrongly are
// refused, and the file name gets its extension.
#include "session/core/ScriptLineWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace session;

// A site is written as a head "#name host port keyword" with its login on the next line. With no
// keyword or login, only the three words are written. A site is refused if its name or keyword has
// a blank, its host is empty, or its login starts with '#', '%' or a backquote.
TEST(ScriptLines, SitesThatWouldReadBackWronglyAreRefused) {
    TScriptSite ok{"bbs", "127.0.0.1", "23", "login:", "guest^M"};
    EXPECT_TRUE(ScriptSiteWritable(ok));
    std::vector<std::string> lines;
    AppendScriptLines(ok, lines);
    ok.KeyWord.clear();
    ok.Login.clear();
    AppendScriptLines(ok, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"#bbs 127.0.0.1 23 login:", "guest^M",
                                               "#bbs 127.0.0.1 23"}));
    EXPECT_EQ(ScriptFileText({"a", "b"}), "a\r\nb\r\n");
    for (auto bad :
         {TScriptSite{"my bbs", "h", "23", "", ""}, TScriptSite{"a", "", "23", "", ""},
          TScriptSite{"a", "h", "23", "請 輸入", ""}, TScriptSite{"a", "h", "23", "", "#other"},
          TScriptSite{"a", "h", "23", "", "%default"}, TScriptSite{"a", "h", "23", "", "`note"}})
        EXPECT_FALSE(ScriptSiteWritable(bad)) << bad.Name << "|" << bad.KeyWord << "|" << bad.Login;
    // ".txt" is added only when the file name has no extension. A dot in a directory name does not
    // count.
    EXPECT_EQ(ScriptFileName("/tmp/x/sites"), "/tmp/x/sites.txt");
    EXPECT_EQ(ScriptFileName("/tmp/x.d/sites.scr"), "/tmp/x.d/sites.scr");
    EXPECT_EQ(ScriptFileName("/tmp/x.d/sites"), "/tmp/x.d/sites.txt");
}
