/*
 * Keeps the library's rows: a listing on a worker jthread reads the local score files, then the
 * score server's list, inserting each row at its sorted place and passing new rows to the host in
 * batches. Download threads fetch network rows, store them and settle their rows as local or
 * failed. m_mutex guards the rows, the pending batch, the per-checksum download counts and every
 * host call; m_downloadsMutex guards the thread list; m_storeMutex lets one download store at a
 * time. Starting a listing stops the previous one first, and each host call other than rowsPlaced
 * is preceded by a flush, so the host's list matches m_rows.
 */
#include "library/score_library.h"

#include "library/score_file_format.h"
#include "score/pumped_delay.h"
#include "text/file_bytes.h"
#include "text/gbk.h"

#include <algorithm>
#include <condition_variable>
#include <system_error>

namespace tastoria {
namespace {

// Row states are compared as text, so a row's state must be one of these strings by value.
const std::string& localState() {
    static const std::string text = gbk("本地");
    return text;
}

const std::string& refreshingCaption() {
    static const std::string text = gbk("正在刷新本地曲谱库....");
    return text;
}

const std::string& searchingCaption() {
    static const std::string text = gbk("正在查找本地曲谱库....");
    return text;
}

const std::string& readingServerCaption() {
    static const std::string text = gbk("正在读取服务器曲谱库列表....");
    return text;
}

const std::string& searchingServerCaption() {
    static const std::string text = gbk("正在从服务器曲谱库中查找....");
    return text;
}

// Why a download or the server's list failed, in the user's words (GBK).
std::string failureReason(const PageOutcome& outcome, std::chrono::milliseconds stallLimit) {
    switch (outcome.failure) {
    case RequestFailure::Unreachable:
        return gbk("无法连接曲谱服务器");
    case RequestFailure::Stalled:
        return gbk("曲谱服务器") +
               std::to_string(
                   std::chrono::duration_cast<std::chrono::seconds>(stallLimit).count()) +
               gbk("秒没有发来任何数据");
    case RequestFailure::TimedOut:
        return gbk("曲谱服务器响应超时");
    case RequestFailure::Stopped:
        return gbk("已取消");
    case RequestFailure::Broken:
        return gbk("与曲谱服务器的连接中断");
    case RequestFailure::None:
        break;
    }
    // A reply that arrived but did not succeed is described by its HTTP status, e.g. 404.
    if (!outcome.succeeded()) {
        return gbk("曲谱服务器拒绝了请求（HTTP ") + std::to_string(outcome.status) + gbk("）");
    }
    return {};
}

const std::string& networkState() {
    static const std::string text = gbk("网络");
    return text;
}

const std::string& downloadingState() {
    static const std::string text = gbk("下载中");
    return text;
}

const std::string& failedState() {
    static const std::string text = gbk("下载失败");
    return text;
}

// The length of a checksum taken from a score file: 32 hexadecimal digits.
constexpr std::size_t kChecksumLength = 32;

// The end of one download, for a thread that waits for it.
class DownloadWait {
public:
    void finish(const RowDownloadResult& result) {
        std::lock_guard lock(m_mutex);
        m_result = result;
        m_ended.notify_all();
    }
    // Nothing when stop was requested first.
    std::optional<RowDownloadResult> wait(std::stop_token stop) {
        std::unique_lock lock(m_mutex);
        // Returns at once when finish came earlier, because the predicate is already true; when
        // stop is requested first, the result is still empty and nothing is returned.
        m_ended.wait(lock, stop, [this] { return m_result.has_value(); });
        return m_result;
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_ended;
    std::optional<RowDownloadResult> m_result;
};

} // namespace

// What one run of the listing carries from step to step.
struct ScoreLibrary::ListingRun {
    std::stop_token stop;
    std::string searchText;
    LibrarySortStyle sortStyle;
    ScoreServerClient server;
    // The checksums of every valid local file seen, listed or not, each followed by "|"; a
    // server score whose checksum this text contains (any letter case) is present locally and is
    // left out. Local checksums are 32 characters long, so a checksum of that length is there
    // exactly when it is one of them, which the set answers at once for the many records of a
    // server's list.
    std::string localChecksums;
    std::unordered_set<std::string> localLowerChecksums;
    // Keeps the local search caption to a single showing, on the first file read during a search.
    bool searchCaptionShown = false;

    // Both forms are kept: the joined text answers any checksum, the lowercase set answers
    // 32-character ones quickly.
    void addLocal(const std::string& checksum) {
        localChecksums += checksum + "|";
        localLowerChecksums.insert(asciiLower(checksum));
    }

    bool hasLocal(std::string_view checksum) const {
        // A shorter checksum, or one holding "|", takes the substring search: "ab" is present
        // whenever any local checksum contains "AB" in any case.
        if (checksum.size() == kChecksumLength && checksum.find('|') == std::string_view::npos) {
            return localLowerChecksums.contains(asciiLower(checksum));
        }
        return findIgnoringCase(localChecksums, checksum) != std::string::npos;
    }
};

// One download thread. ended is set last by the thread, so reapDownloads only joins threads that
// have already finished their work.
struct ScoreLibrary::DownloadThread {
    std::atomic<bool> ended{false};
    std::string checksum; // the row's
    std::stop_source cancel;
    std::thread thread;
};

ScoreLibrary::ScoreLibrary(ScoreLibraryServices services, std::string scoreFolder)
    : m_host(services.host), m_notifier(services.notifier), m_clock(services.clock),
      m_quitting(services.quitting), m_server(std::move(services.server)),
      m_scoreFolder(std::move(scoreFolder)) {}

// The listing is stopped first; the threads are taken out under the lock, all asked to stop, and
// only then joined, so they wind down together and no join waits while m_downloadsMutex is held.
ScoreLibrary::~ScoreLibrary() {
    stop();
    std::list<std::unique_ptr<DownloadThread>> downloads;
    {
        std::lock_guard lock(m_downloadsMutex);
        downloads.swap(m_downloads);
    }
    for (const std::unique_ptr<DownloadThread>& download : downloads) {
        download->cancel.request_stop();
    }
    for (const std::unique_ptr<DownloadThread>& download : downloads) {
        download->thread.join();
    }
}

// Clears the search, so the new listing shows every score.
void ScoreLibrary::refresh() {
    stop();
    m_searchText.clear();
    startListing();
}

// An empty text leaves a running listing alone but still clears the stored search text.
bool ScoreLibrary::search(std::string text) {
    m_searchText = std::move(text);
    if (m_searchText.empty()) {
        return false;
    }
    stop();
    startListing();
    return true;
}

std::string ScoreLibrary::searchText() const {
    return m_searchText;
}

// Assigning an empty worker asks the running one to stop and waits for it.
void ScoreLibrary::stop() {
    m_worker = std::jthread();
}

// Waits without asking the listing to stop; once joined the worker is no longer joinable, so a
// second call returns at once.
void ScoreLibrary::waitForListing() {
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

// The server's address is read here, on the command thread, once for the whole listing.
void ScoreLibrary::startListing() {
    // The search text and sort style are copied into the worker, so later changes on the command
    // thread do not reach a listing already running.
    m_worker = std::jthread([this, search = m_searchText, style = m_sortStyle.load(),
                             server = m_server.connect()](std::stop_token stop) mutable {
        runListing(stop, std::move(search), style, std::move(server));
    });
}

std::vector<LibraryRow> ScoreLibrary::rows() const {
    std::lock_guard lock(m_mutex);
    return m_rows;
}

std::optional<LibraryRow> ScoreLibrary::row(std::uint64_t id) const {
    std::lock_guard lock(m_mutex);
    auto found = std::find_if(m_rows.begin(), m_rows.end(),
                              [id](const LibraryRow& row) { return row.id == id; });
    if (found == m_rows.end()) {
        return std::nullopt;
    }
    return *found;
}

// Network rows have no file, so only local rows hand a path to disposal; disposal runs while
// m_mutex is held.
bool ScoreLibrary::deleteRow(std::uint64_t id, FileDisposal& disposal) {
    std::lock_guard lock(m_mutex);
    auto found = std::find_if(m_rows.begin(), m_rows.end(),
                              [id](const LibraryRow& row) { return row.id == id; });
    if (found == m_rows.end()) {
        return false;
    }
    if (!found->file.empty()) {
        disposal.dispose(found->file);
    }
    m_rows.erase(found);
    // The rows already placed reach the host first, so its list matches this one at every step.
    flushLocked();
    m_host.rowRemoved(id);
    return true;
}

// Stops any listing and empties the rows before the reload; endReload turns the refresh control
// back on.
void ScoreLibrary::beginReload() {
    stop();
    clearRows();
    std::lock_guard lock(m_mutex);
    m_host.setRefreshEnabled(false);
    m_host.showStatus(refreshingCaption());
}

std::vector<FolderEntry> ScoreLibrary::filesToReload() const {
    std::vector<FolderEntry> files = listFilesOf(m_scoreFolder);
    // The test runs on the GBK name, keeping only files whose names hold ".vkb" in any case.
    std::erase_if(files, [](const FolderEntry& entry) { return !hasScoreMark(entry.name); });
    return files;
}

void ScoreLibrary::reloadProgress(std::size_t done, std::size_t total) {
    // E.g. 3 of 10 files done shows the caption, two spaces and "3/10".
    showStatus(refreshingCaption() + "  " + std::to_string(done) + "/" + std::to_string(total));
}

void ScoreLibrary::endReload() {
    endStatus();
}

// E.g. 12 rows during a search gives "曲谱库中共有 12 个符合查找条件的曲谱".
std::string ScoreLibrary::countMessage(std::size_t rows, bool searching) {
    static const std::string head = gbk("曲谱库中共有 ");
    static const std::string all = gbk(" 个曲谱");
    static const std::string matching = gbk(" 个符合查找条件的曲谱");
    return head + std::to_string(rows) + (searching ? matching : all);
}

void ScoreLibrary::runListing(std::stop_token stop, std::string searchText,
                              LibrarySortStyle sortStyle, ScoreServerClient server) {
    ListingRun run{stop, std::move(searchText), sortStyle, std::move(server), {}, {}, false};
    clearRows();
    {
        std::lock_guard lock(m_mutex);
        m_host.setRefreshEnabled(false);
        m_host.showStatus(refreshingCaption());
    }
    // The phases short-circuit: the server phase runs only when the local one finished, the count
    // and pause only after both. A stopped run still flushes its pending rows so the host keeps
    // every row already in m_rows.
    const bool finished = listLocalScores(run) && listServerScores(run) && finish(run);
    if (!finished) {
        std::lock_guard lock(m_mutex);
        flushLocked();
    }
    // Reached on every path, so the status strip is hidden and refresh re-enabled even after a
    // stop.
    endStatus();
}

// The local phase. False when the listing is to end at once.
bool ScoreLibrary::listLocalScores(ListingRun& run) {
    for (const FolderEntry& entry : listFilesOf(m_scoreFolder)) {
        if (run.stop.stop_requested() || m_quitting) {
            return false;
        }
        if (!hasScoreMark(entry.name)) {
            continue;
        }
        // Unreadable files and files the reader refuses are skipped without a notice.
        const std::optional<std::string> bytes = readFileBytes(entry.path);
        if (!bytes) {
            continue;
        }
        ScoreFileReading reading = readScoreFile(*bytes);
        if (!reading.contents) {
            continue;
        }
        ScoreFileContents& score = *reading.contents;
        // The id is assigned by addRow; the name comes from the file name with its ".vkb" marks
        // removed and the author from body field 1.
        LibraryRow row{0,
                       std::move(score.checksum),
                       scoreNameOf(entry.name),
                       std::move(score.fields[1]),
                       localState(),
                       std::move(score.category),
                       entry.path,
                       {}};
        // Recorded before the search filter, so a local file that does not match still hides its
        // server copy.
        run.addLocal(row.checksum);
        if (!run.searchText.empty()) {
            if (!run.searchCaptionShown) {
                run.searchCaptionShown = true;
                showStatus(searchingCaption());
            }
            // Name and author are searched as one joined text, so a match may span them: name "ab"
            // with author "cd" matches "bc".
            if (findIgnoringCase(row.name + row.author, run.searchText) == std::string::npos) {
                continue;
            }
        }
        addRow(std::move(row), run.sortStyle);
    }
    std::lock_guard lock(m_mutex);
    flushLocked();
    return !run.stop.stop_requested() && !m_quitting;
}

// The server phase: the score server's scores that are not present locally (run.hasLocal) and
// that match the search are added as "网络" rows ("下载中" while a download of them runs). False
// when the listing is to end at once.
bool ScoreLibrary::listServerScores(ListingRun& run) {
    if (run.stop.stop_requested() || m_quitting) {
        return false;
    }
    // Without a server only local rows are listed, and the run goes on to the count.
    if (!run.server.configured()) {
        return true;
    }
    showStatus(readingServerCaption());
    const PageOutcome reply = run.server.listReply(run.stop);
    // A failure is reported unless the run was stopped or is quitting; the reply body is still
    // parsed for records afterwards.
    if (!reply.succeeded() && reply.failure != RequestFailure::Stopped && !m_quitting) {
        m_notifier.show(
            gbk("无法读取服务器曲谱库列表：") + failureReason(reply, m_server.stallLimit), 0);
    }
    const std::vector<std::string> records = listReplyRecords(HttpClient::pageText(reply.body));
    // The server caption is tracked apart from the local one, so a search shows it on the first
    // record that reaches the filter.
    bool searchCaptionShown = false;
    for (const std::string& record : records) {
        if (run.stop.stop_requested() || m_quitting) {
            return false;
        }
        std::optional<ServerFileName> parts = readListRecord(record);
        if (!parts || run.hasLocal(parts->checksum)) {
            continue;
        }
        if (!run.searchText.empty()) {
            if (!searchCaptionShown) {
                searchCaptionShown = true;
                showStatus(searchingServerCaption());
            }
            if (findIgnoringCase(parts->name + parts->author, run.searchText) ==
                std::string::npos) {
                continue;
            }
        }
        // addRow turns this "网络" state into "下载中" when a download of the checksum is already
        // running.
        addRow({0,
                std::move(parts->checksum),
                std::move(parts->name),
                std::move(parts->author),
                networkState(),
                std::move(parts->category),
                {},
                {}},
               run.sortStyle);
    }
    std::lock_guard lock(m_mutex);
    flushLocked();
    return !run.stop.stop_requested() && !m_quitting;
}

// Refuses missing, local and already downloading rows. Downloads are counted per checksum, because
// a later listing can relist the same score as a new row while its download runs.
bool ScoreLibrary::downloadRow(std::uint64_t id,
                               std::function<void(const RowDownloadResult&)> finished) {
    LibraryRow row;
    {
        std::lock_guard lock(m_mutex);
        auto found = std::find_if(m_rows.begin(), m_rows.end(),
                                  [id](const LibraryRow& listed) { return listed.id == id; });
        if (found == m_rows.end() || found->state == localState() ||
            found->state == downloadingState()) {
            return false;
        }
        found->state = downloadingState();
        ++m_downloading[found->checksum];
        row = *found;
        flushLocked();
        m_host.rowChanged(row);
    }
    // Threads that have ended are joined and dropped before a new one is added.
    reapDownloads();
    auto download = std::make_unique<DownloadThread>();
    // The pointer stays valid: the DownloadThread is heap-allocated and its thread is joined
    // before it is destroyed.
    std::atomic<bool>* ended = &download->ended;
    download->checksum = row.checksum;
    // When the thread cannot be created the row is settled as failed and finished is not called.
    try {
        download->thread =
            std::thread([this, row, server = m_server.connect(), finished = std::move(finished),
                         ended, cancel = download->cancel.get_token()] {
                runDownload(row, server, cancel, finished);
                *ended = true;
            });
    } catch (const std::system_error&) {
        settleDownload(row, std::nullopt, gbk("无法开始下载"));
        return false;
    }
    std::lock_guard lock(m_downloadsMutex);
    m_downloads.push_back(std::move(download));
    return true;
}

// A row whose parts could not be stored is not even asked for: its name must not reach the
// request either.
void ScoreLibrary::runDownload(LibraryRow row, const ScoreServerClient& server,
                               std::stop_token cancel,
                               const std::function<void(const RowDownloadResult&)>& finished) {
    // The parts used both for the request and for the stored file name.
    const ServerFileName parts{row.name, row.author, row.category, row.checksum};
    std::optional<StoredDownload> stored;
    std::string failure;
    if (!hasStorableParts(parts)) {
        failure = gbk("曲谱的名称、作者或分类不能用作文件名");
    } else {
        const PageOutcome reply = server.scoreFile(parts, cancel);
        failure = failureReason(reply, m_server.stallLimit);
        if (failure.empty()) {
            // Storing is serialised across download threads by m_storeMutex.
            std::lock_guard lock(m_storeMutex);
            stored = storeDownloadedScore(reply.body, parts, m_scoreFolder, m_quitting);
            if (!stored) {
                failure = gbk("收到的不是这首曲谱，或无法保存到曲谱文件夹");
            }
        }
    }
    settleDownload(row, stored, failure);
    // A stopped or cancelled download, or one ending while quitting, is settled silently without a
    // notice.
    if (!stored && !m_quitting && !cancel.stop_requested()) {
        m_notifier.show(gbk("“") + row.name + gbk("”下载失败：") + failure, 0);
    }
    if (finished) {
        finished({stored.has_value(), stored ? stored->file : std::string(), failure});
    }
}

// Asks every running download of the row's checksum to stop; true when at least one of them got
// its first stop request.
bool ScoreLibrary::cancelDownload(std::uint64_t id) {
    const std::optional<LibraryRow> found = row(id);
    if (!found || found->state != downloadingState()) {
        return false;
    }
    bool cancelled = false;
    std::lock_guard lock(m_downloadsMutex);
    for (const std::unique_ptr<DownloadThread>& download : m_downloads) {
        if (download->checksum == found->checksum && !download->ended) {
            // request_stop returns false when stop was already requested, so a repeated cancel
            // returns false.
            cancelled = download->cancel.request_stop() || cancelled;
        }
    }
    return cancelled;
}

void ScoreLibrary::settleDownload(const LibraryRow& row,
                                  const std::optional<StoredDownload>& stored,
                                  const std::string& failure) {
    std::lock_guard lock(m_mutex);
    // The count drops to zero and is erased when the last download of the score ends, so addRow
    // stops marking new rows "下载中".
    if (auto running = m_downloading.find(row.checksum);
        running != m_downloading.end() && --running->second == 0) {
        m_downloading.erase(running);
    }
    auto found = std::find_if(m_rows.begin(), m_rows.end(),
                              [&row](const LibraryRow& listed) { return listed.id == row.id; });
    // When a new listing has replaced the row, its non-local copy with the same checksum is
    // settled instead; without one nothing changes.
    if (found == m_rows.end()) {
        found = std::find_if(m_rows.begin(), m_rows.end(), [&row](const LibraryRow& listed) {
            return listed.checksum == row.checksum && listed.state != localState();
        });
    }
    if (found == m_rows.end()) {
        return;
    }
    // Success makes the row local with the stored name and file; failure marks it "下载失败" and keeps
    // the reason.
    if (stored) {
        found->state = localState();
        found->name = stored->name;
        found->file = stored->file;
        found->failure.clear();
    } else {
        found->state = failedState();
        found->failure = failure;
    }
    flushLocked();
    m_host.rowChanged(*found);
}

void ScoreLibrary::reapDownloads() {
    std::lock_guard lock(m_downloadsMutex);
    std::erase_if(m_downloads, [](const std::unique_ptr<DownloadThread>& download) {
        if (!download->ended) {
            return false;
        }
        download->thread.join();
        return true;
    });
}

// A local row calls ready at once, on this thread. A network row is downloaded and ready runs
// later through host.afterChanges, only for the latest open: opening A (wait 1) then B (wait 2)
// makes A's download, finishing after, see m_openWaits 2 and skip ready.
RowOpening ScoreLibrary::openRow(std::uint64_t id,
                                 std::function<void(const std::string& file)> ready) {
    const std::optional<LibraryRow> found = row(id);
    if (!found) {
        return RowOpening::NoRow;
    }
    if (found->state == downloadingState()) {
        return RowOpening::Downloading;
    }
    if (found->state == localState()) {
        ready(found->file);
        return RowOpening::Local;
    }
    const std::uint64_t wait = ++m_openWaits;
    const bool started =
        downloadRow(id, [this, wait, ready = std::move(ready)](const RowDownloadResult& result) {
            // A failed download never calls ready.
            if (!result.downloaded) {
                return;
            }
            std::lock_guard lock(m_mutex);
            flushLocked();
            m_host.afterChanges([this, wait, ready, file = result.file] {
                if (wait == m_openWaits && !m_quitting) {
                    ready(file);
                }
            });
        });
    // A download that could not start, for instance a row gone in the meantime, reads as NoRow.
    return started ? RowOpening::Waiting : RowOpening::NoRow;
}

// The index is a position in the row order the host shows.
std::optional<std::string> ScoreLibrary::checksumAt(std::size_t index) const {
    std::lock_guard lock(m_mutex);
    if (index >= m_rows.size()) {
        return std::nullopt;
    }
    return m_rows[index].checksum;
}

// Selects the row on the host, then blocks this thread until a needed download ends or stop is
// requested; open runs only afterwards.
bool ScoreLibrary::loadListRow(std::size_t index, std::stop_token stop,
                               const std::function<bool(const std::string& file)>& open) {
    LibraryRow row;
    {
        std::lock_guard lock(m_mutex);
        if (index >= m_rows.size()) {
            return false;
        }
        row = m_rows[index];
        flushLocked();
        m_host.rowSelected(row.id);
    }
    if (row.state == downloadingState()) {
        return false;
    }
    if (row.state != localState()) {
        // Shared, because the callback runs on the download thread and can outlive this call when
        // a stop ends the wait first.
        auto wait = std::make_shared<DownloadWait>();
        if (!downloadRow(row.id,
                         [wait](const RowDownloadResult& result) { wait->finish(result); })) {
            return false;
        }
        // A stop ends the wait without cancelling the download, which goes on and settles its row.
        const std::optional<RowDownloadResult> result = wait->wait(stop);
        if (!result || !result->downloaded) {
            return false;
        }
        row.file = result->file;
    }
    return !stop.stop_requested() && !m_quitting && open(row.file);
}

// The count as a notice and in the strip, then the pause. False when stopped during the pause.
bool ScoreLibrary::finish(const ListingRun& run) {
    std::size_t count = 0;
    {
        std::lock_guard lock(m_mutex);
        flushLocked();
        count = m_rows.size();
    }
    const std::string message = countMessage(count, !run.searchText.empty());
    m_notifier.show(message, 1);
    showStatus(message);
    // The pause runs after the count notice; a stop during it ends the run as stopped.
    return PumpedDelay(m_clock).wait(kFinishPause.count(), run.stop) && !m_quitting;
}

// upper_bound places a new row after the rows whose checksum equals it; with rows "A","C"
// ascending, "B" goes to index 1. Descending uses the reversed comparison; None appends.
std::size_t ScoreLibrary::placeFor(const std::string& checksum, LibrarySortStyle sortStyle) const {
    switch (sortStyle) {
    case LibrarySortStyle::Ascending:
        return static_cast<std::size_t>(
            std::upper_bound(
                m_rows.begin(), m_rows.end(), checksum,
                [](const std::string& key, const LibraryRow& row) { return key < row.checksum; }) -
            m_rows.begin());
    case LibrarySortStyle::Descending:
        return static_cast<std::size_t>(
            std::upper_bound(
                m_rows.begin(), m_rows.end(), checksum,
                [](const std::string& key, const LibraryRow& row) { return key > row.checksum; }) -
            m_rows.begin());
    case LibrarySortStyle::None:
        break;
    }
    return m_rows.size();
}

void ScoreLibrary::addRow(LibraryRow row, LibrarySortStyle sortStyle) {
    std::lock_guard lock(m_mutex);
    // Ids come from a counter and are never reused, so an id from an earlier listing matches no
    // row of a later one.
    row.id = m_nextId++;
    if (row.state == networkState() && m_downloading.contains(row.checksum)) {
        row.state = downloadingState();
    }
    const std::size_t index = placeFor(row.checksum, sortStyle);
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(index), row);
    // Each pending entry keeps the index at which it was inserted, so a host that applies them in
    // order ends with the same list.
    m_pending.push_back({index, std::move(row)});
    if (m_pending.size() >= kBatchRows) {
        flushLocked();
    }
}

// The caller holds m_mutex. The batch is cleared after the move so it is surely empty for the next
// rows.
void ScoreLibrary::flushLocked() {
    if (!m_pending.empty()) {
        m_host.rowsPlaced(std::move(m_pending));
        m_pending.clear();
    }
}

// The pending batch is dropped rather than sent, since the host is told to clear every row anyway.
void ScoreLibrary::clearRows() {
    std::lock_guard lock(m_mutex);
    m_rows.clear();
    m_pending.clear();
    m_host.rowsCleared();
}

void ScoreLibrary::showStatus(std::string caption) {
    std::lock_guard lock(m_mutex);
    flushLocked();
    m_host.showStatus(std::move(caption));
}

// Undoes what the listing's start and beginReload set.
void ScoreLibrary::endStatus() {
    std::lock_guard lock(m_mutex);
    m_host.hideStatus();
    m_host.setRefreshEnabled(true);
}

} // namespace tastoria
