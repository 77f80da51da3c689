#pragma once
// The screen dump: the interface of the open scene as a player would see it, one line per object
// that shows something, indented by hierarchy:
//
//   ObjectiveCanvas: canvas order 5
//     Panel: image
//       Title: text "Reach the school gate"
//       OkButton: button 1
//         Label: text "OK"
//       SkipButton: button 2 (not interactable)
//
// Only what is on screen counts: inactive objects, disabled widgets and everything under a
// disabled canvas are left out; an object without widgets is written only as the parent of
// something shown. The open scene's objects come first, then those kept across loads, each in
// scene order, so the same state always gives the same lines. Buttons are numbered in that order.
#include <string>
#include <vector>

#include "platform/device/ScreenCapture.h"
#include "platform/widgets/Button.h"

namespace engine {
class World;
}

namespace app {

// The dump's lines and its buttons, in the order they are numbered: buttons[0] is "button 1".
struct ScreenShot {
    std::vector<std::string> lines;
    std::vector<engine::Ref<engine::Button>> buttons;
    // Something a person can act on is shown: an interactable button or the stick. A loading
    // screen has neither.
    bool actionable = false;
};
ScreenShot shootScreen(engine::World& world);
std::vector<std::string> screenLines(engine::World& world);

// The screen capture of a run without a window: the screen dump written as text ("Image 3.txt"),
// headed by the scene's name; never over a file that exists.
engine::ScreenCapture::Capturer screenDumpCapturer();

// A text as the dump and the transcript quote it: JSON string syntax, never more than one line.
std::string jsonQuoted(const std::string& text);

}  // namespace app
