// The batch dialog as the tests meet it: where its items are on the screen, and the
// note it shows, read while it waits for the observer.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Dialogs.h"
#include "platform/Toolbox.h"

constexpr int16_t kBatchDialogId = 133;
constexpr int16_t kBatchCalibrateFirstItem = 5;
constexpr int16_t kBatchNoteItem = 6;

// The global point at the middle of an item: the dialog always opens at the same place,
// so a copy made and disposed of here tells where.
inline Point BatchDialogItemPoint(int16_t item) {
    DialogPtr model = GetNewDialog(kBatchDialogId, nullptr, kInFront);
    Rect box;
    GetDialogItem(model, item, nullptr, nullptr, &box);
    const Point origin = GetDialogWindow(model)->origin;
    DisposeDialog(model);
    const Rect r = OffsetRectCopy(box, origin.h, origin.v);
    return Point{static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>((r.left + r.right) / 2)};
}

// For as long as it lives, reads the note of the first dialog that waits in front.
class BatchDialogNoteReader {
public:
    BatchDialogNoteReader()
        : task_([this] {
              DialogPtr open = GetDialogFromWindow(FrontWindow());
              if (seen_ || open == nullptr) return;
              ControlHandle item = nullptr;
              GetDialogItem(open, kBatchNoteItem, nullptr, &item, nullptr);
              Str255 text;
              GetDialogItemText(item, text);
              note_ = PascalToString(text);
              seen_ = true;
          }) {}
    bool Seen() const { return seen_; }
    const std::string& Note() const { return note_; }

private:
    bool seen_ = false;
    std::string note_;
    ScopedBackgroundTask task_;
};
