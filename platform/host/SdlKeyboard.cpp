/*
 * Turns SDL key and text events into toolbox key events, appended to the caller's vector in the
 * order they arrived. Special keys are emitted on key-down, and any other key-down waits in
 * pending_ for the text event that follows it. Only that text event, the next key event or Flush
 * completes it, falling back to the key's own character when no text came. held_ remembers the
 * character each key gave, so that its key-up reports the same one, and every key event refreshes
 * modifiers_.
 */
#include "platform/host/SdlKeyboard.h"

#include <string_view>

#include "platform/Utf8.h"

uint16_t ToolboxModifiers(uint16_t sdlModifiers) {
    uint16_t m = 0;
    if (sdlModifiers & KMOD_CTRL) m |= cmdKey;
    if (sdlModifiers & KMOD_SHIFT) m |= shiftKey;
    if (sdlModifiers & KMOD_ALT) m |= optionKey;
    if (sdlModifiers & KMOD_GUI) m |= controlKey;
    if (sdlModifiers & KMOD_CAPS) m |= alphaLock;
    return m;
}

std::optional<unsigned char> SpecialKeyCode(SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT: return kLeftArrowCharCode;
        case SDLK_RIGHT: return kRightArrowCharCode;
        case SDLK_UP: return kUpArrowCharCode;
        case SDLK_DOWN: return kDownArrowCharCode;
        case SDLK_RETURN: return kReturnCharCode;
        case SDLK_RETURN2: return kReturnCharCode;
        case SDLK_KP_ENTER: return kEnterCharCode;
        case SDLK_ESCAPE: return kEscapeCharCode;
        case SDLK_BACKSPACE: return kBackspaceCharCode;
        case SDLK_DELETE: return kDeleteCharCode;
        case SDLK_TAB: return kTabCharCode;
        case SDLK_HOME: return 0x01;
        case SDLK_END: return 0x04;
        case SDLK_PAGEUP: return 0x0B;
        case SDLK_PAGEDOWN: return 0x0C;
        default: return std::nullopt;
    }
}

std::optional<unsigned char> FallbackCharacter(SDL_Keycode key, uint16_t sdlModifiers) {
    if (auto special = SpecialKeyCode(key)) return special;
    // Keycodes outside printable ASCII, such as function keys, have no fallback character.
    if (key < 0x20 || key > 0x7E) return std::nullopt;
    auto c = static_cast<unsigned char>(key);
    // Shift and Caps Lock cancel each other out: 'a' with both held stays 'a', and with either one
    // alone it becomes 'A'.
    bool upper = ((sdlModifiers & KMOD_SHIFT) != 0) != ((sdlModifiers & KMOD_CAPS) != 0);
    if (upper && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    return c;
}

std::string CharacterOfText(const char* utf8) {
    const std::string_view text(utf8);
    if (text.empty()) return {};
    size_t end = 0;
    const char32_t code = DecodeUtf8(text, end);
    // Controls (C0, DEL, C1) are keys, not text; a byte that begins no whole
    // character is not text either.
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return {};
    if (end == 1 && static_cast<unsigned char>(text[0]) >= 0x80) return {};
    return std::string(text.substr(0, end));
}

void SdlKeyboard::Feed(const SDL_Event& event, std::vector<EventRecord>& out) {
    switch (event.type) {
        case SDL_KEYDOWN: FeedKeyDown(event.key, out); break;
        case SDL_KEYUP: FeedKeyUp(event.key, out); break;
        case SDL_TEXTINPUT: FeedText(event.text.text, out); break;
        default: break;
    }
}

void SdlKeyboard::Flush(std::vector<EventRecord>& out) { CompletePending({}, out); }

void SdlKeyboard::Reset() {
    pending_.reset();
    held_.clear();
    modifiers_ = 0;
}

void SdlKeyboard::FeedKeyDown(const SDL_KeyboardEvent& key, std::vector<EventRecord>& out) {
    // Completes an older key-down still waiting for text with its fallback first, so its events
    // come before this key's.
    Flush(out);
    modifiers_ = ToolboxModifiers(key.keysym.mod);
    if (auto special = SpecialKeyCode(key.keysym.sym)) {
        // The special code is recorded for the key-up, just as CompletePending records its lead
        // byte.
        held_[key.keysym.scancode] = *special;
        Emit(key.repeat ? autoKey : keyDown, key.keysym.scancode, *special, modifiers_, out);
        return;
    }
    // Its character comes with the text event right behind it, if any.
    pending_ = PendingKey{key.keysym.scancode, key.keysym.sym, key.keysym.mod, key.repeat != 0};
}

void SdlKeyboard::FeedKeyUp(const SDL_KeyboardEvent& key, std::vector<EventRecord>& out) {
    Flush(out);
    modifiers_ = ToolboxModifiers(key.keysym.mod);
    auto it = held_.find(key.keysym.scancode);
    if (it == held_.end()) return;  // its key-down gave no character, or came before us
    unsigned char c = it->second;
    held_.erase(it);
    Emit(keyUp, key.keysym.scancode, c, modifiers_, out);
}

void SdlKeyboard::FeedText(const char* utf8, std::vector<EventRecord>& out) {
    const std::string bytes = CharacterOfText(utf8);
    if (pending_) {
        // Text that is no character (a control) is left out, not replaced by another.
        if (!bytes.empty())
            CompletePending(bytes, out);
        else
            pending_.reset();
        return;
    }
    // Text without a key (an input method composing it): a whole key stroke.
    if (!bytes.empty()) {
        // Text from an input method has no key events, so each byte gets a key-down without a scan
        // code, followed by one key-up with the lead byte.
        for (char b : bytes) Emit(keyDown, SDL_SCANCODE_UNKNOWN, static_cast<unsigned char>(b), modifiers_, out);
        Emit(keyUp, SDL_SCANCODE_UNKNOWN, static_cast<unsigned char>(bytes[0]), modifiers_, out);
    }
}

// A character of several UTF-8 bytes goes as one key-down a byte, lead byte first;
// the key's key-up carries the lead byte.
void SdlKeyboard::CompletePending(const std::string& fromText, std::vector<EventRecord>& out) {
    if (!pending_) return;
    PendingKey key = *pending_;
    pending_.reset();
    std::string bytes = fromText;
    if (bytes.empty()) {
        const std::optional<unsigned char> c = FallbackCharacter(key.key, key.sdlModifiers);
        // A key with no character emits nothing and leaves no held_ entry, so its key-up emits
        // nothing either.
        if (!c) return;
        bytes.assign(1, static_cast<char>(*c));
    }
    // Only the lead byte is kept, because the key-up carries a single character.
    held_[key.scancode] = static_cast<unsigned char>(bytes[0]);
    for (char b : bytes)
        Emit(key.repeat ? autoKey : keyDown, key.scancode, static_cast<unsigned char>(b),
             ToolboxModifiers(key.sdlModifiers), out);
}

void SdlKeyboard::Emit(uint16_t what, SDL_Scancode scancode, unsigned char c, uint16_t modifiers,
                       std::vector<EventRecord>& out) {
    EventRecord e;
    e.what = what;
    // Only the low 8 bits of the scan code fit the key code byte; SDL_SCANCODE_A (4) typing 'a'
    // gives the message 0x0461.
    e.message = (static_cast<uint32_t>(scancode & 0xFF) << 8) | c;
    e.modifiers = modifiers;
    out.push_back(e);
}
