// The picture cache the main window's sessions share: one picture per file
// while any session uses it, loaded when first shown.
#include "session/core/GlyphCache.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

struct TFakePicture {
    std::string Loaded; // file it was loaded from; empty = no picture
};
struct TUser {};

// Pictures that "load" by remembering the name, counting the loads per file;
// a file named "missing" fails and leaves the picture empty.
struct TCacheFixture : ::testing::Test {
    std::map<std::string, int> Loads;
    session::TGlyphCache<TFakePicture, TUser> Cache{
        session::TPictureOps<TFakePicture>{[] { return std::make_unique<TFakePicture>(); },
                                           [](const TFakePicture& p) { return p.Loaded.empty(); },
                                           [this](TFakePicture& p, const std::string& f) {
                                               ++Loads[f];
                                               if (f != "missing") p.Loaded = f;
                                           }}};
    TUser A, B, C;
};

TEST_F(TCacheFixture, UsersOfOneFileShareOnePictureUntilTheLastLetsGo) {
    TFakePicture* pa = Cache.Acquire(&A, "sky.bmp", true);
    TFakePicture* pb = Cache.Acquire(&B, "sky.bmp", true);
    EXPECT_EQ(pa, pb);
    EXPECT_EQ(Loads["sky.bmp"], 1);
    Cache.Release(&A);
    EXPECT_EQ(Cache.Count(), 1u);
    EXPECT_EQ(Cache.Entry("sky.bmp")->Picture.get(), pb);
    Cache.Release(&B);
    EXPECT_EQ(Cache.Count(), 0u);
    // A later user reads the file again.
    Cache.Acquire(&C, "sky.bmp", true);
    EXPECT_EQ(Loads["sky.bmp"], 2);
}

TEST_F(TCacheFixture, EmptyNameGivesNoPictureAndUnknownUsersAreIgnored) {
    EXPECT_EQ(Cache.Acquire(&A, "", true), nullptr);
    EXPECT_EQ(Cache.Count(), 0u);
    Cache.Release(&A);
    EXPECT_EQ(Cache.Count(), 0u);
}

TEST_F(TCacheFixture, UnloadedEntryLoadsForTheFirstUserThatShowsIt) {
    TFakePicture* p = Cache.Acquire(&A, "sky.bmp", false);
    EXPECT_TRUE(p->Loaded.empty());
    Cache.Acquire(&B, "sky.bmp", true);
    EXPECT_EQ(p->Loaded, "sky.bmp");
    EXPECT_EQ(Loads["sky.bmp"], 1);
}

TEST_F(TCacheFixture, LetterCaseMakesDifferentEntries) {
    TFakePicture* a = Cache.Acquire(&A, "Sky.bmp", true);
    TFakePicture* b = Cache.Acquire(&B, "sky.bmp", true);
    EXPECT_NE(a, b);
    EXPECT_EQ(Cache.Count(), 2u);
}

TEST_F(TCacheFixture, AssigningTheSameFileChangesNothing) {
    TFakePicture* p = Cache.Acquire(&A, "sky.bmp", true);
    Cache.Acquire(&B, "sky.bmp", true);
    EXPECT_EQ(Cache.Assign(&A, "sky.bmp", true), p);
    EXPECT_EQ(Cache.Entry("sky.bmp")->Users.size(), 2u);
    EXPECT_EQ(Loads["sky.bmp"], 1);
}

TEST_F(TCacheFixture, AssigningANewFileDropsTheOldEntryOfItsOnlyUser) {
    Cache.Acquire(&A, "old.bmp", true);
    Cache.Acquire(&B, "shared.bmp", true);
    TFakePicture* p = Cache.Assign(&A, "new.bmp", true);
    EXPECT_EQ(p->Loaded, "new.bmp");
    EXPECT_EQ(Cache.Entry("old.bmp"), nullptr);
    // Moving onto a file another user shows joins that entry.
    EXPECT_EQ(Cache.Assign(&A, "shared.bmp", true), Cache.Entry("shared.bmp")->Picture.get());
    EXPECT_EQ(Cache.Entry("new.bmp"), nullptr);
    EXPECT_EQ(Cache.EntryOf(&A), Cache.Entry("shared.bmp"));
}

TEST_F(TCacheFixture, AssignKeepsAnEmptyNameAsAnEntryButNeverLoadsIt) {
    Cache.Acquire(&A, "sky.bmp", true);
    TFakePicture* p = Cache.Assign(&A, "", true);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->Loaded.empty());
    EXPECT_EQ(Loads.count(""), 0u);
    EXPECT_EQ(Cache.Entry("sky.bmp"), nullptr);
}

TEST_F(TCacheFixture, UnreadableFileLeavesAnEmptyPictureThatIsTriedAgain) {
    TFakePicture* p = Cache.Acquire(&A, "missing", true);
    EXPECT_TRUE(p->Loaded.empty());
    Cache.Acquire(&B, "missing", true);
    EXPECT_EQ(Loads["missing"], 2);
}

} // namespace
