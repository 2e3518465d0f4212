// One score downloaded over loopback in the main window: from the double-click on a "网络" row
// of "曲谱列表框" until the first note-on of that score reaches the MIDI device, through the
// download worker, the score folder, ScoreFile::load and the start of auto-play (goal: under
// 100 ms). The server is tastoria-server in a process of its own on 127.0.0.1, publishing 40
// complete scores of about 6 KB; every iteration opens another of them. Offscreen platform (set
// here when unset), recording MIDI device.
#include "keyboard/default_key_map.h"
#include "library/score_file_format.h"
#include "score/note_code_form.h"
#include "server/stores/sqlite/sqlite_score_store.h"
#include "support/score_sample.h"
#include "support/served_scores.h"
#include "support/window_program.h"
#include "text/gbk.h"
#include "text/profile.h"
#include "ui/library/library_list_view.h"

#include <QCoreApplication>
#include <QTreeWidget>

namespace tastoria {
namespace {

constexpr int kScores = 40;

bool noteOnSent(const MidiRecording& recording) {
    for (std::uint32_t message : recording.packedMessages()) {
        if ((message & 0xF0) == 0x90 && ((message >> 16) & 0xFF) != 0) {
            return true;
        }
    }
    return false;
}

// kScores complete scores (their texts also in note-code form, the built-in key map their own),
// published in a new store at folder.
bool publishScores(MainProgram& program, const std::string& folder) {
    server::SqliteScoreStore::Opening opening = server::SqliteScoreStore::create(folder);
    if (!opening.store) {
        return false;
    }
    const std::atomic<bool> quitting{false};
    const NoteCodeForm codes(program.state().keyMap.entries(), quitting);
    std::vector<server::NewScore> scores;
    for (int i = 0; i < kScores; ++i) {
        const std::string text = "qwe" + bench::scoreSample(2 * 1024) + std::to_string(i);
        const ScoreFileFields fields{gbk("作者"),
                                     text,
                                     "150",
                                     "4",
                                     "0",
                                     codes.encodeScore(text),
                                     std::string(kDefaultMapText)};
        BuiltScoreFile file = buildScoreFile(fields, gbk("普通单音"));
        scores.push_back(
            {{gbk("曲") + std::to_string(i), gbk("作者"), gbk("普通单音"), file.checksum},
             std::move(file.bytes)});
    }
    opening.store->addAll(scores, server::ScoreState::Published);
    return true;
}

void BM_WindowDownloadToFirstNote(benchmark::State& state) {
    bench::WindowProgram window;
    MainProgram& program = window.program();
    if (!window.active() || !publishScores(program, window.folder() + "/server")) {
        state.SkipWithError("no main window or no store");
        return;
    }
    bench::ServedScores served(window.folder() + "/server");
    if (!served.serving()) {
        state.SkipWithError("tastoria-server did not start");
        return;
    }
    writeProfileString(window.folder() + "/User.ini", gbk("服务器"), gbk("曲谱"), served.address());
    LibraryControls& library = program.library();
    QTreeWidget& list = library.view().list();
    library.refresh();
    library.library().waitForListing();
    while (list.topLevelItemCount() < kScores) {
        QCoreApplication::processEvents();
    }

    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (program.player().isPlaying()) {
            program.player().togglePlay();
        }
        window.recording().clear();
        QTreeWidgetItem* row = list.topLevelItem(next++ % kScores);
        list.setCurrentItem(row);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        emit list.itemDoubleClicked(row, 1);
        while (!noteOnSent(window.recording())) {
            QCoreApplication::processEvents();
        }
    }
    if (program.player().isPlaying()) {
        program.player().togglePlay();
    }
}
BENCHMARK(BM_WindowDownloadToFirstNote)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kScores)
    ->UseRealTime();

} // namespace
} // namespace tastoria

int main(int argc, char** argv) {
    return tastoria::bench::runWindowBenchmarks(argc, argv);
}
