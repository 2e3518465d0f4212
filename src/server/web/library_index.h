#pragma once

#include "server/stores/score_store.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The published scores as the library page searches, filters, sorts and pages them. An index is
// built once for a version of the store and then only read, by any number of threads: a query
// over 10,000 scores walks one prepared order and compares folded text, without the store.
namespace tastoria::server::web {

struct LibraryEntry {
    std::string checksum;
    std::string name;     // UTF-8
    std::string author;   // UTF-8
    std::string category; // UTF-8
    std::int64_t publishedMs = 0;
};

enum class LibrarySort { Newest, Name, Author };

struct LibraryQuery {
    std::string text;     // UTF-8; every word must be in the name or the author, any letter case
    std::string category; // UTF-8; empty for all
    LibrarySort sort = LibrarySort::Newest;
    std::size_t page = 1; // from 1; beyond the last page gives the last
};

struct LibraryResult {
    std::vector<const LibraryEntry*> rows; // the page's, at most kPageSize
    std::size_t matched = 0;               // over all pages
    std::size_t page = 1;
    std::size_t pages = 1; // at least 1, also for no match
};

class LibraryIndex {
public:
    static constexpr std::size_t kPageSize = 50;

    // Scores as the store lists them, newest first.
    explicit LibraryIndex(const std::vector<StoredScore>& published);

    LibraryResult find(const LibraryQuery& query) const;
    std::size_t size() const { return m_entries.size(); }
    // How many scores a category holds (UTF-8).
    std::size_t countIn(std::string_view category) const;

private:
    std::vector<LibraryEntry> m_entries; // newest first
    std::vector<std::string> m_folded;   // name and author of each entry, ASCII letters lowered
    // Entry positions by name and by author: GBK byte order, which puts the common characters in
    // the order of their reading, as the program's own list sorts.
    std::vector<std::size_t> m_byName;
    std::vector<std::size_t> m_byAuthor;
    std::map<std::string, std::size_t, std::less<>> m_countByCategory;
};

// ASCII letters lowered, other bytes kept: the search's letter case.
std::string foldedForSearch(std::string_view utf8);

} // namespace tastoria::server::web
