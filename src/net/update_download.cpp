#include "net/update_download.h"

#include "base/paths.h"
#include "net/http_client.h"
#include "text/gbk.h"

#include <cmath>

namespace tastoria {

std::string updateArchivePath(const std::string& dataFolder) {
    return dataFolder + "/Update/temp.zip";
}

bool startUpdateDownload(HttpClient& http, std::string_view archiveUrl,
                         const std::string& dataFolder, DownloadProgress progress,
                         DownloadFinished finished) {
    if (archiveUrl.empty() || !ensureDirectory(dataFolder + "/Update")) {
        return false;
    }
    return http.downloadToFile(std::move(progress), archiveUrl, updateArchivePath(dataFolder), 1,
                               std::move(finished));
}

std::int64_t roundedKilobytes(std::int64_t bytes) {
    return std::llround(static_cast<double>(bytes) / 1024.0);
}

std::string updateProgressCaption(std::int64_t total, std::int64_t received, int percent,
                                  int speed) {
    static const std::string size = gbk("文件大小： ");
    static const std::string got = gbk(" KB\r\n已下载： ");
    static const std::string done = gbk(" KB\r\n已完成百分比： ");
    static const std::string rate = gbk(" %\r\n下载速度： ");
    return size + std::to_string(roundedKilobytes(total)) + got +
           std::to_string(roundedKilobytes(received)) + done + std::to_string(percent) + rate +
           std::to_string(speed) + " KB/s";
}

std::vector<std::string> updaterArguments(std::string_view baseCaption) {
    std::vector<std::string> arguments;
    std::string word;
    for (char c : baseCaption) {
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
