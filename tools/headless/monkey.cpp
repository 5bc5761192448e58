#include "tools/headless/monkey.h"

#include <iterator>
#include <string>

#include "actors/player_ship.h"
#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/screen.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "screens/game_over_page.h"
#include "screens/stage_pages.h"

namespace vx {

namespace {

// splitmix64: small, and the same sequence on every system.
struct Generator {
    uint64_t state = 0;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // lo..hi inclusive.
    int32_t between(int32_t lo, int32_t hi) { return lo + int32_t(next() % uint64_t(hi - lo + 1)); }
    bool oneIn(uint32_t n) { return next() % n == 0; }
};

// How long an action key stays held and stays released, in frames.
struct Rhythm {
    int32_t heldMin, heldMax, releasedMin, releasedMax;
};
constexpr Rhythm kRhythm[5] = {
    {3, 60, 10, 150},     // left
    {3, 60, 10, 150},     // right
    {5, 120, 5, 200},     // thrust
    {1, 20, 10, 300},     // full stop: it costs energy, so ships get lost
    {1, 200, 1, 100},     // fire
};

struct Monkey {
    Generator random;
    int machine = -1;
    uint32_t frame = 0;
    bool held[kActionCount][kMaxPlayers] = {};
    int32_t toggleIn[kActionCount][kMaxPlayers] = {};
    int32_t lastScreen = -1;
    int32_t actIn = 0;           // frames until the screen's own action
    int32_t quietFor = 0;        // paused: no key presses meanwhile
    int32_t continueIn[kMaxPlayers] = {};  // 0: no continue planned
    std::string typing;          // characters still to type, one per frame
    MonkeyTally tally;
};
Monkey monkey;

void send(uint32_t atFrame, uint32_t message, uint32_t code) {
    plat::headless::scriptMessage(atFrame, {message, code, 0});
}

// A short tap: down now, up a few frames later.
void tap(uint32_t key) {
    send(monkey.frame, plat::WM_KEYDOWN, key);
    send(monkey.frame + uint32_t(monkey.random.between(1, 8)), plat::WM_KEYUP, key);
}

void holdKeys() {
    for (int a = 0; a < kActionCount; ++a) {
        for (int p = 0; p < (monkey.machine < 0 ? kMaxPlayers : 1); ++p) {
            if (--monkey.toggleIn[a][p] > 0) continue;
            const Rhythm& r = kRhythm[a];
            monkey.held[a][p] = !monkey.held[a][p];
            send(monkey.frame, monkey.held[a][p] ? plat::WM_KEYDOWN : plat::WM_KEYUP, KeyBindings[a][p]);
            monkey.toggleIn[a][p] = monkey.held[a][p] ? monkey.random.between(r.heldMin, r.heldMax)
                                                      : monkey.random.between(r.releasedMin, r.releasedMax);
        }
    }
}

void playKeys() {
    // A lost ship waits for its player's function key.
    for (int p = 0; p < PlayerCount; ++p) {
        if (monkey.machine >= 0 && p != monkey.machine) continue;
        if (ShipDown[p] != 1 || Lives[p] < 0) {
            monkey.continueIn[p] = 0;
        } else if (monkey.continueIn[p] == 0) {
            monkey.continueIn[p] = monkey.random.between(5, 300);
        } else if (--monkey.continueIn[p] == 0) {
            tap(plat::VK_F1 + uint32_t(p));
            ++monkey.tally.continues;
        }
    }
    if (monkey.random.oneIn(3000)) {
        tap('P');
        ++monkey.tally.pauses;
        // Any later key press ends the pause.
        monkey.quietFor = monkey.random.between(10, 400);
        return;
    }
    if (monkey.random.oneIn(40000)) {
        tap(plat::VK_ESCAPE);
        ++monkey.tally.escapes;
    }
}

// A name of random printable characters and the odd backspace, then Enter.
void planName() {
    const int32_t length = monkey.random.between(0, 30);
    for (int32_t i = 0; i < length; ++i)
        monkey.typing += monkey.random.oneIn(8) ? '\b' : char(monkey.random.between(32, 127));
    monkey.typing += '\r';
    ++monkey.tally.names;
}

void gameOverKeys() {
    if (!monkey.typing.empty()) {
        send(monkey.frame, plat::WM_CHAR, uint8_t(monkey.typing.front()));
        monkey.typing.erase(0, 1);
        return;
    }
    if (--monkey.actIn > 0) return;
    monkey.actIn = monkey.random.between(5, 100);
    if (gameOverStep >= kGameOverFighterOne && gameOverStep <= kGameOverTeam) {
        planName();
    } else if (gameOverStep == kGameOverShown) {
        // Now and then junk typed where no name is asked for, then away.
        if (monkey.random.oneIn(3)) planName();
        else tap(plat::VK_ESCAPE);
    }
}

// Keys a player might choose on the redefine page; never P, Escape or a
// function key, which keep their own meanings.
uint32_t someKey() {
    constexpr uint32_t kKeys[] = {'A', 'D', 'S', 'W', 'J', 'K', 'L', 'I', 'Z', 'X', 'Q', 'E', '1', '2', '3',
                                  plat::VK_LEFT, plat::VK_RIGHT, plat::VK_UP, plat::VK_DOWN, plat::VK_CONTROL,
                                  plat::VK_SHIFT, plat::VK_SPACE, plat::VK_NUMPAD4, plat::VK_NUMPAD5,
                                  plat::VK_NUMPAD6, plat::VK_NUMPAD8, plat::VK_DELETE, plat::VK_RETURN};
    return kKeys[monkey.random.between(0, int32_t(std::size(kKeys)) - 1)];
}

void titleKeys() {
    if (--monkey.actIn > 0) {
        if (monkey.random.oneIn(2000)) tap(plat::VK_ESCAPE);
        return;
    }
    monkey.actIn = monkey.random.between(50, 500);
    // Mostly a new game; now and then a look at the other pages (never F6).
    const int32_t choice = monkey.random.between(0, 19);
    if (choice < 2) {
        tap(plat::VK_F3);
        ++monkey.tally.optionVisits;
    } else if (choice < 4) {
        tap(plat::VK_F5);
        ++monkey.tally.optionVisits;
    } else if (choice < 5) {
        tap(plat::VK_F4);
        ++monkey.tally.redefinitions;
    } else {
        tap(monkey.random.oneIn(3) ? plat::VK_F2 : plat::VK_F1);
        ++monkey.tally.newGames;
    }
}

// Options and about pages: a choice now and then, Escape in the end.
void pageKeys() {
    if (--monkey.actIn > 0) return;
    monkey.actIn = monkey.random.between(5, 200);
    if (monkey.random.oneIn(3)) tap(monkey.random.oneIn(2) ? plat::VK_F1 : plat::VK_F2);
    else tap(plat::VK_ESCAPE);
}

}  // namespace

void startMonkey(uint64_t seed, int machine) {
    monkey = Monkey{};
    monkey.random.state = seed;
    monkey.machine = machine;
    for (auto& toggles : monkey.toggleIn)
        for (int32_t& t : toggles) t = monkey.random.between(1, 100);
}

void monkeyFrame(uint32_t frame) {
    monkey.frame = frame;
    if (GameScreen != monkey.lastScreen) {
        if (GameScreen == SCREEN_STAGE_INTRO) ++monkey.tally.stages;
        if (GameScreen == SCREEN_GAME_OVER) ++monkey.tally.gameOvers;
        if (GameScreen == SCREEN_STAGE_CLEARED) ++monkey.tally.roundsCleared;
        monkey.lastScreen = GameScreen;
        monkey.actIn = monkey.random.between(5, 400);
    }
    if (monkey.quietFor > 0) {
        --monkey.quietFor;
        return;
    }
    if (GameScreen == SCREEN_REDEFINE_KEYS) {
        // One key at a time, as the page asks for them; repeats are refused.
        if (--monkey.actIn <= 0) {
            tap(someKey());
            monkey.actIn = monkey.random.between(3, 40);
        }
        return;
    }
    // The screen's own keys go last, so a key it looks for is the last one down.
    holdKeys();
    switch (GameScreen) {
        case SCREEN_TITLE: titleKeys(); break;
        case SCREEN_OPTIONS:
        case SCREEN_ABOUT: pageKeys(); break;
        case SCREEN_PLAY: playKeys(); break;
        case SCREEN_GAME_OVER: gameOverKeys(); break;
        case SCREEN_STAGE_CLEARED:
            if (clearedStep == 2 && --monkey.actIn <= 0) {
                tap(plat::VK_ESCAPE);
                monkey.actIn = monkey.random.between(5, 100);
            }
            break;
        default: break;
    }
}

const MonkeyTally& monkeyTally() { return monkey.tally; }

}  // namespace vx
