// A connection to an INDI server (the device layer astronomy programs share on
// Linux), through the INDI client library. The library reads the server on a thread
// of its own; everything it reports is copied into events and queued, and the
// program takes them from its one loop (TakeEvents), woken by WakeDescriptor. Every
// request to the server (connecting, sending new values) is queued too and made by a
// worker thread, so the loop never waits on the network.
#pragma once

#include <memory>
#include <string>
#include <vector>

// The state a device gives a property: idle, ok, busy (working on it) or alert (it
// failed or refused).
enum class IndiState { kIdle, kOk, kBusy, kAlert };

// One element of a property: a number's value or a switch's state. A text element
// comes as the number it spells (a driver's interface bits, say), 0 when it is none.
struct IndiElement {
    std::string name;
    double number = 0.0;
    bool on = false;
};

struct IndiEvent {
    enum class Kind {
        kServerConnected,
        kServerUnreachable,  // a connection attempt failed; text says where
        kServerLost,         // an open connection ended
        kPropertyDefined,    // a device offers a property (with its values)
        kPropertyUpdated,    // new values or state of a property
        kPropertyRemoved,
        kDeviceRemoved,
        kRequestFailed,      // a request could not be sent; text says why
    };
    Kind kind = Kind::kServerConnected;
    std::string device;
    std::string property;
    IndiState state = IndiState::kIdle;
    std::vector<IndiElement> elements;
    std::string text;
};

class IndiClient {
public:
    static constexpr int kDefaultPort = 7624;

    IndiClient();
    // Sends the requests still queued, then closes the connection.
    ~IndiClient();
    IndiClient(const IndiClient&) = delete;
    IndiClient& operator=(const IndiClient&) = delete;

    // Connects to host:port (an earlier connection is closed first); the outcome comes
    // as kServerConnected or kServerUnreachable.
    void Connect(const std::string& host, int port);
    void Disconnect();
    // Readable while events wait to be taken.
    int WakeDescriptor() const;
    std::vector<IndiEvent> TakeEvents();

    // Asks the server to connect the device to its hardware.
    void ConnectDevice(const std::string& device);
    // Sets the named elements of a number property and sends it; the other elements
    // keep their values.
    void SendNumbers(const std::string& device, const std::string& property, std::vector<IndiElement> elements);
    // Sets the named elements of a switch property and sends it; with othersOff the
    // elements not named are switched off.
    void SendSwitches(const std::string& device, const std::string& property, std::vector<IndiElement> elements,
                      bool othersOff);
    // Waits until every request queued so far has been made (at the end of a run, so
    // that a stop goes out before the connection closes).
    void FinishRequests();

private:
    class Connection;
    std::unique_ptr<Connection> connection;
};

// "HOST" or "HOST:PORT" as host and port (kDefaultPort when none is given); false
// when the port is not a number from 1 to 65535 or the host is empty.
bool ParseIndiServer(const std::string& text, std::string& host, int& port);
