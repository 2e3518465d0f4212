// tastoria-cli library and download: the score library's listing, as the window runs it,
// printed, and the download of one of its "网络" rows.
#include "base/paths.h"
#include "cli/cli_arguments.h"
#include "cli/command_registry.h"
#include "cli/score_server_option.h"
#include "library/score_library.h"
#include "score/virtual_clock.h"
#include "text/gbk.h"

#include <future>
#include <ostream>

namespace tastoria::cli {
namespace {

// Keeps only the text shown last, so countMessage returns the final notice of the listing; the
// second argument of show is ignored.
class LastNotice : public Notifier {
public:
    void show(std::string_view text, int) override { m_text = text; }
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

// Maps the --sort words; any other word gives nullopt, which runLibrary reports as a usage error.
std::optional<LibrarySortStyle> sortStyleNamed(std::string_view name) {
    if (name == "none") {
        return LibrarySortStyle::None;
    }
    if (name == "asc") {
        return LibrarySortStyle::Ascending;
    }
    if (name == "desc") {
        return LibrarySortStyle::Descending;
    }
    return std::nullopt;
}

// The library of the data directory with its score server, listed once to its end.
class ListedLibrary {
public:
    // m_library is declared last, so the list, notice, clock, flag and HTTP client it is given are
    // built before it and destroyed after it.
    ListedLibrary(std::string serverAddress, LibrarySortStyle style, const std::string& search)
        : m_library({m_list,
                     m_notice,
                     m_clock,
                     m_quitting,
                     {&m_http,
                      [address = std::move(serverAddress)] {
                          // The lambda owns the address, so it stays valid as long as the library
                          // keeps the callback.
                          return address;
                      }}},
                    dataPath("vkb")) {
        m_library.setSortStyle(style);
        // When search returns false, refresh starts the listing instead. The constructor returns
        // only after waitForListing, so rows() can be read at once.
        if (!m_library.search(search)) {
            m_library.refresh();
        }
        m_library.waitForListing();
    }

    ScoreLibrary& library() { return m_library; }
    const std::string& countMessage() const { return m_notice.text(); }

private:
    // The window's list, strip and menu item: the commands read the rows when the listing is done.
    UnseenLibraryHost m_list;
    LastNotice m_notice;
    VirtualClock m_clock;
    // Never set: each command lists once and does not cancel.
    const std::atomic<bool> m_quitting{false};
    HttpClient m_http;
    ScoreLibrary m_library;
};

int runLibrary(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<CliArguments> args =
        CliArguments::parse(words, {"--search", "--sort", "--server"}, {}, error);
    // library takes no positional words; its search text comes only from --search.
    if (!args || !args->positionals().empty()) {
        err << "tastoria-cli library: " << (args ? "no file is given to this command" : error)
            << "\n";
        return kExitUsage;
    }
    const std::optional<LibrarySortStyle> style =
        sortStyleNamed(args->value("--sort").value_or("none"));
    if (!style) {
        err << "tastoria-cli library: --sort takes none, asc or desc\n";
        return kExitUsage;
    }

    // The search text is converted to GBK, the encoding the rows hold.
    ListedLibrary listed(scoreServerAddress(*args), *style,
                         utf8ToGbk(args->value("--search").value_or("")));
    // One tab-separated line per row in the library's order, each field converted from GBK; the
    // count message is the last line.
    for (const LibraryRow& row : listed.library().rows()) {
        out << gbkToUtf8(row.checksum) << '\t' << gbkToUtf8(row.name) << '\t'
            << gbkToUtf8(row.author) << '\t' << gbkToUtf8(row.state) << '\t'
            << gbkToUtf8(row.category) << '\n';
    }
    out << gbkToUtf8(listed.countMessage()) << '\n';
    out.flush();
    return out ? kExitOk : kExitFailure;
}

int runDownload(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<CliArguments> args = CliArguments::parse(words, {"--server"}, {}, error);
    // Exactly one positional word, the checksum, as the library command prints it.
    if (!args || args->positionals().size() != 1) {
        err << "tastoria-cli download: " << (args ? "give the checksum of one row" : error) << "\n";
        return kExitUsage;
    }
    // The checksum is matched in GBK. Only a row in state 网络 qualifies, and the first match is
    // taken.
    const std::string checksum = utf8ToGbk(args->positionals()[0]);
    ListedLibrary listed(scoreServerAddress(*args), LibrarySortStyle::None, {});
    std::optional<LibraryRow> wanted;
    for (const LibraryRow& row : listed.library().rows()) {
        if (row.checksum == checksum && row.state == gbk("网络")) {
            wanted = row;
            break;
        }
    }
    // The download reports through a callback; the promise turns that into a wait on the future,
    // so the command returns only once the result has arrived.
    std::promise<RowDownloadResult> ended;
    if (!wanted || !listed.library().downloadRow(
                       wanted->id, [&ended](const auto& result) { ended.set_value(result); })) {
        err << "tastoria-cli download: the score server lists no score with this checksum that "
               "is not in vkb/ already\n";
        // 下载失败 is printed here too, so standard output ends the same way for a missing row and for
        // a failed download.
        out << "下载失败\n";
        return kExitFailure;
    }
    const RowDownloadResult result = ended.get_future().get();
    out << (result.downloaded ? result.file : std::string("下载失败")) << "\n";
    out.flush();
    // Success needs a downloaded file and a successful write of its path.
    return result.downloaded && out ? kExitOk : kExitFailure;
}

const CommandRegistration registration{{
    "library",
    "[--search TEXT] [--sort none|asc|desc] [--server URL]",
    "list the score library of the data directory and its score server",
    std::string(
        "Runs the score library's listing on the data directory's vkb/ folder ($TASTORIA_HOME\n"
        "when set, as the program), then on the score server's list when a server is set, and\n"
        "prints one line per row in the list's order: MD5<TAB>name<TAB>author<TAB>state<TAB>\n"
        "category, then the count message. The server's scores that are not in vkb/ follow the\n"
        "local ones with the state 网络. --search keeps the scores whose name followed by the\n"
        "author holds TEXT (letter case ignored); --sort orders the rows by their checksum,\n"
        "ascending or descending. Nothing is written.\n") +
        kServerOptionHelp,
    runLibrary,
}};

const CommandRegistration downloadRegistration{{
    "download",
    "CHECKSUM [--server URL]",
    "download a score of the score server into the data directory's vkb/",
    std::string(
        "Lists the library as the library command does and downloads the 网络 row whose MD5 is\n"
        "CHECKSUM into vkb/ as the window does: stored under its name, or its name followed by\n"
        "1, 2 … when that file exists, with the row's category added to a file that has none.\n"
        "Prints the path of the file written, or 下载失败 (exit status 1) when no such row is\n"
        "listed or it cannot be downloaded.\n") +
        kServerOptionHelp,
    runDownload,
}};

} // namespace
} // namespace tastoria::cli
