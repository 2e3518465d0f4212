/*
 * Builds, from the published list, one entry per score with UTF-8 texts, a folded name-and-author
 * string per entry, two orders by GBK name and by author, and per-category counts. find then
 * filters the chosen order by category and words and cuts one page from the matches. Nothing
 * changes after construction, so find and countIn only read.
 */
#include "server/web/library_index.h"

#include "text/gbk.h"

#include <algorithm>
#include <numeric>

namespace tastoria::server::web {

namespace {

// Splits on ASCII whitespace, skips empty runs and folds each word the way the entries are folded:
// "  Moon\tBACH" gives "moon" and "bach".
std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of(" \t\r\n\f\v", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (end > start) {
            words.push_back(foldedForSearch(text.substr(start, end - start)));
        }
        start = end + 1;
    }
    return words;
}

} // namespace

std::string foldedForSearch(std::string_view utf8) {
    std::string folded(utf8);
    for (char& c : folded) {
        // Only A to Z change. Bytes of non-ASCII UTF-8 characters are all at or above 0x80 and are
        // kept, so such text matches only byte for byte.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

LibraryIndex::LibraryIndex(const std::vector<StoredScore>& published) {
    m_entries.reserve(published.size());
    m_folded.reserve(published.size());
    for (const StoredScore& score : published) {
        // The publication time falls back to the upload time when a score has none.
        LibraryEntry entry{score.fileName.checksum, gbkToUtf8(score.fileName.name),
                           gbkToUtf8(score.fileName.author), gbkToUtf8(score.fileName.category),
                           score.publishedMs.value_or(score.uploadedMs)};
        // A separator no word holds, so a word never matches across name and author.
        m_folded.push_back(foldedForSearch(entry.name) + '\n' + foldedForSearch(entry.author));
        ++m_countByCategory[entry.category];
        m_entries.push_back(std::move(entry));
    }
    auto orderBy = [&](const std::string ServerFileName::*part) {
        std::vector<std::size_t> order(published.size());
        std::iota(order.begin(), order.end(), 0);
        // Sorts over the GBK parts of the store's list, not the UTF-8 entries. The stable sort
        // keeps equal names in the list's newest-first order.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return published[a].fileName.*part < published[b].fileName.*part;
        });
        return order;
    };
    m_byName = orderBy(&ServerFileName::name);
    m_byAuthor = orderBy(&ServerFileName::author);
}

LibraryResult LibraryIndex::find(const LibraryQuery& query) const {
    const std::vector<std::string> words = wordsOf(query.text);
    auto matches = [&](std::size_t i) {
        if (!query.category.empty() && m_entries[i].category != query.category) {
            return false;
        }
        // With no words all_of is true, so an empty search matches every entry of the category.
        return std::all_of(words.begin(), words.end(), [&](const std::string& word) {
            return m_folded[i].find(word) != std::string::npos;
        });
    };
    LibraryResult result;
    std::vector<std::size_t> found;
    found.reserve(m_entries.size());
    auto collect = [&](std::size_t i) {
        if (matches(i)) {
            found.push_back(i);
        }
    };
    switch (query.sort) {
    case LibrarySort::Newest:
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            collect(i);
        }
        break;
    case LibrarySort::Name:
        std::for_each(m_byName.begin(), m_byName.end(), collect);
        break;
    case LibrarySort::Author:
        std::for_each(m_byAuthor.begin(), m_byAuthor.end(), collect);
        break;
    }
    result.matched = found.size();
    // Pages round up and never drop below one, and the asked page is clamped: 120 matches give 3
    // pages, and page 5 reads as page 3 and shows matches 100 to 119. No match gives page 1 of 1
    // with no rows.
    result.pages = std::max<std::size_t>(1, (found.size() + kPageSize - 1) / kPageSize);
    result.page = std::clamp<std::size_t>(query.page, 1, result.pages);
    const std::size_t start = (result.page - 1) * kPageSize;
    const std::size_t end = std::min(found.size(), start + kPageSize);
    for (std::size_t i = start; i < end; ++i) {
        result.rows.push_back(&m_entries[found[i]]);
    }
    return result;
}

std::size_t LibraryIndex::countIn(std::string_view category) const {
    // The map's transparent comparator lets a string_view look up without building a string.
    auto count = m_countByCategory.find(category);
    return count == m_countByCategory.end() ? 0 : count->second;
}

} // namespace tastoria::server::web
