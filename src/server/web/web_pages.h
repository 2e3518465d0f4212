#pragma once

#include "server/stores/score_store.h"
#include "server/web/library_index.h"
#include "server/web/web_texts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The web pages as HTML, from what they show: pure functions of their arguments, every text
// from an upload, an import or a request written escaped (see HtmlWriter). All text is UTF-8.
// Every page works without script; the script file adds search as you type and the player.
namespace tastoria::server::web {

// The addresses of the files every page or the player loads, each with its version in it.
struct AssetAddresses {
    std::string style;
    std::string script;
    std::string synthScript;
    std::string synthWorklet;
    std::string fluidsynth;
    std::string soundFont;
};

// What every page shows around its content.
struct PageFrame {
    Language language = Language::Chinese;
    std::optional<std::string> moderator; // the signed-in moderator's name
    std::string csrfToken;                // carried by every form of the page
    const AssetAddresses* assets = nullptr;
};

struct Notice {
    std::string text;
    bool good = false;
};

std::string libraryPage(const PageFrame& frame, const LibraryQuery& query,
                        const LibraryResult& result, const LibraryIndex& index);

struct ScoreView {
    std::string checksum;
    std::string name;
    std::string author;
    std::string category; // the Chinese name
    std::string text;     // the key-name text, line breaks as "\n"
    std::int64_t uploadedMs = 0;
    std::optional<std::int64_t> publishedMs; // none while it waits for review
};

std::string scorePage(const PageFrame& frame, const ScoreView& score,
                      const std::optional<Notice>& notice);

struct UploadFields {
    std::string name;
    std::string author;
    std::string category; // the Chinese name; empty for the first
    std::string text;
};

std::string uploadPage(const PageFrame& frame, const UploadFields& fields,
                       const std::optional<Notice>& notice);

std::string signInPage(const PageFrame& frame, const std::string& name,
                       const std::optional<Notice>& notice);

struct ReviewLogLine {
    std::int64_t ms = 0;
    std::string moderator;
    ReviewAction action = ReviewAction::Approve;
    std::string checksum;
    std::string name;
    std::string author;
};

std::string reviewPage(const PageFrame& frame, const std::vector<ScoreView>& pending,
                       const std::vector<ReviewLogLine>& log, const std::optional<Notice>& notice);

// A page that only says something: no such score, an expired form, a store out of reach.
std::string messagePage(const PageFrame& frame, std::string_view title, std::string_view text);

// The address of the library page for a query, the page number included when it is not the
// first: "/?q=%E6%9C%88&sort=name&page=2".
std::string libraryAddress(const LibraryQuery& query);

} // namespace tastoria::server::web
