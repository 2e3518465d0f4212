#pragma once

#include "library/score_library_host.h"

namespace tastoria::bench {

// The score list of a bench: it only counts the rows it is given.
class CountingList : public ScoreLibraryHost {
public:
    void rowsCleared() override { rows = 0; }
    void rowsPlaced(std::vector<PlacedRow> placed) override { rows += placed.size(); }
    void rowRemoved(std::uint64_t) override {}
    void rowChanged(LibraryRow) override {}
    void rowSelected(std::uint64_t) override {}
    void afterChanges(std::function<void()> work) override { work(); }
    void setRefreshEnabled(bool) override {}
    void showStatus(std::string) override {}
    void hideStatus() override {}

    std::size_t rows = 0;
};

} // namespace tastoria::bench
