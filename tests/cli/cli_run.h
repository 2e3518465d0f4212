#pragma once

// Runs the built tastoria-cli for the command-line tests. Header-only: the test programs glob
// *_test.cpp files.

#include "support/test_support.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace tastoria::test {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;

    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            result.push_back(line);
        }
        return result;
    }
};

// Runs the built tastoria-cli with the given arguments (quoted for the shell by the caller
// where needed) in the test's private data directory, with input on its standard input.
inline CliResult runCli(const std::string& arguments, const std::string& input = {}) {
    TempDir temp;
    writeFile(temp.file("in"), input);
    std::string command = std::string(TASTORIA_BIN_DIR) + "/tastoria-cli " + arguments + " >" +
                          temp.file("out") + " 2>" + temp.file("err") + " <" + temp.file("in");
    int status = std::system(command.c_str());
    CliResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(temp.file("out"));
    result.err = readFile(temp.file("err"));
    return result;
}

// The note-ons (ms, pitch) that a run of tastoria-cli trace printed, in order.
inline std::vector<std::pair<long long, int>> traceNoteOns(const CliResult& trace) {
    std::vector<std::pair<long long, int>> notes;
    for (const std::string& line : trace.lines()) {
        long long ms = 0;
        unsigned int packed = 0;
        if (std::sscanf(line.c_str(), "%lld %x", &ms, &packed) == 2 && (packed & 0xF0) == 0x90 &&
            (packed >> 16 & 0xFF) > 0) {
            notes.emplace_back(ms, static_cast<int>(packed >> 8 & 0xFF));
        }
    }
    return notes;
}

} // namespace tastoria::test
