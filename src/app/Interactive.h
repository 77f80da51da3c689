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
#include <istream>
#include <ostream>

#include "app/ScriptRunner.h"

namespace app {

inline constexpr const char* kPrompt = "trellis> ";
// How FAILED lines name the input: "FAILED input:3: ..." is the third line typed.
inline constexpr const char* kInteractiveInputName = "input";

// Reads commands from `in`; prompts, `error:` lines and help go to `out`, which should be the
// transcript's stream so everything reads in order. Returns Failed when some command failed (as
// a script run would have), else Quit.
Outcome runInteractive(ScriptRunner& runner, std::istream& in, std::ostream& out);

}  // namespace app
