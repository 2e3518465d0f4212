/*
 * Downloads an update archive and its signature, then checks them with TrustedReleaseKeys. start
 * packs one request into a shared Run and hands it to a worker. run loads the keys, fetches and
 * checks the signature, saves it, and then starts the archive download. The download's completion
 * callback checks the archive against the signature. Every ending goes through Run::finish, which
 * reads a stop flag shared with this object. The remaining functions build the progress caption
 * and the updater's arguments.
 */
#include "net/update_download.h"

#include "base/mapped_file.h"
#include "base/paths.h"
#include "net/http_client.h"
#include "net/reply_headers.h"
#include "text/file_bytes.h"
#include "text/gbk.h"

#include <cmath>

namespace tastoria {

std::string updateArchivePath(const std::string& dataFolder) {
    return dataFolder + "/Update/temp.zip";
}

std::string updateSignaturePath(const std::string& dataFolder) {
    return updateArchivePath(dataFolder) + ".minisig";
}

// Held through a shared pointer so the completion callback keeps it after run() returns. stopped
// is shared too, so finish can still read it after this object is gone.
struct UpdateDownload::Run {
    std::string archiveUrl;
    DownloadProgress progress;
    Done done;
    std::shared_ptr<std::atomic<bool>> stopped;

    void finish(UpdateDownloadResult result) const {
        if (!*stopped && done) {
            done(std::move(result));
        }
    }
};

UpdateDownload::UpdateDownload(HttpClient& http, std::string dataFolder, std::string keysFolder)
    : m_http(http), m_dataFolder(std::move(dataFolder)), m_keysFolder(std::move(keysFolder)) {}

UpdateDownload::~UpdateDownload() {
    stop();
}

void UpdateDownload::start(std::string archiveUrl, DownloadProgress progress, Done done) {
    // After stop(), start does nothing and done is never called.
    if (*m_stopped) {
        return;
    }
    auto task = std::make_shared<Run>(
        Run{std::move(archiveUrl), std::move(progress), std::move(done), m_stopped});
    m_workers.start([this, task] { run(task); });
}

void UpdateDownload::stop() {
    *m_stopped = true;
    m_workers.joinAll();
}

void UpdateDownload::run(const std::shared_ptr<Run>& task) {
    auto refused = [&task](SignatureCheck check) {
        task->finish({UpdateDownloadResult::Outcome::Refused, std::move(check)});
    };
    // The keys are loaded at every run, so changes to the folder take effect at the next start.
    // They are shared so the completion callback can keep them.
    const auto keys =
        std::make_shared<const TrustedReleaseKeys>(TrustedReleaseKeys::load(m_keysFolder));
    if (keys->empty()) {
        return refused(SignatureCheck(SignatureVerdict::NoTrustedKeys));
    }
    // A default result is Failed with a default SignatureCheck.
    if (task->archiveUrl.empty() || !ensureDirectory(m_dataFolder + "/Update")) {
        return task->finish({});
    }
    std::string headers;
    std::string signature =
        m_http.fetchPage(task->archiveUrl + ".minisig", {}, {}, {}, {}, {}, {}, 0, &headers);
    // The reply headers decide whether the body counts as a signature.
    if (!isSuccessReply(headers)) {
        signature.clear(); // an error page is no signature
    }
    // The signature is judged before any archive is fetched, so a missing or untrusted one costs
    // no archive download.
    if (SignatureCheck early = keys->checkSignature(signature); !early.valid()) {
        return refused(std::move(early));
    }
    const std::string signaturePath = updateSignaturePath(m_dataFolder);
    // The signature is stored before the archive; if it cannot be written, the result is Failed.
    if (!writeFileAtomically(signaturePath, signature)) {
        return task->finish({});
    }
    const std::string archivePath = updateArchivePath(m_dataFolder);
    const bool started = m_http.downloadToFile(
        task->progress, task->archiveUrl, archivePath, 1,
        [task, keys, archivePath, signature = std::move(signature)](bool complete) {
            if (!complete) {
                return task->finish({});
            }
            const std::optional<MappedFile> archive = MappedFile::open(archivePath);
            // An archive file that cannot be opened counts as ArchiveChanged.
            SignatureCheck check = archive ? keys->check(signature, archive->bytes())
                                           : SignatureCheck(SignatureVerdict::ArchiveChanged);
            task->finish({check.valid() ? UpdateDownloadResult::Outcome::Ready
                                        : UpdateDownloadResult::Outcome::Refused,
                          std::move(check)});
        });
    if (!started) {
        task->finish({});
    }
}

std::int64_t roundedKilobytes(std::int64_t bytes) {
    // llround rounds halves away from zero: 1536 bytes gives 1.5, which becomes 2, and 1535 gives
    // 1.
    return std::llround(static_cast<double>(bytes) / 1024.0);
}

std::string updateProgressCaption(std::int64_t total, std::int64_t received, int percent,
                                  int speed) {
    // The GBK pieces are built once and reused by every call.
    static const std::string size = gbk("文件大小： ");
    static const std::string got = gbk(" KB\r\n已下载： ");
    static const std::string done = gbk(" KB\r\n已完成百分比： ");
    static const std::string rate = gbk(" %\r\n下载速度： ");
    // For total 2048, received 1024, percent 50 and speed 12, the numbers shown are 2 KB, 1 KB, 50
    // % and 12 KB/s.
    return size + std::to_string(roundedKilobytes(total)) + got +
           std::to_string(roundedKilobytes(received)) + done + std::to_string(percent) + rate +
           std::to_string(speed) + " KB/s";
}

std::vector<std::string> updaterArguments(std::string_view baseCaption) {
    std::vector<std::string> arguments;
    std::string word;
    for (char c : baseCaption) {
        // The cast makes bytes of 0x80 and above (such as GBK bytes) count as word characters;
        // only space and control bytes separate words.
        if (static_cast<unsigned char>(c) < '!') {
            if (!word.empty()) {
                arguments.push_back(std::move(word));
                word.clear();
            }
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        arguments.push_back(std::move(word));
    }
    return arguments;
}

} // namespace tastoria
