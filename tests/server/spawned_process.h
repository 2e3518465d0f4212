#pragma once

// Starting a program as the server's tests and benches do: standard output to a pipe the caller
// reads, standard error to a file. Header-only: the test programs glob *_test.cpp files.

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace tastoria::server::test {

struct SpawnedProcess {
    pid_t pid = -1;
    int output = -1; // the reading end of its standard output; the caller closes it
};

// Starts argv[0] (looked up on PATH when it has no slash) with arguments argv.
inline SpawnedProcess spawnProcess(std::vector<std::string> argv, const std::string& errorFile) {
    std::vector<char*> words;
    for (std::string& word : argv) {
        words.push_back(word.data());
    }
    words.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return {};
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, STDERR_FILENO);
        ::execvp(words[0], words.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid < 0) {
        ::close(out[0]);
        return {};
    }
    return {pid, out[0]};
}

} // namespace tastoria::server::test
