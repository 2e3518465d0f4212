#pragma once

#include "server/http/http_exchange.h"
#include "server/web/web_pages.h"

#include <map>
#include <memory>
#include <string>

// The files the pages load: the style sheet, the page script, the in-page synth and its
// licences (resources/web), and the General MIDI SoundFont the player sounds with. They are read
// once when the server starts and served from memory under /static/. Every address the pages
// name carries the file's version ("?v=" and a hash of its bytes), so a browser keeps the file
// for a year without asking again, and a new version has a new address.
namespace tastoria::server::web {

class WebAssets {
public:
    // Reads the files of folder and its sub-folders, and the SoundFont at soundFontPath (none
    // when empty or unreadable: the pages then offer no player). A file that cannot be read is
    // left out.
    WebAssets(const std::string& folder, const std::string& soundFontPath);

    const AssetAddresses& addresses() const { return m_addresses; }
    bool hasPlayer() const { return !m_addresses.soundFont.empty(); }

    // The reply to GET /static/<path>?<query>; 404 for a file it does not have.
    HttpReply reply(const std::string& path, std::string_view query) const;

    static constexpr const char* kSoundFontPath = "soundfont.sf2";

private:
    struct File {
        std::string contentType;
        std::string version;
        std::shared_ptr<const std::string> bytes;
    };
    void add(const std::string& path, std::string contentType, std::string bytes);
    std::string addressOf(const std::string& path) const;

    std::map<std::string, File> m_files; // by path below /static/
    AssetAddresses m_addresses;
};

} // namespace tastoria::server::web
