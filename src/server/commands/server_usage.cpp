/*
 * Holds the whole help text of tastoria-server as one string and writes it to a given stream.
 * runServerCommand sends it to out with kExitOk when help is asked for, and to err with kExitUsage
 * for an empty or unknown command. pending, publish and serve also print it to err when words are
 * left over or publish lacks a required option.
 */
#include "server/commands/server_usage.h"

#include <ostream>

namespace tastoria::server {

namespace {

constexpr const char* kUsage =
    "usage: tastoria-server init [DATA | --store URL]\n"
    "       tastoria-server serve [DATA | --store URL] [--port N] [--bind ADDR] [LIMITS]\n"
    "       tastoria-server pending [DATA | --store URL]\n"
    "       tastoria-server approve [DATA | --store URL] CHECKSUM...\n"
    "       tastoria-server reject [DATA | --store URL] CHECKSUM...\n"
    "       tastoria-server remove [DATA | --store URL] CHECKSUM...\n"
    "       tastoria-server import [DATA | --store URL] FILE.vkb...\n"
    "       tastoria-server migrate DATA [--store URL]\n"
    "       tastoria-server publish [DATA | --store URL] --version TEXT --number N\n"
    "                               --archive FILE.zip --signature FILE.zip.minisig\n"
    "                               [--links FILE]\n"
    "\n"
    "A score server for Tastoria. DATA is the folder of its database (init makes it). Servers\n"
    "on several machines share one library when they use one PostgreSQL database instead:\n"
    "URL is postgresql://USER@HOST[:PORT]/DATABASE (init --store makes the tables). A command\n"
    "given neither uses the store in TASTORIA_SERVER_STORE.\n"
    "serve listens on 127.0.0.1 port 8480 unless told otherwise (--port 0: any free port)\n"
    "and stops on SIGTERM or Ctrl-C. Uploads wait for review: pending lists them, approve\n"
    "publishes them, reject drops them. import publishes score files at once, each named by\n"
    "its file name; remove takes a score out of the library. migrate copies the scores of\n"
    "DATA that the database lacks into it, with their state and times, then its releases and\n"
    "the counter's visitors of the last day; after an interruption it copies the rest. It ends\n"
    "with the counts of both.\n"
    "\n"
    "The same server offers updates and counts the users online. publish stores a release,\n"
    "which serve then offers on its update page: TEXT is what users are told, N the version\n"
    "number their programs compare with their own (they take the update when N is larger),\n"
    "FILE.zip the portable release archive of scripts/make-release.sh, and FILE.zip.minisig\n"
    "its signature, made on your own machine with minisign -Sm FILE.zip (the programs install\n"
    "only archives signed by a key their build trusts; the server never needs the secret key).\n"
    "The signature is served beside the archive, at its address + .minisig. The links file\n"
    "gives the link banner of the programs' bottom line, one link a line: an http or https\n"
    "address, blanks, its caption. The archive of an earlier release is no longer offered.\n"
    "\n"
    "Options:\n"
    "  --store URL  the PostgreSQL database of the scores, the releases and the counter,\n"
    "               instead of a data folder\n"
    "  --port N     the TCP port serve listens on (8480; 0 picks a free one and prints it)\n"
    "  --bind ADDR  the address serve listens on (127.0.0.1; 0.0.0.0 for every interface)\n"
    "  --version TEXT, --number N, --archive FILE.zip, --signature FILE.zip.minisig,\n"
    "  --links FILE   the release publish stores (--links is optional)\n"
    "\n"
    "Limits of serve:\n"
    "  --header-timeout S     a request's whole header block, and a new connection's first\n"
    "                         byte (10)\n"
    "  --body-timeout S       a request's whole body, and sending a whole reply (60)\n"
    "  --idle-timeout S       a kept-alive connection's wait for its next request (5)\n"
    "  --max-connections N    open connections; more are closed at once (1024)\n"
    "  --max-per-address N    open connections of one client address (64; 0: no cap, for a\n"
    "                         server behind a reverse proxy that caps them itself)\n"
    "  --trusted-proxy ADDR   a reverse proxy's address (repeatable): a request from it is\n"
    "                         the client's that its X-Forwarded-For names, for the limits per\n"
    "                         client and the log; from anyone else, that header is ignored\n"
    "Times are seconds, fractions allowed. Fixed: request line 4096 bytes (414), 100 header\n"
    "lines of 16384 bytes in all (431), request body 1 MB + 64 KB (413). Range requests get\n"
    "the whole reply.\n"
    "\n"
    "Environment:\n"
    "  TASTORIA_SERVER_STORE  the store of a command that names none: a URL or a folder\n"
    "  PGPASSFILE             the database password file (default ~/.pgpass); a password in\n"
    "                         the URL works too, but is seen by every user of the machine\n"
    "\n"
    "Files:\n"
    "  DATA/scores.db        every score with its name parts, checksum, state and bytes, the\n"
    "                        releases with the latest archive, the online counter's visitors\n"
    "                        (SQLite, WAL mode: scores.db-wal and scores.db-shm beside it)\n"
    "  DATA/serve.lock       held while serve runs, so a second serve is refused\n"
    "  FILE.vkb              read by import; never changed\n"
    "  FILE.zip, FILE.zip.minisig, links FILE\n"
    "                        read by publish; never changed\n"
    "  standard error        one line per request while serving\n";

} // namespace

// Writes the text as it is, with nothing added before or after and no flush. The caller's stream
// decides when it appears, and the caller chooses both the stream and the exit status that go with
// it.
void printServerUsage(std::ostream& to) {
    to << kUsage;
}

} // namespace tastoria::server
