/*
 * Queues messages in order, with typed text riding on its key-down: pushText stores it there, take
 * copies it to takenText, and translate puts it back at the front as WM_CHAR.
 */
#include "platform/common/message_queue.h"

#include <cstring>

namespace plat {

void MessageQueue::push(uint32_t message, uint64_t wParam, int64_t lParam) {
    entries.push_back({{message, wParam, lParam}, {}});
}

void MessageQueue::pushText(const char* text) {
    // Holds seven characters at most, so that the last byte stays the terminator.
    char ascii[8] = {};
    size_t n = 0;
    for (const char* c = text; *c && n + 1 < sizeof ascii; ++c)
        if (*c >= 32 && *c <= 126) ascii[n++] = *c;
    if (!n) return;
    if (!entries.empty()) {
        Queued& last = entries.back();
        if (last.message.message == WM_KEYDOWN && !last.text[0]) {
            std::memcpy(last.text, ascii, sizeof ascii);
            return;
        }
    }
    for (size_t i = 0; i < n; ++i) push(WM_CHAR, uint8_t(ascii[i]), 1);
}

bool MessageQueue::take(Message& out) {
    // A posted quit overtakes queued messages. An empty queue gives WM_QUIT too, so ask pending
    // first.
    if (quitPosted || entries.empty()) {
        out = {WM_QUIT, uint64_t(exitCode), 0};
        return false;
    }
    out = entries.front().message;
    std::memcpy(takenText, entries.front().text, sizeof takenText);
    entries.pop_front();
    return true;
}

// Uses the text of the last take, so it must run before the next one. Characters are pushed in
// reverse: "ab" goes in as b, then a, and comes out as a, b.
void MessageQueue::translate(const Message& message) {
    if (message.message != WM_KEYDOWN) return;
    char chars[8] = {};
    std::memcpy(chars, takenText, sizeof chars);
    if (!chars[0] && message.wParam == VK_RETURN) chars[0] = 13;
    if (!chars[0] && message.wParam == VK_BACK) chars[0] = 8;
    // The characters come next, before anything queued after the key.
    for (int i = int(std::strlen(chars)) - 1; i >= 0; --i)
        entries.push_front({{WM_CHAR, uint8_t(chars[i]), message.lParam & 0xFFFFFF}, {}});
    takenText[0] = 0;
}

void MessageQueue::postQuit(int code) {
    quitPosted = true;
    exitCode = code;
}

}  // namespace plat
