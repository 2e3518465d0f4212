#include "library/score_library.h"

#include "library/score_file_format.h"
#include "score/pumped_delay.h"
#include "text/file_bytes.h"
#include "text/gbk.h"

#include <algorithm>

namespace tastoria {
namespace {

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

} // namespace

// What one run of the listing carries from step to step.
struct ScoreLibrary::ListingRun {
    std::stop_token stop;
    std::string searchText;
    LibrarySortStyle sortStyle;
    // The checksums of every valid local file seen, listed or not, each followed by "|"; the
    // server's scores whose checksum is here are present locally and are left out.
    std::string localChecksums;
    bool searchCaptionShown = false;

    bool hasLocal(std::string_view checksum) const {
        return findIgnoringCase(localChecksums, checksum) != std::string::npos;
    }
};

ScoreLibrary::ScoreLibrary(ScoreLibraryServices services, std::string scoreFolder)
    : m_host(services.host), m_notifier(services.notifier), m_clock(services.clock),
      m_quitting(services.quitting), m_scoreFolder(std::move(scoreFolder)) {}

ScoreLibrary::~ScoreLibrary() {
    stop();
}

void ScoreLibrary::refresh() {
    stop();
    m_searchText.clear();
    startListing();
}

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

void ScoreLibrary::waitForListing() {
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void ScoreLibrary::startListing() {
    m_worker = std::jthread([this, search = m_searchText, style = m_sortStyle.load()](
                                std::stop_token stop) { runListing(stop, search, style); });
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

void ScoreLibrary::beginReload() {
    stop();
    clearRows();
    std::lock_guard lock(m_mutex);
    m_host.setRefreshEnabled(false);
    m_host.showStatus(refreshingCaption());
}

std::vector<FolderEntry> ScoreLibrary::filesToReload() const {
    std::vector<FolderEntry> files = listFilesOf(m_scoreFolder);
    std::erase_if(files, [](const FolderEntry& entry) { return !hasScoreMark(entry.name); });
    return files;
}

void ScoreLibrary::reloadProgress(std::size_t done, std::size_t total) {
    showStatus(refreshingCaption() + "  " + std::to_string(done) + "/" + std::to_string(total));
}

void ScoreLibrary::endReload() {
    endStatus();
}

std::string ScoreLibrary::countMessage(std::size_t rows, bool searching) {
    static const std::string head = gbk("曲谱库中共有 ");
    static const std::string all = gbk(" 个曲谱");
    static const std::string matching = gbk(" 个符合查找条件的曲谱");
    return head + std::to_string(rows) + (searching ? matching : all);
}

void ScoreLibrary::runListing(std::stop_token stop, std::string searchText,
                              LibrarySortStyle sortStyle) {
    ListingRun run{stop, std::move(searchText), sortStyle, {}, false};
    clearRows();
    {
        std::lock_guard lock(m_mutex);
        m_host.setRefreshEnabled(false);
        m_host.showStatus(refreshingCaption());
    }
    const bool finished = listLocalScores(run) && listServerScores(run) && finish(run);
    if (!finished) {
        std::lock_guard lock(m_mutex);
        flushLocked();
    }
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
        const std::optional<std::string> bytes = readFileBytes(entry.path);
        if (!bytes) {
            continue;
        }
        ScoreFileReading reading = readScoreFile(*bytes);
        if (!reading.contents) {
            continue;
        }
        ScoreFileContents& score = *reading.contents;
        LibraryRow row{0,
                       std::move(score.checksum),
                       scoreNameOf(entry.name),
                       std::move(score.fields[1]),
                       localState(),
                       std::move(score.category),
                       entry.path};
        run.localChecksums += row.checksum + "|";
        if (!run.searchText.empty()) {
            if (!run.searchCaptionShown) {
                run.searchCaptionShown = true;
                showStatus(searchingCaption());
            }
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
// that match the search are added as "网络" rows. No score server is reached yet, so it adds
// none. False when the listing is to end at once.
bool ScoreLibrary::listServerScores(ListingRun& run) {
    return !run.stop.stop_requested() && !m_quitting;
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
    return PumpedDelay(m_clock).wait(kFinishPause.count(), run.stop) && !m_quitting;
}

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
    row.id = m_nextId++;
    const std::size_t index = placeFor(row.checksum, sortStyle);
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(index), row);
    m_pending.push_back({index, std::move(row)});
    if (m_pending.size() >= kBatchRows) {
        flushLocked();
    }
}

void ScoreLibrary::flushLocked() {
    if (!m_pending.empty()) {
        m_host.rowsPlaced(std::move(m_pending));
        m_pending.clear();
    }
}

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

void ScoreLibrary::endStatus() {
    std::lock_guard lock(m_mutex);
    m_host.hideStatus();
    m_host.setRefreshEnabled(true);
}

} // namespace tastoria
