// Each field is one line below; add new ones the same way.
#include "tools/headless/state_json.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "core/game_status.h"
#include "core/random.h"
#include "core/screen.h"
#include "frames/frame_loop.h"
#include "world/stage_setup.h"
#include "world/tile_map.h"

namespace vx {

namespace {

// Builds the text of one flat JSON object by appending, so members appear in the order of the
// calls. Nothing is escaped and repeated names are not noticed: callers must pass distinct names
// and texts free of quotes, backslashes and control characters.
class JsonObject {
public:
    void number(const char* name, int64_t value) { field(name, std::to_string(value)); }
    void pair(const char* name, int64_t first, int64_t second) {
        std::string value = "[";
        value += std::to_string(first);
        value += ", ";
        value += std::to_string(second);
        value += "]";
        field(name, value);
    }
    // Writes a nested object whose values are all strings, on one line.
    void object(const char* name, const std::vector<std::pair<std::string, std::string>>& members) {
        std::string value = "{";
        for (const auto& [key, text] : members) {
            // A size above 1 means that a member already follows the opening brace, so a comma is
            // due; an empty list gives {}.
            if (value.size() > 1) value += ", ";
            value += "\"";
            value += key;
            value += "\": \"";
            value += text;
            value += "\"";
        }
        value += "}";
        field(name, value);
    }
    std::string text() const { return "{\n" + body_ + "\n}\n"; }

private:
    void field(const char* name, const std::string& value) {
        // The separator goes before each member except the first, which leaves no comma after the
        // last one.
        if (!body_.empty()) body_ += ",\n";
        body_ += "  \"";
        body_ += name;
        body_ += "\": ";
        body_ += value;
    }
    std::string body_;
};

// An enemy slot with kind 0 is free, so the count comes from scanning the whole table.
int32_t liveEnemies() {
    int32_t count = 0;
    for (const Enemy& enemy : enemies)
        if (enemy.kind != 0) ++count;
    return count;
}

}  // namespace

// Collects the values in memory before opening the file, then replaces whatever the path held.
// Returns false when the file cannot be opened, fully written or closed. Without hashes the
// frameHashes member is left out altogether.
bool writeStateJson(const char* path, const std::vector<FrameHash>& frameHashes) {
    JsonObject json;
    json.number("GameScreen", GameScreen);
    json.number("PlayerCount", PlayerCount);
    json.number("Stage", Stage);
    json.number("Round", Round);
    json.number("Paused", Paused);
    json.number("FrameDelay", FrameDelay);
    json.pair("Lives", Lives[0], Lives[1]);
    json.pair("Score", Score[0], Score[1]);
    json.pair("ShotsFired", ShotsFired[0], ShotsFired[1]);
    json.pair("ShotsHit", ShotsHit[0], ShotsHit[1]);
    json.number("mapWidth", mapWidth);
    json.number("mapHeight", mapHeight);
    json.number("vrilloxCount", vrilloxCount);
    json.number("invaderQuota", invaderQuota);
    json.number("invadersReleased", invadersReleased);
    json.number("enemiesLive", liveEnemies());
    json.pair("Energy", Energy[0], Energy[1]);
    json.pair("Infest", Infest[0], Infest[1]);
    json.pair("ShipDown", ShipDown[0], ShipDown[1]);
    json.pair("x", PlayerShip[0].x, PlayerShip[1].x);
    json.pair("y", PlayerShip[0].y, PlayerShip[1].y);
    json.pair("heading", PlayerShip[0].heading, PlayerShip[1].heading);
    json.pair("finished", PlayerShip[0].finished, PlayerShip[1].finished);
    json.number("randomState", randomState());
    if (!frameHashes.empty()) {
        std::vector<std::pair<std::string, std::string>> members;
        for (const FrameHash& h : frameHashes) {
            // Sixteen digits and the closing zero. The hash is written as a string because many
            // JSON readers hold numbers as doubles, which are exact only up to 53 bits; 42 becomes
            // 000000000000002a.
            char hex[17];
            std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h.hash));
            members.emplace_back(std::to_string(h.frame), hex);
        }
        json.object("frameHashes", members);
    }

    FILE* file = std::fopen(path, "w");
    if (!file) return false;
    const std::string text = json.text();
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closing flushes the buffered text, so a failure there also means that the file is
    // incomplete.
    return std::fclose(file) == 0 && written;
}

}  // namespace vx
