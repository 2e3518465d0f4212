/*
 * Manages favourites on the file system: each category is a folder directly under m_root, and the
 * scores of the shown category are listed by a background jthread that reports to the host.
 * showCategory records the folder, stops any running listing, then starts listScores, which clears
 * the host before sending rows in groups of kBatchRows. Renames check names with isAcceptableName,
 * turn GBK names into UTF-8 paths, and refuse to move onto an existing target. The destructor
 * stops the worker, because the worker uses this.
 */
#include "library/favourites.h"

#include "base/paths.h"
#include "library/score_file_format.h"
#include "library/score_folder.h"
#include "text/file_bytes.h"
#include "text/gbk.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tastoria {
namespace {

const std::string& newCategoryBase() {
    static const std::string text = gbk("新建分类");
    return text;
}

// With no slash the file lies in the current folder, so "a.vkb" gives ".".
std::string folderOf(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

// "dir/x.vkb" gives "x.vkb"; a path without a slash is returned whole.
std::string lastComponent(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Moves from to to unless something is at to already (rename would replace a file).
bool moveWithoutReplacing(const std::string& from, const std::string& to) {
    std::error_code error;
    // symlink_status does not follow links, so a link at to counts as taken even when it points
    // nowhere.
    if (std::filesystem::exists(std::filesystem::symlink_status(to, error))) {
        return false;
    }
    std::filesystem::rename(from, to, error);
    return !error;
}

} // namespace

Favourites::Favourites(FavouritesHost& host, const std::atomic<bool>& quitting, std::string root)
    : m_host(host), m_quitting(quitting), m_root(std::move(root)) {}

Favourites::~Favourites() {
    // Stopping joins the worker before the members it reads are destroyed.
    stop();
}

std::vector<FavouriteCategory> Favourites::refreshCategories() const {
    // The default category folder is made first so that the listing below includes it; a failure
    // here is ignored.
    ensureDirectory(m_root + "/" + gbkToUtf8(newCategoryBase()));
    std::vector<FavouriteCategory> categories;
    for (FolderEntry& entry : listFoldersOf(m_root)) {
        // On quitting, the categories gathered so far are returned.
        if (m_quitting) {
            break;
        }
        categories.push_back({std::move(entry.name), std::move(entry.path)});
    }
    return categories;
}

bool Favourites::showCategory(const std::string& folder, std::string_view caption, bool byUser) {
    // Only requests by the user are filtered; other calls relist even the folder already shown.
    if (byUser && (folder == m_shownFolder || caption.empty())) {
        return false;
    }
    m_shownFolder = folder;
    stop();
    // folder is captured by copy, so the worker owns its string whatever happens to the caller's.
    m_worker = std::jthread([this, folder](std::stop_token stop) { listScores(stop, folder); });
    return true;
}

// Assigning an empty worker asks the running one to stop and waits for it.
void Favourites::stop() {
    m_worker = std::jthread();
}

void Favourites::waitForListing() {
    // After a join the worker is no longer joinable, so a second call does nothing.
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void Favourites::listScores(std::stop_token stop, const std::string& folder) {
    // The clear is sent from the worker, ahead of any row, so the host drops the earlier listing
    // before the new rows arrive.
    m_host.favouritesCleared();
    std::vector<FavouriteRow> batch;
    for (const FolderEntry& entry : listFilesOf(folder)) {
        if (stop.stop_requested() || m_quitting) {
            break;
        }
        if (!hasScoreMark(entry.name)) {
            continue;
        }
        const std::optional<std::string> bytes = readFileBytes(entry.path);
        // An unreadable file is passed on as empty bytes; only readings with contents become rows.
        ScoreFileReading reading = readScoreFile(bytes.value_or(std::string()));
        if (!reading.contents) {
            continue;
        }
        batch.push_back({scoreNameOf(entry.name), std::move(reading.contents->fields[1]),
                         std::move(reading.contents->category), entry.path});
        // For example, 600 scores arrive as 256, 256, then the last 88 after the loop.
        if (batch.size() >= kBatchRows) {
            m_host.favouritesAdded(std::move(batch));
            batch.clear();
        }
    }
    if (!batch.empty()) {
        m_host.favouritesAdded(std::move(batch));
    }
}

std::string Favourites::newCategoryName(const std::vector<std::string>& names) {
    auto taken = [&names](const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // With names {base, base + "1"} the loop returns base + "2"; it ends because names is finite.
    if (!taken(newCategoryBase())) {
        return newCategoryBase();
    }
    for (std::size_t i = 1;; ++i) {
        std::string name = newCategoryBase() + std::to_string(i);
        if (!taken(name)) {
            return name;
        }
    }
}

std::optional<FavouriteCategory> Favourites::createCategory(const std::string& name) const {
    if (!isAcceptableName(name)) {
        return std::nullopt;
    }
    std::string folder = m_root + "/" + gbkToUtf8(name);
    if (!ensureDirectory(folder)) {
        return std::nullopt;
    }
    return FavouriteCategory{name, std::move(folder)};
}

std::optional<FavouriteCategory> Favourites::defaultCategory() const {
    return createCategory(gbk("我的收藏"));
}

bool Favourites::isInCategory(const std::string& path) const {
    std::error_code error;
    // weakly_canonical resolves ".." and links, so both paths are compared in the same form.
    const std::filesystem::path file = std::filesystem::weakly_canonical(path, error);
    const std::filesystem::path root = std::filesystem::weakly_canonical(m_root, error);
    if (error || !file.has_parent_path()) {
        return false;
    }
    const std::filesystem::path category = file.parent_path();
    const std::string fileName = file.filename().string();
    // root/Cat/a.vkb is accepted; root/a.vkb is not, because its parent is root itself.
    return category.parent_path() == root && category != root && hasScoreMark(fileName);
}

bool Favourites::renameCategory(const FavouriteCategory& category,
                                const std::string& newName) const {
    // Keeping the same name succeeds before any check or move.
    if (newName == category.name) {
        return true;
    }
    return isAcceptableName(newName) &&
           moveWithoutReplacing(category.folder, m_root + "/" + gbkToUtf8(newName));
}

bool Favourites::renameFavourite(const std::string& file, const std::string& newName) const {
    if (!isAcceptableName(newName)) {
        return false;
    }
    const std::string target = folderOf(file) + "/" + gbkToUtf8(newName) + ".vkb";
    // Renaming to the current name counts as done; the move would refuse it because the target
    // exists.
    return target == file || moveWithoutReplacing(file, target);
}

bool Favourites::deleteCategory(const FavouriteCategory& category, FileDisposal& disposal) const {
    return disposal.dispose(category.folder);
}

AddFavouriteResult Favourites::addFromFile(const std::string& chosen, const std::string& folder,
                                           const std::function<bool()>& confirmOverwrite) const {
    // The extension test is case-sensitive: "x.VKB" is refused.
    if (chosen.size() < 4 || chosen.compare(chosen.size() - 4, 4, ".vkb") != 0) {
        return AddFavouriteResult::NotAScoreFile;
    }
    const std::string target = folder + "/" + lastComponent(chosen);
    // confirmOverwrite is asked only when the target exists already.
    if (fileExists(target) && !confirmOverwrite()) {
        return AddFavouriteResult::Declined;
    }
    return copyScoreFile(chosen, target) ? AddFavouriteResult::Added
                                         : AddFavouriteResult::CopyFailed;
}

bool Favourites::isAcceptableName(std::string_view name) {
    // A leading dot also refuses "." and "..", which would name a folder outside the category.
    if (name.empty() || name.front() == '.') {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || byte < 0x20 || byte == 0x7F;
    });
}

bool copyScoreFile(const std::string& from, const std::string& to) {
    const std::optional<std::string> bytes = readFileBytes(from);
    // The whole file is read into memory before writing.
    return bytes && writeFileAtomically(to, *bytes);
}

} // namespace tastoria
