#pragma once

#include <string>
#include <string_view>

// Where the program finds its network services. Each is an HTTP service given by a base URL
// such as "http://127.0.0.1:8480": the user's own setting in User.ini, section "服务器", wins;
// an installation may give defaults in resources/services.ini, same section and keys. A service
// with no address stays quiet: no requests and no failure notices.
namespace tastoria {

enum class NetworkService {
    Scores,  // the score library: list, download, upload (key "曲谱")
    Updates, // the update page and archive (key "升级")
    Counter, // the online counter (key "在线")
};

// The section and the key of a service, as GBK bytes.
std::string serviceSection();
std::string serviceKey(NetworkService service);

// A service's base URL as a setting or the command line gives it: surrounding blanks and
// trailing "/" dropped, "http://" put before a value without a scheme; empty for an empty value
// or one with another scheme than http or https (any letter case).
std::string normalisedServiceAddress(std::string value);

// The base URL of a service from the two settings files (normalised as above), or empty when
// neither gives one.
std::string serviceAddress(NetworkService service, const std::string& userIni,
                           const std::string& servicesIni);

// The same from the program's own User.ini and resources/services.ini.
std::string serviceAddress(NetworkService service);

} // namespace tastoria
