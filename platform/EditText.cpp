// Editing one line of text: typing, deleting, caret movement and selection.
#include "platform/EditText.h"

#include <algorithm>

#include "platform/Events.h"
#include "platform/Utf8.h"

namespace {
// Text is UTF-8: printable ASCII, and the bytes of longer characters, which arrive one
// key event a byte, lead byte first. Control codes are keys, not text.
bool IsPrintable(unsigned char c) { return c >= 0x20 && c != 0x7F; }

constexpr unsigned char kHomeCharCode = 0x01;
constexpr unsigned char kEndCharCode = 0x04;
}  // namespace

int EditText::Clamp(int index) const { return std::clamp(index, 0, Length()); }

void EditText::SetText(std::string_view text) {
    text_.assign(text.substr(0, Utf8PrefixLength(text, static_cast<size_t>(maxLength_))));
    pendingBytes_ = 0;
    SelectAll();
}

void EditText::SetMaxLength(int maxLength) {
    maxLength_ = std::max(maxLength, 0);
    if (Length() > maxLength_) text_.resize(Utf8PrefixLength(text_, static_cast<size_t>(maxLength_)));
    Select(anchor_, caret_);
}

void EditText::Select(int start, int end) {
    anchor_ = Clamp(start);
    caret_ = Clamp(end);
}

void EditText::MoveCaret(int index, bool extend) {
    DropUnfinishedCharacter();
    caret_ = Clamp(index);
    if (!extend) anchor_ = caret_;
}

void EditText::DeleteSelection() {
    const int start = SelectionStart();
    text_.erase(static_cast<size_t>(start), static_cast<size_t>(SelectionEnd() - start));
    anchor_ = caret_ = start;
}

// A character of several bytes is typed byte by byte: its lead byte takes room for
// the whole character (or is refused), and its continuation bytes follow it. A byte
// that continues nothing is refused; a character left unfinished is taken out again.
bool EditText::Type(unsigned char c) {
    if (!IsPrintable(c)) return false;
    if (IsUtf8Continuation(c)) {
        if (pendingBytes_ == 0) return false;
        text_.insert(text_.begin() + caret_, static_cast<char>(c));
        anchor_ = ++caret_;
        --pendingBytes_;
        return true;
    }
    DropUnfinishedCharacter();
    const int n = Utf8SequenceLength(c);
    if (n == 0) return false;
    if (Length() - (SelectionEnd() - SelectionStart()) + n > maxLength_) return false;
    DeleteSelection();
    text_.insert(text_.begin() + caret_, static_cast<char>(c));
    anchor_ = ++caret_;
    pendingBytes_ = n - 1;
    unfinishedStart_ = caret_ - 1;
    return true;
}

void EditText::DropUnfinishedCharacter() {
    if (pendingBytes_ == 0) return;
    pendingBytes_ = 0;
    const int start = unfinishedStart_;
    if (start < 0 || start >= Length() || caret_ <= start) return;
    text_.erase(static_cast<size_t>(start), static_cast<size_t>(caret_ - start));
    anchor_ = caret_ = start;
}

int EditText::PreviousBoundary(int index) const {
    return static_cast<int>(PreviousCharacterStart(text_, static_cast<size_t>(Clamp(index))));
}

int EditText::NextBoundary(int index) const {
    return static_cast<int>(NextCharacterStart(text_, static_cast<size_t>(Clamp(index))));
}

bool EditText::Backspace() {
    DropUnfinishedCharacter();
    if (HasSelection()) {
        DeleteSelection();
        return true;
    }
    if (caret_ == 0) return false;
    const int start = PreviousBoundary(caret_);
    text_.erase(static_cast<size_t>(start), static_cast<size_t>(caret_ - start));
    anchor_ = caret_ = start;
    return true;
}

bool EditText::DeleteForward() {
    DropUnfinishedCharacter();
    if (HasSelection()) {
        DeleteSelection();
        return true;
    }
    if (caret_ == Length()) return false;
    text_.erase(static_cast<size_t>(caret_), static_cast<size_t>(NextBoundary(caret_) - caret_));
    return true;
}

// Without shift an arrow collapses a selection to its side, as text fields do. The
// caret moves a whole character.
void EditText::MoveLeft(bool extend) {
    MoveCaret(HasSelection() && !extend ? SelectionStart() : PreviousBoundary(caret_), extend);
}

void EditText::MoveRight(bool extend) {
    MoveCaret(HasSelection() && !extend ? SelectionEnd() : NextBoundary(caret_), extend);
}

void EditText::MoveHome(bool extend) { MoveCaret(0, extend); }
void EditText::MoveEnd(bool extend) { MoveCaret(Length(), extend); }

void EditText::ClickAt(int index, bool extend) { MoveCaret(index, extend); }
void EditText::DragTo(int index) { MoveCaret(index, true); }

EditText::KeyResult EditText::HandleKey(unsigned char c, uint16_t modifiers) {
    const bool extend = (modifiers & shiftKey) != 0;
    // Only the rest of a character being typed may follow its lead byte.
    if (!IsUtf8Continuation(c) || (modifiers & cmdKey) != 0) DropUnfinishedCharacter();
    if ((modifiers & cmdKey) != 0) {
        if (c == 'a' || c == 'A' || c == 0x01) {
            SelectAll();
            return KeyResult::kMoved;
        }
        return KeyResult::kIgnored;
    }
    switch (c) {
        case kLeftArrowCharCode: MoveLeft(extend); return KeyResult::kMoved;
        case kRightArrowCharCode: MoveRight(extend); return KeyResult::kMoved;
        case kUpArrowCharCode:
        case kHomeCharCode: MoveHome(extend); return KeyResult::kMoved;
        case kDownArrowCharCode:
        case kEndCharCode: MoveEnd(extend); return KeyResult::kMoved;
        case kBackspaceCharCode: return Backspace() ? KeyResult::kChanged : KeyResult::kIgnored;
        case kDeleteCharCode: return DeleteForward() ? KeyResult::kChanged : KeyResult::kIgnored;
        default: return Type(c) ? KeyResult::kChanged : KeyResult::kIgnored;
    }
}
