#pragma once

#include "score/play_all_list.h"

#include <QObject>

namespace tastoria {

class ScoreFileControls;
class ScoreLibrary;

// The score list "曲谱列表框" as play all walks it: its rows from the library engine, and each
// row's score loaded into the window on the GUI thread (ScoreFile runs there only) while the
// playback thread waits, without stopping auto-play. A stop while it waits lets the playback
// thread go at once; the load, if the window has not begun it yet, is then dropped.
class LibraryPlayList : public QObject, public PlayAllList {
    Q_OBJECT

public:
    LibraryPlayList(ScoreLibrary& library, ScoreFileControls& scoreFiles);

    std::optional<std::string> firstColumn(std::size_t index) const override;
    bool loadRow(std::size_t index, std::stop_token stop) override;

private:
    bool loadOnWindow(const std::string& file, const std::stop_token& stop);

    ScoreLibrary& m_library;
    ScoreFileControls& m_scoreFiles;
};

} // namespace tastoria
