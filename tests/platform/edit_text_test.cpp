// One line of editable text: typing, deleting, moving and selecting.
#include <gtest/gtest.h>

#include <string>

#include "platform/EditText.h"
#include "platform/Events.h"

namespace {

// SetText selects everything, so the Select call that follows sets the selection each case needs.
EditText WithText(const std::string& text, int start, int end) {
    EditText e;
    e.SetText(text);
    e.Select(start, end);
    return e;
}

TEST(EditTextTest, SetTextSelectsAllAndCutsAt255) {
    EditText e;
    e.SetText(std::string(300, 'x'));
    // 300 bytes are cut to 255, and the selection covers the whole of what is left.
    EXPECT_EQ(e.Text().size(), 255u);
    EXPECT_EQ(e.SelectionStart(), 0);
    EXPECT_EQ(e.SelectionEnd(), 255);
}

TEST(EditTextTest, KeysChangeTextAndSelection) {
    struct Case {
        const char* name;
        int start, end;        // selection before
        unsigned char key;
        uint16_t modifiers;
        const char* text;      // after
        int selStart, selEnd;  // after
        EditText::KeyResult result;
    };
    using R = EditText::KeyResult;
    // A reversed selection (3, 1) is treated as 1 to 3. A lone lead byte is kept and moves the
    // caret. Left at the start still reports kMoved. Shift with an arrow moves only the selection
    // end, and cmd-a selects everything.
    const Case cases[] = {
        {"type at caret", 2, 2, 'X', 0, "abXcd", 3, 3, R::kChanged},
        {"type over selection", 1, 3, 'X', 0, "aXd", 2, 2, R::kChanged},
        {"lead byte of a character", 4, 4, 0xC3, 0, "abcd\xC3", 5, 5, R::kChanged},
        {"a byte continuing nothing is no text", 2, 2, 0x85, 0, "abcd", 2, 2, R::kIgnored},
        {"a byte UTF-8 never uses is no text", 2, 2, 0xFF, 0, "abcd", 2, 2, R::kIgnored},
        {"backspace", 2, 2, kBackspaceCharCode, 0, "acd", 1, 1, R::kChanged},
        {"backspace at start", 0, 0, kBackspaceCharCode, 0, "abcd", 0, 0, R::kIgnored},
        {"backspace selection", 1, 3, kBackspaceCharCode, 0, "ad", 1, 1, R::kChanged},
        {"delete forward", 2, 2, kDeleteCharCode, 0, "abd", 2, 2, R::kChanged},
        {"delete at end", 4, 4, kDeleteCharCode, 0, "abcd", 4, 4, R::kIgnored},
        {"delete selection", 3, 1, kDeleteCharCode, 0, "ad", 1, 1, R::kChanged},
        {"left", 2, 2, kLeftArrowCharCode, 0, "abcd", 1, 1, R::kMoved},
        {"left at start", 0, 0, kLeftArrowCharCode, 0, "abcd", 0, 0, R::kMoved},
        {"left collapses selection", 1, 3, kLeftArrowCharCode, 0, "abcd", 1, 1, R::kMoved},
        {"right collapses selection", 1, 3, kRightArrowCharCode, 0, "abcd", 3, 3, R::kMoved},
        {"shift right extends", 1, 2, kRightArrowCharCode, shiftKey, "abcd", 1, 3, R::kMoved},
        {"shift left shrinks", 1, 3, kLeftArrowCharCode, shiftKey, "abcd", 1, 2, R::kMoved},
        {"up goes home", 3, 3, kUpArrowCharCode, 0, "abcd", 0, 0, R::kMoved},
        {"down goes to the end", 1, 1, kDownArrowCharCode, 0, "abcd", 4, 4, R::kMoved},
        {"shift down selects to the end", 1, 1, kDownArrowCharCode, shiftKey, "abcd", 1, 4, R::kMoved},
        {"ctrl+a selects all", 2, 2, 'a', cmdKey, "abcd", 0, 4, R::kMoved},
        {"other ctrl keys do nothing", 2, 2, 'x', cmdKey, "abcd", 2, 2, R::kIgnored},
        {"return is not text", 2, 2, kReturnCharCode, 0, "abcd", 2, 2, R::kIgnored},
        {"tab is not text", 2, 2, kTabCharCode, 0, "abcd", 2, 2, R::kIgnored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh "abcd" with its own selection.
        EditText e = WithText("abcd", c.start, c.end);
        EXPECT_EQ(e.HandleKey(c.key, c.modifiers), c.result);
        EXPECT_EQ(e.Text(), c.text);
        EXPECT_EQ(e.SelectionStart(), c.selStart);
        EXPECT_EQ(e.SelectionEnd(), c.selEnd);
    }
}

TEST(EditTextTest, NothingIsTypedPastTheLimitButASelectionCanBeReplaced) {
    EditText e = WithText(std::string(255, 'a'), 255, 255);
    // The field is full, so typing is refused and nothing changes.
    EXPECT_FALSE(e.Type('b'));
    EXPECT_EQ(e.Text().size(), 255u);
    e.Select(0, 1);
    // Replacing a one-byte selection keeps the length at 255, so it is allowed.
    EXPECT_TRUE(e.Type('b'));
    EXPECT_EQ(e.Text().size(), 255u);
    EXPECT_EQ(e.Text()[0], 'b');
}

// Text is UTF-8, typed a byte at a time: the field keeps the characters whole, moves
// and deletes over whole characters, never holds a character cut short, and keeps its
// byte limit on a character boundary.
TEST(EditTextTest, Utf8TextIsTypedEditedAndCutByWholeCharacters) {
    const std::string typed = "M\xC3\xB6\xC3\x9F" "bauer-\xE6\x98\x9F\xE9\x9B\xB2";  // "Mößbauer-星雲"
    EditText e;
    // Each byte reports kChanged on its own, the lead and continuation bytes too.
    for (char c : typed) EXPECT_EQ(e.HandleKey(static_cast<unsigned char>(c), 0), EditText::KeyResult::kChanged);
    EXPECT_EQ(e.Text(), typed);
    EXPECT_EQ(e.HandleKey(kBackspaceCharCode, 0), EditText::KeyResult::kChanged);
    // The text is 17 bytes and the last character takes 3 of them, leaving 14.
    EXPECT_EQ(e.Text(), typed.substr(0, typed.size() - 3)) << "the last character goes whole";
    e.HandleKey(kLeftArrowCharCode, 0);
    // The caret moves from 14 to 11, the start of the previous three-byte character.
    EXPECT_EQ(e.Caret(), static_cast<int>(typed.size()) - 6) << "left steps over the three bytes of a character";
    e.MoveHome(false);
    e.MoveRight(false);
    e.MoveRight(false);
    // From the start, the first step passes 'M' to 1 and the second passes the two-byte character
    // to 3.
    EXPECT_EQ(e.Caret(), 3) << "right steps over the two bytes of a character";
    EXPECT_TRUE(e.DeleteForward());
    // DeleteForward at 3 takes out the two bytes of the next character, so 'b' follows the first
    // two-byte character.
    EXPECT_EQ(e.Text().substr(0, 4), "M\xC3\xB6" "b");

    // A lead byte whose character never comes is taken out by the next key.
    EditText cut = WithText("ab", 2, 2);
    cut.HandleKey(0xE6, 0);
    // The typed 'c' is not a continuation byte, so the pending 0xE6 is dropped before 'c' goes in.
    cut.HandleKey('c', 0);
    EXPECT_EQ(cut.Text(), "abc");

    // The limit: a character that does not fit whole is refused; SetText cuts on a
    // character boundary.
    EditText full = WithText(std::string(254, 'a'), 254, 254);
    // Only one byte is left, and a 0xC3 lead byte starts a two-byte character that could not fit
    // whole, so it is refused. A single-byte 'b' fits.
    EXPECT_FALSE(full.Type(0xC3));
    EXPECT_TRUE(full.Type('b'));
    full.SetText(std::string(254, 'a') + "\xC3\xA9");
    // That is 256 bytes. Cutting at 255 would split the final two bytes, so the text is cut back
    // to 254.
    EXPECT_EQ(full.Text(), std::string(254, 'a'));
}

// A longer limit, for fields that hold paths.
TEST(EditTextTest, ALongerLimitHoldsLongerText) {
    EditText e;
    e.SetMaxLength(4095);
    e.SetText(std::string(5000, 'p'));
    EXPECT_EQ(e.Text().size(), 4095u);
    e.SetMaxLength(10);
    // Lowering the limit cuts the text already there, and the selection is kept within it.
    EXPECT_EQ(e.Text().size(), 10u);
    EXPECT_LE(e.SelectionEnd(), 10);
}

TEST(EditTextTest, ClicksAndDragsSelectWithinTheText) {
    EditText e = WithText("abcdef", 0, 0);
    e.ClickAt(4, false);
    EXPECT_EQ(e.Caret(), 4);
    EXPECT_FALSE(e.HasSelection());
    // The click at 4 is the anchor, so dragging to 1 selects from 1 to 4.
    e.DragTo(1);
    EXPECT_EQ(e.SelectionStart(), 1);
    EXPECT_EQ(e.SelectionEnd(), 4);
    e.ClickAt(99, true);  // shift-click beyond the end extends to the end
    // The click beyond the end is taken as the end, 6. It extends from the last click at 4, not
    // from 1.
    EXPECT_EQ(e.SelectionStart(), 4);
    EXPECT_EQ(e.SelectionEnd(), 6);
    e.Select(-5, 99);
    // Select limits both ends to the text, so -5 becomes 0 and 99 becomes 6.
    EXPECT_EQ(e.SelectionStart(), 0);
    EXPECT_EQ(e.SelectionEnd(), 6);
}

}  // namespace
