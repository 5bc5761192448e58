// vrillox-headless: the game on the headless backend, driven by a script,
// with screenshots and a state dump for tests and replays.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/game_status.h"
#include "core/random.h"
#include "core/screen.h"
#include "display/picture_hash.h"
#include "net/packets.h"
#include "platform/headless.h"
#include "shell/entry.h"
#include "recordings/game_recorder.h"
#include "frames/new_game.h"
#include "net/meet_packets.h"
#include "online/online_session.h"
#include "online/watching.h"
#include "recordings/replay_player.h"
#include "tools/headless/invariants.h"
#include "tools/headless/map_picture.h"
#include "tools/headless/monkey.h"
#include "tools/headless/online_run.h"
#include "tools/headless/state_json.h"
#include "tools/headless/sync_test.h"
#include "tools/print_text.h"

namespace {

// Turns the command line into one shared `run` record, plays the game on the headless backend, and
// returns an exit code that tells how it went. main parses the arguments, installs beforeFrame and
// presented as the backend's hooks, then starts the game, a replay or a watching session.
// beforeFrame sets the run up on its first frame and ends it at the frame limit; presented takes
// hashes and screenshots and checks the invariants. The hooks receive just a frame number, so
// options and results pass between them and main through `run`. Parsing has to be complete before
// the hooks are installed, and the end of main reads what they left to write reports and choose
// the exit code.
constexpr const char* kUsage =
    "usage: vrillox-headless [--seed N] [--frames N] [--script FILE] [--shot FRAME:FILE.png]...\n"
    "                        [--state FILE] [--start STAGE:ROUND:PLAYERS] [--map STAGE:ROUND:PLAYERS:FILE.png]...\n"
    "                        [--hash FRAME]... [--monkey SEED --frames N] [--check-invariants] [--sync-test N]\n"
    "                        [--record FILE.vrxreplay] [--record-games] [--game-state FILE]\n"
    "                        [--host PORT | --join HOST:PORT] [--input-delay D] [--speed F] [--wait SECONDS]\n"
    "                        [--game-version TEXT] [--check-recording] [--alter-state FRAME]\n"
    "                        [--meet SERVER[:PORT] [--relay]] (with --host PORT, or --join CODE for HOST:PORT)\n"
    "       vrillox-headless --watch CODE --meet SERVER[:PORT] [--frames N] [--state FILE] [--game-state FILE]\n"
    "                        [--record-games]\n"
    "       vrillox-headless --replay FILE.vrxreplay [--frames N] [--shot FRAME:FILE.png]... [--state FILE]\n"
    "                        [--hash FRAME]... [--check-invariants] [--game-state FILE]\n"
    "       vrillox-headless --help\n";

// A broken invariant, or a frame that runs differently the second time, ends
// the run with this code.
constexpr int kInvariantBroken = 3;

// A screenshot asked for with --shot. `taken` is set when its frame is presented, so that main can
// report the shots whose frame never came.
struct Shot {
    uint32_t frame;
    std::string path;
    bool taken;
};

// A world as --start and --map name it; gameArgument has checked the ranges: stage 1 to 3, round
// from 1, players 1 or 2.
struct Game {
    int32_t stage, round, players;
};

struct MapPicture {
    Game game;
    std::string path;
};

// The options as parsed, together with what the hooks and main note while the run goes on. An
// empty path or code means that the option was not given.
struct Run {
    uint32_t seed = 1;
    // Kept apart from `seed`, whose default of 1 cannot be told from --seed 1; --replay refuses a
    // seed that was given.
    bool seedGiven = false;
    // The script's messages go straight to the backend while it is read, so this flag is what
    // remains here to check against --replay and --watch.
    bool scripted = false;
    std::string recordPath;
    bool recordGames = false;
    std::string replayPath;
    bool begun = false;  // the first frame was opened
    // Tells --frames 0, which ends an offline run at once, from no --frames at all, which sets no
    // limit.
    bool frameLimit = false;
    uint32_t frames = 0;
    std::vector<Shot> shots;
    std::string statePath;
    bool start = false;
    Game startGame{};
    std::vector<MapPicture> maps;
    std::vector<uint32_t> hashFrames;
    // Filled by presented, handed to the online session by pointer, and written into the state
    // file.
    std::vector<vx::FrameHash> hashes;
    bool monkey = false;
    uint32_t monkeySeed = 0;
    bool checkInvariants = false;
    // Set by breakRun for a broken invariant and for a failed sync test alike; both make main
    // return 3.
    bool invariantBroken = false;
    uint32_t syncWindow = 0;  // 0: no sync test
    std::string gameStatePath;
    vx::OnlineRun online;
    bool checkRecording = false;
    bool alter = false;
    uint32_t alterFrame = 0;
    bool stateWritten = false;
    // Something the run should have produced is missing or differs. The run goes on, and main
    // returns 1 if no other code takes precedence.
    bool failed = false;
    std::string joinText;  // --join's value: HOST:PORT, or a code with --meet
    std::string watchCode;
};
// Global because the hooks are plain functions without a context argument; it also outlives the
// sessions that are given pointers into it.
Run run;

// Thrown from anywhere in the parsing and caught in main, which prints the message with the usage
// and returns 2.
struct BadArgument {
    std::string message;
};

// Decimal, or hexadecimal after 0x.
bool parseNumber(const std::string& text, uint32_t& out) {
    // A bare "0x" is too short to count as hexadecimal, so it is read as decimal and refused at
    // the 'x'.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // The length limit keeps the sum below within 64 bits: ten decimal digits make at most
    // 9999999999. It also counts leading zeros, so "00000000001" is refused.
    if (digits.empty() || digits.size() > (hex ? 8u : 10u)) return false;
    uint64_t value = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        value = value * (hex ? 16 : 10) + uint64_t(d);
    }
    // Ten digits can still exceed 32 bits: 4294967295 passes, 4294967296 does not. `out` is
    // written only on success.
    if (value > UINT32_MAX) return false;
    out = uint32_t(value);
    return true;
}

// parseNumber for option values: a bad one becomes a BadArgument naming the option, so callers
// need not check a result.
uint32_t numberArgument(const std::string& option, const std::string& text) {
    uint32_t value;
    if (!parseNumber(text, value)) throw BadArgument{option + ": '" + text + "' is not a number"};
    return value;
}

// "A:B:C" into its numbers.
std::vector<uint32_t> numberList(const std::string& option, const std::string& text, size_t count) {
    std::vector<uint32_t> values;
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ':')) values.push_back(numberArgument(option, part));
    // getline yields no empty part after a final colon, so "1:2:3:" would pass as three numbers
    // without the second test. An empty part in the middle, as in "1::3", has already been refused
    // by numberArgument.
    if (values.size() != count || (!text.empty() && text.back() == ':'))
        throw BadArgument{option + ": expected " + std::to_string(count) + " numbers separated by ':', got '" + text + "'"};
    return values;
}

Game gameArgument(const std::string& option, const std::string& text) {
    const auto v = numberList(option, text, 3);
    if (v[0] < 1 || v[0] > 3) throw BadArgument{option + ": stage must be 1, 2 or 3"};
    // The numbers are unsigned 32-bit but Round is set from an int32_t, so the upper bound keeps
    // the cast below from turning negative.
    if (v[1] < 1 || v[1] > INT32_MAX) throw BadArgument{option + ": round must be 1 or more"};
    if (v[2] < 1 || v[2] > 2) throw BadArgument{option + ": players must be 1 or 2"};
    return {int32_t(v[0]), int32_t(v[1]), int32_t(v[2])};
}

// Reads lines of the form FRAME VERB CODE and schedules each as a window message for its frame.
// "12 down 0x41" becomes WM_KEYDOWN with code 65 on frame 12. Messages are scheduled line by line,
// but an error further down still stops the program before any frame runs.
void readScript(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw BadArgument{"--script: cannot read " + path};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // A '#' starts a comment wherever it stands in the line.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string frameText, verb, codeText, extra;
        // Blank lines and lines holding just a comment are skipped; they still count in the line
        // numbers of the error messages.
        if (!(words >> frameText)) continue;
        const std::string where = path + ":" + std::to_string(number);
        // The attempt to read a fourth word catches trailing text, which would otherwise be
        // dropped silently.
        if (!(words >> verb >> codeText) || (words >> extra))
            throw BadArgument{where + ": expected 'FRAME down|up|char CODE'"};
        uint32_t frame, code;
        if (!parseNumber(frameText, frame)) throw BadArgument{where + ": bad frame '" + frameText + "'"};
        if (!parseNumber(codeText, code)) throw BadArgument{where + ": bad code '" + codeText + "'"};
        uint32_t message;
        if (verb == "down") message = plat::WM_KEYDOWN;
        else if (verb == "up") message = plat::WM_KEYUP;
        else if (verb == "char") message = plat::WM_CHAR;
        else throw BadArgument{where + ": unknown verb '" + verb + "' (down, up or char)"};
        plat::headless::scriptMessage(frame, {message, code, 0});
    }
}

// HOST:PORT, the host being everything before the last colon.
void hostAndPort(const std::string& text) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) throw BadArgument{"--join: expected HOST:PORT, got '" + text + "'"};
    const uint32_t port = numberArgument("--join", text.substr(colon + 1));
    // A port to connect to must be known, so 0 is refused here, while --host accepts it.
    if (port == 0 || port > 0xFFFF) throw BadArgument{"--join: port must be 1..65535"};
    run.online.host = text.substr(0, colon);
    run.online.port = uint16_t(port);
}

// Handles the options of online play for parseArguments. Returns false when the option is not one
// of them, which the caller reports as unknown; bad values throw.
bool onlineArgument(const std::string& option, const std::string& value) {
    vx::OnlineRun& o = run.online;
    if (option == "--host" || option == "--join") {
        // `on` is set by either option, so this refuses a repeated --host or --join as well as the
        // two together.
        if (o.on) throw BadArgument{option + ": one machine hosts or joins, once"};
        o.on = true;
        o.hosting = option == "--host";
        if (o.hosting) {
            const uint32_t port = numberArgument(option, value);
            if (port > 0xFFFF) throw BadArgument{"--host: port must be 0..65535"};
            o.port = uint16_t(port);
        } else {
            // Kept as text for now: whether it is HOST:PORT or a code depends on --meet, which may
            // come later on the command line.
            run.joinText = value;
        }
    } else if (option == "--meet") {
        const size_t colon = value.rfind(':');
        // Without a colon rfind gives npos, and substr(0, npos) is the whole value: "example" is
        // the server with the default port, "example:9000" the same server with port 9000.
        o.meetServer = value.substr(0, colon);
        o.meetPort = vx::kMeetDefaultPort;
        if (colon != std::string::npos) {
            const uint32_t port = numberArgument(option, value.substr(colon + 1));
            if (port == 0 || port > 0xFFFF) throw BadArgument{"--meet: port must be 1..65535"};
            o.meetPort = uint16_t(port);
        }
        if (o.meetServer.empty()) throw BadArgument{"--meet: expected SERVER[:PORT], got '" + value + "'"};
    } else if (option == "--watch") {
        run.watchCode = value;
    } else if (option == "--input-delay") {
        const uint32_t delay = numberArgument(option, value);
        if (delay > vx::kNetMaxInputDelay) throw BadArgument{"--input-delay: at most 8 frames"};
        o.inputDelay = int32_t(delay);
    } else if (option == "--speed") {
        char* end = nullptr;
        o.speed = std::strtod(value.c_str(), &end);
        // Giving a speed also puts an offline run on the real clock, even with a factor of 1.
        o.realClock = true;
        // `*end` catches text after the number, such as "2x". The range is written as a negated
        // test so that "nan", which strtod accepts and which fails every comparison, is refused
        // too.
        if (value.empty() || *end || !(o.speed >= 0.25 && o.speed <= 16))
            throw BadArgument{"--speed: a factor from 0.25 to 16, got '" + value + "'"};
    } else if (option == "--wait") {
        o.waitSeconds = numberArgument(option, value);
    } else if (option == "--alter-state") {
        run.alter = true;
        run.alterFrame = numberArgument(option, value);
    } else if (option == "--game-version") {
        o.gameVersion = value;
        // The character test also refuses bytes above 0x7E where char is signed: they are negative
        // there and so below 0x20.
        if (value.empty() || value.size() > vx::kNetMaxVersionLength ||
            std::any_of(value.begin(), value.end(), [](char c) { return c < 0x20 || c > 0x7E; }))
            throw BadArgument{"--game-version: 1 to 32 printable characters"};
    } else {
        return false;
    }
    return true;
}

// Fills `run` in two steps: first each option by itself, in any order, then the rules between
// options, which need the whole command line. Throws BadArgument at the first problem.
void parseArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Options without a value are dealt with first, because everything after them takes the
        // next argument as its value.
        if (option == "--check-invariants" || option == "--check-recording") {
            (option == "--check-invariants" ? run.checkInvariants : run.checkRecording) = true;
            continue;
        }
        if (option == "--record-games") {
            run.recordGames = true;
            continue;
        }
        if (option == "--relay") {
            run.online.relayOnly = true;
            continue;
        }
        // Used just to word the error when the last argument is an option: a known one lacks its
        // value, another is unknown. A new option that takes a value belongs here as well as in
        // the chain below.
        static const char* const kValued[] = {"--seed",   "--frames", "--script",     "--shot",   "--state",
                                              "--start",  "--map",    "--hash",       "--monkey", "--sync-test",
                                              "--record", "--replay", "--game-state", "--host",   "--join",
                                              "--input-delay", "--speed", "--wait",   "--game-version",
                                              "--alter-state", "--meet", "--watch"};
        if (i + 1 >= argc)
            throw BadArgument{std::find(std::begin(kValued), std::end(kValued), option) != std::end(kValued)
                                  ? option + ": missing value"
                                  : "unknown option '" + option + "'"};
        const std::string value = argv[++i];
        if (option == "--seed") {
            run.seed = numberArgument(option, value);
            run.seedGiven = true;
        } else if (option == "--frames") {
            run.frames = numberArgument(option, value);
            run.frameLimit = true;
        } else if (option == "--script") {
            readScript(value);
            run.scripted = true;
        } else if (option == "--record") {
            run.recordPath = value;
        } else if (option == "--replay") {
            run.replayPath = value;
        } else if (option == "--shot") {
            // The first colon separates, so the file name may contain colons itself.
            const size_t colon = value.find(':');
            if (colon == std::string::npos || colon + 1 == value.size())
                throw BadArgument{"--shot: expected FRAME:FILE.png, got '" + value + "'"};
            run.shots.push_back({numberArgument(option, value.substr(0, colon)), value.substr(colon + 1), false});
        } else if (option == "--state") {
            run.statePath = value;
        } else if (option == "--start") {
            run.start = true;
            run.startGame = gameArgument(option, value);
        } else if (option == "--map") {
            // STAGE:ROUND:PLAYERS:FILE, the file name being everything after the third colon.
            size_t colon = 0;
            // Steps from colon to colon. In "2:5:1:a.png" it stops at 1, 3 and then 5, leaving
            // "2:5:1" for the game and "a.png" for the file. With fewer than three colons it ends
            // at npos.
            for (int k = 0; k < 3 && colon != std::string::npos; ++k) colon = value.find(':', colon ? colon + 1 : 0);
            if (colon == std::string::npos || colon + 1 == value.size())
                throw BadArgument{"--map: expected STAGE:ROUND:PLAYERS:FILE.png, got '" + value + "'"};
            run.maps.push_back({gameArgument(option, value.substr(0, colon)), value.substr(colon + 1)});
        } else if (option == "--hash") {
            run.hashFrames.push_back(numberArgument(option, value));
        } else if (option == "--sync-test") {
            run.syncWindow = numberArgument(option, value);
            if (run.syncWindow < 1 || run.syncWindow > vx::kSyncWindowMost)
                throw BadArgument{"--sync-test: the frames run again at a time must be 1 to " +
                                  std::to_string(vx::kSyncWindowMost)};
        } else if (option == "--monkey") {
            run.monkey = true;
            run.monkeySeed = numberArgument(option, value);
            // Random play is there to find broken rules, so --monkey turns the invariant checks on
            // by itself.
            run.checkInvariants = true;
        } else if (option == "--game-state") {
            run.gameStatePath = value;
        } else if (onlineArgument(option, value)) {
        } else {
            throw BadArgument{"unknown option '" + option + "'"};
        }
    }
    // From here on the options are checked against each other, which has to wait until the last
    // one is read.
    vx::OnlineRun& o = run.online;
    if (!run.watchCode.empty()) {
        if (o.on || o.meetServer.empty() || run.monkey || run.scripted || run.start || !run.replayPath.empty() ||
            !run.maps.empty() || run.syncWindow || !run.recordPath.empty())
            throw BadArgument{"--watch: needs --meet SERVER and plays what the server passes on; --host, --join, "
                              "--monkey, --script, --start, --replay, --map, --sync-test and --record do not go with it"};
        if (!vx::isMeetCode(run.watchCode.c_str())) throw BadArgument{"--watch: '" + run.watchCode + "' is no code"};
    } else if (!o.meetServer.empty() && !o.on) {
        throw BadArgument{"--meet: only with --host, --join or --watch"};
    }
    if (o.relayOnly && (o.meetServer.empty() || !o.on)) throw BadArgument{"--relay: only with --meet and --host or --join"};
    // Joining through a meeting server: the text is a code, which takes the host's place, and the
    // port is the server's. Without --meet the same text is parsed as HOST:PORT.
    if (o.on && !o.hosting && !o.meetServer.empty()) {
        if (!vx::isMeetCode(run.joinText.c_str())) throw BadArgument{"--join: '" + run.joinText + "' is no code"};
        o.host = run.joinText;
        o.port = o.meetPort;
    } else if (o.on && !o.hosting) {
        hostAndPort(run.joinText);
    }
    // The frame limit is what ends a monkey's run, as neither a script nor a recording does it.
    if (run.monkey && !run.frameLimit) throw BadArgument{"--monkey: needs --frames N, or it plays for ever"};
    // A recording brings its own start and input.
    if (!run.replayPath.empty() && (run.seedGiven || run.scripted || run.start || !run.maps.empty() || run.monkey ||
                                    run.syncWindow || !run.recordPath.empty()))
        throw BadArgument{"--replay: the recording is the run; --seed, --script, --start, --map, --monkey, "
                          "--sync-test and --record do not go with it"};
    if (!run.recordPath.empty() && !run.maps.empty()) throw BadArgument{"--record: --map runs no frames to record"};
    if (run.online.on && (run.start || !run.maps.empty() || run.syncWindow || !run.replayPath.empty()))
        throw BadArgument{"--host, --join: an online game starts from the title and runs its own frames again; "
                          "--start, --map, --sync-test and --replay do not go with it"};
    if ((run.checkRecording || run.alter) && !run.online.on)
        throw BadArgument{"--check-recording, --alter-state: only for --host or --join"};
    // 0 stands for no limit here, so --frames 0 and no --frames reach the online session as the
    // same value.
    run.online.frameLimit = run.frameLimit ? run.frames : 0;
}

// FNV-1a 64 of the 640 x 480 indices, then the red, green and blue of the
// 256 palette entries they were shown through.
uint64_t presentedHash() {
    const uint8_t* pixels = nullptr;
    plat::PaletteEntry palette[256];
    // With no presented frame to read the hash is 0.
    if (!plat::headless::presentedFrame(&pixels, palette)) return 0;
    return vx::pictureHash(pixels, 640, palette);
}

// Writes the --state file once; later calls do nothing. Thus breakRun can save the state at the
// moment of the problem, and the call at the end of main does not overwrite it.
void writeState() {
    if (run.statePath.empty() || run.stateWritten) return;
    // Set before the attempt, so a file that cannot be written is reported once and not tried
    // again.
    run.stateWritten = true;
    if (!vx::writeStateJson(run.statePath.c_str(), run.hashes)) {
        std::fprintf(stderr, "vrillox-headless: cannot write %s\n", run.statePath.c_str());
        run.failed = true;
    }
}

// Ends the run with exit code 3 and the state as it is.
void breakRun(const std::string& problem) {
    std::fprintf(stderr, "vrillox-headless: %s\n", problem.c_str());
    run.invariantBroken = true;
    // Written now, because frames that may still run before the program ends would change the
    // state that shows the problem.
    writeState();
    plat::postQuitMessage(0);
}

// Hook before each frame. The first call prepares the run, and the later steps keep a fixed order:
// the sync test looks at the state first, then the frame limit may end the run, and only then do
// --alter-state and the monkey act on the frame.
void beforeFrame(uint32_t frame) {
    // A watcher's frames come from the server, its limit counts them itself.
    if (!run.watchCode.empty()) return;
    // A replay brings its own start, so the set-up below, seeding included, is passed over;
    // marking the run as begun does that.
    if (!run.begun && !run.replayPath.empty()) {
        run.begun = true;
        if (run.checkInvariants) vx::noteInvariantStart();
    }
    if (!run.begun) {
        run.begun = true;
        // The seed stands in for the calendar time the display set-up used.
        vx::seedRandom(run.seed);
        if (!run.maps.empty()) {
            // Pictures of worlds only: each from the seed alone, then the run ends.
            for (const MapPicture& map : run.maps) {
                // Seeded again for each picture, so a map comes out the same whatever --map
                // options precede it.
                vx::seedRandom(run.seed);
                if (!vx::writeMapPicture(map.game.stage, map.game.round, map.game.players, map.path.c_str())) {
                    std::fprintf(stderr, "vrillox-headless: cannot make the map picture %s\n", map.path.c_str());
                    run.failed = true;
                }
            }
            writeState();
            plat::postQuitMessage(0);
            return;
        }
        // startNewGame comes first, so that whatever it chose for stage, round and screen is
        // replaced by the three values set after it. The seed is already in place by then.
        if (run.start) {
            vx::startNewGame(run.startGame.players);
            vx::Stage = run.startGame.stage;
            vx::Round = run.startGame.round;
            vx::GameScreen = vx::SCREEN_BUILD_STAGE;
        }
        // The last argument is the side the monkey plays online, 0 for the host and 1 for the
        // guest; -1 stands for an offline game.
        if (run.monkey) vx::startMonkey(run.monkeySeed, run.online.on ? (run.online.hosting ? 0 : 1) : -1);
        if (run.checkInvariants) vx::noteInvariantStart();
        if (run.syncWindow) vx::startSyncTest(run.syncWindow);
    }
    // Online, the session ends once both machines have confirmed the last frame.
    const bool last = run.frameLimit && frame >= run.frames && !vx::onlineActive();
    // Called before the limit is acted on, with `last` passed along, so that a final window
    // shorter than the others is run again too: 21 frames in windows of 8 are checked as 0 to 7, 8
    // to 15 and 16 to 20.
    if (run.syncWindow) {
        const std::string problem = vx::syncBeforeFrame(frame, last);
        if (!problem.empty()) {
            breakRun("sync test: " + problem);
            return;
        }
    }
    // The limit is compared with the frame number, not with a count of frames played. A replay
    // starts at its recording's first frame, so with a first frame of 60, --frames 100 leaves 40
    // frames.
    if (last) {
        writeState();
        plat::postQuitMessage(0);
        return;
    }
    // A test of desync detection: this machine's game goes apart from the other's.
    if (run.alter && frame == run.alterFrame) ++vx::Score[0];
    if (run.monkey) vx::monkeyFrame(frame);
}

// Hook after each present. The hash is taken before the invariants are checked, so a state file
// written by breakRun already holds the hash of the frame that broke.
void presented(uint32_t frame) {
    if (run.online.realClock || run.online.on) vx::noteFramePresented();
    if (std::find(run.hashFrames.begin(), run.hashFrames.end(), frame) != run.hashFrames.end())
        run.hashes.push_back({frame, presentedHash()});
    if (run.syncWindow) vx::syncPresented(frame);
    // After the first violation the check stops, so the message and the state file belong to the
    // frame where it began.
    if (run.checkInvariants && !run.invariantBroken) {
        const std::string problem = vx::invariantViolation();
        if (!problem.empty())
            breakRun("after frame " + std::to_string(frame) + " (screen " + std::to_string(vx::GameScreen) +
                     ", stage " + std::to_string(vx::Stage) + ", round " + std::to_string(vx::Round) + "): " + problem);
    }
    // The loop does not stop at a match: several shots may ask for the same frame under different
    // names.
    for (Shot& shot : run.shots) {
        if (shot.frame != frame) continue;
        std::vector<uint8_t> rgb;
        // Set even if writing fails, so that main does not also report the frame as never
        // presented.
        shot.taken = true;
        if (!plat::headless::presentedRgb(rgb) || !plat::writePng(shot.path.c_str(), 640, 480, rgb.data())) {
            std::fprintf(stderr, "vrillox-headless: cannot write %s\n", shot.path.c_str());
            run.failed = true;
        }
    }
}

}  // namespace

// The recording plays with the frame numbers of the run that made it.
int replay(const vx::Replay& recording) {
    plat::headless::setFrameCount(recording.firstFrame);
    // The guard keeps an empty recording from printing a wrapped number: 0 + 0 - 1 in unsigned
    // arithmetic is 4294967295. Otherwise a first frame of 60 and a count of 100 give "60 to 159".
    if (recording.frameCount > 0)
        std::printf("vrillox-headless: the recording holds frames %u to %u\n", recording.firstFrame,
                    recording.firstFrame + recording.frameCount - 1);
    return vx::playReplay(recording);
}

// An empty encoding means that the run did not fit. The short circuit below then leaves the file
// alone and keeps that reason for the message.
void writeRecording() {
    const std::vector<uint8_t> bytes = vx::encodeReplay(vx::wholeRunRecording());
    std::string reason;
    if (bytes.empty()) reason = "the run does not fit a replay file";
    if (bytes.empty() || !plat::replaceFile(run.recordPath.c_str(), bytes.data(), bytes.size(), reason)) {
        std::fprintf(stderr, "vrillox-headless: cannot write %s: %s\n", run.recordPath.c_str(), reason.c_str());
        run.failed = true;
    }
}

int main(int argc, char** argv) {
    // Searched for before anything is parsed, so help is shown even beside arguments that would be
    // refused.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) return vx::printText("vrillox-headless", kUsage, "help");
    try {
        parseArguments(argc, argv);
    } catch (const BadArgument& bad) {
        std::fprintf(stderr, "vrillox-headless: %s\n%s", bad.message.c_str(), kUsage);
        return 2;
    }
    vx::Replay recording;
    std::string problem;
    // Loaded before any hook or session is set up: an unreadable recording ends the program with 1
    // and no frame run.
    if (!run.replayPath.empty() && !vx::loadReplay(run.replayPath.c_str(), recording, problem)) {
        std::fprintf(stderr, "vrillox-headless: %s\n", problem.c_str());
        return 1;
    }
    plat::headless::setBeforeFrameHook(beforeFrame);
    plat::headless::setPresentHook(presented);
    vx::recordGames(run.recordGames);
    if (!run.recordPath.empty()) vx::recordWholeRun();
    // The frame period measurement and the backend's clock get the same factor and must agree on
    // it. Online play needs the real clock even without --speed.
    if (run.online.on || run.online.realClock) {
        vx::setFramePeriodSpeed(run.online.speed);
        plat::headless::setRealClock(run.online.speed);
    }
    if (run.online.on) {
        // --game-version replaces the program's own version, which lets a test give two machines
        // different ones.
        if (run.online.gameVersion.empty()) run.online.gameVersion = vx::gameVersion();
        if (!vx::startOnlineRun(run.online, &run.hashes, run.hashFrames)) return 1;
    }
    // A watched run is complete within this block. beforeFrame does nothing for it, so the limit
    // is handed over here and the state is written here; the session's own failure code goes
    // before run.failed.
    if (!run.watchCode.empty()) {
        plat::headless::setRealClock(1);
        vx::WatchOptions watch;
        // These pointers refer to strings inside `run`, which must stay unchanged while
        // watchOnline runs.
        watch.code = run.watchCode.c_str();
        watch.server = run.online.meetServer.c_str();
        watch.serverPort = run.online.meetPort;
        watch.frameLimit = run.frameLimit ? run.frames : 0;
        watch.endNotice = false;
        const int watched = vx::watchOnline(watch);
        std::printf("vrillox-headless: watched %u frames, %u of them unshown while catching up\n",
                    unsigned(vx::watchingSession.ran), unsigned(vx::watchingSession.unshown));
        if (!run.gameStatePath.empty() && !vx::writeGameState(run.gameStatePath.c_str())) return 1;
        writeState();
        if (watched != 0) return watched;
        return run.failed ? 1 : 0;
    }
    const int code = run.replayPath.empty() ? vx::runProgram() : replay(recording);
    // Done whatever the result, so a run ended by a broken invariant still leaves a recording that
    // can be replayed.
    if (!run.recordPath.empty()) writeRecording();
    int onlineFailure = 0;
    if (run.online.on || run.online.realClock) vx::reportFramePeriods();
    if (run.online.on) {
        vx::reportOnlineRun();
        onlineFailure = vx::onlineRunFailure();
        // Compared only after a run that ended well; otherwise the earlier failure is the one to
        // report.
        if (run.checkRecording && code == 0 && !onlineFailure) {
            const std::string difference = vx::recordingDifference();
            if (!difference.empty()) {
                std::fprintf(stderr, "vrillox-headless: the recording replays otherwise: %s\n", difference.c_str());
                run.failed = true;
            }
        }
    }
    if (!run.gameStatePath.empty() && !vx::writeGameState(run.gameStatePath.c_str())) {
        std::fprintf(stderr, "vrillox-headless: cannot write %s\n", run.gameStatePath.c_str());
        run.failed = true;
    }
    // Covers the runs that did not end at the limit in beforeFrame, such as online ones, and does
    // nothing if the state is already written.
    writeState();
    for (const Shot& shot : run.shots)
        if (!shot.taken) {
            std::fprintf(stderr, "vrillox-headless: frame %u was never presented, no %s\n", shot.frame,
                         shot.path.c_str());
            run.failed = true;
        }
    // A requested hash that is missing counts as a failure, so a comparison cannot pass merely
    // because the run ended early.
    for (uint32_t hashFrame : run.hashFrames)
        if (std::none_of(run.hashes.begin(), run.hashes.end(),
                         [hashFrame](const vx::FrameHash& h) { return h.frame == hashFrame; })) {
            std::fprintf(stderr, "vrillox-headless: frame %u was never presented, no hash\n", hashFrame);
            run.failed = true;
        }
    // Comes before the summaries below, whose wording claims that the checks held. From here the
    // exit codes go by precedence: 3 for a broken run, then the program's own code, the online
    // failure, and last 1 for missing or differing output.
    if (run.invariantBroken) return kInvariantBroken;
    if (run.syncWindow)
        std::printf("vrillox-headless: the sync test ran %llu frames again, each as it ran the first time\n",
                    static_cast<unsigned long long>(vx::syncFramesRunAgain()));
    if (run.checkInvariants)
        std::printf("vrillox-headless: every invariant held through %u frames\n", plat::headless::frameCount());
    // The tally shows how much of the game the random play reached, which a passing run alone does
    // not tell.
    if (run.monkey) {
        const vx::MonkeyTally& t = vx::monkeyTally();
        std::printf("vrillox-headless: the monkey started %u games from the title and saw %u stage intros, cleared %u "
                    "rounds, saw %u game overs, typed %u names, continued %u times, paused %u times, left %u games "
                    "with Escape, opened the options or about page %u times, redefined the keys %u times\n",
                    t.newGames, t.stages, t.roundsCleared, t.gameOvers, t.names, t.continues, t.pauses, t.escapes,
                    t.optionVisits, t.redefinitions);
    }
    if (code != 0) return code;
    if (onlineFailure) return onlineFailure;
    return run.failed ? 1 : 0;
}
