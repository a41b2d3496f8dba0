/*
 * Wraps the INDI client library in Connection, which owns two queues. The library's reading thread
 * calls the overridden callbacks. These copy each report into an IndiEvent and Post it under
 * eventMutex, writing one byte to a nonblocking pipe when the queue was empty. TakeEvents drains
 * the pipe and the queue together. IndiClient's methods push lambdas under requestMutex, and a
 * worker thread started in the constructor runs them one at a time, so ConnectTo and the Set
 * methods run there. Destruction first waits for the queued requests, then stops the worker and
 * disconnects.
 */
#include "platform/services/IndiClient.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <baseclient.h>
#include <basedevice.h>

namespace {

// How long a connection attempt may take before it counts as failed.
constexpr uint32_t kConnectTimeoutSeconds = 3;

// IPS_IDLE and any value not listed map to kIdle.
IndiState StateOf(IPState state) {
    switch (state) {
        case IPS_OK: return IndiState::kOk;
        case IPS_BUSY: return IndiState::kBusy;
        case IPS_ALERT: return IndiState::kAlert;
        default: return IndiState::kIdle;
    }
}

// Numbers, switches and texts (with the number a text spells) with their elements;
// lights arrive without, BLOBs with their first element's bytes (see BlobOf).
std::vector<IndiElement> ElementsOf(INDI::Property property) {
    std::vector<IndiElement> elements;
    if (auto* numbers = property.getNumber()) {
        for (auto& widget : *numbers) {
            IndiElement element{widget.getName(), widget.getValue(), false};
            element.label = widget.getLabel();
            element.minimum = widget.getMin();
            element.maximum = widget.getMax();
            element.step = widget.getStep();
            elements.push_back(std::move(element));
        }
    } else if (auto* switches = property.getSwitch()) {
        for (auto& widget : *switches) {
            IndiElement element{widget.getName(), 0.0, widget.getState() == ISS_ON};
            element.label = widget.getLabel();
            elements.push_back(std::move(element));
        }
    } else if (auto* texts = property.getText()) {
        for (auto& widget : *texts) {
            const char* text = widget.getText();
            // strtod reads only a leading number, so a text such as "ABC" spells 0.0 and a missing
            // text gives 0.0 as well.
            IndiElement element{widget.getName(), text != nullptr ? std::strtod(text, nullptr) : 0.0, false};
            element.text = text != nullptr ? text : "";
            element.label = widget.getLabel();
            elements.push_back(std::move(element));
        }
    }
    return elements;
}

IndiEvent::Type TypeOf(INDI::Property property) {
    // The tests run in the same order as in ElementsOf; lights and any other kind come out as
    // kOther.
    if (property.getNumber()) return IndiEvent::Type::kNumber;
    if (property.getSwitch()) return IndiEvent::Type::kSwitch;
    if (property.getText()) return IndiEvent::Type::kText;
    if (property.getBLOB()) return IndiEvent::Type::kBlob;
    return IndiEvent::Type::kOther;
}

// The bytes of a BLOB property's first element that came with this update.
void CopyBlob(INDI::Property property, IndiEvent& event) {
    auto* blobs = property.getBLOB();
    // With no element the event keeps an empty format; the bytes below are copied only when the
    // library holds some for this update.
    if (blobs == nullptr || blobs->count() == 0) return;
    const auto& widget = *blobs->begin();
    event.blobFormat = widget.getFormat() ? widget.getFormat() : "";
    const auto* bytes = static_cast<const uint8_t*>(widget.getBlob());
    if (bytes == nullptr || widget.getBlobLen() <= 0) return;
    // The frame is copied once into a vector held through a shared pointer to const, so copies of
    // the event, such as the one WaitForEvent returns, share one frame.
    event.blob = std::make_shared<const std::vector<uint8_t>>(bytes, bytes + widget.getBlobLen());
}

}  // namespace

// The library's client object and the two queues: events from the library's reading
// thread to the program's loop, and requests from the loop to the worker thread.
class IndiClient::Connection : public INDI::BaseClient {
public:
    Connection() {
        int fds[2];
        // Both ends are nonblocking: Post's write never stalls the reading thread, and the read
        // loop in TakeEvents ends when the pipe is empty. If pipe2 fails both stay -1, events are
        // still queued, and there is no descriptor to wake on.
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
            wakeRead = fds[0];
            wakeWrite = fds[1];
        }
        worker = std::thread([this] { RunRequests(); });
    }

    ~Connection() override {
        // The order matters: queued requests (a stop, say) go out first, then the worker is
        // stopped and joined, and closing is set so the disconnect below is not reported as
        // kServerLost.
        FinishRequests();
        {
            std::lock_guard<std::mutex> lock(requestMutex);
            stopping = true;
        }
        requestReady.notify_all();
        worker.join();
        closing = true;
        // The library's devices and their properties hold each other: emptied here,
        // the devices it still knows are freed when the last handle goes.
        std::vector<INDI::BaseDevice> devices = getDevices();
        if (isServerConnected()) disconnectServer();
        for (INDI::BaseDevice& device : devices) device.getProperties().clear();
        // The pipe is closed only after the disconnect because Post writes to it.
        if (wakeRead >= 0) close(wakeRead);
        if (wakeWrite >= 0) close(wakeWrite);
    }

    int WakeDescriptor() const { return wakeRead; }

    std::vector<IndiEvent> TakeEvents() {
        std::lock_guard<std::mutex> lock(eventMutex);
        char drain[64];
        // Post writes a byte only when the queue goes from empty to non-empty, and the pipe and
        // the queue are emptied under the same lock, so the descriptor is readable exactly while
        // events wait.
        while (wakeRead >= 0 && read(wakeRead, drain, sizeof drain) > 0) {
        }
        std::vector<IndiEvent> taken(std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
        events.clear();
        return taken;
    }

    std::optional<IndiEvent> WaitForEvent(const std::function<bool(const IndiEvent&)>& match,
                                          std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(eventMutex);
        std::optional<IndiEvent> found;
        // The predicate is checked at once, so an event already queued returns without waiting. A
        // match is copied and left in the queue, and on timeout found stays empty. match runs
        // under eventMutex and must not call TakeEvents.
        eventPosted.wait_for(lock, timeout, [&] {
            for (const IndiEvent& event : events)
                if (match(event)) {
                    found = event;
                    return true;
                }
            return false;
        });
        return found;
    }

    // Runs on the worker thread.
    void EnableBlobsOf(const std::string& device) { setBLOBMode(B_ALSO, device.c_str(), nullptr); }

    void Request(std::function<void()> request) {
        {
            std::lock_guard<std::mutex> lock(requestMutex);
            requests.push_back(std::move(request));
        }
        requestReady.notify_all();
    }

    void FinishRequests() {
        std::unique_lock<std::mutex> lock(requestMutex);
        // busy covers a request already taken off the queue but still running; without it an empty
        // queue would end the wait while the last request is in flight.
        requestsDone.wait(lock, [this] { return requests.empty() && !busy; });
    }

    // Runs on the worker thread.
    void ConnectTo(const std::string& host, int port) {
        // The old connection goes through CloseConnection so its end is not reported as lost;
        // closing is then cleared so a later drop of the new one is.
        if (isServerConnected()) CloseConnection();
        closing = false;
        setServer(host.c_str(), static_cast<unsigned int>(port));
        setConnectionTimeout(kConnectTimeoutSeconds, 0);
        // connectServer blocks the worker, not the program's loop; a failure is posted with
        // "host:port" as text, e.g. "localhost:7624".
        if (!connectServer()) {
            IndiEvent event;
            event.kind = IndiEvent::Kind::kServerUnreachable;
            event.text = host + ":" + std::to_string(port);
            Post(std::move(event));
        }
    }

    void CloseConnection() {
        // closing is set before disconnecting so that serverDisconnected, called back from the
        // library, posts nothing.
        closing = true;
        if (isServerConnected()) disconnectServer();
    }

    // Runs on the worker thread. A property the device does not (or no longer)
    // offer(s) is reported, so that the caller learns its request went nowhere.
    void SetNumbers(const std::string& device, const std::string& property, const std::vector<IndiElement>& elements) {
        INDI::PropertyNumber numbers = getDevice(device.c_str()).getNumber(property.c_str());
        // An invalid handle means the client knows no such device or property; the request is
        // dropped and a kRequestFailed event says so.
        if (!numbers.isValid()) return ReportMissing(device, property);
        for (const IndiElement& element : elements) {
            // Names the property lacks are skipped silently; elements not named keep their current
            // values.
            if (auto* widget = numbers.findWidgetByName(element.name.c_str())) widget->setValue(element.number);
        }
        sendNewNumber(numbers);
    }

    void SetSwitches(const std::string& device, const std::string& property, const std::vector<IndiElement>& elements,
                     bool othersOff) {
        INDI::PropertySwitch switches = getDevice(device.c_str()).getSwitch(property.c_str());
        if (!switches.isValid()) return ReportMissing(device, property);
        // With othersOff every element is switched off before the named ones are set, so only the
        // named ones are on when the property is sent.
        if (othersOff) {
            for (auto& widget : switches) widget.setState(ISS_OFF);
        }
        for (const IndiElement& element : elements) {
            if (auto* widget = switches.findWidgetByName(element.name.c_str()))
                widget->setState(element.on ? ISS_ON : ISS_OFF);
        }
        sendNewSwitch(switches);
    }

protected:
    // The library's reading thread calls these.
    void serverConnected() override {
        // serverUp is set before posting so that a disconnection right after counts as lost.
        serverUp = true;
        Post(IndiEvent{IndiEvent::Kind::kServerConnected, {}, {}, {}, {}, {}});
    }

    // The library reports a failed connection attempt as a disconnection too: only a
    // connection that was up can be lost.
    void serverDisconnected(int) override {
        // exchange clears serverUp and returns its old value in one step, so a failed attempt
        // (never up) posts nothing, and neither does a connection the program is closing.
        if (!serverUp.exchange(false) || closing) return;
        Post(IndiEvent{IndiEvent::Kind::kServerLost, {}, {}, {}, {}, getHost() + std::string(":") + std::to_string(getPort())});
    }

    void newProperty(INDI::Property property) override { PostProperty(IndiEvent::Kind::kPropertyDefined, property); }
    void updateProperty(INDI::Property property) override { PostProperty(IndiEvent::Kind::kPropertyUpdated, property); }
    void removeProperty(INDI::Property property) override { PostProperty(IndiEvent::Kind::kPropertyRemoved, property); }

    void removeDevice(INDI::BaseDevice device) override {
        IndiEvent event;
        event.kind = IndiEvent::Kind::kDeviceRemoved;
        event.device = device.getDeviceName();
        Post(std::move(event));
    }

private:
    void PostProperty(IndiEvent::Kind kind, INDI::Property property) {
        IndiEvent event;
        event.kind = kind;
        event.device = property.getDeviceName();
        event.property = property.getName();
        event.state = StateOf(property.getState());
        event.elements = ElementsOf(property);
        event.type = TypeOf(property);
        event.label = property.getLabel() ? property.getLabel() : "";
        event.group = property.getGroupName() ? property.getGroupName() : "";
        event.writable = property.getPermission() != IP_RO;
        // Only switches set oneOfMany; other kinds keep false.
        if (auto* switches = property.getSwitch()) event.oneOfMany = switches->getRule() == ISR_1OFMANY;
        // A removed property carries no bytes.
        if (kind != IndiEvent::Kind::kPropertyRemoved) CopyBlob(property, event);
        Post(std::move(event));
    }

    void ReportMissing(const std::string& device, const std::string& property) {
        IndiEvent event;
        event.kind = IndiEvent::Kind::kRequestFailed;
        event.device = device;
        event.property = property;
        event.text = device + " offers no " + property;
        Post(std::move(event));
    }

    void Post(IndiEvent event) {
        std::lock_guard<std::mutex> lock(eventMutex);
        // At most one wake byte is pending at a time, written when the queue goes from empty to
        // non-empty.
        const bool wasEmpty = events.empty();
        events.push_back(std::move(event));
        if (wasEmpty && wakeWrite >= 0) {
            const char byte = 1;
            [[maybe_unused]] ssize_t written = write(wakeWrite, &byte, 1);
        }
        // Wakes WaitForEvent, which checks the new event against its match.
        eventPosted.notify_all();
    }

    void RunRequests() {
        std::unique_lock<std::mutex> lock(requestMutex);
        for (;;) {
            // Once stopping is set the loop still runs whatever is queued and returns only when
            // the queue is empty.
            requestReady.wait(lock, [this] { return stopping || !requests.empty(); });
            if (requests.empty()) return;
            std::function<void()> request = std::move(requests.front());
            requests.pop_front();
            busy = true;
            // The lock is released while the request runs so that Request can queue more and
            // FinishRequests can wait meanwhile.
            lock.unlock();
            request();
            lock.lock();
            busy = false;
            // requestsDone is signalled only when no request remains, which is the condition
            // FinishRequests waits for.
            if (requests.empty()) requestsDone.notify_all();
        }
    }

    std::mutex eventMutex;
    std::deque<IndiEvent> events;
    std::condition_variable eventPosted;
    int wakeRead = -1;
    int wakeWrite = -1;

    std::mutex requestMutex;
    std::condition_variable requestReady;
    std::condition_variable requestsDone;
    std::deque<std::function<void()>> requests;
    bool busy = false;
    bool stopping = false;
    std::thread worker;
    // A connection the program closes itself is not reported as lost.
    std::atomic<bool> closing{false};
    std::atomic<bool> serverUp{false};
};

IndiClient::IndiClient() : connection(std::make_unique<Connection>()) {}

IndiClient::~IndiClient() = default;

void IndiClient::Connect(const std::string& host, int port) {
    // Each lambda captures the Connection pointer and copies of its arguments; the Connection
    // outlives them because its destructor runs the queue to the end before stopping the worker.
    connection->Request([c = connection.get(), host, port] { c->ConnectTo(host, port); });
}

void IndiClient::Disconnect() {
    connection->Request([c = connection.get()] { c->CloseConnection(); });
}

int IndiClient::WakeDescriptor() const { return connection->WakeDescriptor(); }

std::vector<IndiEvent> IndiClient::TakeEvents() { return connection->TakeEvents(); }

void IndiClient::ConnectDevice(const std::string& device) {
    // othersOff switches every other element of CONNECTION off, so CONNECT alone is on in the
    // property sent.
    SendSwitches(device, "CONNECTION", {{"CONNECT", 0.0, true}}, true);
}

void IndiClient::SendNumbers(const std::string& device, const std::string& property, std::vector<IndiElement> elements) {
    connection->Request([c = connection.get(), device, property, elements = std::move(elements)] {
        c->SetNumbers(device, property, elements);
    });
}

void IndiClient::SendSwitches(const std::string& device, const std::string& property,
                              std::vector<IndiElement> elements, bool othersOff) {
    connection->Request([c = connection.get(), device, property, elements = std::move(elements), othersOff] {
        c->SetSwitches(device, property, elements, othersOff);
    });
}

void IndiClient::EnableBlobs(const std::string& device) {
    // B_ALSO asks for BLOBs beside the device's other properties, for all of the device's BLOB
    // properties.
    connection->Request([c = connection.get(), device] { c->EnableBlobsOf(device); });
}

std::optional<IndiEvent> IndiClient::WaitForEvent(const std::function<bool(const IndiEvent&)>& match,
                                                  std::chrono::milliseconds timeout) {
    return connection->WaitForEvent(match, timeout);
}

void IndiClient::FinishRequests() { connection->FinishRequests(); }

bool ParseIndiServer(const std::string& text, std::string& host, int& port) {
    // The last colon splits host and port: "host:7625" gives host "host" and port 7625. Without a
    // colon, substr takes the whole text and the port stays 7624.
    const size_t colon = text.rfind(':');
    host = text.substr(0, colon);
    port = IndiClient::kDefaultPort;
    if (colon != std::string::npos) {
        const std::string digits = text.substr(colon + 1);
        const char* end = digits.data() + digits.size();
        auto [stop, error] = std::from_chars(digits.data(), end, port);
        // "host:" (no digits), trailing characters such as "7624x", and values outside 1..65535
        // such as 70000 are all refused.
        if (digits.empty() || error != std::errc() || stop != end || port < 1 || port > 65535) return false;
    }
    // A text such as ":7624" leaves the host empty and is refused.
    return !host.empty();
}
