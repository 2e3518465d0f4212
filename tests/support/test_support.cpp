/*
 * Support for the test programs: TempDir refuses to exist without its PrivateFolder, ScopedEnv
 * sets an environment variable and restores the previous state, and helpers write, read and locate
 * fixture files byte for byte. A global Google Test environment points the program's home, runtime
 * and XDG folders into one TempDir before any test runs.
 */
#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

namespace tastoria::test {

TempDir::TempDir() {
    if (!m_folder.made()) {
        throw std::runtime_error("cannot make a temporary folder");
    }
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    // A null from getenv means the variable is unset. m_had records this so the destructor can
    // tell unset apart from set to an empty value.
    if (const char* old = std::getenv(name)) {
        m_had = true;
        m_old = old;
    }
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (m_had) {
        ::setenv(m_name.c_str(), m_old.c_str(), 1);
    } else {
        ::unsetenv(m_name.c_str());
    }
}

void writeFile(const std::string& path, const std::string& bytes) {
    // Binary mode keeps CR LF bytes as given, and trunc makes a shorter fixture replace a longer
    // one whole.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string dataFile(const std::string& name) {
    return std::string(TASTORIA_TEST_DATA) + "/" + name;
}

namespace {

// Every test program runs with its data directory, runtime folder and desktop folders (where the
// program registers its score-file type) in a private temporary folder, so no test touches the
// user's files or the desktop's.
class PrivateHome : public ::testing::Environment {
public:
    void SetUp() override {
        m_home = std::make_unique<TempDir>();
        ::setenv("TASTORIA_HOME", m_home->path().c_str(), 1);
        std::string runtime = m_home->path() + "/runtime";
        std::filesystem::create_directories(runtime);
        // The runtime folder gets owner-only permissions, as the XDG base directory rules require
        // of it.
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_home->path() + "/xdg-data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_home->path() + "/xdg-config").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (m_home->path() + "/xdg-system").c_str(), 1);
    }
    void TearDown() override { m_home.reset(); }

private:
    std::unique_ptr<TempDir> m_home;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new PrivateHome);

} // namespace
} // namespace tastoria::test
