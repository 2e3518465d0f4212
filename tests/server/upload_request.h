#pragma once

// Score files and upload requests as Tastoria's upload page makes them, for the server's tests
// and benches. Header-only: the test programs glob *_test.cpp files.

#include "library/score_file_format.h"
#include "library/server_file_name.h"
#include "server/endpoints/upload_form.h"
#include "text/gbk.h"

#include <string>
#include <vector>

namespace tastoria::server::test {

inline constexpr const char* kUploadPath = "/rj/wolnt/qp/VKB_Update_Api1.0.asp";
inline constexpr const char* kListPath = "/RJ/wolnt/Qp/Vkb_liy.asp";
inline constexpr const char* kPendingPath = "/RJ/wolnt/qp/Vkb_Temp.asp";
inline constexpr const char* kDownloadFolder = "/RJ/wolnt/Qp/Vkb/";
inline constexpr const char* kUploadContentType =
    "multipart/form-data; boundary=---------------------------7d99c331d00c4";

// A score file with this text and author; category "普通单音".
inline BuiltScoreFile scoreFile(const std::string& text, const std::string& author = gbk("小明"),
                                const std::string& category = gbk("普通单音")) {
    return buildScoreFile({author, text, "150", "4", "0", "", "[jid]\r\n81=64\r\n"}, category);
}

// The server file name of a score built by scoreFile.
inline ServerFileName serverNameOf(const BuiltScoreFile& file, const std::string& name,
                                   const std::string& author = gbk("小明"),
                                   const std::string& category = gbk("普通单音")) {
    return ServerFileName{name, author, category, file.checksum};
}

// The upload page's form body, byte for byte: the file named formFileName.
inline std::string uploadBody(const std::string& formFileName, const std::string& fileBytes) {
    const std::string d = "-----------------------------7d99c331d00c4";
    std::string body;
    body += d + "\r\nContent-Disposition: form-data; name=\"act\"\r\n\r\nupload\r\n";
    body += d + "\r\nContent-Disposition: form-data; name=\"upcount\"\r\n\r\n1\r\n";
    body += d + "\r\nContent-Disposition: form-data; name=\"filepath\"\r\n\r\n\r\n";
    body += d + "\r\nContent-Disposition: form-data; name=\"file1\"; filename=\"" + formFileName +
            "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    body += fileBytes;
    body += "\r\n" + d + "\r\nContent-Disposition: form-data; name=\"Submit\"\r\n\r\n" +
            gbk("· 提交 ·") + "\"\r\n";
    body += d + "--\r\n";
    return body;
}

// The form for a score under its server file name, with the page's "A:\" before it.
inline std::string uploadBody(const ServerFileName& name, const std::string& fileBytes) {
    return uploadBody("A:\\" + joinServerFileName(name), fileBytes);
}

struct HostileUpload {
    const char* what;
    std::string body;
    std::string contentType;
};

// Uploads of file (made by scoreFile) that a server must refuse whatever its store: broken
// forms, names that would leave the library's folder or not read back, a checksum that is not
// the file's, a file that is no score, a body beyond the limit.
inline std::vector<HostileUpload> hostileUploads(const BuiltScoreFile& file) {
    ServerFileName name = serverNameOf(file, gbk("小星星"));
    ServerFileName otherSum = name;
    otherSum.checksum = scoreFile("another score").checksum;
    std::string big(kScoreFileLimit + 1, 'A');
    return {
        {"no boundary", uploadBody(name, file.bytes), "multipart/form-data"},
        {"not a form", "file1=abc", "application/x-www-form-urlencoded"},
        {"cut-off form", uploadBody(name, file.bytes).substr(0, 500), kUploadContentType},
        {"name with ../", uploadBody(serverNameOf(file, "../x"), file.bytes), kUploadContentType},
        {"author with /", uploadBody(serverNameOf(file, "x", "a/b"), file.bytes),
         kUploadContentType},
        {"path as file name", uploadBody("A:\\dir\\" + joinServerFileName(name), file.bytes),
         kUploadContentType},
        {"checksum not the file's", uploadBody(otherSum, file.bytes), kUploadContentType},
        {"not a score", uploadBody(name, "41,42,43,"), kUploadContentType},
        {"oversized body", uploadBody(name, big), kUploadContentType},
    };
}

} // namespace tastoria::server::test
