#pragma once

#include "text/private_folder.h"

#include <string>

namespace tastoria::test {

// The program's private temporary folder, for a test: one that cannot be made throws instead of
// leaving the test to write elsewhere.
class TempDir {
public:
    TempDir();

    const std::string& path() const { return m_folder.path(); }
    std::string file(const std::string& name) const { return m_folder.file(name); }

private:
    PrivateFolder m_folder;
};

// Sets an environment variable for the lifetime of the object, then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    bool m_had = false;
    std::string m_old;
};

// Writes bytes to a file (test fixtures), overwriting it.
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

// Path of a committed fixture in tests/data.
std::string dataFile(const std::string& name);

} // namespace tastoria::test
