#pragma once

#include "score/practice_session.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tastoria {

// One practice session as the history keeps it: what "练习记录" lists and charts.
struct PracticeSessionRecord {
    std::int64_t startedUnixMs = 0; // when the session began (the wall clock)
    PracticeMode mode = PracticeMode::Wait;
    int speedPercent = 100;       // the speed of the last run (the ladder's reach)
    std::size_t passageStart = 0; // GBK bytes of the score text practised; length 0 = all
    std::size_t passageLength = 0;
    int runs = 0;
    double accuracy = 0.0;        // the last run's
    double meanAbsOffsetMs = 0.0; // the last run's (rhythm; 0 in wait mode)
    double meanOffsetMs = 0.0;    // the last run's (rhythm)
};

// The sessions of each score, keyed by the checksum of its text (ScoreChecksum::compute), in a
// small SQLite database in the data directory. A session is written in one transaction, the
// session row with every run of it, so a crash or a kill leaves either the whole session or
// nothing, and every earlier session intact.
//
// Threads: one object per thread; two objects (two program instances) may use one file, SQLite
// serialises their writes.
class PracticeHistory {
public:
    // The database file of the data directory: "practice.sqlite3".
    static std::string defaultPath();

    explicit PracticeHistory(std::string path);

    // Writes the session and its runs (in pass order). False, with error saying why, when the
    // database cannot be opened or written; nothing of the session is kept then.
    bool record(const std::string& scoreChecksum, const PracticeSessionRecord& session,
                const std::vector<PracticeRunResult>& runs, std::string& error);

    // Every session kept for the score, oldest first; an empty list when there are none (also
    // when no database exists yet). nullopt, with error, when the file cannot be read.
    std::optional<std::vector<PracticeSessionRecord>> sessions(const std::string& scoreChecksum,
                                                               std::string& error) const;

    // The record of a finished session from its runs: the last run's speed, accuracy and offsets.
    static PracticeSessionRecord summarise(std::int64_t startedUnixMs, PracticeMode mode,
                                           std::size_t passageStart, std::size_t passageLength,
                                           const std::vector<PracticeRunResult>& runs);

private:
    std::string m_path;
};

} // namespace tastoria
