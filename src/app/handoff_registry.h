#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tastoria {

// The messages a later start may hand to the running instance, one row each: the message name,
// the handler that acts on it, and the data received with the last one. The program registers
// one row, named by the main window's base caption, whose handler opens and plays the handed
// score path.
//
// Names are compared without regard to ASCII case: two names that differ only in case would be
// one message. GUI thread only: hand-offs are delivered there, one at a time.
class HandoffRegistry {
public:
    using Handler = std::function<void()>;

    // Appends a row with empty data. False, and nothing changes, for an empty name, a name
    // already registered, or an empty handler.
    bool registerMessage(const std::string& name, Handler handler);

    // A hand-off for name arrived: data replaces the row's received data, then the row's handler
    // runs (it reads the data and empties it when done). False when no row has that name.
    bool receive(const std::string& name, std::string data);

    // The row's received data; empty when there is none or no such row.
    std::string receivedData(const std::string& name) const;
    void clearData(const std::string& name);

private:
    struct Row {
        std::string name;
        Handler handler;
        std::string data;
    };
    Row* find(const std::string& name);
    const Row* find(const std::string& name) const;

    std::vector<Row> m_rows;
};

} // namespace tastoria
