/*
 * Carries out the upload page's steps. check validates the request locally, startBuilding reports
 * that the file is being built, and send asks the server's two check pages for the file's checksum
 * before it posts the multipart form. formBody builds that form and headerBlock builds its
 * headers. Every stop shows a warning box through stop(), and a failed server step also resets
 * progress to 0 with an empty status. The calls go in order: check, startBuilding, building the
 * file, then send.
 */
#include "library/score_upload.h"

#include "net/url_parts.h"
#include "text/gbk.h"

namespace tastoria {
namespace {

// Two more hyphens than the boundary parameter of the Content-Type line.
constexpr std::string_view kDelimiter = "-----------------------------7d99c331d00c4";

std::string warningTitle() {
    return gbk("警告");
}

std::string formField(std::string_view name) {
    std::string field;
    field.append(kDelimiter).append("\r\n");
    field.append("Content-Disposition: form-data; name=\"").append(name).append("\"");
    return field;
}

// The host as the Host line names it: with the port when the address gives one.
std::string hostLineValue(std::string_view address) {
    std::string value = hostOf(address);
    const std::size_t start = address.find("://");
    const std::string_view authority =
        address.substr(start == std::string_view::npos ? 0 : start + 3);
    const std::string_view beforePath = authority.substr(0, authority.find('/'));
    if (beforePath.find(':') != std::string_view::npos) {
        value.append(":").append(std::to_string(portOf(address)));
    }
    return value;
}

} // namespace

ScoreUpload::ScoreUpload(UploadHost& host, ScoreServerClient server)
    : m_host(host), m_server(std::move(server)) {}

bool ScoreUpload::check(const UploadRequest& request) {
    // The server check comes first and shows its own box with its own title, not the warning title
    // that stop() uses.
    if (!m_server.configured()) {
        m_host.showMessage({gbk("还没有设置曲谱服务器，曲谱没有上传。请在 User.ini 的 [服务器] 一节"
                                "写上 曲谱=服务器地址 再试。   "),
                            gbk("提示"), UploadMessage::Icon::Warning});
        return false;
    }
    if (request.scoreText.empty()) {
        return stop(gbk("曲谱编辑框内容不能为空！   "));
    }
    if (request.name.empty() || request.author.empty()) {
        return stop(gbk("曲谱名称和作者昵称不能为空！   "));
    }
    // Name and nickname are tested as one text, so a forbidden character in either one stops the
    // upload.
    if (!holdsOnlyFileNameCharacters(request.name + request.author)) {
        return stop(gbk("请检查曲谱名称和作者昵称是否存在不能为文件名的非法字符！   "));
    }
    return true;
}

void ScoreUpload::startBuilding() {
    say(2, gbk("正在生成欲上传曲谱数据..."));
}

bool ScoreUpload::send(const UploadRequest& request, const BuiltScoreFile& file) {
    say(10, gbk("正在判断服务器中是否存在相同曲谱数据..."));
    // The checksum may appear anywhere in the reply text. An empty reply from a failed request
    // holds it nowhere, so the upload goes on.
    if (m_server.libraryCheckReply().find(file.checksum) != std::string::npos) {
        stop(gbk("服务器曲谱库中已经存在相同内容的曲谱！   "));
        // After a stop on the server side, progress goes back to 0 and the status is cleared.
        say(0, {});
        return false;
    }
    say(30, gbk("正在判断是否为数据重复提交..."));
    if (m_server.pendingCheckReply().find(file.checksum) != std::string::npos) {
        stop(gbk("已经有用户向服务器提交了相同内容的曲谱，请等待审核！   "));
        say(0, {});
        return false;
    }
    say(55, gbk("正在准备提交数据..."));
    const std::string body = formBody(serverFileName(request, file.checksum), file.bytes);
    const std::string reply = m_server.upload(headerBlock(m_server.address()), body);
    // The score counts as taken only when the reply contains "成功" in GBK. Any other reply, an
    // empty one included, is a failure.
    if (reply.find(gbk("成功")) != std::string::npos) {
        m_host.showMessage({gbk("曲谱上传成功，请等待管理员审核转正！    "), gbk("提示"),
                            UploadMessage::Icon::Information});
        say(100, gbk("本次上传成功，请等待管理员审核转正！"));
        return true;
    }
    m_host.showMessage({gbk("曲谱上传失败，请重新尝试本操作！    "), gbk("提示"),
                        UploadMessage::Icon::Information});
    say(0, {});
    return false;
}

std::string ScoreUpload::serverFileName(const UploadRequest& request, std::string_view checksum) {
    return joinServerFileName(
        {request.name, request.author, request.category, std::string(checksum)});
}

std::string ScoreUpload::headerBlock(std::string_view serverAddress) {
    std::string block =
        "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
        "application/x-shockwave-flash, application/vnd.ms-powerpoint, application/msword, "
        "application/vnd.ms-excel, */*\r\n";
    block.append("Referer: ").append(serverAddress).append("/1.htm\r\n");
    block.append("Accept-Language: zh-cn\r\n");
    block.append("Content-Type: multipart/form-data; boundary=---------------------------"
                 "7d99c331d00c4\r\n");
    block.append("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; "
                 "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1) )\r\n");
    block.append("Host: ").append(hostLineValue(serverAddress)).append("\r\n");
    block.append("Cookie: ASPSESSIONIDACQCCQCS=PLMOKNRTVXWZQYUSGHDFACEB\r\n");
    // The empty line ends the header block.
    block.append("\r\n");
    return block;
}

std::string ScoreUpload::formBody(std::string_view serverFileName, std::string_view fileBytes) {
    // The fixed parts are built once, on the first call. Only the file name and the bytes change
    // from one upload to the next.
    static const std::string head = formField("act") + "\r\n\r\nupload\r\n" + formField("upcount") +
                                    "\r\n\r\n1\r\n" + formField("filepath") + "\r\n\r\n\r\n" +
                                    formField("file1") + "; filename=\"";
    static const std::string afterName = "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    static const std::string tail = [] {
        std::string text = "\r\n";
        text.append(formField("Submit")).append("\r\n\r\n").append(gbk("· 提交 ·"));
        // The form closes with the delimiter followed by "--".
        return text.append("\"\r\n").append(kDelimiter).append("--\r\n");
    }();
    std::string body;
    // The 3 is the length of the "A:\" prefix, so the body is allocated once.
    body.reserve(head.size() + 3 + serverFileName.size() + afterName.size() + fileBytes.size() +
                 tail.size());
    body.append(head).append("A:\\").append(serverFileName).append(afterName);
    body.append(fileBytes).append(tail);
    return body;
}

bool ScoreUpload::holdsOnlyFileNameCharacters(std::string_view text) {
    constexpr std::string_view kForbidden = "\\/:*?\"<>|";
    // Steps one whole character at a time, so the bytes of a multi-byte GBK character are never
    // tested one by one. A second byte equal to "\" inside such a character therefore does not
    // stop the upload.
    for (std::size_t i = 0; i < text.size(); i += characterLength(text, i)) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (characterLength(text, i) == 1 &&
            (byte < 0x20 || byte == 0x7F || kForbidden.find(text[i]) != std::string_view::npos)) {
            return false;
        }
    }
    return true;
}

void ScoreUpload::say(int progress, const std::string& status) {
    m_host.setProgress(progress);
    m_host.setStatus(status);
}

// Always returns false, so a check can write return stop(...) directly.
bool ScoreUpload::stop(const std::string& message) {
    m_host.showMessage({message, warningTitle(), UploadMessage::Icon::Warning});
    return false;
}

} // namespace tastoria
