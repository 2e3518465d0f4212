// tastoria-cli library: the score library's listing, as the window runs it, printed.
#include "base/paths.h"
#include "cli/cli_arguments.h"
#include "cli/command_registry.h"
#include "library/score_library.h"
#include "score/virtual_clock.h"
#include "text/gbk.h"

#include <ostream>

namespace tastoria::cli {
namespace {

// The window's list, strip and menu item: the command reads the rows when the listing is done.
class UnseenList : public ScoreLibraryHost {
public:
    void rowsCleared() override {}
    void rowsPlaced(std::vector<PlacedRow>) override {}
    void rowRemoved(std::uint64_t) override {}
    void rowChanged(LibraryRow) override {}
    void rowSelected(std::uint64_t) override {}
    void afterChanges(std::function<void()> work) override { work(); }
    void setRefreshEnabled(bool) override {}
    void showStatus(std::string) override {}
    void hideStatus() override {}
};

class LastNotice : public Notifier {
public:
    void show(std::string_view text, int) override { m_text = text; }
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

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

int runLibrary(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<CliArguments> args =
        CliArguments::parse(words, {"--search", "--sort"}, {}, error);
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

    UnseenList list;
    LastNotice notice;
    VirtualClock clock;
    const std::atomic<bool> quitting{false};
    ScoreLibrary library({list, notice, clock, quitting}, dataPath("vkb"));
    library.setSortStyle(*style);
    const std::string search = utf8ToGbk(args->value("--search").value_or(""));
    if (!library.search(search)) {
        library.refresh();
    }
    library.waitForListing();

    for (const LibraryRow& row : library.rows()) {
        out << row.checksum << '\t' << gbkToUtf8(row.name) << '\t' << gbkToUtf8(row.author) << '\t'
            << gbkToUtf8(row.state) << '\t' << gbkToUtf8(row.category) << '\n';
    }
    out << gbkToUtf8(notice.text()) << '\n';
    out.flush();
    return out ? kExitOk : kExitFailure;
}

const CommandRegistration registration{{
    "library",
    "[--search TEXT] [--sort none|asc|desc]",
    "list the score library of the data directory",
    "Runs the score library's listing on the data directory's vkb/ folder ($TASTORIA_HOME\n"
    "when set, as the program) and prints one line per row in the list's order:\n"
    "MD5<TAB>name<TAB>author<TAB>state<TAB>category, then the count message. --search keeps\n"
    "the scores whose name followed by the author holds TEXT (letter case ignored); --sort\n"
    "orders the rows by their checksum, ascending or descending. Nothing is written.\n",
    runLibrary,
}};

} // namespace
} // namespace tastoria::cli
