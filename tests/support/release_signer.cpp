/*
 * Implements ReleaseSigner by running the minisign program as a child process. The constructor
 * makes the key pair, sign writes a signature file and reads it back, and the key getters read the
 * public key file. runMinisign spawns minisign with its standard streams on /dev/null and waits
 * for it to end. A failure to start, a failed wait or an abnormal exit all return -1.
 */
#include "support/release_signer.h"

#include "support/test_support.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

// The current environment, passed to minisign unchanged.
extern char** environ;

namespace tastoria::test {

int runMinisign(const std::vector<std::string>& arguments) {
    // The TASTORIA_MINISIGN macro becomes argv[0], the path that posix_spawn runs.
    std::vector<std::string> words{TASTORIA_MINISIGN};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings in words, so words must outlive the spawn; both live until the
    // function returns.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    for (int fd : {0, 1, 2}) {
        // Standard input comes from /dev/null so minisign can never wait on a terminal; its output
        // and errors are thrown away.
        posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    // Retries the wait when a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    // A child killed by a signal counts as -1, the same as a failed start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ReleaseSigner::ReleaseSigner(const std::string& folder, const std::string& name)
    : m_publicKey(folder + "/" + name + ".pub"), m_secretKey(folder + "/" + name + ".key") {
    // -W leaves the secret key without a password, so signing later needs none.
    if (runMinisign({"-G", "-W", "-p", m_publicKey, "-s", m_secretKey}) != 0) {
        throw std::runtime_error("minisign -G could not make a key pair in " + folder);
    }
}

std::string ReleaseSigner::publicKey() const {
    return readFile(m_publicKey);
}

std::string ReleaseSigner::keyId() const {
    const std::string key = publicKey();
    const std::string marker = "minisign public key ";
    // The id is the rest of the marker's line in the public key file's comment.
    const std::size_t start = key.find(marker) + marker.size();
    return key.substr(start, key.find('\n', start) - start);
}

std::string ReleaseSigner::sign(const std::string& file, bool legacy,
                                const std::string& trustedComment,
                                const std::string& signaturePath) const {
    const std::string target = signaturePath.empty() ? file + ".minisig" : signaturePath;
    std::vector<std::string> arguments{"-S", "-s", m_secretKey, "-m", file, "-x", target};
    if (legacy) {
        // -l selects the legacy signature, which is not prehashed.
        arguments.emplace_back("-l");
    }
    if (!trustedComment.empty()) {
        arguments.insert(arguments.end(), {"-t", trustedComment});
    }
    if (runMinisign(arguments) != 0) {
        throw std::runtime_error("minisign -S could not sign " + file);
    }
    // The signature is read back from the place minisign wrote it.
    return readFile(target);
}

} // namespace tastoria::test
