// Loading and saving the site file with its backup.
#include "platform/core/TempDir.h"
#include "sitelist/core/SiteFile.h"

#include "../../support/Unprivileged.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sitelist;

TEST(SiteFile, SaveBacksUpWhatIsOnDiskThenWritesTheList) {
    TTempDir dir;
    // The bytes on disk before the save are what the backup must hold afterwards.
    TTempDir::Put(dir / "Quillon.txt", "/A\r\n");
    TSiteList list;
    TSiteFile file(dir / "Quillon.txt");
    EXPECT_EQ(file.Load(list), TSiteFile::TLoad::Loaded);
    list.CreateSite(0);
    // On success Save returns an empty string and clears Modified.
    EXPECT_EQ(file.Save(list), "");
    EXPECT_FALSE(list.Modified);
    EXPECT_EQ(TTempDir::Get(dir / "Quillon.txt.bak"), "/A\r\n");
    EXPECT_EQ(TTempDir::Get(dir / "Quillon.txt"), list.Text());
}

TEST(SiteFile, MissingFileGivesAnEmptyListAndLeavesTheBackup) {
    TTempDir dir;
    TTempDir::Put(dir / "Quillon.txt.bak", "old backup");
    TSiteList list;
    TSiteFile file(dir / "Quillon.txt");
    // A missing file counts as an empty list, not as an error.
    EXPECT_EQ(file.Load(list), TSiteFile::TLoad::Missing);
    EXPECT_EQ(list.LineCount(), 0);
    list.CreateFolder(-1);
    EXPECT_EQ(file.Save(list), "");
    // With no file on disk there is nothing to back up, so the old backup stays as it was.
    EXPECT_EQ(TTempDir::Get(dir / "Quillon.txt.bak"), "old backup");
}

TEST(SiteFile, UnreadableFileIsNeverReplaced) {
    TTempDir dir;
    // A directory at the file's path exists but cannot be read as a file, which gives the
    // Unreadable result.
    std::filesystem::create_directory(dir / "Quillon.txt"); // exists, cannot be read
    TSiteList list;
    TSiteFile file(dir / "Quillon.txt");
    EXPECT_EQ(file.Load(list), TSiteFile::TLoad::Unreadable);
    EXPECT_EQ(file.ReadErrorText(), "無法讀取 " + dir / "Quillon.txt" + "!");
    list.CreateFolder(-1);
    // After a failed read, Save refuses with the read error and writes nothing, so the list stays
    // modified.
    EXPECT_EQ(file.Save(list), file.ReadErrorText());
    EXPECT_TRUE(list.Modified);
}

TEST(SiteFile, ReadOnlyFolderNamesTheFileAndKeepsBoth) {
    if (testpeer::RanUnprivileged()) return;
    TTempDir dir;
    TTempDir::Put(dir / "Quillon.txt", "/A\r\n");
    TTempDir::Put(dir / "Quillon.txt.bak", "bak");
    TSiteList list;
    TSiteFile file(dir / "Quillon.txt");
    file.Load(list);
    list.CreateSite(0);
    // The folder is made read-only only around the Save call, and write access is restored
    // straight after so the temporary folder can be removed.
    chmod(dir.Path.c_str(), 0555);
    std::string error = file.Save(list);
    chmod(dir.Path.c_str(), 0755);
    // The error names the backup path, and both the list file and its backup keep their earlier
    // bytes.
    EXPECT_EQ(error, WriteErrorMessage(dir / "Quillon.txt.bak"));
    EXPECT_EQ(TTempDir::Get(dir / "Quillon.txt"), "/A\r\n");
    EXPECT_EQ(TTempDir::Get(dir / "Quillon.txt.bak"), "bak");
}

TEST(SiteFile, LoadingRemovesCopiesThatKilledSavesLeft) {
    TTempDir dir;
    TTempDir::Put(dir / "Quillon.txt", "/A\r\n");
    // These hidden copies end in ".tmp" followed by digits, and Load deletes them.
    for (const char* copy : {".Quillon.txt.tmp4711", ".Quillon.txt.bak.tmp12"})
        TTempDir::Put(dir / copy, std::string(4096, 'x'));
    // This copy's suffix is not all digits after ".tmp", so Load leaves it in place.
    TTempDir::Put(dir / ".Quillon.txt.tmp-mine", "not ours");
    TSiteList list;
    EXPECT_EQ(TSiteFile(dir / "Quillon.txt").Load(list), TSiteFile::TLoad::Loaded);
    EXPECT_FALSE(std::filesystem::exists(dir / ".Quillon.txt.tmp4711"));
    EXPECT_FALSE(std::filesystem::exists(dir / ".Quillon.txt.bak.tmp12"));
    EXPECT_TRUE(std::filesystem::exists(dir / ".Quillon.txt.tmp-mine"));
}
