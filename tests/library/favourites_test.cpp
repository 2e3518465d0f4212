/*
 * Tests Favourites against a temporary "Downloads" root, with RecordingFavouritesList standing in
 * for the list window. Most tests first call categoryNames(), because refreshing the categories
 * creates the root and its "新建分类" folder that later steps write into. Names go into Favourites in
 * GBK, while folders on disk carry UTF-8 names, and rows are turned back into UTF-8 for
 * comparison. A listing is started by showCategory, and a test calls waitForListing before it
 * reads the rows the host was given.
 */
#include "library/favourites.h"
#include "library/library_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::readFile;
using test::scoreFileBytes;
using test::writeFile;

// Rebuilds the shown list only from the host callbacks: a clear empties the rows and is counted,
// and each batch of additions is appended in the order it arrives.
class RecordingFavouritesList : public FavouritesHost {
public:
    // The clear count tells how many listings started: a listing that adds no rows still clears
    // once, as QuittingStopsAListing expects.
    void favouritesCleared() override {
        rows.clear();
        ++clears;
    }
    void favouritesAdded(std::vector<FavouriteRow> added) override {
        for (FavouriteRow& row : added) {
            rows.push_back(std::move(row));
        }
    }
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const FavouriteRow& row : rows) {
            result.push_back(gbkToUtf8(row.name));
        }
        return result;
    }

    std::vector<FavouriteRow> rows;
    int clears = 0;
};

class FavouritesTest : public ::testing::Test {
protected:
    // refreshCategories does more than read: on an empty temp folder the first call already yields
    // "新建分类", so the folder exists afterwards.
    std::vector<std::string> categoryNames() {
        std::vector<std::string> names;
        for (const FavouriteCategory& category : favourites.refreshCategories()) {
            names.push_back(gbkToUtf8(category.name));
        }
        return names;
    }

    // The displayed name is GBK but the folder path uses the UTF-8 name, matching how Favourites
    // lays out folders under root.
    FavouriteCategory category(const std::string& utf8Name) {
        return {gbk(utf8Name), root + "/" + utf8Name};
    }

    // Passing false makes showCategory list even when this folder is already shown, so every call
    // here produces a fresh listing.
    void list(const std::string& folder) {
        favourites.showCategory(folder, "x", false);
        favourites.waitForListing();
    }

    // Members are built in declaration order: root needs temp, and favourites holds shown and
    // quitting, so both must come before it.
    test::TempDir temp;
    const std::string root = temp.file("Downloads");
    RecordingFavouritesList shown;
    std::atomic<bool> quitting{false};
    Favourites favourites{shown, quitting, root};
};

// After a rename, a refresh makes "新建分类" again beside "Piano", which shows the base category is
// recreated whenever it is missing.
TEST_F(FavouritesTest, RefreshMakesTheRootAndTheNewCategoryAgain) {
    EXPECT_EQ(categoryNames(), std::vector<std::string>{"新建分类"});
    ASSERT_TRUE(favourites.renameCategory(category("新建分类"), gbk("Piano")));
    EXPECT_EQ(categoryNames(), (std::vector<std::string>{"Piano", "新建分类"}));
    // A plain file in the root is not a category, so the count stays at 2.
    writeFile(root + "/not a folder.vkb", "x");
    EXPECT_EQ(categoryNames().size(), 2u);
}

// newCategoryName picks the lowest free suffix. {base, base+"1"} gives base+"2", {base, base+"2"}
// gives the gap base+"1", and names that do not start with base are ignored.
TEST_F(FavouritesTest, NewCategoryNamesCountUpFromTheBase) {
    const std::string base = gbk("新建分类");
    EXPECT_EQ(Favourites::newCategoryName({}), base);
    EXPECT_EQ(Favourites::newCategoryName({gbk("Piano")}), base);
    EXPECT_EQ(Favourites::newCategoryName({base, base + "1"}), base + "2");
    EXPECT_EQ(Favourites::newCategoryName({base, base + "2"}), base + "1");
    const std::optional<FavouriteCategory> made = favourites.createCategory(base + "2");
    ASSERT_TRUE(made);
    // The GBK name passed to createCategory becomes a folder with the UTF-8 name on disk.
    EXPECT_TRUE(std::filesystem::is_directory(root + "/新建分类2"));
}

// Only names ending in .vkb, in any case, are tried. readme.txt is skipped even though its bytes
// are a valid score. bad.vkb is left out of the list but not removed, and rows come sorted by file
// stem.
TEST_F(FavouritesTest, ListsTheScoresOfAFolderAndLeavesBadFilesInPlace) {
    categoryNames();
    const std::string folder = root + "/新建分类";
    // An empty category in the file shows as "无" in the row.
    writeFile(folder + "/b.VKB", scoreFileBytes("小明", "qwe", ""));
    writeFile(folder + "/a.vkb", scoreFileBytes("Lee", "asd"));
    writeFile(folder + "/bad.vkb", "no score");
    writeFile(folder + "/readme.txt", scoreFileBytes("Lee", "asd"));
    list(folder);
    EXPECT_EQ(shown.names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(gbkToUtf8(shown.rows[1].author), "小明");
    EXPECT_EQ(gbkToUtf8(shown.rows[1].category), "无");
    EXPECT_EQ(shown.rows[1].file, folder + "/b.VKB");
    EXPECT_TRUE(std::filesystem::exists(folder + "/bad.vkb"));
}

// A request marked as a double-click returns false when its folder is already the one shown, and
// also for a folder that was never created. The forced relist afterwards brings the clear count to
// 2.
TEST_F(FavouritesTest, ADoubleClickOnTheCategoryShownDoesNotListAgain) {
    categoryNames();
    const std::string folder = root + "/新建分类";
    EXPECT_TRUE(favourites.showCategory(folder, gbk("新建分类"), true));
    favourites.waitForListing();
    EXPECT_FALSE(favourites.showCategory(folder, gbk("新建分类"), true));
    EXPECT_FALSE(favourites.showCategory(root + "/other", "", true));
    EXPECT_TRUE(favourites.showCategory(folder, gbk("新建分类"), false)); // "刷新显示"
    favourites.waitForListing();
    EXPECT_EQ(shown.clears, 2);
}

// Both rename methods refuse empty names, path separators, "..", a leading dot and control
// characters. A refused "../escape" must not create escape.vkb beside the root.
TEST_F(FavouritesTest, RenamesRefuseTakenAndUnsafeNames) {
    categoryNames();
    ASSERT_TRUE(favourites.createCategory("Jazz"));
    const std::string folder = root + "/Jazz";
    writeFile(folder + "/one.vkb", "1");
    writeFile(folder + "/two.vkb", "2");

    // "Jazz" was created just above, so the name is taken.
    EXPECT_FALSE(favourites.renameCategory(category("新建分类"), "Jazz"));
    for (const char* bad : {"", "../escape", "a/b", ".hidden", "tab\tname"}) {
        EXPECT_FALSE(favourites.renameCategory(category("新建分类"), bad)) << bad;
        EXPECT_FALSE(favourites.renameFavourite(folder + "/one.vkb", bad)) << bad;
    }
    // The new name gets ".vkb" added, so "two" would overwrite two.vkb. The refusal leaves that
    // file's content "2" untouched.
    EXPECT_FALSE(favourites.renameFavourite(folder + "/one.vkb", "two"));
    EXPECT_EQ(readFile(folder + "/two.vkb"), "2");
    EXPECT_FALSE(std::filesystem::exists(temp.file("escape.vkb")));

    EXPECT_TRUE(favourites.renameFavourite(folder + "/one.vkb", gbk("月光")));
    EXPECT_EQ(readFile(folder + "/月光.vkb"), "1");
    EXPECT_TRUE(favourites.renameCategory(category("Jazz"), gbk("爵士")));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/爵士"));
    // Renaming a category to its current name counts as success.
    EXPECT_TRUE(favourites.renameCategory(category("爵士"), gbk("爵士")));
}

TEST_F(FavouritesTest, AddFromFileChecksTheExtensionAndAsksBeforeReplacing) {
    categoryNames();
    const std::string folder = root + "/新建分类";
    writeFile(temp.file("Song.VKB"), scoreFileBytes("A", "a"));
    writeFile(temp.file("song.vkb"), "new");
    int asked = 0;
    // Builds a confirm callback with a fixed answer that counts each time it is asked.
    auto answer = [&asked](bool yes) {
        return [&asked, yes] {
            ++asked;
            return yes;
        };
    };
    EXPECT_EQ(favourites.addFromFile(temp.file("Song.VKB"), folder, answer(true)),
              AddFavouriteResult::NotAScoreFile);
    EXPECT_EQ(favourites.addFromFile(temp.file("song.vkb"), folder, answer(true)),
              AddFavouriteResult::Added);
    EXPECT_EQ(asked, 0);

    writeFile(temp.file("song.vkb"), "newer");
    EXPECT_EQ(favourites.addFromFile(temp.file("song.vkb"), folder, answer(false)),
              AddFavouriteResult::Declined);
    EXPECT_EQ(readFile(folder + "/song.vkb"), "new");
    EXPECT_EQ(favourites.addFromFile(temp.file("song.vkb"), folder, answer(true)),
              AddFavouriteResult::Added);
    EXPECT_EQ(readFile(folder + "/song.vkb"), "newer");
    EXPECT_EQ(asked, 2);

    // A source that does not exist gives CopyFailed, not NotAScoreFile.
    EXPECT_EQ(favourites.addFromFile(temp.file("missing.vkb"), folder, answer(true)),
              AddFavouriteResult::CopyFailed);
}

// A score of the library is saved only where the tab lists it: in a category, by default
// "我的收藏", made on demand.
TEST_F(FavouritesTest, LibraryScoresGoIntoACategoryTheTabLists) {
    // defaultCategory creates "我的收藏" on first use and returns the same folder on later calls.
    const std::optional<FavouriteCategory> made = favourites.defaultCategory();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->folder, root + "/我的收藏");
    EXPECT_EQ(categoryNames(), (std::vector<std::string>{"我的收藏", "新建分类"}));
    EXPECT_EQ(favourites.defaultCategory()->folder, made->folder); // there already

    const struct {
        std::string path;
        bool listed;
    } cases[] = {
        {root + "/我的收藏/x.vkb", true},
        {root + "/新建分类/x.VKB", true},
        {root + "/我的收藏/../新建分类/x.vkb", true},
        {root + "/x.vkb", false},              // the root itself is no category
        {root + "/我的收藏/sub/x.vkb", false}, // below a category
        {root + "/我的收藏/x.txt", false},     // not a score file's name
        {temp.file("elsewhere/x.vkb"), false},
    };
    // isInCategory accepts a path only when, after ".." is resolved, its parent is a category
    // directly under root and its name ends in .vkb in any case.
    for (const auto& c : cases) {
        EXPECT_EQ(favourites.isInCategory(c.path), c.listed) << c.path;
    }
}

// Deleting the base category disposes of its contents but keeps the folder, so it is still listed
// and now empty.
TEST_F(FavouritesTest, DeletingTheNewCategoryOnlyEmptiesIt) {
    categoryNames();
    writeFile(root + "/新建分类/a.vkb", "a");
    test::DeletingDisposal disposal;
    EXPECT_TRUE(favourites.deleteCategory(category("新建分类"), disposal));
    EXPECT_EQ(categoryNames(), std::vector<std::string>{"新建分类"});
    EXPECT_TRUE(std::filesystem::is_empty(root + "/新建分类"));
}

// With quitting already set, the listing still clears once but adds no rows.
TEST_F(FavouritesTest, QuittingStopsAListing) {
    categoryNames();
    writeFile(root + "/新建分类/a.vkb", scoreFileBytes("A", "a"));
    quitting = true;
    list(root + "/新建分类");
    EXPECT_TRUE(shown.rows.empty());
    EXPECT_EQ(shown.clears, 1);
}

} // namespace
} // namespace tastoria
