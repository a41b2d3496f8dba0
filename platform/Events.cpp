// The event queue and event wait, time, the mouse, beeps and the cursor.
#include "platform/Events.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "platform/Menus.h"
#include "platform/ToolboxState.h"

namespace {

Clock& TheClock() {
    if (Clock* c = CurrentClock()) return *c;
    static MonotonicClock fallback;
    return fallback;
}

bool InMask(uint16_t kind, uint16_t mask) { return kind < 16 && (mask & (1u << kind)) != 0; }

// Hands the host every window drawn into since it was last shown.
void PresentDirtyWindows() {
    Host* host = CurrentHost();
    if (host == nullptr) return;
    for (WindowPtr w = FirstWindow(); w != nullptr; w = NextWindow(w)) {
        if (w->visible && w->dirty) {
            w->dirty = false;
            host->PresentWindow(w);
        }
    }
}

// Takes the first queued event of the mask; events the system mask leaves out are
// dropped on the way.
bool TakeQueuedEvent(uint16_t mask, EventRecord* event) {
    auto& queue = Toolbox().queue;
    std::erase_if(queue, [](const EventRecord& e) { return !InMask(e.what, Toolbox().eventMask); });
    auto it = std::find_if(queue.begin(), queue.end(),
                           [mask](const EventRecord& e) { return InMask(e.what, mask); });
    if (it == queue.end()) return false;
    *event = *it;
    queue.erase(it);
    if (event->what == mouseDown || event->what == mouseUp) {
        if (Host* host = CurrentHost()) host->NoteMouseEvent(*event);
    }
    return true;
}

bool TakeUpdateEvent(uint16_t mask, EventRecord* event) {
    if (!InMask(updateEvt, mask)) return false;
    for (WindowPtr w = FirstWindow(); w != nullptr; w = NextWindow(w)) {
        if (w->visible && w->updatePending) {
            event->what = updateEvt;
            event->message = w->reference;
            return true;
        }
    }
    return false;
}

void FillNullEvent(EventRecord* event) {
    *event = EventRecord{};
    if (Host* host = CurrentHost()) {
        MouseState m = host->PeekMouse();
        event->where = m.where;
        event->modifiers = m.modifiers | (m.down ? 0 : btnState);
    }
}

bool NextEvent(uint16_t mask, EventRecord* event) {
    if (TakeQueuedEvent(mask, event) || TakeUpdateEvent(mask, event)) {
        event->when = TickCount();
        return true;
    }
    return false;
}

// How long the event wait may sleep and what ends it early besides input.
struct SleepPlan {
    uint64_t micros;
    std::vector<int> descriptors;
};

// The sleep up to longestMicros, cut short by the wake-up sources' next work.
SleepPlan PlanSleep(uint64_t longestMicros) {
    SleepPlan plan{longestMicros, {}};
    // A copy: a source may add or remove sources while it is asked.
    const auto sources = Toolbox().wakeUpSources;
    if (sources.empty()) return plan;
    uint64_t earliest = WakeUp::kNever;
    for (const auto& source : sources) {
        const WakeUp next = source.next();
        if (next.fd >= 0) plan.descriptors.push_back(next.fd);
        earliest = std::min(earliest, next.atMicros);
    }
    // Read after the sources, which may read the clock themselves: work they found due
    // is never slept through.
    if (earliest != WakeUp::kNever) {
        const uint64_t now = MicrosecondsNow();
        plan.micros = std::min(plan.micros, earliest > now ? earliest - now : 0);
    }
    return plan;
}

}  // namespace

void PresentWindowsNow() {
    RunBackgroundTasks();
    PresentDirtyWindows();
}

uint16_t ModalEventMask(uint16_t mask) {
    return Toolbox().modalKeyUpHandler ? mask : static_cast<uint16_t>(mask & ~(1u << keyUp));
}

bool HandModalKeyUp(const EventRecord& event) {
    // A copy: the handler may install another one while it runs.
    const std::function<void(const EventRecord&)> handler = Toolbox().modalKeyUpHandler;
    if (!handler) return false;
    handler(event);
    return true;
}

void ServeModalKeyUps() {
    // Key-ups the system mask leaves out are dropped on the way, as for the program.
    if (!Toolbox().modalKeyUpHandler || !InMask(keyUp, Toolbox().eventMask)) return;
    // Taken out first and handed over afterwards: the handler may queue events itself.
    std::vector<EventRecord> releases;
    auto& queue = Toolbox().queue;
    bool keyDownWaits = false;
    for (auto it = queue.begin(); it != queue.end();) {
        if (it->what == keyDown) {
            keyDownWaits = true;
            break;
        }
        if (it->what == keyUp) {
            releases.push_back(*it);
            it = queue.erase(it);
        } else {
            ++it;
        }
    }
    if (Host* host = CurrentHost(); host != nullptr && !keyDownWaits) host->TakeKeyUps(releases);
    for (EventRecord& release : releases) {
        release.when = TickCount();
        HandModalKeyUp(release);
    }
}

bool WaitNextEvent(uint16_t mask, EventRecord* event, uint32_t sleepTicks, const void*) {
    RunBackgroundTasks();
    PresentDirtyWindows();
    Host* host = CurrentHost();
    // Input the host has read already is taken before deciding to sleep.
    if (host) host->PumpEvents(Toolbox().queue, 0);
    if (NextEvent(mask, event)) return true;
    if (host && sleepTicks > 0) {
        const SleepPlan plan = PlanSleep(uint64_t(sleepTicks) * 1000000 / 60);
        if (plan.micros > 0) {
            host->PumpEventsWatching(Toolbox().queue, plan.micros, plan.descriptors);
            if (NextEvent(mask, event)) return true;
        }
    }
    FillNullEvent(event);
    event->when = TickCount();
    return false;
}

bool GetNextEvent(uint16_t mask, EventRecord* event) { return WaitNextEvent(mask, event, 0, nullptr); }

void SetEventMask(uint16_t mask) { Toolbox().eventMask = mask; }

void FlushEvents(uint16_t mask, uint16_t stopMask) {
    auto& queue = Toolbox().queue;
    auto stop = std::find_if(queue.begin(), queue.end(),
                             [stopMask](const EventRecord& e) { return InMask(e.what, stopMask); });
    queue.erase(std::remove_if(queue.begin(), stop,
                               [mask](const EventRecord& e) { return InMask(e.what, mask); }),
                stop);
}

void PostEvent(const EventRecord& event) { Toolbox().queue.push_back(event); }

uint32_t TickCount() { return TheClock().Ticks(); }

uint64_t MicrosecondsNow() { return TheClock().NowMicros(); }

uint64_t TickDueMicros(uint32_t tick) {
    const uint64_t now = MicrosecondsNow();
    const uint64_t nowTick = now * 60 / 1000000;
    const int32_t ahead = static_cast<int32_t>(tick - static_cast<uint32_t>(nowTick));
    if (ahead <= 0) return now;
    // The first microsecond whose tick (rounded down) is the one asked for.
    return ((nowTick + static_cast<uint64_t>(ahead)) * 1000000 + 59) / 60;
}

int64_t UtcMicrosecondsNow() { return TheClock().UtcMicros(); }

std::string LocalTimeOfDayText(int64_t utcMicros) {
    // Whole seconds, rounded down also before 1970.
    const int64_t seconds = utcMicros >= 0 ? utcMicros / 1000000 : -((-utcMicros + 999999) / 1000000);
    const time_t t = static_cast<time_t>(seconds);
    tm local{};
    if (localtime_r(&t, &local) == nullptr) return "--:--:--";
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

void Microseconds(UnsignedWide* micros) {
    uint64_t t = MicrosecondsNow();
    micros->hi = static_cast<uint32_t>(t >> 32);
    micros->lo = static_cast<uint32_t>(t);
}

void GetMouse(Point* pt) {
    Host* host = CurrentHost();
    *pt = host ? host->PeekMouse().where : Point{};
    GlobalToLocal(pt);
}

bool StillDown() {
    Host* host = CurrentHost();
    if (host == nullptr) return false;
    RunBackgroundTasks();
    PresentDirtyWindows();
    const bool down = host->PollMouse().down;
    ServeModalKeyUps();
    return down;
}

bool Button() {
    Host* host = CurrentHost();
    return host != nullptr && host->PeekMouse().down;
}

void SysBeep(int16_t) {
    Host* host = CurrentHost();
    // A beep that cannot be heard is seen.
    if (host != nullptr && host->Beep() == BeepSound::kNoSoundDevice) FlashMenuBar();
}

namespace {
Cursor gCursors[] = {{0}, {1}, {crossCursor}, {3}, {watchCursor}};
}

void InitCursor() {
    if (Host* host = CurrentHost()) host->SetCursorShape(0);
}

CursHandle GetCursor(int16_t id) {
    for (Cursor& c : gCursors)
        if (c.id == id) return &c;
    return nullptr;
}

void SetCursor(const Cursor* cursor) {
    if (Host* host = CurrentHost()) host->SetCursorShape(cursor ? cursor->id : 0);
}
