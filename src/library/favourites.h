#pragma once

#include "base/file_disposal.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tastoria {

// A favourite category: a folder under the data directory's "Downloads".
struct FavouriteCategory {
    std::string name;   // the caption in "收藏分类", GBK
    std::string folder; // file-system path
};

// One row of the favourites list "曲谱列表框1". Text is GBK.
struct FavouriteRow {
    std::string name;     // column 0 "曲谱名称": the file name without its ".vkb"
    std::string author;   // column 1 "编辑制作"
    std::string category; // column 2 "难度分类", "无" when the file has none
    std::string file;     // the file the row was listed from (file-system path)
};

// The favourites list's window as the favourites engine sees it.
//
// Thread safety: called from the favourites listing worker, one listing at a time, in order. An
// implementation posts to the GUI thread and returns.
class FavouritesHost {
public:
    virtual ~FavouritesHost() = default;

    virtual void favouritesCleared() = 0;
    // A batch of rows, added at the end in this order.
    virtual void favouritesAdded(std::vector<FavouriteRow> rows) = 0;
};

// What "增加收藏" did.
enum class AddFavouriteResult {
    NotAScoreFile, // the chosen name does not end in ".vkb" (lower case): "此文件格式不是曲谱文件!
                   // "
    Declined,   // a favourite of that name was there and the user kept it
    Added,      // copied: "添加收藏成功！"
    CopyFailed, // nothing to say
};

// The favourites: categories of the user's own making, folders under the data directory's
// "Downloads" (the category "新建分类" is always there), each holding copies of score files.
//
// The scores of the category shown are listed by a worker (every file whose name holds ".vkb"
// and that is a score file with a matching checksum; others stay in the folder unlisted), in
// the order of score_folder.h, in batches. A new listing stops the one before it; quitting ends
// one at its next file.
//
// Names the user gives (a new name for a category or a score) must be names of one folder or
// file inside its folder: empty names, names with "/", a leading "." or a control character are
// refused, so nothing is ever written outside "Downloads". Names are GBK and become UTF-8 file
// names. Nothing is ever overwritten by a rename.
//
// Thread safety: the commands are called from one thread (the GUI thread).
class Favourites {
public:
    static constexpr std::size_t kBatchRows = 256;

    // root is a file-system path (the data directory's "Downloads").
    Favourites(FavouritesHost& host, const std::atomic<bool>& quitting, std::string root);
    ~Favourites();

    Favourites(const Favourites&) = delete;
    Favourites& operator=(const Favourites&) = delete;

    const std::string& root() const { return m_root; }

    // Makes "Downloads" and "Downloads/新建分类" when missing and returns the categories.
    std::vector<FavouriteCategory> refreshCategories() const;

    // Lists the scores of a category: folder is the selected category's folder, or root() when
    // none is selected. byUser (a double-click) lists nothing when that category is the one shown
    // already or its caption is empty. True when a listing started.
    bool showCategory(const std::string& folder, std::string_view caption, bool byUser);
    // The folder whose scores were listed last; empty before the first listing.
    const std::string& shownFolder() const { return m_shownFolder; }
    void stop();
    void waitForListing();

    // "新建分类" when no category has that name, else "新建分类" + the smallest free number.
    static std::string newCategoryName(const std::vector<std::string>& names);
    // Makes the folder of a new category; nothing when the name is refused or cannot be made.
    std::optional<FavouriteCategory> createCategory(const std::string& name) const;
    // False (with nothing changed) when the name is refused, taken or the move fails. The same
    // name again changes nothing and counts as done.
    bool renameCategory(const FavouriteCategory& category, const std::string& newName) const;
    // Renames a favourite's file within its folder to newName + ".vkb"; false as above.
    bool renameFavourite(const std::string& file, const std::string& newName) const;
    // Disposes of the category's folder with all it holds; false when it is still there.
    bool deleteCategory(const FavouriteCategory& category, FileDisposal& disposal) const;

    // The category a score of the library goes into ("&B.收藏本曲") when the tab has none
    // selected: "我的收藏", made when missing. Nothing when it cannot be made.
    std::optional<FavouriteCategory> defaultCategory() const;
    // Whether the favourites tab lists a score file saved at path: its name holds ".vkb" and it is
    // right inside a category, a folder right inside root(). Anywhere else it would never show.
    bool isInCategory(const std::string& path) const;

    // "增加收藏": copies the chosen file into folder (a category's, or root()) under its own
    // name. When that name is taken, confirmOverwrite() decides.
    AddFavouriteResult addFromFile(const std::string& chosen, const std::string& folder,
                                   const std::function<bool()>& confirmOverwrite) const;

    // Whether newName may name a category folder or a favourite file.
    static bool isAcceptableName(std::string_view name);

private:
    void listScores(std::stop_token stop, const std::string& folder);

    FavouritesHost& m_host;
    const std::atomic<bool>& m_quitting;
    const std::string m_root;
    std::string m_shownFolder;
    std::jthread m_worker;
};

// Copies a score file byte for byte, replacing the target through a temporary file. False when
// it could not be read or written.
bool copyScoreFile(const std::string& from, const std::string& to);

} // namespace tastoria
