#pragma once

#include "base/worker_threads.h"
#include "net/update_page.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tastoria {

class HttpClient;

// What one update check found, for the window to show.
struct UpdateCheckResult {
    enum class Outcome {
        Failed,   // no reply, an empty page or a page without "dna"
        Newer,    // "dna1" is newer than the program's own version
        NotNewer, // it is not
    };
    Outcome outcome = Outcome::Failed;
    std::string version; // "dna" (GBK), what the user is told
    // "rd2" resolved against the page's address; empty when the page names no archive that the
    // program may download (see UpdatePage::archiveUrlFrom).
    std::string archiveUrl;
    // NotNewer only: an earlier check of this run had found no newer version, so this one is
    // told in a message box too (a first such check only changes the status caption).
    bool showNotNewerBox = false;
    // The page's banner entries when it names any; otherwise the banner keeps its own.
    std::optional<BannerLinks> bannerLinks;
};

// The update check: fetches the update page from the update server, keeps it as "Update.ini"
// (written whole through a temporary file, also when the reply is empty), reads it and compares
// its version number with the program's own. Remembers for the run whether a check has found
// no newer version yet.
//
// Thread safety: run() may be called on several threads at once. start() and stop() are called
// from one thread (the GUI thread); done is called on the check's worker.
class UpdateCheck {
public:
    using Done = std::function<void(UpdateCheckResult)>;

    // serverBase: the update service's base URL ("http://127.0.0.1:8480"); savedPage: the
    // file-system path of "Update.ini".
    UpdateCheck(HttpClient& http, std::string serverBase, std::string savedPage,
                std::string ownVersion = ownVersionText());
    ~UpdateCheck(); // stop()
    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    // One check on the calling thread: GET of the page with the default header lines and the
    // 90-second time-out, the page saved, then judged.
    UpdateCheckResult run();
    // The result for a page's bytes; records a check that found no newer version.
    UpdateCheckResult judge(std::string_view page);

    // Runs a check on a worker of its own and hands its result to done there. A check started
    // while another runs runs beside it.
    void start(Done done);
    // No result is handed on from now on; waits for the running checks. A check waiting for the
    // server ends when the client is shut down.
    void stop();

    bool noUpdateSeen() const { return m_noUpdateSeen.load(); }
    std::string pageUrl() const;

private:
    HttpClient& m_http;
    const std::string m_serverBase;
    const std::string m_savedPage;
    const std::string m_ownVersion;
    std::atomic<bool> m_noUpdateSeen{false};
    std::atomic<bool> m_stopped{false};
    WorkerThreads m_workers;
};

} // namespace tastoria
