/*
 * Tracks the INDI server connection over a run. Connect and Follow record the host and port and
 * enter kConnecting, HandleEvent moves the state on server events, and RetryIfDue, called with the
 * current tick, asks the client to connect again once kRetryTicks have passed since the last
 * attempt. wasConnected tells a lost connection from one never made, and StateText reports it.
 */
#include "control/IndiServerLink.h"

#include <cstdio>

#include "app/DataWindow.h"
#include "platform/Events.h"
#include "platform/services/IndiClient.h"

IndiServerLink::IndiServerLink(IndiClient* indiClient, DataWindow* window) : client(indiClient), dataWindow(window) {}

void IndiServerLink::Connect(const std::string& serverHost, int serverPort) {
    Follow(serverHost, serverPort);
    client->Connect(host, port);
}

void IndiServerLink::Follow(const std::string& serverHost, int serverPort) {
    host = serverHost;
    port = serverPort;
    state = State::kConnecting;
    wasConnected = false;
    lastAttemptTick = TickCount();
}

void IndiServerLink::Disconnect() {
    state = State::kNotConnected;
    wasConnected = false;
    client->Disconnect();
}

bool IndiServerLink::HandleEvent(const IndiEvent& event) {
    using Kind = IndiEvent::Kind;
    switch (event.kind) {
        case Kind::kServerConnected: {
            // Taken before the state changes, so only a reconnection after retrying is announced,
            // not the first connection.
            const bool cameBack = state == State::kRetrying;
            state = State::kConnected;
            wasConnected = true;
            if (cameBack) {
                std::fprintf(stderr, "scopecam: INDI server back: %s\n", ServerText().c_str());
                if (dataWindow) dataWindow->DrawPortMessage("INDI server back:", ServerText());
            }
            return true;
        }
        case Kind::kServerLost:
            // After Disconnect, a late loss report is ignored so no retrying starts.
            if (state == State::kNotConnected) return true;
            wasConnected = true;
            StartRetrying(TickCount());
            return true;
        case Kind::kServerUnreachable: {
            if (state == State::kNotConnected) return true;
            const bool firstFailure = state != State::kRetrying;
            // Counted from the failed attempt's own tick, not now: an attempt at tick 1000 that
            // fails is retried at tick 1180, whenever the failure arrives.
            StartRetrying(lastAttemptTick);
            return firstFailure;
        }
        default: return true;
    }
}

// The first attempt comes kRetryTicks after the loss (or the failed attempt), so that
// a server being restarted has time to listen again.
void IndiServerLink::StartRetrying(uint32_t from) {
    state = State::kRetrying;
    lastAttemptTick = from;
}

void IndiServerLink::RetryIfDue(uint32_t now) {
    // Unsigned subtraction keeps the interval right when the tick count wraps.
    if (state != State::kRetrying || now - lastAttemptTick < kRetryTicks) return;
    lastAttemptTick = now;
    client->Connect(host, port);
}

std::string IndiServerLink::ServerText() const { return host.empty() ? "" : host + ":" + std::to_string(port); }

std::string IndiServerLink::StateText() const {
    switch (state) {
        case State::kConnecting: return "Connecting to " + ServerText();
        case State::kConnected: return "Connected to " + ServerText();
        case State::kRetrying:
            return (wasConnected ? "Connection lost: retrying " : "Could not reach server: retrying ") + ServerText();
        default: return "Not connected";
    }
}
