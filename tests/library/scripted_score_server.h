#pragma once

// A score server on 127.0.0.1 whose replies the test writes: the list reply, the score files by
// their server file names, the pending check and the upload's reply. It answers requests at the
// same time on several threads, and can hold the score files' replies until the test releases
// them, to catch a command while its download runs. Header-only: the test programs glob
// *_test.cpp files.

#include "support/listening_thread.h"

#include <chrono>
#include <condition_variable>
#include <httplib.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tastoria::test {

class ScriptedScoreServer {
public:
    ScriptedScoreServer() {
        m_server.Get(".*", [this](const httplib::Request& request, httplib::Response& reply) {
            answer(request, reply);
        });
        m_server.Post(".*", [this](const httplib::Request& request, httplib::Response& reply) {
            answer(request, reply);
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = listeningThread(m_server, m_port);
    }
    ~ScriptedScoreServer() {
        releaseFiles();
        m_server.stop();
        m_thread.join();
    }
    ScriptedScoreServer(const ScriptedScoreServer&) = delete;
    ScriptedScoreServer& operator=(const ScriptedScoreServer&) = delete;

    // "http://127.0.0.1:PORT", as the score server's setting names it.
    std::string address() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    void setListReply(std::string reply) { set(m_list, std::move(reply)); }
    void setPendingReply(std::string reply) { set(m_pending, std::move(reply)); }
    void setUploadReply(std::string reply) { set(m_upload, std::move(reply)); }
    // The bytes served for a server file name (GBK); others get 404.
    void putFile(const std::string& serverFileName, std::string bytes) {
        std::lock_guard lock(m_mutex);
        m_files[serverFileName] = std::move(bytes);
    }

    // Score files are answered only once released (10 s at most).
    void holdFiles() {
        std::lock_guard lock(m_mutex);
        m_holding = true;
    }
    void releaseFiles() {
        std::lock_guard lock(m_mutex);
        m_holding = false;
        m_released.notify_all();
    }

    // "METHOD path" of every request so far, the path percent-decoded.
    std::vector<std::string> requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // The file name and the bytes of the form field "file1" of each upload so far.
    std::vector<std::pair<std::string, std::string>> uploads() const {
        std::lock_guard lock(m_mutex);
        return m_uploads;
    }

private:
    void set(std::string& field, std::string value) {
        std::lock_guard lock(m_mutex);
        field = std::move(value);
    }

    static std::string lower(std::string text) {
        for (char& c : text) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return text;
    }

    void answer(const httplib::Request& request, httplib::Response& reply) {
        const std::string path = lower(request.path);
        const std::string folder = "/rj/wolnt/qp/vkb/";
        const std::string type = "text/html; charset=GBK";
        std::unique_lock lock(m_mutex);
        m_requests.push_back(request.method + " " + request.path);
        if (path == "/rj/wolnt/qp/vkb_liy.asp") {
            reply.set_content(m_list, type);
        } else if (path == "/rj/wolnt/qp/vkb_temp.asp") {
            reply.set_content(m_pending, type);
        } else if (path == "/rj/wolnt/qp/vkb_update_api1.0.asp") {
            const httplib::MultipartFormData file = request.get_file_value("file1");
            m_uploads.emplace_back(file.filename, file.content);
            reply.set_content(m_upload, type);
        } else if (path.starts_with(folder)) {
            m_released.wait_for(lock, std::chrono::seconds(10), [this] { return !m_holding; });
            auto file = m_files.find(request.path.substr(folder.size()));
            if (file != m_files.end()) {
                reply.set_content(file->second, "application/octet-stream");
                return;
            }
            reply.status = 404;
        } else {
            reply.status = 404;
        }
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_holding = false;
    std::string m_list;
    std::string m_pending;
    std::string m_upload;
    std::map<std::string, std::string> m_files;
    std::vector<std::string> m_requests;
    std::vector<std::pair<std::string, std::string>> m_uploads;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace tastoria::test
