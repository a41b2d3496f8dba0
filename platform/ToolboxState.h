// The toolbox layer's own state: the current port, the windows, the event queue, the
// host and the clock. Internal to platform/.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Toolbox.h"
#include "platform/host/Host.h"
#include "platform/services/Clock.h"

struct MenuManager;
struct DialogManager;

struct ToolboxState {
    std::unique_ptr<Host> host;
    std::unique_ptr<Clock> clock;
    GrafPtr currentPort = nullptr;
    GDHandle currentDevice = nullptr;
    std::vector<WindowPtr> windows;  // front to back
    std::deque<EventRecord> queue;
    uint16_t eventMask = everyEvent & ~(1u << keyUp);
    uint32_t nextWindowReference = 1;
    bool failNextAllocation = false;
    MouseState lastMouse;
    struct BackgroundTask {
        uint64_t id;
        std::function<void()> step;  // empty once removed
    };
    std::vector<BackgroundTask> backgroundTasks;
    uint64_t nextBackgroundTaskId = 1;
    bool runningBackgroundTasks = false;
    struct WakeUpSource {
        uint64_t id;
        std::function<WakeUp()> next;
    };
    std::vector<WakeUpSource> wakeUpSources;
    uint64_t nextWakeUpSourceId = 1;
    std::function<void(const EventRecord&)> modalKeyUpHandler;
    const std::atomic<bool>* quitRequestFlag = nullptr;
    // Modal dialogs waiting now (nested ones count each).
    int modalDialogsWaiting = 0;
    // The menu and dialog managers' own state, made on first use by Menus.cpp and
    // Dialogs.cpp and released with the rest when the toolbox shuts down.
    std::shared_ptr<MenuManager> menus;
    std::shared_ptr<DialogManager> dialogs;
};

ToolboxState& Toolbox();

// Called when a port or window goes away so that nothing points at it any more.
void ForgetPort(GrafPtr port);

// Modal loops and key releases (see SetModalKeyUpHandler).
// The kinds a modal loop waits for out of mask: key-ups only when a handler takes them.
uint16_t ModalEventMask(uint16_t mask);
// Hands a key-up the loop took to the handler; false (and nothing done) without one.
bool HandModalKeyUp(const EventRecord& event);
// Hands the handler the key-ups waiting in the queue and then those the host has read
// but not delivered, each only when no key-down is waiting ahead of it (auto-key
// repeats do not count: their key is down already). Without a handler nothing moves.
// Loops that do not take events from the queue call this.
void ServeModalKeyUps();
