#pragma once

#include "base/worker_threads.h"
#include "net/download_progress.h"
#include "net/trusted_release_keys.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The download of an update archive with its signature, and the hand-over to the updater.
namespace tastoria {

class HttpClient;

// Where the archive goes: the data directory's "Update/temp.zip" (a file-system path).
std::string updateArchivePath(const std::string& dataFolder);

// Where the archive's signature goes: beside the archive, "Update/temp.zip.minisig".
std::string updateSignaturePath(const std::string& dataFolder);

// How the download of an update ended.
struct UpdateDownloadResult {
    enum class Outcome {
        Ready,   // the archive and its signature are in Update/, signed by a trusted key
        Failed,  // the archive did not arrive whole, or the download could not start
        Refused, // no signature, an unreadable one, an unknown key, or not this archive's
    };
    Outcome outcome = Outcome::Failed;
    SignatureCheck signature; // what the signature check found (Ready, Refused)
};

// The download of an update archive with its signature, checked before anything is handed over.
// On a worker of its own: the signature is fetched from the archive's address + ".minisig" and
// refused at once when it is missing or not made by a key the program trusts (then no archive is
// fetched); otherwise it is kept as Update/temp.zip.minisig and the archive is downloaded into
// Update/temp.zip (one attempt, replaced only once it has fully arrived, progress after every
// block and percent 100 once it is in place), then checked against the signature. done is
// called once with the result, on a download worker, unless stop() came first.
//
// Thread safety: start() and stop() are called from one thread.
class UpdateDownload {
public:
    using Done = std::function<void(UpdateDownloadResult)>;

    // dataFolder: the data directory (its "Update" folder is made when missing); keysFolder: the
    // folder of the trusted keys (see TrustedReleaseKeys), read at every start.
    UpdateDownload(HttpClient& http, std::string dataFolder, std::string keysFolder);
    ~UpdateDownload(); // stop()
    UpdateDownload(const UpdateDownload&) = delete;
    UpdateDownload& operator=(const UpdateDownload&) = delete;

    void start(std::string archiveUrl, DownloadProgress progress, Done done);
    // No result is handed on from now on; waits for the worker that fetches the signature. The
    // archive's transfer ends when the client is shut down.
    void stop();

private:
    struct Run;
    void run(const std::shared_ptr<Run>& run);

    HttpClient& m_http;
    const std::string m_dataFolder;
    const std::string m_keysFolder;
    std::shared_ptr<std::atomic<bool>> m_stopped = std::make_shared<std::atomic<bool>>(false);
    WorkerThreads m_workers;
};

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
