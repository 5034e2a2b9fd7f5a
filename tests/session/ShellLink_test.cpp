// Shortcut files as desktop entries: written twice they are one runnable
// file that reads back equal; failures raise.
#include "session/ShellLink.h"

#include "support/DesktopStandIns.h"

#include <gtest/gtest.h>

// Writing twice must replace the shortcut in place, so counting the folder's entries catches any
// second file left beside it; the program path holds a blank and a percent sign to test quoting
// and escaping.
TEST(ShellLink, WrittenTwiceIsOneRunnableFileThatReadsBackEqual) {
    TScratchFolder dir;
    TShellLink link;
    link.ProgramFile = "/opt/my 100% programs/Brannoc Pro";
    link.Arguments = {"--site", "a b", "$(id)", "50%", "-x"};
    link.Description = "a shortcut\nwith a second line";
    link.IconFile = "/opt/icons/b.png";
    link.LinkFile = dir.File("Brannoc.desktop");
    link.HotKey = 0x064D;
    link.Write();
    link.Write();
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.Path())) {
        ++files;
        (void)e;
    }
    EXPECT_EQ(files, 1);
    struct stat st {};
    ASSERT_EQ(::stat(link.LinkFile.c_str(), &st), 0);
    // Only the permission bits are compared, and the file must come out as 0755 so that it can be
    // run.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    std::string text = TScratchFolder::Read(link.LinkFile);
    // In the Exec line, percent signs are doubled, words with blanks or shell characters are
    // quoted, and the dollar is preceded by a doubled backslash, while plain words such as -x stay
    // bare.
    EXPECT_NE(text.find("Exec=\"/opt/my 100%% programs/Brannoc Pro\" --site \"a b\" \"\\\\$(id)\" "
                        "50%% -x\n"),
              std::string::npos)
        << text;
    // Path is the program's own folder, and there the percent sign is not doubled.
    EXPECT_NE(text.find("Path=/opt/my 100% programs\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Name=Brannoc\n"), std::string::npos);

    TShellLink back;
    back.LinkFile = link.LinkFile;
    // HotKey is set before Read so the test can show that Read leaves it untouched.
    back.HotKey = 7;
    back.Read();
    EXPECT_EQ(back.ProgramFile, link.ProgramFile);
    EXPECT_EQ(back.Arguments, link.Arguments);
    EXPECT_EQ(back.Description, link.Description);
    EXPECT_EQ(back.IconFile, link.IconFile);
    EXPECT_EQ(back.WorkingDirectory, "/opt/my 100% programs");
    EXPECT_EQ(back.HotKey, 7) << "not stored, left as it was";
}

TEST(ShellLink, FailuresRaise) {
    TScratchFolder dir;
    TShellLink link;
    link.ProgramFile = "/bin/true";
    // Write raises because the parent folder does not exist.
    link.LinkFile = dir.File("no such folder/x.desktop");
    EXPECT_THROW(link.Write(), EShellLink);
    link.LinkFile = dir.File("missing.desktop");
    EXPECT_THROW(link.Read(), EShellLink);
    // An Exec value whose quote is never closed cannot be read.
    TScratchFolder::Write(link.LinkFile, "[Desktop Entry]\nExec=\"open quote\n");
    EXPECT_THROW(link.Read(), EShellLink);
    // An entry without an Exec key gives no program, and Read raises.
    TScratchFolder::Write(link.LinkFile, "[Desktop Entry]\nName=no command\n");
    EXPECT_THROW(link.Read(), EShellLink);
}
