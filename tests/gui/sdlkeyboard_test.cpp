// Key translation of the desktop host, fed with the events the desktop sends (no
// display needed).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/host/SdlKeyboard.h"

namespace {

// Builds a zeroed key event; the state follows the type, so a key-down is pressed and every other
// type released, and the repeat flag marks an auto-repeated press.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode scancode, SDL_Keycode key, Uint16 mod, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// The buffer starts zeroed and at most its size less one byte is copied, so the last byte stays
// zero and over-long text is cut but stays terminated.
SDL_Event TextEvent(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

// The parts of an EventRecord the tests compare: its kind, the character in the message's low
// byte, and the modifiers; the defaulted equality lets whole vectors be compared with EXPECT_EQ.
struct Seen {
    uint16_t what;
    unsigned char c;
    uint16_t modifiers;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// Lets a failing comparison print each record readably, with the character and the modifiers in
// hex; the stream is switched back to decimal at the end.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{what " << s.what << ", char 0x" << std::hex << int(s.c) << ", modifiers 0x"
              << s.modifiers << std::dec << "}";
}

// Each call runs its events through a fresh keyboard, so no key is held from an earlier case;
// Flush is called after the last event so that anything still pending reaches the output too.
std::vector<Seen> Feed(const std::vector<SDL_Event>& events) {
    SdlKeyboard keyboard;
    std::vector<EventRecord> out;
    for (const SDL_Event& e : events) keyboard.Feed(e, out);
    keyboard.Flush(out);
    std::vector<Seen> seen;
    for (const EventRecord& r : out)
        seen.push_back(Seen{r.what, static_cast<unsigned char>(r.message & charCodeMask), r.modifiers});
    return seen;
}

// Bits combine: left Ctrl, Shift, Alt and GUI together give all four toolbox modifiers ORed, while
// Num Lock maps to nothing.
TEST(SdlKeyboard, ModifiersMapCtrlToCommandAltToOptionSuperToControl) {
    struct Case {
        Uint16 sdl;
        uint16_t toolbox;
    } cases[] = {
        {KMOD_NONE, 0},
        {KMOD_LCTRL, cmdKey},
        {KMOD_RCTRL, cmdKey},
        {KMOD_LSHIFT, shiftKey},
        {KMOD_RSHIFT, shiftKey},
        {KMOD_LALT, optionKey},
        {KMOD_RALT, optionKey},
        {KMOD_LGUI, controlKey},
        {KMOD_RGUI, controlKey},
        {KMOD_CAPS, alphaLock},
        {KMOD_NUM, 0},
        {KMOD_LCTRL | KMOD_LSHIFT | KMOD_LALT | KMOD_LGUI, cmdKey | shiftKey | optionKey | controlKey},
    };
    for (const Case& c : cases) EXPECT_EQ(ToolboxModifiers(c.sdl), c.toolbox) << "SDL mod 0x" << std::hex << c.sdl;
}

TEST(SdlKeyboard, SpecialKeysHaveTheirFixedCodes) {
    struct Case {
        SDL_Keycode key;
        unsigned char code;
    } cases[] = {
        {SDLK_LEFT, 0x1C},   {SDLK_RIGHT, 0x1D},  {SDLK_UP, 0x1E},        {SDLK_DOWN, 0x1F},
        {SDLK_RETURN, 0x0D}, {SDLK_KP_ENTER, 0x03}, {SDLK_ESCAPE, 0x1B},  {SDLK_BACKSPACE, 0x08},
        {SDLK_DELETE, 0x7F}, {SDLK_TAB, 0x09},     {SDLK_HOME, 0x01},     {SDLK_END, 0x04},
        {SDLK_PAGEUP, 0x0B}, {SDLK_PAGEDOWN, 0x0C},
    };
    // Each special key is checked for its fixed code and for the fallback character, which must
    // ignore Shift and Ctrl held together.
    for (const Case& c : cases) {
        ASSERT_TRUE(SpecialKeyCode(c.key).has_value()) << SDL_GetKeyName(c.key);
        EXPECT_EQ(*SpecialKeyCode(c.key), c.code) << SDL_GetKeyName(c.key);
        // Shift or Ctrl never change them.
        EXPECT_EQ(FallbackCharacter(c.key, KMOD_LSHIFT | KMOD_LCTRL), c.code);
    }
    // Letters and function keys have no fixed code; they go through the text or the fallback
    // character instead.
    EXPECT_FALSE(SpecialKeyCode(SDLK_a).has_value());
    EXPECT_FALSE(SpecialKeyCode(SDLK_F1).has_value());
}

TEST(SdlKeyboard, ShiftedCharactersComeFromTheLayoutsText) {
    // Shift+comma on a US layout: the key is ',' and the text '<'; the key-up after
    // Shift was let go still says '<'.
    auto seen = Feed({
        KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT),
        KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_COMMA, SDLK_COMMA, KMOD_LSHIFT),
        TextEvent("<"),
        KeyEvent(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE),
        KeyEvent(SDL_KEYUP, SDL_SCANCODE_COMMA, SDLK_COMMA, KMOD_NONE),
    });
    // The key-up repeats the character of its key-down, but its modifiers are those at release
    // time, which is 0 because Shift was let go first.
    std::vector<Seen> expected = {{keyDown, '<', shiftKey}, {keyUp, '<', 0}};
    EXPECT_EQ(seen, expected);
}

TEST(SdlKeyboard, LayoutTextWinsOverTheKeysOwnCharacter) {
    // A layout where the key at the US '[' position types '{' with AltGr.
    auto seen = Feed({
        KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_7, SDLK_7, KMOD_RALT),
        TextEvent("{"),
        KeyEvent(SDL_KEYUP, SDL_SCANCODE_7, SDLK_7, KMOD_RALT),
    });
    // Right Alt (AltGr) maps to optionKey, and the layout's '{' replaces the key's own '7' on both
    // the key-down and the key-up.
    std::vector<Seen> expected = {{keyDown, '{', optionKey}, {keyUp, '{', optionKey}};
    EXPECT_EQ(seen, expected);
}

// Without text, the key's own character is used, upper case when Shift is held: Ctrl+Shift+s gives
// 'S', and Ctrl+Shift+1 keeps '1'. Caps Lock alone also gives upper case, while Caps Lock with
// Shift gives lower case.
TEST(SdlKeyboard, KeysWithoutTextUseTheKeyUpperCaseWithShift) {
    // Ctrl+letter sends no text.
    auto seen = Feed({
        KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL),
        KeyEvent(SDL_KEYUP, SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL),
        KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_S, SDLK_s, KMOD_LCTRL | KMOD_LSHIFT),
        KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL | KMOD_LSHIFT),
    });
    std::vector<Seen> expected = {
        {keyDown, 'q', cmdKey}, {keyUp, 'q', cmdKey}, {keyDown, 'S', cmdKey | shiftKey},
        {keyDown, '1', cmdKey | shiftKey}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(FallbackCharacter(SDLK_a, KMOD_CAPS), 'A');
    EXPECT_EQ(FallbackCharacter(SDLK_a, KMOD_CAPS | KMOD_LSHIFT), 'a');
}

// A repeated key-down becomes autoKey, and a key-up ends only its own key: Left is released before
// the period, and the key-ups come in that order.
TEST(SdlKeyboard, RepeatsAreAutoKeysAndOneKeyUpEndsThem) {
    auto seen = Feed({
        KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_PERIOD, SDLK_PERIOD, 0),
        TextEvent("."),
        KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_PERIOD, SDLK_PERIOD, 0, true),
        TextEvent("."),
        KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT, SDLK_LEFT, 0),
        KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT, SDLK_LEFT, 0, true),
        KeyEvent(SDL_KEYUP, SDL_SCANCODE_LEFT, SDLK_LEFT, 0),
        KeyEvent(SDL_KEYUP, SDL_SCANCODE_PERIOD, SDLK_PERIOD, 0),
    });
    std::vector<Seen> expected = {{keyDown, '.', 0},    {autoKey, '.', 0}, {keyDown, 0x1C, 0},
                                  {autoKey, 0x1C, 0},   {keyUp, 0x1C, 0},  {keyUp, '.', 0}};
    EXPECT_EQ(seen, expected);
}

// A modifier key, F5, a key-up with no key-down seen, and a key whose text is the C1 control
// U+0085 each produce no record.
TEST(SdlKeyboard, KeysWithoutACharacterGiveNoEvents) {
    auto seen = Feed({
        KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL),
        KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F5, SDLK_F5, KMOD_LCTRL),
        KeyEvent(SDL_KEYUP, SDL_SCANCODE_F5, SDLK_F5, KMOD_LCTRL),
        KeyEvent(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_NONE),
        // A key-up whose key-down came before the program started.
        KeyEvent(SDL_KEYUP, SDL_SCANCODE_X, SDLK_x, KMOD_NONE),
        // A key whose text is a control (C1): no character.
        KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_E, SDLK_e, KMOD_RALT),
        TextEvent("\xC2\x85"),
    });
    // gtest builds this message only when the check fails, so front() is read only from a
    // non-empty vector.
    EXPECT_TRUE(seen.empty()) << seen.size() << " events, the first " << seen.front();
}

// Returns the UTF-8 bytes of the first character only; a C1 control, DEL, a cut-short sequence, a
// lone Latin-1 byte and empty text all give an empty string.
TEST(SdlKeyboard, TextBecomesTheUtf8BytesOfItsFirstCharacter) {
    const std::pair<const char*, std::string> cases[] = {
        {"a", "a"},
        {"~", "~"},
        {"\xC2\xB0", "\xC2\xB0"},                  // degree sign
        {"\xC3\xB6x", "\xC3\xB6"},                 // o umlaut, then more text
        {"\xE6\x98\x9F", "\xE6\x98\x9F"},          // a CJK character
        {"\xF0\x9F\x94\xAD", "\xF0\x9F\x94\xAD"},  // a character beyond the BMP
        {"\xC2\x85", ""},                          // a C1 control
        {"\x7F", ""},
        {"\xE6\x98", ""},                          // cut short
        {"\xE9", ""},                               // a Latin-1 byte, not UTF-8
        {"", ""},
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(CharacterOfText(text), bytes) << text;
}

// A key typing a character of several bytes: one key-down a byte, lead byte first;
// the key-up carries the lead byte. Text without a key is a whole key stroke.
TEST(SdlKeyboard, ACharacterOfSeveralBytesComesAsOneKeyDownAByte) {
    // The euro sign's three bytes E2 82 AC give three key-downs, and the key-up carries the lead
    // byte E2. The text that follows with no key gives one key-down per byte and then a key-up
    // with C3, and the expected modifiers stay optionKey for it as well.
    auto seen = Feed({
        KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_E, SDLK_e, KMOD_RALT),
        TextEvent("\xE2\x82\xAC"),  // the euro sign
        KeyEvent(SDL_KEYUP, SDL_SCANCODE_E, SDLK_e, KMOD_RALT),
        TextEvent("\xC3\xA9"),
    });
    std::vector<Seen> expected = {{keyDown, 0xE2, optionKey}, {keyDown, 0x82, optionKey},
                                  {keyDown, 0xAC, optionKey}, {keyUp, 0xE2, optionKey},
                                  {keyDown, 0xC3, optionKey}, {keyDown, 0xA9, optionKey},
                                  {keyUp, 0xC3, optionKey}};
    EXPECT_EQ(seen, expected);
}

// Without Flush, a key-down with its text produces exactly one record; the scancode sits in the
// keyCodeMask bits, shifted down by 8, and the character sits in the low byte.
TEST(SdlKeyboard, MessageCarriesTheKeyPositionAboveTheCharacter) {
    SdlKeyboard keyboard;
    std::vector<EventRecord> out;
    keyboard.Feed(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 0), out);
    keyboard.Feed(TextEvent("a"), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message & charCodeMask, 'a');
    EXPECT_EQ((out[0].message & keyCodeMask) >> 8, static_cast<uint32_t>(SDL_SCANCODE_A));
}

}  // namespace
