// The browser's key names become the codes the desktop gives the same keys.
#include <gtest/gtest.h>

#include "platform/web/web_backend.h"

namespace {

struct KeyCase {
    const char* key;   // KeyboardEvent.key
    const char* code;  // KeyboardEvent.code
    uint32_t vk;
};

// Expected codes from the desktop's table: letters by the layout's letter,
// keypad by position whatever Num Lock says, digits and punctuation by
// position where the layout types something else.
constexpr KeyCase kCases[] = {
    {"a", "KeyA", 'A'},
    {"A", "KeyA", 'A'},             // with Shift
    {"q", "KeyA", 'Q'},             // a layout with Q where A is
    {"\xD1\x84", "KeyA", 'A'},      // a Cyrillic letter: the key's position
    {"7", "Digit7", '7'},
    {"&", "Digit1", '1'},           // a digit key typing a sign
    {"F1", "F1", plat::VK_F1},
    {"F12", "F12", plat::VK_F12},
    {"F13", "F13", 0},
    {"ArrowLeft", "ArrowLeft", plat::VK_LEFT},
    {"ArrowDown", "ArrowDown", plat::VK_DOWN},
    {"Control", "ControlLeft", plat::VK_CONTROL},
    {"Control", "ControlRight", plat::VK_CONTROL},
    {"Shift", "ShiftRight", plat::VK_SHIFT},
    {" ", "Space", plat::VK_SPACE},
    {"Enter", "Enter", plat::VK_RETURN},
    {"Enter", "NumpadEnter", plat::VK_RETURN},
    {"Escape", "Escape", plat::VK_ESCAPE},
    {"Backspace", "Backspace", plat::VK_BACK},
    {"Delete", "Delete", plat::VK_DELETE},
    {"PageUp", "PageUp", plat::VK_PRIOR},
    {"4", "Numpad4", plat::VK_NUMPAD4},           // Num Lock on
    {"ArrowLeft", "Numpad4", plat::VK_NUMPAD4},   // Num Lock off
    {"5", "Numpad5", plat::VK_NUMPAD5},
    {"Clear", "Numpad5", plat::VK_NUMPAD5},
    {"0", "Numpad0", plat::VK_NUMPAD0},
    {"Insert", "Numpad0", plat::VK_NUMPAD0},
    {".", "NumpadDecimal", plat::VK_DECIMAL},
    {"Delete", "NumpadDecimal", plat::VK_DECIMAL},
    {"+", "NumpadAdd", plat::VK_ADD},
    {"/", "NumpadDivide", plat::VK_DIVIDE},
    {";", "Semicolon", plat::VK_OEM_1},
    {":", "Semicolon", plat::VK_OEM_1},           // with Shift
    {"'", "Quote", plat::VK_OEM_7},
    {"<", "IntlBackslash", plat::VK_OEM_102},
    {"Meta", "MetaLeft", 0},
    {"Unidentified", "", 0},
};

TEST(WebKeys, TheDesktopsCodeForEveryKey) {
    for (const KeyCase& c : kCases)
        EXPECT_EQ(plat::web::virtualKey(c.key, c.code), c.vk) << "key '" << c.key << "', code " << c.code;
}

}  // namespace
