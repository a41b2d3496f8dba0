// A real INDI server for the tests: indiserver with the drivers asked for, on a free
// local port, stopped by its pid when the object goes. The server's properties are
// read and set with indi_getprop and indi_setprop, independent of the program's client.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class IndiServer {
public:
    // True when indiserver and the tools are installed.
    static bool Installed();
    // A local port the kernel hands out as free now (where no server listens).
    static int FreeLocalPort();

    // Starts indiserver with the drivers and waits until device answers (at most 10 s),
    // on the given port (a server started again where one was) or a free one.
    IndiServer(const std::vector<std::string>& drivers, const std::string& device, int onPort = 0);
    ~IndiServer();
    IndiServer(const IndiServer&) = delete;
    IndiServer& operator=(const IndiServer&) = delete;

    bool Running() const { return pid > 0; }
    int Port() const { return port; }
    const std::string& Log() const { return logPath; }
    // Ends the server now (SIGKILL: it goes away as a crashed server does).
    void Kill();

    // "DEVICE.PROPERTY.ELEMENT" read as text; "" when it cannot be read.
    std::string Get(const std::string& name) const;
    double GetNumber(const std::string& name) const;
    // "DEVICE.PROPERTY.ELEMENT=VALUE" or "DEVICE.PROPERTY.E1;E2=V1;V2"; true when sent.
    bool Set(const std::string& assignment) const;

private:
    pid_t pid = -1;
    int port = 0;
    std::string logPath;
};
