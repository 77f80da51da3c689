#pragma once
// The whole-game autoplay (`trellis --autoplay`): a bot plays the game from a fresh install, the
// way a player would, and reports each level.
//
// What the bot knows of the game is in plan files, input scripts of assets/autoplay (docs/autoplay.md):
//
//   start.plan     from the launch: the age gate and the welcome bonus, ending in the main menu
//   levelN.plan    level N (0-based): an optional [menu] part run in the main menu before level
//                  selection (a garage visit; it ends in the main menu or in level selection), and
//                  the [level] part run once the level's gameplay
//                  scene has run its first frame, which plays it to its end
//
// The road between them is the same for every level and lives here: the main menu's Play, level
// selection paged to the level, Start, the level's plan, the result screen, its Home button. A
// level added to the game needs only its plan file.
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "app/Script.h"
#include "app/ScriptRunner.h"

namespace app {

struct LevelPlan {
    int level = 0;
    std::string file;  // as named in messages
    Script menu;       // in the main menu, before level selection; may be empty
    Script play;       // in the level, from its first frame to its end
};

struct AutoplayPlans {
    std::filesystem::path folder;
    Script start;
    std::vector<LevelPlan> levels;  // by level, without gaps: levels[i].level == i

    // The plan of `level`, or null when there is none.
    const LevelPlan* find(int level) const;
};

// Splits a plan file into its two parts and parses each; errors name the file and line.
std::variant<LevelPlan, ScriptError> parseLevelPlan(std::string_view text, const std::string& file, int level);

// Reads start.plan and level0.plan, level1.plan, ... (up to the first number without a file) from
// `folder`. An unreadable file, a plan that doesn't parse, or a levelN.plan beyond a gap is an error
// naming the file (and line).
std::variant<AutoplayPlans, ScriptError> loadPlans(const std::filesystem::path& folder);

// Plays the whole game on `runner`, which has the launch scene (the age gate) open, and writes a
// line per level (level, result, game and real time, coins after) and a total. Stops at the first
// level not won, saying which and what the bot was waiting for. Completed only when every level the
// game has was won.
Outcome runAutoplay(ScriptRunner& runner, const AutoplayPlans& plans);

}  // namespace app
