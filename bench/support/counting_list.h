#pragma once

#include "library/score_library_host.h"

namespace tastoria::bench {

// The score list of a bench: it only counts the rows it is given.
class CountingList : public UnseenLibraryHost {
public:
    void rowsCleared() override { rows = 0; }
    void rowsPlaced(std::vector<PlacedRow> placed) override { rows += placed.size(); }

    std::size_t rows = 0;
};

} // namespace tastoria::bench
