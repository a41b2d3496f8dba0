/*
 * Runs indiserver as a child process on a loopback port, with its log file and local socket both
 * named after this process's pid and the port, so servers started by tests running side by side
 * keep apart. The constructor then polls the device's CONNECTION.CONNECT property every 100 ms for
 * up to 10 s and kills the server if it never answers, so Running tells whether startup worked.
 * Get, GetNumber and Set each spawn one client tool against the stored port. The destructor stops
 * the child and deletes the log.
 */
#include "tests/support/IndiServer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/ChildProcess.h"

namespace {

// Drops trailing newlines and spaces, so indi_getprop's "On\n" compares equal to "On". Tabs and
// leading spaces stay.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

// Bound to port 0, then released.
int IndiServer::FreeLocalPort() {
    // Any failure (socket, bind or getsockname) leaves the result at 0.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

bool IndiServer::Installed() {
    return ProgramOnPath("indiserver") && ProgramOnPath("indi_getprop") && ProgramOnPath("indi_setprop");
}

IndiServer::IndiServer(const std::vector<std::string>& drivers, const std::string& device, int onPort) {
    port = onPort > 0 ? onPort : FreeLocalPort();
    logPath = (std::filesystem::temp_directory_path() / ("scopecam-indiserver-" + std::to_string(getpid()) + "-" +
                                                         std::to_string(port) + ".log"))
                  .string();
    // The local socket gets a name of its own too: the default one is taken by any
    // other server running on this machine.
    const std::string localSocket = "scopecam-indiserver-" + std::to_string(getpid()) + "-" + std::to_string(port);
    std::vector<std::string> argv = {"indiserver", "-p", std::to_string(port), "-u", localSocket};
    argv.insert(argv.end(), drivers.begin(), drivers.end());
    pid = StartChild(argv, logPath);
    // When the start fails, pid stays at 0 or below: Running is then false and the destructor
    // skips StopChild.
    if (pid <= 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // A non-empty answer means the driver is loaded and has published its connection property.
        if (!Get(device + ".CONNECTION.CONNECT").empty()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    Kill();
}

IndiServer::~IndiServer() {
    if (pid > 0) StopChild(pid);
    std::error_code ignored;
    std::filesystem::remove(logPath, ignored);
}

void IndiServer::Kill() {
    if (pid <= 0) return;
    // No grace period. Setting pid to -1 stops the destructor from stopping the child a second
    // time.
    StopChild(pid, std::chrono::milliseconds(0));
    pid = -1;
}

std::string IndiServer::Get(const std::string& name) const {
    // Only a zero exit status counts as a reading; any failure returns "".
    const ChildResult r = RunChild({"indi_getprop", "-1", "-t", "2", "-p", std::to_string(port), name});
    return r.status == 0 ? Trimmed(r.output) : "";
}

// strtod of "" gives 0, so a property that cannot be read looks the same as a real 0.
double IndiServer::GetNumber(const std::string& name) const { return std::strtod(Get(name).c_str(), nullptr); }

bool IndiServer::Set(const std::string& assignment) const {
    return RunChild({"indi_setprop", "-p", std::to_string(port), assignment}).status == 0;
}
