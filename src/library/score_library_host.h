#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tastoria {

// One row of the score list "曲谱列表框". Text is GBK.
struct LibraryRow {
    std::uint64_t id = 0; // unique while the program runs; commands name a row by it
    std::string checksum; // column 0 "MD5", the row's key
    std::string name;     // column 1 "曲谱名称"
    std::string author;   // column 2 "编辑制作"
    std::string state;    // column 3 "状态": "本地", "网络", "下载中", "下载失败"
    std::string category; // column 4 "难度分类", "无" when the file has none
    std::string file;     // the file the row was listed from (file-system path); empty for none
    std::string failure;  // why its last download failed ("下载失败" rows), for the user
};

// A row put into the list at index, counted in the list as it stands just before it goes in.
struct PlacedRow {
    std::size_t index = 0;
    LibraryRow row;
};

// The score list's window as the library engine sees it: the list, the status strip "画板5" with
// its caption "标签118", and the menu item "&L.刷新列表". The Qt side draws what it is told; the
// tests record it.
//
// Thread safety: called from the listing worker, the download workers, the playback thread of
// play all and the thread that runs the library's commands, never from two at once (the engine
// serialises its calls), always in the order of the changes. An implementation posts to the GUI
// thread and returns without waiting, so that a stop that waits for a worker never waits for the
// GUI thread.
class ScoreLibraryHost {
public:
    virtual ~ScoreLibraryHost() = default;

    virtual void rowsCleared() = 0;
    // A batch of rows, placed one after another in this order.
    virtual void rowsPlaced(std::vector<PlacedRow> rows) = 0;
    virtual void rowRemoved(std::uint64_t id) = 0;
    // The row with row.id now reads like this, in its place (a download changed its state, and
    // its name when the score was stored under a numbered name).
    virtual void rowChanged(LibraryRow row) = 0;
    // Selects the row (play all shows the row it plays).
    virtual void rowSelected(std::uint64_t id) = 0;
    // Runs work on the thread of the library's commands once every change reported before it
    // has been applied: how a command that waits for a download goes on.
    virtual void afterChanges(std::function<void()> work) = 0;

    virtual void setRefreshEnabled(bool enabled) = 0;
    // Shows the strip with this caption, or only changes the caption while the strip is shown.
    // The strip lies over the list's column titles: no row moves as it comes and goes.
    virtual void showStatus(std::string caption) = 0;
    // Hides the strip; the caption is cleared.
    virtual void hideStatus() = 0;
};

// A list nobody sees, for the commands and benches that read the rows once a listing is done.
class UnseenLibraryHost : public ScoreLibraryHost {
public:
    void rowsCleared() override {}
    void rowsPlaced(std::vector<PlacedRow>) override {}
    void rowRemoved(std::uint64_t) override {}
    void rowChanged(LibraryRow) override {}
    void rowSelected(std::uint64_t) override {}
    void afterChanges(std::function<void()> work) override { work(); }
    void setRefreshEnabled(bool) override {}
    void showStatus(std::string) override {}
    void hideStatus() override {}
};

} // namespace tastoria
