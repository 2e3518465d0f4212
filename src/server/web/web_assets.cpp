/*
 * Loads every served file into a map keyed by its path below the folder, each with a content type,
 * a hash of its bytes as version, and shared bytes. addressOf builds the versioned /static/
 * addresses the pages use, and reply answers requests from the same map. The constructor fills the
 * map before it works out the addresses, so the address of any file that was left out is empty.
 */
#include "server/web/web_assets.h"

#include "server/web/html_writer.h"
#include "text/file_bytes.h"

#include <cstdint>
#include <filesystem>

namespace tastoria::server::web {

namespace {

// A 64-bit FNV-1a hash in hexadecimal: enough to tell two versions of a file apart.
std::string versionOf(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(16, '0');
    // The sixteen digits are written from the last position back, four bits at a time, so the most
    // significant digit comes first.
    for (int i = 15; i >= 0; --i, hash >>= 4) {
        text[static_cast<std::size_t>(i)] = kHex[hash & 0xF];
    }
    return text;
}

std::string contentTypeOf(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    // Only these extensions are served. A file of any other extension gets an empty type and is
    // not added.
    if (extension == ".js") {
        return "text/javascript; charset=utf-8";
    }
    if (extension == ".css") {
        return "text/css; charset=utf-8";
    }
    if (extension == ".txt" || extension == ".md") {
        return "text/plain; charset=utf-8";
    }
    return {};
}

} // namespace

WebAssets::WebAssets(const std::string& folder, const std::string& soundFontPath) {
    std::error_code error;
    // The error-code overloads end the walk at the first error instead of throwing; the files read
    // before it stay.
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error)) {
            continue;
        }
        std::string type = contentTypeOf(it->path());
        std::optional<std::string> bytes = readFileBytes(it->path().string());
        if (!type.empty() && bytes) {
            add(it->path().lexically_relative(folder).generic_string(), std::move(type),
                std::move(*bytes));
        }
    }
    m_addresses.style = addressOf("tastoria.css");
    m_addresses.script = addressOf("tastoria.js");
    m_addresses.synthScript = addressOf("synth/js-synthesizer.min.js");
    m_addresses.synthWorklet = addressOf("synth/js-synthesizer.worklet.min.js");
    // The map is in path order and each match overwrites, so among several such files the last in
    // that order is named.
    for (const auto& [path, file] : m_files) {
        if (path.starts_with("synth/libfluidsynth-") && path.find("sndfile") == std::string::npos) {
            m_addresses.fluidsynth = addressOf(path);
        }
    }
    std::optional<std::string> soundFont =
        soundFontPath.empty() ? std::nullopt : readFileBytes(soundFontPath);
    // The SoundFont is added only when the synth's two scripts and its library are all present, so
    // hasPlayer is false whenever the player could not run.
    if (soundFont && !m_addresses.synthScript.empty() && !m_addresses.synthWorklet.empty() &&
        !m_addresses.fluidsynth.empty()) {
        add(kSoundFontPath, "application/octet-stream", std::move(*soundFont));
        m_addresses.soundFont = addressOf(kSoundFontPath);
    }
}

void WebAssets::add(const std::string& path, std::string contentType, std::string bytes) {
    std::string version = versionOf(bytes);
    m_files[path] = File{std::move(contentType), std::move(version),
                         std::make_shared<const std::string>(std::move(bytes))};
}

std::string WebAssets::addressOf(const std::string& path) const {
    auto file = m_files.find(path);
    if (file == m_files.end()) {
        return {};
    }
    std::string address = "/static/";
    // Each segment is percent-encoded and the slashes are kept: "synth/a b.js" gives
    // "/static/synth/a%20b.js" followed by "?v=" and its version.
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t slash = std::min(path.find('/', start), path.size());
        address += percentEncoded(path.substr(start, slash - start));
        address += slash < path.size() ? "/" : "";
        start = slash + 1;
    }
    return address + "?v=" + file->second.version;
}

HttpReply WebAssets::reply(const std::string& path, std::string_view query) const {
    auto file = m_files.find(path);
    if (file == m_files.end()) {
        return HttpReply::bytes(404, "text/plain; charset=utf-8", "404\n");
    }
    HttpReply reply = HttpReply::shared(200, file->second.contentType, file->second.bytes);
    // An address of another version names a file this server no longer has; what it has is
    // given, for the browser to ask again.
    reply.headers.emplace_back("Cache-Control", query == "v=" + file->second.version
                                                    ? "public, max-age=31536000, immutable"
                                                    : "no-cache");
    return reply;
}

} // namespace tastoria::server::web
