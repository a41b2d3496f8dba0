// The program's connection to its INDI server over a whole run: which server it was
// asked to reach, whether it is connected, and, once a connection is lost (or the
// server could not be reached), a new attempt every few seconds of the clock until the
// server answers again or the observer disconnects. The attempts are requests of the
// client, made by its worker thread: the loop never waits for them.
#pragma once

#include <cstdint>
#include <string>

class DataWindow;
class IndiClient;
struct IndiEvent;

class IndiServerLink {
public:
    enum class State { kNotConnected, kConnecting, kConnected, kRetrying };
    // Three seconds of the clock between attempts.
    static constexpr uint32_t kRetryTicks = 3 * 60;

    // client: the server connection (not owned); dataWindow: where a server that comes
    // back is said (not owned, may be null).
    IndiServerLink(IndiClient* client, DataWindow* dataWindow);

    void Connect(const std::string& host, int port);
    // Follows a connection to host:port the client was already asked to make.
    void Follow(const std::string& host, int port);
    // Closes the connection and gives up the attempts.
    void Disconnect();
    // Takes one event of the server before the devices see it. False for the failure
    // of a new attempt: the first failure was said, the following ones are not news.
    bool HandleEvent(const IndiEvent& event);
    // Makes the next attempt when the last one is kRetryTicks old.
    void RetryIfDue(uint32_t now);

    State GetState() const { return state; }
    // "Connected to localhost:7624", "Not connected", "Connection lost: retrying"...
    std::string StateText() const;
    // host:port of the server asked for last; "" before any.
    std::string ServerText() const;

private:
    // The next attempt comes kRetryTicks after from.
    void StartRetrying(uint32_t from);

    IndiClient* client;
    DataWindow* dataWindow;
    std::string host;
    int port = 0;
    State state = State::kNotConnected;
    // Whether the connection was up before the attempts began (lost), or never came.
    bool wasConnected = false;
    uint32_t lastAttemptTick = 0;
};
