// tastoria-cli upload: a score text uploaded to the score server for review, as the window's
// upload page sends the score of its box.
#include "cli/cli_arguments.h"
#include "cli/command_registry.h"
#include "cli/score_server_option.h"
#include "cli/score_text_file.h"
#include "library/score_text_building.h"
#include "library/score_upload.h"
#include "text/gbk.h"
#include "text/line_breaks.h"

#include <ostream>

namespace tastoria::cli {
namespace {

// The page's status as progress lines on standard error, its message boxes on standard output.
class PrintedPage : public UploadHost {
public:
    // Keeps references to the two streams, which must outlive the page.
    PrintedPage(std::ostream& out, std::ostream& err) : m_out(out), m_err(err) {}

    // Progress is only stored here. It is printed with the next status, as in "40% ...", so it
    // must be set before the status it belongs to.
    void setProgress(int value) override { m_progress = value; }
    void setStatus(std::string text) override {
        if (!text.empty()) {
            // Empty statuses print nothing. Texts arrive as GBK and are written as UTF-8.
            m_err << m_progress << "% " << gbkToUtf8(text) << "\n";
        }
    }
    void showMessage(UploadMessage message) override { m_out << gbkToUtf8(message.text) << "\n"; }

private:
    std::ostream& m_out;
    std::ostream& m_err;
    int m_progress = 0;
};

// Returns true when gbkText fits the limit. Otherwise it says on err how many bytes the option
// allows; at two bytes per Chinese character, a 20-byte limit holds 10 of them.
bool withinLimit(const std::string& gbkText, std::size_t limit, const char* option,
                 std::ostream& err) {
    if (gbkText.size() <= limit) {
        return true;
    }
    err << "tastoria-cli upload: " << option << " takes at most " << limit
        << " bytes of GBK text (a Chinese character is two)\n";
    return false;
}

int runUpload(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<CliArguments> args =
        CliArguments::parse(words, {"--name", "--author", "--category", "--server"}, {}, error);
    // Exactly one positional, the score text file, is accepted.
    if (!args || args->positionals().size() != 1) {
        err << "tastoria-cli upload: " << (args ? "give one score text FILE.txt" : error) << "\n";
        return kExitUsage;
    }
    UploadRequest request;
    // Options arrive as UTF-8 and are converted to GBK before the limits are checked, because the
    // limits count GBK bytes. A missing name or author becomes an empty string.
    request.name = utf8ToGbk(args->value("--name").value_or(""));
    request.author = utf8ToGbk(args->value("--author").value_or(""));
    request.category = utf8ToGbk(args->value("--category").value_or("普通单音"));
    if (!withinLimit(request.name, ScoreUpload::kNameLimit, "--name", err) ||
        !withinLimit(request.author, ScoreUpload::kAuthorLimit, "--author", err)) {
        return kExitUsage;
    }
    // A file saved as UTF-8 is converted to GBK by readScoreText. A file that cannot be read ends
    // the command before any network request.
    const std::string path = args->positionals()[0];
    const std::optional<std::string> text = readScoreText(path);
    if (!text) {
        err << "tastoria-cli upload: cannot read the score text " << path << "\n";
        return kExitFailure;
    }
    // The text passes through withScoreLineBreaks once, and both the checks and the build use that
    // result.
    request.scoreText = withScoreLineBreaks(*text);

    HttpClient http;
    PrintedPage page(out, err);
    // The server address is --server when given, else the configured score server.
    ScoreUpload upload(page, ScoreServerClient(&http, scoreServerAddress(*args)));
    // When the checks fail, nothing is built or sent.
    if (!upload.check(request)) {
        return kExitFailure;
    }
    // startBuilding comes before the build. send then takes the request together with the built
    // file.
    upload.startBuilding();
    const BuiltScoreFile file =
        buildScoreFromText(request.scoreText, request.author, request.category, {});
    const bool taken = upload.send(request, file);
    out.flush();
    // Success needs both the server taking the score and every write to out succeeding.
    return taken && out ? kExitOk : kExitFailure;
}

const CommandRegistration registration{{
    "upload",
    "--name N --author A [--category C] [--server URL] FILE.txt",
    "upload a score text to the score server for review",
    std::string(
        "Builds a score file from the text (GBK, or UTF-8 which is converted) as the build\n"
        "command does with its defaults, then runs the upload page's steps: the checks of the\n"
        "name and nickname, the server's library and pending checks, and the upload. Prints the\n"
        "message the window would show (the steps' progress on standard error); exit status 0\n"
        "when the server took the score, which then waits for the operator's approval.\n"
        "  --name N          the score's name, at most 20 bytes of GBK (10 Chinese characters)\n"
        "  --author A        the author's nickname, at most 18 bytes of GBK\n"
        "  --category C      普通单音 (default), 普通和弦, 复杂和弦 or 高难欣赏\n") +
        kServerOptionHelp + "Nothing of the user's settings or key maps is written.\n",
    runUpload,
}};

} // namespace
} // namespace tastoria::cli
