#pragma once

#include "base/file_disposal.h"
#include "base/notifier.h"
#include "library/score_folder.h"
#include "library/score_library_host.h"
#include "score/wait_clock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tastoria {

// How the score list orders its rows: by the text of their checksums, which has nothing to do
// with their names, so the menu calls the two sorted styles "正向打乱" and "逆向打乱".
enum class LibrarySortStyle { None, Ascending, Descending };

struct ScoreLibraryServices {
    ScoreLibraryHost& host;
    Notifier& notifier;
    WaitClock& clock; // the finishing pause waits on it
    const std::atomic<bool>& quitting;
};

// The local score library: the rows of the score list "曲谱列表框" and the listing worker that
// fills them from the score folder (the data directory's vkb/).
//
// A listing clears the list, shows the status strip, reads every file of the folder whose name
// holds ".vkb" (see score_folder.h for the order and the names) and lists those that are score
// files with a matching checksum, under the search when there is one; then the server's scores
// (a step that lists none yet); then it tells the count ("曲谱库中共有 3 个曲谱") as a notice
// and in the strip, pauses two seconds and hides the strip. Rows reach the host in batches.
//
// Each row remembers the file it was listed from; deleting a row disposes of that file. A new
// listing stops the one before it; a stopped listing (a new one, the destructor, quitting) ends
// at its next step, skipping the count, and leaves the strip hidden and "&L.刷新列表" enabled.
//
// Thread safety: the commands are called from one thread (the GUI thread); rows(), row() and
// the host calls are safe while a listing runs.
class ScoreLibrary {
public:
    // Rows are handed to the host in batches of at most this many.
    static constexpr std::size_t kBatchRows = 256;
    // The pause between the count and the strip's going away.
    static constexpr std::chrono::microseconds kFinishPause{2'000'000};

    // scoreFolder is a file-system path (the data directory's "vkb").
    ScoreLibrary(ScoreLibraryServices services, std::string scoreFolder);
    ~ScoreLibrary();

    ScoreLibrary(const ScoreLibrary&) = delete;
    ScoreLibrary& operator=(const ScoreLibrary&) = delete;

    // "&L.刷新列表", first activation: clears the search and lists anew.
    void refresh();
    // A confirmed search (GBK). A text lists anew under it; an empty text only clears the search
    // and starts nothing. True when a listing started.
    bool search(std::string text);
    // The order of the rows of the listings to come (" 不排序", "正向打乱", "逆向打乱" set it,
    // then refresh()).
    void setSortStyle(LibrarySortStyle style) { m_sortStyle = style; }
    LibrarySortStyle sortStyle() const { return m_sortStyle.load(); }
    std::string searchText() const;

    // Stops the running listing, if any, and waits for it to end.
    void stop();
    // Waits until the running listing, if any, has ended by itself (the command line, tests).
    void waitForListing();

    std::vector<LibraryRow> rows() const;
    std::optional<LibraryRow> row(std::uint64_t id) const;

    // "&D.删除": disposes of the row's file (a failure is ignored) and removes the row. False
    // when no row has this id.
    bool deleteRow(std::uint64_t id, FileDisposal& disposal);

    // The reload of all local scores: stops a listing, clears the list and shows the strip
    // ("正在刷新本地曲谱库...."); the caller then opens each file of filesToReload() in turn, may
    // tell its progress with reloadProgress(), and ends with endReload(), which leaves the list
    // empty until the next listing.
    void beginReload();
    std::vector<FolderEntry> filesToReload() const;
    void reloadProgress(std::size_t done, std::size_t total);
    void endReload();

    // The finishing message for this many rows (GBK).
    static std::string countMessage(std::size_t rows, bool searching);

private:
    struct ListingRun;

    void startListing();
    void runListing(std::stop_token stop, std::string searchText, LibrarySortStyle sortStyle);
    bool listLocalScores(ListingRun& run);
    bool listServerScores(ListingRun& run);
    bool finish(const ListingRun& run);
    std::size_t placeFor(const std::string& checksum, LibrarySortStyle sortStyle) const;
    void addRow(LibraryRow row, LibrarySortStyle sortStyle);
    void flushLocked();
    void clearRows();
    void showStatus(std::string caption);
    void endStatus();

    ScoreLibraryHost& m_host;
    Notifier& m_notifier;
    WaitClock& m_clock;
    const std::atomic<bool>& m_quitting;
    const std::string m_scoreFolder;

    std::atomic<LibrarySortStyle> m_sortStyle{LibrarySortStyle::None};
    std::string m_searchText; // command thread only

    // Guards the rows, the batch not yet handed over and every host call.
    mutable std::mutex m_mutex;
    std::vector<LibraryRow> m_rows;
    std::vector<PlacedRow> m_pending;
    std::uint64_t m_nextId = 1;

    std::jthread m_worker;
};

} // namespace tastoria
