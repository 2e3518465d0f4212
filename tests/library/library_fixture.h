#pragma once

// Score folders for the library and favourites tests: score files made on the spot, a window
// that records what the engine tells it, and a disposal that deletes.

#include "base/file_disposal.h"
#include "base/notifier.h"
#include "keyboard/default_key_map.h"
#include "keyboard/key_map.h"
#include "library/score_file_format.h"
#include "library/score_library_host.h"
#include "score/note_code_form.h"
#include "support/test_support.h"
#include "text/gbk.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tastoria::test {

// The fields of an older score file: no note-code form, no key map; author in UTF-8.
inline ScoreFileFields scoreFields(const std::string& author, const std::string& text) {
    ScoreFileFields fields;
    fields.author = gbk(author);
    fields.text = text;
    fields.speed = "150";
    fields.transposition = "4";
    fields.instrument = "0";
    return fields;
}

// A score file's bytes; author and category in UTF-8 ("" for no category).
inline std::string scoreFileBytes(const std::string& author, const std::string& text,
                                  const std::string& category = "普通单音") {
    return buildScoreFile(scoreFields(author, text), gbk(category)).bytes;
}

// A complete score file's bytes, as the program saves one: the text in note-code form too and
// the built-in key map as the score's own, so that opening it plays the text.
inline std::string completeScoreFileBytes(const std::string& author, const std::string& text,
                                          const std::string& category = "普通单音") {
    TempDir dir;
    const std::atomic<bool> quitting{false};
    const KeyMap builtIn({dir.file("User.ini"), dir.file("vkb.vmi")}, quitting);
    ScoreFileFields fields = scoreFields(author, text);
    fields.encodedScore = NoteCodeForm(builtIn.entries(), quitting).encodeScore(text);
    fields.keyMap = std::string(kDefaultMapText);
    return buildScoreFile(fields, gbk(category)).bytes;
}

// The list as the window would show it, built only from what the host was told.
class RecordingLibraryHost : public ScoreLibraryHost {
public:
    void rowsCleared() override {
        std::lock_guard lock(mutex);
        shown.clear();
        events.push_back("cleared");
    }
    void rowsPlaced(std::vector<PlacedRow> rows) override {
        std::lock_guard lock(mutex);
        largestBatch = std::max(largestBatch, rows.size());
        for (PlacedRow& placed : rows) {
            shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(placed.index),
                         std::move(placed.row));
        }
        events.push_back("rows");
    }
    void rowRemoved(std::uint64_t id) override {
        std::lock_guard lock(mutex);
        std::erase_if(shown, [id](const LibraryRow& row) { return row.id == id; });
        events.push_back("removed");
    }
    void rowChanged(LibraryRow row) override {
        std::lock_guard lock(mutex);
        for (LibraryRow& listed : shown) {
            if (listed.id == row.id) {
                listed = row;
            }
        }
        events.push_back("changed " + gbkToUtf8(row.state));
    }
    void rowSelected(std::uint64_t id) override {
        std::lock_guard lock(mutex);
        selected.push_back(id);
    }
    // Kept for the test to run on its own thread, as the window runs them on its.
    void afterChanges(std::function<void()> work) override {
        std::lock_guard lock(mutex);
        posted.push_back(std::move(work));
    }

    // Runs the work posted so far; how many there were.
    std::size_t runPosted() {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard lock(mutex);
            work.swap(posted);
        }
        for (const std::function<void()>& item : work) {
            item();
        }
        return work.size();
    }
    void setRefreshEnabled(bool enabled) override {
        std::lock_guard lock(mutex);
        refreshEnabled = enabled;
        events.push_back(enabled ? "refresh on" : "refresh off");
    }
    void showStatus(std::string text) override {
        std::lock_guard lock(mutex);
        stripShown = true;
        caption = gbkToUtf8(text);
        events.push_back("strip " + caption);
    }
    void hideStatus() override {
        std::lock_guard lock(mutex);
        stripShown = false;
        caption.clear();
        events.push_back("strip hidden");
    }

    std::vector<std::string> names() const {
        std::lock_guard lock(mutex);
        std::vector<std::string> result;
        for (const LibraryRow& row : shown) {
            result.push_back(gbkToUtf8(row.name));
        }
        return result;
    }
    // "name state" of every row shown, UTF-8.
    std::vector<std::string> namesAndStates() const {
        std::lock_guard lock(mutex);
        std::vector<std::string> result;
        for (const LibraryRow& row : shown) {
            result.push_back(gbkToUtf8(row.name) + " " + gbkToUtf8(row.state));
        }
        return result;
    }

    mutable std::mutex mutex;
    std::vector<LibraryRow> shown;
    std::vector<std::string> events;
    std::vector<std::uint64_t> selected;
    std::vector<std::function<void()>> posted;
    std::size_t largestBatch = 0;
    bool refreshEnabled = true;
    bool stripShown = false;
    std::string caption;
};

class NoticeLog : public Notifier {
public:
    void show(std::string_view text, int icon) override {
        std::lock_guard lock(mutex);
        notices.push_back({gbkToUtf8(text), icon});
    }
    std::size_t count() const {
        std::lock_guard lock(mutex);
        return notices.size();
    }

    struct Notice {
        std::string text;
        int icon;
    };
    mutable std::mutex mutex;
    std::vector<Notice> notices;
};

// A desktop without a trash: what is disposed of is deleted.
class DeletingDisposal : public FileDisposal {
public:
    bool dispose(const std::string& path) override {
        disposed.push_back(path);
        std::error_code error;
        std::filesystem::remove_all(path, error);
        return !std::filesystem::exists(path);
    }
    std::vector<std::string> disposed;
};

} // namespace tastoria::test
