#pragma once

#include "base/file_disposal.h"
#include "base/notifier.h"
#include "library/score_download.h"
#include "library/score_folder.h"
#include "library/score_library_host.h"
#include "library/score_server_client.h"
#include "score/wait_clock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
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
    ScoreServerAccess server = {}; // none: only local scores are listed
};

// How a download of a row ended.
struct RowDownloadResult {
    bool downloaded = false;
    std::string file;    // the file written (file-system path), when downloaded
    std::string failure; // why not (GBK), when not
};

// What an open command finds at its row (see openRow).
enum class RowOpening {
    Local,       // the row's file is there; ready has been called
    Downloading, // a download of the row runs: "曲谱文件下载中，请稍候进行操作！"
    Waiting,     // its download has started; ready may follow
    NoRow,       // no row has this id
};

// The score library: the rows of the score list "曲谱列表框", the listing worker that fills them
// from the score folder (the data directory's vkb/) and the score server, and the downloads of
// the server's scores into that folder.
//
// A listing clears the list, shows the status strip, reads every file of the folder whose name
// holds ".vkb" (see score_folder.h for the order and the names) and lists those that are score
// files with a matching checksum, under the search when there is one; then, when a score server
// is set, the server's scores that are not present locally (by checksum) as "网络" rows, read from
// its list reply (server_file_name.h), under the same search; then it tells the count
// ("曲谱库中共有 3 个曲谱") as a notice and in the strip, pauses two seconds and hides the strip.
// Rows reach the host in batches. A server that does not answer lists no "网络" rows.
//
// A download (see score_download.h) turns its row "下载中", then "本地" with the file it wrote
// (and the numbered name it was stored under), or "下载失败" with the reason kept in the row and
// told in a notice (no connection, a server silent for HttpClient::kStallLimit, a refusal, bytes
// that are not the score). It runs on a worker of its own until it ends or the user cancels it,
// and finds its row again when it ends (by its id, or by its checksum after a new listing), so a
// listing that replaces the rows meanwhile is harmless; a listing marks the "网络" rows of
// running downloads "下载中". A server whose list cannot be read is told in a notice too.
//
// Each row remembers the file it was listed from; deleting a row disposes of that file. A new
// listing stops the one before it; a stopped listing (a new one, the destructor, quitting) ends
// at its next step, also in the middle of the server's reply, skipping the count, and leaves the
// strip hidden and "&L.刷新列表" enabled.
//
// Thread safety: the commands are called from one thread (the GUI thread), except
// downloadRow(), checksumAt() and loadListRow(), which the playback thread of play all calls too;
// rows(), row() and the host calls are safe while a listing or download runs.
class ScoreLibrary {
public:
    // Rows are handed to the host in batches of at most this many.
    static constexpr std::size_t kBatchRows = 256;
    // The pause between the count and the strip's going away.
    static constexpr std::chrono::microseconds kFinishPause{2'000'000};

    // scoreFolder is a file-system path (the data directory's "vkb").
    ScoreLibrary(ScoreLibraryServices services, std::string scoreFolder);
    // Stops the listing and waits for the downloads to end (a client shut down ends them at
    // once).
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

    // "&X.下载当前", and the download step of the other commands: marks a "网络" or "下载失败" row
    // "下载中" and downloads it on a worker of its own; finished, when given, is called on that
    // worker at the end, after the row has changed. False (nothing started) when no row has this
    // id or it is "本地" or "下载中".
    bool downloadRow(std::uint64_t id, std::function<void(const RowDownloadResult&)> finished = {});
    // "取消下载": ends the running downloads of a "下载中" row at once; the row turns "下载失败"
    // with "已取消" as its reason. False when the row is not being downloaded.
    bool cancelDownload(std::uint64_t id);

    // The first steps of the commands that open a row (double-click, "&P.欣赏所选", "&O.载入曲谱")
    // or copy it into the favourites ("&B.收藏本曲"). A "本地" row calls ready with its file at
    // once. A "网络" or "下载失败" row is downloaded, and every earlier command still waiting for
    // a download gives up (its download goes on); ready follows on the command thread (through
    // the host's afterChanges) with the file written, unless the download failed, a later command
    // has started waiting meanwhile, or the program is quitting. A "下载中" row does nothing.
    RowOpening openRow(std::uint64_t id, std::function<void(const std::string& file)> ready);

    // Play all's view of the list: the checksum (first column) of the row at index, nothing past
    // the last row.
    std::optional<std::string> checksumAt(std::size_t index) const;
    // Play all's load of the row at index: selects it; a "下载中" row loads nothing; a "网络" or
    // "下载失败" row is downloaded first, waiting for the download unless stop is requested
    // (the download goes on); then open is given the row's file. False when nothing was opened.
    bool loadListRow(std::size_t index, std::stop_token stop,
                     const std::function<bool(const std::string& file)>& open);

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
    struct DownloadThread;

    void startListing();
    void runListing(std::stop_token stop, std::string searchText, LibrarySortStyle sortStyle,
                    ScoreServerClient server);
    bool listLocalScores(ListingRun& run);
    bool listServerScores(ListingRun& run);
    void runDownload(LibraryRow row, const ScoreServerClient& server, std::stop_token cancel,
                     const std::function<void(const RowDownloadResult&)>& finished);
    void settleDownload(const LibraryRow& row, const std::optional<StoredDownload>& stored,
                        const std::string& failure);
    void reapDownloads();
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
    const ScoreServerAccess m_server;
    const std::string m_scoreFolder;

    std::atomic<LibrarySortStyle> m_sortStyle{LibrarySortStyle::None};
    std::string m_searchText; // command thread only

    // Guards the rows, the batch not yet handed over and every host call.
    mutable std::mutex m_mutex;
    std::vector<LibraryRow> m_rows;
    std::vector<PlacedRow> m_pending;
    std::uint64_t m_nextId = 1;
    // The checksums of the rows being downloaded, with how many downloads of each run.
    std::map<std::string, int> m_downloading;

    // Counts the open commands that have started waiting for a download; a waiting command goes
    // on only while its number is the last one (the design's downloadWaitCancel).
    std::atomic<std::uint64_t> m_openWaits{0};
    // Serialises choosing a free name and writing it, so two downloads never take the same name.
    std::mutex m_storeMutex;
    std::mutex m_downloadsMutex;
    std::list<std::unique_ptr<DownloadThread>> m_downloads;

    std::jthread m_worker;
};

} // namespace tastoria
