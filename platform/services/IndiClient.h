// A connection to an INDI server (the device layer astronomy programs share on
// Linux), through the INDI client library. The library reads the server on a thread
// of its own; everything it reports is copied into events and queued, and the
// program takes them from its one loop (TakeEvents), woken by WakeDescriptor. Every
// request to the server (connecting, sending new values) is queued too and made by a
// worker thread, so the loop never waits on the network.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The state a device gives a property: idle, ok, busy (working on it) or alert (it
// failed or refused).
enum class IndiState { kIdle, kOk, kBusy, kAlert };

// One element of a property: a number's value or a switch's state, or a text's text
// (with the number it spells, e.g. a driver's interface bits; 0 when none). Numbers
// also carry their range and step, and every element its label, for the dialogs that
// show them.
struct IndiElement {
    std::string name;
    double number = 0.0;
    bool on = false;
    std::string text = {};
    std::string label = {};
    double minimum = 0.0;
    double maximum = 0.0;
    double step = 0.0;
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
    // What kind of property it is, its label, whether the device lets it be changed,
    // and for switches whether exactly one of them is on at a time.
    enum class Type { kOther, kNumber, kSwitch, kText, kBlob };
    Type type = Type::kOther;
    std::string label = {};
    std::string group = {};
    bool writable = false;
    bool oneOfMany = false;
    // A BLOB property's first element: its bytes (when BLOBs are enabled for the
    // device) and their format (".fits", ".fits.fz", ...).
    std::shared_ptr<const std::vector<uint8_t>> blob = {};
    std::string blobFormat = {};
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
    // Asks the server to send the device's BLOBs (camera frames) beside its other
    // properties.
    void EnableBlobs(const std::string& device);
    // Waits (at most timeout) until an event that match accepts is queued, and returns
    // a copy of it; the queue keeps it for TakeEvents. For the start of a run, before
    // the loop runs: the frame size of a camera, say.
    std::optional<IndiEvent> WaitForEvent(const std::function<bool(const IndiEvent&)>& match,
                                          std::chrono::milliseconds timeout);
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
