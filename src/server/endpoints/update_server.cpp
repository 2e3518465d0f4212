/*
 * Serves the update page and the update archive from the release store's latest release, which is
 * asked for anew on every request. handlePage builds the page text through updatePage and
 * archivePathFor. handleArchive matches the requested name against that release's archive and
 * signature names. It keeps the archive bytes under a mutex and reads them from the store again
 * only when the latest release's id differs from the cached one.
 */
#include "server/endpoints/update_server.h"

#include "net/update_page.h"
#include "text/gbk.h"
#include "text/split.h"

namespace tastoria::server {
namespace {

constexpr const char* kPageType = "text/plain; charset=GBK";

const std::string& noReleaseText() {
    static const std::string text = gbk("还没有发布任何版本。");
    return text;
}

// The page while no release is published: a version that is no newer than any program's, and no
// archive. A server that answers is not a failed connection, so programs asking it stay quiet
// and their update tab says they are up to date.
const std::string& noReleasePage() {
    static const std::string page = gbk("[Update]\r\ndna=还没有发布任何版本\r\ndna1=0\r\n");
    return page;
}

HttpReply releasesUnavailable() {
    static const std::string text = gbk("服务器暂时无法读取版本信息，请稍后再试。");
    return HttpReply::unavailable(text);
}

} // namespace

UpdateServer::UpdateServer(ReleaseStore& store) : m_store(store) {}

void UpdateServer::install(EndpointRoutes& routes) {
    routes.add("GET", kUpdatePagePath, [this](const HttpRequest&) { return handlePage(); });
    routes.addFolder("GET", kArchiveFolder, [this](const HttpRequest&, const std::string& name) {
        return handleArchive(name);
    });
}

std::string UpdateServer::updatePage(const Release& release, std::string_view archiveUrl) {
    std::string page = "[Update]\r\ndna=" + release.version + "\r\ndna1=" + release.number +
                       "\r\nrd2=" + std::string(archiveUrl) + "\r\n";
    // The banner's name and id lists are joined in the same order, so caption i pairs with target
    // i.
    if (!release.links.captions.empty()) {
        page += "[gg]\r\nname=" + joinText(release.links.captions, "|") +
                "\r\nid=" + joinText(release.links.targets, "|") + "\r\n";
    }
    return page;
}

std::string UpdateServer::archivePathFor(std::string_view archiveName) {
    return std::string(kArchiveFolder) + std::string(archiveName);
}

HttpReply UpdateServer::handlePage() {
    StoreAnswer<std::optional<Release>> release = m_store.latest();
    if (release.unavailable) {
        return releasesUnavailable();
    }
    if (!release.value) {
        return HttpReply::bytes(200, kPageType, noReleasePage());
    }
    return HttpReply::bytes(200, kPageType,
                            updatePage(*release.value, archivePathFor(release.value->archiveName)));
}

HttpReply UpdateServer::handleArchive(const std::string& name) {
    StoreAnswer<std::optional<Release>> release = m_store.latest();
    if (release.unavailable) {
        return releasesUnavailable();
    }
    // The signature is answered before the archive check because its name is the archive name plus
    // the suffix and would fail the equality below. A release with an empty signature falls
    // through to 404.
    if (release.value && !release.value->signature.empty() &&
        name == release.value->archiveName + std::string(kSignatureSuffix)) {
        return HttpReply::bytes(200, "text/plain; charset=utf-8", release.value->signature);
    }
    if (!release.value || name != release.value->archiveName) {
        return HttpReply::text(404, noReleaseText());
    }
    // The lock is held across the store read, so requests that arrive together for a new release
    // read its archive once while other archive requests wait.
    std::lock_guard lock(m_cacheMutex);
    // m_cachedRelease starts at -1, so the first request reads the archive unless the latest
    // release's id is -1.
    if (m_cachedRelease != release.value->id) {
        StoreAnswer<std::optional<std::string>> archive = m_store.archive(release.value->id);
        if (archive.unavailable) {
            return releasesUnavailable();
        }
        // A missing archive leaves the cache as it was, so the next request asks the store again.
        if (!archive.value) {
            return HttpReply::text(404, noReleaseText());
        }
        m_cachedArchive = std::make_shared<const std::string>(std::move(*archive.value));
        m_cachedRelease = release.value->id;
    }
    // The reply holds its own reference to the bytes, so they stay valid after a newer release
    // replaces the cache.
    return HttpReply::shared(200, "application/zip", m_cachedArchive);
}

} // namespace tastoria::server
