// The page's keys as the desktop names them: the keypad by position whatever
// Num Lock says, letters and digits by what the layout types, other keys by
// name, and by position where the layout types something the game has no
// code for (a shifted or foreign character).
#include "platform/web/web_backend.h"

namespace plat::web {

namespace {

struct Named {
    const char* name;
    uint32_t vk;
};

constexpr Named kKeypad[] = {
    {"Numpad0", VK_NUMPAD0},       {"NumpadDecimal", VK_DECIMAL},   {"NumpadEnter", VK_RETURN},
    {"NumpadAdd", VK_ADD},         {"NumpadSubtract", VK_SUBTRACT}, {"NumpadMultiply", VK_MULTIPLY},
    {"NumpadDivide", VK_DIVIDE},
};

constexpr Named kKeys[] = {
    {"Backspace", VK_BACK}, {"Tab", VK_TAB},          {"Enter", VK_RETURN},      {"Shift", VK_SHIFT},
    {"Control", VK_CONTROL}, {"Pause", VK_PAUSE},     {"CapsLock", VK_CAPITAL},  {"Escape", VK_ESCAPE},
    {" ", VK_SPACE},        {"PageUp", VK_PRIOR},     {"PageDown", VK_NEXT},     {"End", VK_END},
    {"Home", VK_HOME},      {"ArrowLeft", VK_LEFT},   {"ArrowUp", VK_UP},        {"ArrowRight", VK_RIGHT},
    {"ArrowDown", VK_DOWN}, {"Insert", VK_INSERT},    {"Delete", VK_DELETE},     {"NumLock", VK_NUMLOCK},
    {"ScrollLock", VK_SCROLL}, {";", VK_OEM_1},       {"=", VK_OEM_PLUS},        {",", VK_OEM_COMMA},
    {"-", VK_OEM_MINUS},    {".", VK_OEM_PERIOD},     {"/", VK_OEM_2},           {"`", VK_OEM_3},
    {"[", VK_OEM_4},        {"\\", VK_OEM_5},         {"]", VK_OEM_6},           {"'", VK_OEM_7},
};

// Where the layout types a character the game has no code for.
constexpr Named kPositions[] = {
    {"Semicolon", VK_OEM_1},    {"Equal", VK_OEM_PLUS},     {"Comma", VK_OEM_COMMA},   {"Minus", VK_OEM_MINUS},
    {"Period", VK_OEM_PERIOD},  {"Slash", VK_OEM_2},        {"Backquote", VK_OEM_3},   {"BracketLeft", VK_OEM_4},
    {"Backslash", VK_OEM_5},    {"BracketRight", VK_OEM_6}, {"Quote", VK_OEM_7},       {"IntlBackslash", VK_OEM_102},
};

template <size_t N>
uint32_t find(const Named (&table)[N], const std::string& name) {
    for (const Named& n : table)
        if (name == n.name) return n.vk;
    return 0;
}

// "F1".."F12" as a number, 0 otherwise.
int functionKey(const std::string& key) {
    if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
    int n = 0;
    for (size_t i = 1; i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9') return 0;
        n = n * 10 + (key[i] - '0');
    }
    return n >= 1 && n <= 12 && key[1] != '0' ? n : 0;
}

}  // namespace

uint32_t virtualKey(const std::string& key, const std::string& code) {
    if (code.size() == 7 && code.compare(0, 6, "Numpad") == 0 && code[6] >= '1' && code[6] <= '9')
        return VK_NUMPAD1 + uint32_t(code[6] - '1');
    if (const uint32_t pad = find(kKeypad, code)) return pad;
    if (key.size() == 1) {
        const char c = key[0];
        if (c >= 'a' && c <= 'z') return uint32_t(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return uint32_t(c);
    }
    if (const int f = functionKey(key)) return VK_F1 + uint32_t(f - 1);
    if (const uint32_t named = find(kKeys, key)) return named;
    if (code.size() == 4 && code.compare(0, 3, "Key") == 0 && code[3] >= 'A' && code[3] <= 'Z')
        return uint32_t(code[3]);
    if (code.size() == 6 && code.compare(0, 5, "Digit") == 0 && code[5] >= '0' && code[5] <= '9')
        return uint32_t(code[5]);
    return find(kPositions, code);
}

}  // namespace plat::web
