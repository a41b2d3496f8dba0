// Our toolbox layer: the classic desktop calls the program makes, under their classic
// names, on a host (headless or desktop) and a clock (monotonic or virtual).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Events.h"
#include "platform/MacTypes.h"
#include "platform/Pictures.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"

class Host;
class Clock;

// Starts the toolbox on a host and a clock, which it owns until ShutdownToolbox.
void InitToolbox(std::unique_ptr<Host> host, std::unique_ptr<Clock> clock);
// Disposes every window and offscreen port still open and forgets host and clock.
void ShutdownToolbox();
bool ToolboxRunning();
Host* CurrentHost();
Clock* CurrentClock();

// Work that runs beside the program, in its one thread: every event wait and every
// poll of the mouse gives each task one step (simulated devices step this way).
// Tasks run in the order they were added. A task added while the tasks run starts at
// the next run; one removed while they run does not run again, not even later in the
// same run.
using BackgroundTaskId = uint64_t;
BackgroundTaskId AddBackgroundTask(std::function<void()> task);
void RemoveBackgroundTask(BackgroundTaskId id);
void RunBackgroundTasks();

// A background task for as long as the object lives: work that must go on during one
// mouse drag, for example.
class ScopedBackgroundTask {
public:
    explicit ScopedBackgroundTask(std::function<void()> task) : id_(AddBackgroundTask(std::move(task))) {}
    ~ScopedBackgroundTask() { RemoveBackgroundTask(id_); }
    ScopedBackgroundTask(const ScopedBackgroundTask&) = delete;
    ScopedBackgroundTask& operator=(const ScopedBackgroundTask&) = delete;

private:
    BackgroundTaskId id_;
};

// Work outside the event queue that ends the event wait's sleep early: a camera's next
// frame, a command due at a set time. A source says when its next work is due on the
// clock (MicrosecondsNow), a descriptor that becomes readable when work arrives, or
// both.
struct WakeUp {
    static constexpr uint64_t kNever = UINT64_MAX;
    uint64_t atMicros = kNever;  // clock time of the next work; kNever for none
    int fd = -1;                 // a descriptor to watch for reading; -1 for none
};
// WaitNextEvent asks every source each time it is about to sleep (sleepTicks > 0, no
// event waiting) and then sleeps until the earliest time a source names, a source's
// descriptor becomes readable, an event comes or sleepTicks pass, whichever is first.
// A time already reached means no sleep at all, so a source must name the time of
// work not yet done: a time that stays in the past keeps the wait from sleeping.
// Sources are asked in the order they were added; one may add or remove sources, which
// counts from the next wait on.
using WakeUpSourceId = uint64_t;
WakeUpSourceId AddWakeUpSource(std::function<WakeUp()> source);
void RemoveWakeUpSource(WakeUpSourceId id);

// A wake-up source for as long as the object lives.
class ScopedWakeUpSource {
public:
    explicit ScopedWakeUpSource(std::function<WakeUp()> source) : id_(AddWakeUpSource(std::move(source))) {}
    ~ScopedWakeUpSource() { RemoveWakeUpSource(id_); }
    ScopedWakeUpSource(const ScopedWakeUpSource&) = delete;
    ScopedWakeUpSource& operator=(const ScopedWakeUpSource&) = delete;

private:
    WakeUpSourceId id_;
};

// Runs the background tasks and shows the host every window drawn into since it was
// last shown, taking no event: a turn for the platform in the middle of work, so that
// the screen shows it, without taking an event away from the program.
void PresentWindowsNow();

// Modal loops: ModalDialog (and the dialogs built on it), a menu held open or waiting
// for its next click, and the loops that follow the mouse while its button is held
// (StillDown, window drags). They take the program's events for a while; these hooks
// let what the program must not miss reach it meanwhile.
//
// A key's release that arrives while a modal loop runs goes to the handler at once,
// in the order the releases came (a release behind a key-down still waiting in the
// queue waits with it, so that a key's press is never handled after its release); the
// loop itself ignores it. With no handler installed the release stays queued, in
// order, for the main loop. An empty handler removes it.
void SetModalKeyUpHandler(std::function<void(const EventRecord&)> handler);

// A flag that asks the program to quit, set from anywhere (a signal handler, say); it
// must live as long as it is installed, and null removes it. While it is set every
// modal loop ends as cancelled: ModalDialog with the dialog's cancel item (0 when the
// dialog has none), a menu with no choice, a press on a dialog's button as not hit.
void SetQuitRequestFlag(const std::atomic<bool>* flag);
// True when the installed flag is set; false when none is installed.
bool QuitRequested();

// Process calls.
void ExitToShell();  // ends the process at once, status 0
