#pragma once

#include "net/download_progress.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The download of an update archive and the hand-over to the updater.
namespace tastoria {

class HttpClient;

// Where the archive goes: the data directory's "Update/temp.zip" (a file-system path).
std::string updateArchivePath(const std::string& dataFolder);

// Makes the folder "Update" of the data directory and starts the download of archiveUrl into
// updateArchivePath, one attempt. The file is replaced only once it has fully arrived; progress
// comes on the download's worker after every block, percent 100 once, when the file is in
// place. False when the download cannot start (no URL, no reply, no length, no folder).
bool startUpdateDownload(HttpClient& http, std::string_view archiveUrl,
                         const std::string& dataFolder, DownloadProgress progress,
                         DownloadFinished finished = {});

// A byte count in KB, rounded to the nearest whole number.
std::int64_t roundedKilobytes(std::int64_t bytes);

// The progress caption of the update tab (GBK, four lines joined by CR LF): size, received,
// percent and speed.
std::string updateProgressCaption(std::int64_t total, std::int64_t received, int percent,
                                  int speed);

// The updater's arguments from the main window's base caption, given unquoted on a command
// line: cut at every run of characters below "!" ("Tastoria 4.0 Deluxe 3" gives "Tastoria",
// "4.0", "Deluxe", "3"). The updater names its lock after the first.
std::vector<std::string> updaterArguments(std::string_view baseCaption);

} // namespace tastoria
