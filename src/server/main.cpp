// tastoria-server: a score server that a school, a club or a forum runs for its own players,
// with the update page and the online counter of their programs.
//
//   tastoria-server init DATA                      make a data folder
//   tastoria-server serve DATA [--port N] [--bind ADDR]
//   tastoria-server pending DATA                   scores waiting for review
//   tastoria-server approve|reject|remove DATA CHECKSUM...
//   tastoria-server import DATA FILE.vkb...        publish score files at once
//   tastoria-server publish DATA --version TEXT --number N --archive FILE.zip [--links FILE]
//   tastoria-server migrate DATA --store URL       copy a data folder into a database
// Every command takes --store URL (a PostgreSQL database) in place of DATA.
#include "server/commands/server_commands.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    return tastoria::server::runServerCommand(words, std::cout, std::cerr);
}
