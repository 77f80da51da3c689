#pragma once
// The interactive prompt (`trellis --interactive`): a person types input-script commands one at a
// time and sees the screen dump after each, until `quit`, the game quitting or the end of input.
//
//   trellis> wait-scene MainMenu
//   [f   211 | game    3.52 | real    3.52] scene: StartupLoading -> MainMenu
//   [f   211 | game    3.52 | real    3.52] screen: MainMenu
//       Canvas
//         PlayButton: button 1
//   trellis> 1
//
// Besides the commands of the table: a bare number N presses button N of the last dump, and
// `help [WORD]` lists the commands. A line that doesn't parse is an `error:` line and the prompt
// again; a command that fails writes its FAILED line and the prompt comes again too.
//
// Before each dump (the first one too) the clock runs on by itself until the screen settles, so a
// person plays by pressing buttons alone: through a loading scene, until a scene asked for has
// opened and run its first frame, until a count-up has ended. Settled means: no scene load is
// pending, the open scene has run a frame, something can be acted on (an interactable button or
// the stick; a loading screen has neither), and the dump has stayed the same for
// kSettleQuietSeconds of real time. While a sequence the player only watches plays (a chat, a
// typed line and the pause after it, an opening tour without a skip button; see
// platform/core/Sequence.h) the screen is not settled, however still it is between two lines. It
// stops, settled or not, after kSettleMaxSeconds of real or of game time (counted from the end of
// the last sequence), after kSequenceMaxSeconds of real time in all, at the frame cap, and when
// the game quits. Headless frames: nothing sleeps.
#include <istream>
#include <ostream>

#include "app/ScriptRunner.h"

namespace app {

inline constexpr const char* kPrompt = "trellis> ";
// How FAILED lines name the input: "FAILED input:3: ..." is the third line typed.
inline constexpr const char* kInteractiveInputName = "input";
// Longer than a dialog's slide-in (0.2 s), shorter than a second of the level timer.
inline constexpr double kSettleQuietSeconds = 0.25;
// More than a trip through the loading scene (3.5 s) with a count-up after it.
inline constexpr double kSettleMaxSeconds = 6;
// Longer than a chat or an opening tour; a sequence that never ends gives the prompt back then.
inline constexpr double kSequenceMaxSeconds = 60;

// Reads commands from `in`; prompts, `error:` lines and help go to `out`, which should be the
// transcript's stream so everything reads in order. Returns Failed when some command failed (as
// a script run would have), else Quit.
Outcome runInteractive(ScriptRunner& runner, std::istream& in, std::ostream& out);

}  // namespace app
