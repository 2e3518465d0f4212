/*
 * Turns a setting's text into a service base URL and looks up each service's address. The user's
 * file is read first and the installation's file second. serviceSection and serviceKey supply the
 * GBK section and key that both files share.
 */
#include "net/service_addresses.h"

#include "base/paths.h"
#include "text/gbk.h"
#include "text/profile.h"

#include <algorithm>

namespace tastoria {

std::string normalisedServiceAddress(std::string value) {
    // When the value is all blanks, find_first_not_of gives npos; the min clamps it to the size,
    // so the whole value is erased.
    value.erase(0, std::min(value.size(), value.find_first_not_of(' ')));
    while (!value.empty() && (value.back() == '/' || value.back() == ' ')) {
        value.pop_back();
    }
    if (value.empty()) {
        return value;
    }
    const std::size_t scheme = value.find("://");
    if (scheme == std::string::npos) {
        return "http://" + value;
    }
    const std::string name = asciiLower(value.substr(0, scheme));
    return name == "http" || name == "https" ? value : std::string();
}

std::string serviceSection() {
    return gbk("服务器");
}

std::string serviceKey(NetworkService service) {
    switch (service) {
    case NetworkService::Scores:
        return gbk("曲谱");
    case NetworkService::Updates:
        return gbk("升级");
    case NetworkService::Counter:
        return gbk("在线");
    }
    // Reached only for a value outside the listed enumerators; it gives an empty key.
    return {};
}

std::string serviceAddress(NetworkService service, const std::string& userIni,
                           const std::string& servicesIni) {
    const std::string section = serviceSection();
    const std::string key = serviceKey(service);
    // A user value that normalises to empty, such as a blank one or one with another scheme, falls
    // back to services.ini rather than switching the service off.
    std::string value = normalisedServiceAddress(readProfileString(userIni, section, key, ""));
    if (value.empty()) {
        value = normalisedServiceAddress(readProfileString(servicesIni, section, key, ""));
    }
    return value;
}

std::string serviceAddress(NetworkService service) {
    return serviceAddress(service, userIniPath(), resourcesDirectory() + "/services.ini");
}

} // namespace tastoria
