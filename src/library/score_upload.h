#pragma once

#include "library/score_file_format.h"
#include "library/score_server_client.h"

#include <cstddef>
#include <string>
#include <string_view>

// The upload of a score to the score server for review ("曲谱上传"): the checks of what the page
// holds, then the two duplicate checks against the server, then the multipart form, each step
// telling its progress and status, each end its message box, in the page's own words.
namespace tastoria {

// What the upload page holds when its button is pressed (GBK).
struct UploadRequest {
    std::string scoreText; // the score box "曲谱编辑框"
    std::string name;      // "编辑框1"
    std::string author;    // "编辑框2"
    std::string category;  // the checked category button's caption
};

// A message box of the upload.
struct UploadMessage {
    enum class Icon { Warning, Information };
    std::string text;  // GBK, the design's words
    std::string title; // GBK
    Icon icon = Icon::Warning;
};

// The upload page as the upload sees it: the progress bar "进度条1" (0 to 100), the status label
// "标签17" and message boxes.
//
// Thread safety: called from the upload's worker. An implementation posts to the GUI thread and
// returns without waiting.
class UploadHost {
public:
    virtual ~UploadHost() = default;
    virtual void setProgress(int value) = 0;
    virtual void setStatus(std::string text) = 0;
    virtual void showMessage(UploadMessage message) = 0;
};

class ScoreUpload {
public:
    // The byte limits of the name and nickname boxes (GBK bytes: 10 Chinese characters fill
    // the name box).
    static constexpr std::size_t kNameLimit = 20;
    static constexpr std::size_t kAuthorLimit = 18;

    // server: the score server for this upload; without one nothing is sent.
    ScoreUpload(UploadHost& host, ScoreServerClient server);

    // The checks before anything is built: a score server is set, the score box is not empty,
    // neither name nor nickname is, and together they hold no character that a file name may not
    // hold on any of the systems that share these files. False (its message shown) when the
    // upload must stop here.
    bool check(const UploadRequest& request);

    // Tells that the file is being built (progress 2).
    void startBuilding();

    // With the file built from the window (which set its checksum): asks the server whether the
    // score is published or waiting already (a failed check counts as no), then posts the form.
    // True when the server took the score; the page then stays full with its success text.
    bool send(const UploadRequest& request, const BuiltScoreFile& file);

    // The server file name of the upload: name, nickname, category and checksum joined.
    static std::string serverFileName(const UploadRequest& request, std::string_view checksum);
    // The request's header block for a server at this base address.
    static std::string headerBlock(std::string_view serverAddress);
    // The form: its fixed parts around "A:\" + the server file name and the file's bytes.
    static std::string formBody(std::string_view serverFileName, std::string_view fileBytes);
    // Whether the text holds no "\", "/", ":", "*", "?", """, "<", ">", "|" or control character.
    static bool holdsOnlyFileNameCharacters(std::string_view text);

private:
    void say(int progress, const std::string& status);
    bool stop(const std::string& message);

    UploadHost& m_host;
    ScoreServerClient m_server;
};

} // namespace tastoria
