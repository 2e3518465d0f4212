/*
 * Serves play-all from the score library: each row's checksum comes straight from the library, and
 * each row's score is loaded by posting the load to this object's thread and blocking the caller
 * until it ends or the stop token fires. The posted job and the waiting caller share one
 * WindowLoad, so whichever lets go last frees it.
 */
#include "ui/library/library_play_list.h"

#include "library/score_library.h"
#include "ui/score/score_file_controls.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace tastoria {
namespace {

// One load handed to the GUI thread; shared, since either side may be the last to let go.
struct WindowLoad {
    std::mutex mutex;
    std::condition_variable_any ended;
    bool done = false;
    bool loaded = false;
    bool abandoned = false;
};

} // namespace

LibraryPlayList::LibraryPlayList(ScoreLibrary& library, ScoreFileControls& scoreFiles)
    : m_library(library), m_scoreFiles(scoreFiles) {}

std::optional<std::string> LibraryPlayList::firstColumn(std::size_t index) const {
    return m_library.checksumAt(index);
}

bool LibraryPlayList::loadRow(std::size_t index, std::stop_token stop) {
    return m_library.loadListRow(
        index, stop, [this, &stop](const std::string& file) { return loadOnWindow(file, stop); });
}

bool LibraryPlayList::loadOnWindow(const std::string& file, const std::stop_token& stop) {
    auto load = std::make_shared<WindowLoad>();
    QMetaObject::invokeMethod(
        this,
        [this, load, file] {
            {
                std::lock_guard lock(load->mutex);
                if (load->abandoned) {
                    return;
                }
            }
            // The load runs outside the lock, so the waiting thread can still take the mutex and
            // mark the load abandoned.
            const bool loaded = m_scoreFiles.load(file, false);
            std::lock_guard lock(load->mutex);
            load->loaded = loaded;
            load->done = true;
            load->ended.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(load->mutex);
    // False only when a stop arrives while done is still false; a load that already finished still
    // counts.
    if (!load->ended.wait(lock, stop, [&load] { return load->done; })) {
        load->abandoned = true;
        return false;
    }
    return load->loaded;
}

} // namespace tastoria
