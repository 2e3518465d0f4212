#include "server/stores/store_location.h"

#include <gtest/gtest.h>

namespace tastoria::server {
namespace {

TEST(StoreLocation, TellsADatabaseFromAFolderAndNeverShowsAPassword) {
    struct Case {
        std::string text;
        bool database;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"/srv/scores", false, "/srv/scores"},
        {"postgresql://tastoria:s3cret@db.example:5433/scores", true,
         "postgresql://tastoria@db.example:5433/scores"},
        {"postgres://tastoria@db.example/scores?password=s3cret&sslmode=require", true,
         "postgresql://tastoria@db.example/scores"},
        {"postgresql://tastoria:s3cret%40x@[::1]/scores", true,
         "postgresql://tastoria@[::1]/scores"},
        {"postgresql://db.example/scores", true, "postgresql://db.example/scores"},
        {"postgresql://tastoria:s3cret@db.example:5432/scores?bogus=1", true,
         "(a database URL that cannot be read)"},
    };
    for (const Case& c : cases) {
        StoreLocation location(c.text);
        EXPECT_EQ(location.isDatabase(), c.database) << c.text;
        EXPECT_EQ(location.shown(), c.shown) << c.text;
        EXPECT_EQ(location.shown().find("s3cret"), std::string::npos);
    }
}

} // namespace
} // namespace tastoria::server
