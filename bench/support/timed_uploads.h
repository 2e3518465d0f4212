#pragma once

#include "server/upload_request.h"

#include <chrono>
#include <cstdio>
#include <httplib.h>
#include <optional>
#include <string>
#include <vector>

namespace tastoria::bench {

// The uploads of a bench: each request's time until its answer, and the size of the files.
struct TimedUploads {
    std::vector<double> milliseconds;
    std::size_t fileBytes = 0;
};

// Uploads count new scores of about 50 KB one after another through client; tag keeps their
// checksums apart from those of another run on the same store. Nothing when the server refuses
// one, which is said.
inline std::optional<TimedUploads> timeUploads(httplib::Client& client, int count,
                                               const std::string& tag = {}) {
    using Clock = std::chrono::steady_clock;
    TimedUploads uploads;
    for (int i = 0; i < count; ++i) {
        // About 16,700 bytes of score text make a 50 KB file (three characters a byte).
        std::string text(16600, 'q');
        text += std::to_string(i) + tag;
        BuiltScoreFile file = server::test::scoreFile(text);
        uploads.fileBytes = file.bytes.size();
        std::string body =
            server::test::uploadBody(server::test::serverNameOf(file, "upload" + std::to_string(i)), file.bytes);
        const Clock::time_point sent = Clock::now();
        auto reply = client.Post(server::test::kUploadPath, body, server::test::kUploadContentType);
        uploads.milliseconds.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        if (!reply || reply->status != 200) {
            std::printf("upload %d refused\n", i);
            return std::nullopt;
        }
    }
    return uploads;
}

} // namespace tastoria::bench
