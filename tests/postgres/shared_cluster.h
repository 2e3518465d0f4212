#pragma once

// The one PostgreSQL cluster of this test program, started on first use and stopped at exit;
// each test takes a fresh database of it.

#include "server/postgres_cluster.h"

#include <gtest/gtest.h>
#include <string>

namespace tastoria::server::test {

inline PostgresCluster& sharedCluster() {
    static PostgresCluster cluster;
    return cluster;
}

// The URL of a new, empty database owned by the store's user; empty (and the test failed) when
// there is none.
inline std::string freshDatabase() {
    static int made = 0;
    PostgresCluster& cluster = sharedCluster();
    std::string url;
    if (cluster.error().empty()) {
        url = cluster.createDatabase("scores_" + std::to_string(++made));
    }
    EXPECT_FALSE(url.empty()) << cluster.error();
    return url;
}

} // namespace tastoria::server::test
