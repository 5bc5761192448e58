/*
 * Reports the first broken rule as text: the game state bounds are tested first, and the hiscore
 * tables only when those hold.
 */
#include "tools/headless/invariants.h"

#include "hiscore/hiscores.h"
#include "frames/game_state_bounds.h"

namespace vx {

namespace {

// Indexed like the arrays in checkHiscores, fighter then team; both start true, so order is
// enforced until noteInvariantStart says otherwise.
bool sortedAtStart[2] = {true, true};

bool sorted(const HiscoreTable& table) {
    // Highest score first; equal neighbours pass.
    for (int i = 1; i < 10; ++i)
        if (table.entries[i].score > table.entries[i - 1].score) return false;
    return true;
}

std::string checkHiscores() {
    const HiscoreTable* tables[2] = {&fighterTable, &teamTable};
    const char* names[2] = {"fighterTable", "teamTable"};
    for (int t = 0; t < 2; ++t)
        if (sortedAtStart[t] && !sorted(*tables[t])) return std::string(names[t]) + " is no longer sorted";
    return {};
}

}  // namespace

void noteInvariantStart() {
    sortedAtStart[0] = sorted(fighterTable);
    sortedAtStart[1] = sorted(teamTable);
}

std::string invariantViolation() {
    std::string problem = gameStateOutOfBounds();
    return problem.empty() ? checkHiscores() : problem;
}

}  // namespace vx
