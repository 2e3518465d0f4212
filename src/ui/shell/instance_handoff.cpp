/*
 * Carries the requests of later starts onto the GUI thread and acts on them. start registers the
 * hand-off row with openHandedOverScore as its handler, then has SingleInstance serve. Each
 * request is queued to handle, which keeps it in m_pending until setReady. After that it either
 * passes the path through the hand-off row or brings the window forward.
 */
#include "ui/shell/instance_handoff.h"

#include "app/app_state.h"
#include "ui/frame/main_window.h"
#include "ui/shell/tray_presence.h"

namespace tastoria {

InstanceHandoff::InstanceHandoff(AppState& state, MainWindow& window, ScoreOpener openScore)
    : m_state(state), m_window(window), m_openScore(std::move(openScore)) {}

InstanceHandoff::~InstanceHandoff() {
    stop();
}

bool InstanceHandoff::start(std::unique_ptr<SingleInstance> instance) {
    // A failed registration returns before the instance is taken, so nothing is served.
    if (!m_state.handoffs.registerMessage(m_state.baseCaption, [this] { openHandedOverScore(); })) {
        return false;
    }
    m_instance = std::move(instance);
    if (!m_instance) {
        return true;
    }
    // The serving thread ends (stop) before this object does; what it posted and this object
    // has not handled is dropped with it.
    return m_instance->serve([this](const SingleInstance::Request& request) {
        // Posting to this object with a queued connection runs handle on the GUI thread. The
        // request is captured by value, so the posted call holds its own copy.
        QMetaObject::invokeMethod(
            this, [this, request] { handle(request); }, Qt::QueuedConnection);
    });
}

void InstanceHandoff::setReady() {
    m_ready = true;
    // m_ready is already true, so each handle call below acts instead of queuing again. Moving the
    // list out leaves m_pending empty.
    std::vector<SingleInstance::Request> pending = std::move(m_pending);
    m_pending.clear();
    for (const SingleInstance::Request& request : pending) {
        handle(request);
    }
}

void InstanceHandoff::stop() {
    if (m_instance) {
        m_instance->stop();
    }
}

void InstanceHandoff::handle(const SingleInstance::Request& request) {
    // During shutdown a request is dropped, not queued.
    if (m_state.quitting) {
        return;
    }
    if (!m_ready) {
        m_pending.push_back(request);
        return;
    }
    if (request.openScore) {
        m_state.handoffs.receive(m_state.baseCaption, request.path);
    } else {
        TrayPresence::bringForward(m_window);
    }
}

void InstanceHandoff::openHandedOverScore() {
    const std::string path = m_state.handoffs.receivedData(m_state.baseCaption);
    m_openScore(path);
    TrayPresence::bringForward(m_window);
    m_state.handoffs.clearData(m_state.baseCaption);
}

} // namespace tastoria
