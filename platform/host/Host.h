// A host moves pixels out and events in: it shows the toolbox's windows somewhere
// (in memory, or on a desktop), delivers input, sets the cursor and beeps.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/Events.h"
#include "platform/Windows.h"

// Whether a beep was heard: with no sound device the toolbox shows it instead.
enum class BeepSound { kPlayed, kNoSoundDevice };

struct MouseState {
    Point where;  // global
    bool down = false;
    uint16_t modifiers = 0;
};

class Host {
public:
    virtual ~Host() = default;

    // The toolbox tells the host what became of its windows.
    virtual void WindowCreated(WindowPtr) {}
    virtual void WindowDisposed(WindowPtr) {}
    virtual void WindowChanged(WindowPtr) {}  // shown, hidden, moved, resized, retitled, reordered
    // Shows the window's present pixels (called for windows drawn into since last time).
    virtual void PresentWindow(WindowPtr) {}

    // Moves pending input into the queue, waiting at most waitMicros for some.
    virtual void PumpEvents(std::deque<EventRecord>& queue, uint64_t waitMicros) = 0;
    // As PumpEvents, and the wait also ends as soon as one of wakeDescriptors can be
    // read (they are only watched, never read). A host that cannot watch descriptors
    // waits as PumpEvents does.
    virtual void PumpEventsWatching(std::deque<EventRecord>& queue, uint64_t waitMicros,
                                    const std::vector<int>& /*wakeDescriptors*/) {
        PumpEvents(queue, waitMicros);
    }
    // The mouse as it is now, without consuming input.
    virtual MouseState PeekMouse() = 0;
    // The next mouse state of a drag: drag loops poll this while the button is held.
    virtual MouseState PollMouse() = 0;
    // The toolbox hands out a mouse event: the host's idea of the button follows it.
    virtual void NoteMouseEvent(const EventRecord&) {}
    // Moves the key-ups read but not yet delivered into out, in order, up to the first
    // key-down still waiting (auto-key repeats do not hold a release back: their key
    // is down already); every other input stays where it is. Modal loops that poll the
    // mouse serve key releases this way.
    virtual void TakeKeyUps(std::vector<EventRecord>& /*out*/) {}

    virtual BeepSound Beep() = 0;
    virtual void SetCursorShape(int16_t /*id*/) {}
    // True when the host's own window manager drags and grows windows.
    virtual bool ManagesWindowFrames() const { return false; }
    // The main screen in global coordinates (the menu bar at its top).
    virtual Rect ScreenBounds() const { return MakeRect(0, 0, 1920, 1080); }
    // The part of the screen the desktop leaves to windows (without its panels and
    // docks), in global coordinates.
    virtual Rect UsableBounds() const { return ScreenBounds(); }

    // The interface scale in percent (100, 150, 200): how many desktop pixels show
    // a hundred of the toolbox's, in each direction. A host without a desktop keeps 100.
    virtual int InterfaceScale() const { return 100; }
    virtual void SetInterfaceScale(int /*percent*/) {}
    // The scale the desktop's pixel density suggests.
    virtual int SuggestedInterfaceScale() const { return 100; }
};
