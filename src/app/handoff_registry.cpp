/*
 * Keeps the hand-off rows in a vector and finds them by a linear name search that ignores ASCII
 * case. receive stores the data before calling the handler, so the handler can read it through
 * receivedData and empty it with clearData.
 */
#include "app/handoff_registry.h"

#include "text/gbk.h"

#include <utility>

namespace tastoria {

bool HandoffRegistry::registerMessage(const std::string& name, Handler handler) {
    // A duplicate is judged by find, so "Play" is refused once "play" exists.
    if (name.empty() || !handler || find(name) != nullptr) {
        return false;
    }
    m_rows.push_back({name, std::move(handler), {}});
    return true;
}

bool HandoffRegistry::receive(const std::string& name, std::string data) {
    Row* row = find(name);
    if (row == nullptr) {
        return false;
    }
    row->data = std::move(data);
    // A copy: the handler may register further rows, which would move this one.
    Handler handler = row->handler;
    handler();
    return true;
}

std::string HandoffRegistry::receivedData(const std::string& name) const {
    const Row* row = find(name);
    return row != nullptr ? row->data : std::string{};
}

void HandoffRegistry::clearData(const std::string& name) {
    if (Row* row = find(name)) {
        row->data.clear();
    }
}

HandoffRegistry::Row* HandoffRegistry::find(const std::string& name) {
    // Reuses the const lookup; the cast only removes the constness that the const call added to
    // this non-const object.
    return const_cast<Row*>(std::as_const(*this).find(name));
}

const HandoffRegistry::Row* HandoffRegistry::find(const std::string& name) const {
    const std::string wanted = asciiLower(name);
    for (const Row& row : m_rows) {
        if (asciiLower(row.name) == wanted) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace tastoria
