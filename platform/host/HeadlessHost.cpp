/*
 * Stands in for a desktop host without a window. Events come from a queue that the Push methods
 * fill, mouse states come from a script, and waits pass on the current clock. PumpEvents drains
 * input_ all at once, while PollMouse takes one scripted state per call. PumpEventsWatching
 * records every wait in lastWait_ and blocks in poll only on the real clock. WritePortPNG saves a
 * port's pixels as an RGB PNG.
 */
#include "platform/host/HeadlessHost.h"

#include <png.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/Toolbox.h"
#include "platform/services/Clock.h"

void HeadlessHost::PumpEvents(std::deque<EventRecord>& queue, uint64_t waitMicros) {
    // When input is waiting, every queued event moves over in order and no time passes.
    if (!input_.empty()) {
        while (!input_.empty()) {
            EventRecord e = input_.front();
            input_.pop_front();
            queue.push_back(e);
        }
        return;
    }
    // Nothing to deliver: the wait passes on the clock (virtual or real).
    if (waitMicros > 0 && advanceWhenIdle_) {
        if (Clock* clock = CurrentClock()) clock->SleepMicros(waitMicros);
    }
}

void HeadlessHost::PumpEventsWatching(std::deque<EventRecord>& queue, uint64_t waitMicros,
                                      const std::vector<int>& wakeDescriptors) {
    // The wait is recorded on every call, before any branch is taken.
    lastWait_ = Wait{waitMicros, wakeDescriptors};
    // On the real clock (a headless run of the program) a readable descriptor ends the
    // sleep as on a desktop; a virtual clock never blocks, so there it only passes.
    const bool realClock = dynamic_cast<MonotonicClock*>(CurrentClock()) != nullptr;
    if (realClock && advanceWhenIdle_ && input_.empty() && waitMicros > 0 && !wakeDescriptors.empty()) {
        std::vector<pollfd> watched;
        for (int fd : wakeDescriptors) watched.push_back(pollfd{fd, POLLIN, 0});
        // The wait is rounded up to whole milliseconds and clamped to int range: 1500 µs becomes 2
        // ms and 1 µs becomes 1 ms, so a nonzero wait never turns into a zero-timeout poll.
        const uint64_t millis = std::min<uint64_t>((waitMicros + 999) / 1000, INT32_MAX);
        // The poll's result is not looked at; the caller learns of ready descriptors on its own,
        // and input_ is empty here anyway.
        poll(watched.data(), watched.size(), static_cast<int>(millis));
        return;
    }
    PumpEvents(queue, waitMicros);
}

MouseState HeadlessHost::PollMouse() {
    // Each call takes the next scripted state. Once the script runs out, the last position is kept
    // but the button reads as up.
    if (!script_.empty()) {
        mouse_ = script_.front();
        script_.pop_front();
    } else {
        mouse_.down = false;
    }
    return mouse_;
}

void HeadlessHost::NoteMouseEvent(const EventRecord& e) {
    mouse_.where = e.where;
    // Only a mouseDown event leaves the button down; every other kind of event reports it as up.
    mouse_.down = e.what == mouseDown;
    mouse_.modifiers = e.modifiers;
}

void HeadlessHost::TakeKeyUps(std::vector<EventRecord>& out) {
    for (auto it = input_.begin(); it != input_.end();) {
        // Only key-ups ahead of the first keyDown are taken, so a release that follows a later
        // press stays queued behind that press. Other events keep their places.
        if (it->what == keyDown) return;
        if (it->what == keyUp) {
            out.push_back(*it);
            it = input_.erase(it);
        } else {
            ++it;
        }
    }
}

void HeadlessHost::PushEvent(const EventRecord& e) { input_.push_back(e); }

namespace {
EventRecord KeyEvent(uint16_t what, unsigned char c, uint16_t modifiers) {
    EventRecord e;
    e.what = what;
    e.message = c;
    e.modifiers = modifiers;
    return e;
}
}  // namespace

void HeadlessHost::PushKeyDown(unsigned char c, uint16_t modifiers) {
    PushEvent(KeyEvent(keyDown, c, modifiers));
}

void HeadlessHost::PushAutoKey(unsigned char c, uint16_t modifiers) {
    PushEvent(KeyEvent(autoKey, c, modifiers));
}

void HeadlessHost::PushKeyUp(unsigned char c, uint16_t modifiers) {
    PushEvent(KeyEvent(keyUp, c, modifiers));
}

void HeadlessHost::PushMouseDown(Point global, uint16_t modifiers) {
    EventRecord e;
    e.what = mouseDown;
    e.where = global;
    e.modifiers = modifiers;
    PushEvent(e);
}

void HeadlessHost::PushMouseUp(Point global, uint16_t modifiers) {
    EventRecord e;
    e.what = mouseUp;
    e.where = global;
    // The up event carries btnState in its modifiers as well as the caller's bits.
    e.modifiers = modifiers | btnState;
    PushEvent(e);
}

void HeadlessHost::ScriptMouse(const std::vector<MouseState>& positions) {
    script_.insert(script_.end(), positions.begin(), positions.end());
}

void HeadlessHost::ScriptDrag(Point from, Point to, int steps, uint16_t modifiers) {
    PushMouseDown(from, modifiers);
    steps = std::max(steps, 1);
    // Integer steps land exactly on to at the last one: from v 0 to v 10 in 3 steps gives 3, 6,
    // 10. A final button-up state at to then follows, while the queued down and up events bracket
    // the scripted states.
    for (int i = 1; i <= steps; ++i) {
        Point p{static_cast<int16_t>(from.v + (to.v - from.v) * i / steps),
                static_cast<int16_t>(from.h + (to.h - from.h) * i / steps)};
        script_.push_back(MouseState{p, true, modifiers});
    }
    script_.push_back(MouseState{to, false, modifiers});
    PushMouseUp(to, modifiers);
}

void HeadlessHost::SetMouse(Point global, bool down) {
    mouse_.where = global;
    mouse_.down = down;
}

bool WritePortPNG(const GrafPort* port, const std::string& path) {
    const PixMap& pm = port->pixMap;
    int width = RectWidth(pm.bounds), height = RectHeight(pm.bounds);
    // Ports with no pixels or empty bounds are refused before any file is created.
    if (pm.baseAddr == nullptr || width <= 0 || height <= 0) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error jumps back here; the half-written file is closed and removed.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(path.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by RowBytes, which can exceed the width's bytes.
        const uint8_t* src = pm.baseAddr + static_cast<size_t>(y) * pm.RowBytes();
        for (int x = 0; x < width; ++x) {
            if (pm.pixelSize == 1) {
                // Each byte holds 8 pixels, the leftmost in the high bit; a set bit means black.
                bool black = (src[x >> 3] & (0x80 >> (x & 7))) != 0;
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = black ? 0 : 255;
            } else {
                // 32-bit pixels skip byte 0 and take bytes 1 to 3 as red, green and blue.
                row[3 * x] = src[4 * x + 1];
                row[3 * x + 1] = src[4 * x + 2];
                row[3 * x + 2] = src[4 * x + 3];
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    bool ok = std::fflush(f) == 0;
    // Both flush and close must succeed; otherwise the file is removed and false returned.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::remove(path.c_str());
    return ok;
}
