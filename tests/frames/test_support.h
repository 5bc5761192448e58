// A started display on which frames run: stages built as the screen state
// machine builds them, and snapshots as byte vectors.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/game_status.h"
#include "core/screen.h"
#include "frames/frame_loop.h"
#include "frames/game_state.h"
#include "frames/new_game.h"
#include "tests/display/test_support.h"

namespace vx::testing {

class FrameTest : public DisplayTest {
protected:
    static void buildStage(int32_t stage, int32_t round, int32_t players) {
        startNewGame(players);
        Stage = stage;
        Round = round;
        GameScreen = SCREEN_BUILD_STAGE;
        RunFrame();
        ASSERT_EQ(GameScreen, SCREEN_PLAY);
    }
    static std::vector<uint8_t> snapshot() {
        std::vector<uint8_t> bytes;
        saveGameState(bytes);
        return bytes;
    }
    static std::string difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        return firstStateDifference(a.data(), a.size(), b.data(), b.size());
    }
};

}  // namespace vx::testing
