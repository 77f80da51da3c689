/*
 * A capture tool with a free-flying camera: it takes single pictures, records picture series and
 * pauses the game. update() reads the keys and, while recording, stops game time and orders a
 * capture; lateUpdate() of that frame takes it, and the next update() restores the time scale.
 * TakeScreenShot() serves both single and recorded pictures and numbers the files from a counter
 * kept in the preferences. move() steers the object from keys, pointer and scroll wheel.
 */
#include "cameras/ScreenShotScript.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "platform/core/GameObject.h"
#include "platform/device/Input.h"
#include "platform/device/ScreenCapture.h"
#include "platform/runtime/Engine.h"
#include "shell/settings/PrefKey.h"
#include "shell/settings/PrefsConstants.h"

TRELLIS_REGISTER(ScreenShotScript)
void ScreenShotScript::bind(engine::ClassBuilder<ScreenShotScript>& b) {
    b.field("ImagePrefix", &ScreenShotScript::ImagePrefix)
        .field("resolutionX", &ScreenShotScript::resolutionX)
        .field("VideoRecordingFPS", &ScreenShotScript::VideoRecordingFPS)
        .field("AllowMovement", &ScreenShotScript::AllowMovement)
        .field("axes", &ScreenShotScript::axes)
        .field("sensitivityX", &ScreenShotScript::sensitivityX)
        .field("sensitivityY", &ScreenShotScript::sensitivityY)
        .field("minimumY", &ScreenShotScript::minimumY)
        .field("maximumY", &ScreenShotScript::maximumY)
        .field("MoveSpeed", &ScreenShotScript::MoveSpeed)
        .field("MaxZoom", &ScreenShotScript::MaxZoom)
        .field("ZoomSpeed", &ScreenShotScript::ZoomSpeed)
        .field("LockCurser", &ScreenShotScript::LockCurser)
        .field("developmentOnly", &ScreenShotScript::developmentOnly)
        .field("imageName", &ScreenShotScript::imageName)
        .field("CurrentTime", &ScreenShotScript::CurrentTime)
        .field("TakingScreenShots", &ScreenShotScript::TakingScreenShots)
        .field("StartRecording", &ScreenShotScript::StartRecording)
        .field("inScreenShot", &ScreenShotScript::inScreenShot)
        .field("paused", &ScreenShotScript::paused)
        .field("rotationY", &ScreenShotScript::rotationY)
        .field("ZoomAmount", &ScreenShotScript::ZoomAmount);
    b.op("TakeScreenShot", &ScreenShotScript::TakeScreenShot).op("TogglePause", &ScreenShotScript::TogglePause);
}

namespace Trellis::Utilities {
static const ::engine::Registrar<ScreenShotScript> trellisRegistrarUtilitiesScreenShotScript;
}

void ScreenShotScript::start() {
    // Outside development builds the component turns itself off before it reads the stored picture
    // number.
    if (developmentOnly && !engine::app().isDevelopment()) {
        setEnabled(false);
        return;
    }
    imageName = Trellis::readPref(Trellis::PrefsConstants::IMAGE_NAME);
}

void ScreenShotScript::setTimeScale(float scale) { engine::engine().setTimeScale(scale); }

std::string ScreenShotScript::fileName(int n) const {
    // The prefix is scene data, but it names a file: it must stay a plain name inside the folder.
    std::string prefix = ImagePrefix;
    // "a/b" becomes "a_b". The cast is needed because char may be signed: the bytes of non-ASCII
    // letters would then be negative, count as below 0x20 and be replaced.
    for (char& c : prefix)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
    // A leading dot would make the picture a hidden file on Unix-like systems.
    if (prefix.starts_with('.')) prefix.insert(prefix.begin(), '_');
    return prefix + std::to_string(n) + engine::ScreenCapture::extension();
}

bool ScreenShotScript::TakeScreenShot() {
    // Raised even when the capture fails; the end of the next update(), or of the current one if
    // called from there, lowers it.
    inScreenShot = true;
    engine::log().info("Taking Screen Shot");
    if (!engine::ScreenCapture::available()) {
        engine::log().error("Screen shot not taken: there is no screen to capture here");
        return false;
    }
    const std::filesystem::path folder = engine::ScreenCapture::folder();
    std::error_code ec;
    // The error_code overload reports failure without throwing, and a folder that already exists
    // is not an error.
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        engine::log().error("Screen shot not taken: cannot use the folder " + folder.string() +
                            (ec ? ": " + ec.message() : ""));
        return false;
    }
    // The next number whose file doesn't exist: an earlier install's or another tool's pictures
    // are never replaced.
    int n = imageName;
    for (int tries = 0;; ++tries) {
        // Checked before the increment, so n can't overflow. kMaxSkips bounds the search when a
        // long run of numbers is taken.
        if (n == std::numeric_limits<int>::max() || tries == kMaxSkips) {
            engine::log().error(fmt::format("Screen shot not taken: no free picture number after {} in {}", imageName,
                                            folder.string()));
            return false;
        }
        ++n;
        // A name counts as free only if the check itself succeeded; on an error the next number is
        // tried. With 7 stored and pictures 8 and 9 present, the result is 10.
        if (!std::filesystem::exists(folder / fileName(n), ec) && !ec) break;
        engine::log().info(fileName(n) + " exists; it is kept and the next number is tried");
    }
    // The number is stored before the capture, so a capture that fails still uses it up and the
    // next try starts after it.
    imageName = n;
    Trellis::writePref(Trellis::PrefsConstants::IMAGE_NAME, imageName);
    engine::log().info("Capturing Screen Shot");
    const engine::CaptureResult result = engine::ScreenCapture::capture(folder / fileName(n), resolutionX);
    if (!result.ok) {
        engine::log().error("Screen shot not written: " + result.note);
        return false;
    }
    if (!result.note.empty()) engine::log().info(result.note);
    engine::log().info("Done Screen Shot Capture");
    return true;
}

void ScreenShotScript::TogglePause() {
    if (paused) {
        paused = false;
        // Resumes at normal speed, whatever the scale was before the pause.
        setTimeScale(1);
        engine::log().info("Resume");
    } else {
        engine::log().info("Pause");
        paused = true;
        resumeAfterCapture_ = false;  // paused by hand: stays paused until P again
        setTimeScale(0);
    }
}

void ScreenShotScript::update() {
    engine::Input& in = engine::input();
    in.setCursorLocked(LockCurser);
    // The frame after a recording's capture: the game gets its time back.
    if (resumeAfterCapture_) {
        resumeAfterCapture_ = false;
        // P may have been pressed in the same frame that ordered the capture; the pause then wins
        // and the scale stays at 0.
        if (!paused) setTimeScale(scaleBeforeCapture_);
    }
    if (AllowMovement) move();
    if (in.keyUp('F')) TakeScreenShot();
    if (in.keyUp('I')) StartRecording = true;
    if (in.keyUp('O')) {
        StartRecording = false;
        frameCapturePending_ = false;
    }
    if (!StartRecording) {
        // Only when a recording ends: the tool doesn't hold the game's own pause at 1.
        if (TakingScreenShots) setTimeScale(1);
        TakingScreenShots = false;
    } else {
        TakingScreenShots = true;
    }
    if (in.keyUp('P')) TogglePause();
    if (TakingScreenShots) {
        CurrentTime += static_cast<float>(engine::time().deltaTime);
        engine::log().info(fmt::format("Current time{}", CurrentTime));
        // A rate that is not above 0 records nothing rather than dividing by it.
        if (VideoRecordingFPS > 0 && CurrentTime > 1 / VideoRecordingFPS) {
            CurrentTime = 0;
            // Must be read before the scale is set to 0, or the game would be "restored" to a
            // standstill after the capture.
            scaleBeforeCapture_ = engine::time().timeScale;
            setTimeScale(0);
            frameCapturePending_ = true;
        }
    }
    if (inScreenShot) {
        engine::log().info("Out of Screen Shot");
        inScreenShot = false;
    }
}

void ScreenShotScript::onDisable() {
    // Otherwise the menus after a level would have no cursor to click with. The engine may be
    // going away with its input already gone.
    if (!LockCurser) return;
    // Looks both up by pointer and skips the unlock if either is gone.
    if (engine::Context* context = engine::Context::current())
        if (engine::Input* in = context->find<engine::Input>()) in->setCursorLocked(false);
}

void ScreenShotScript::lateUpdate() {
    // The end of the frame: everything of it has been drawn.
    if (!frameCapturePending_) return;
    frameCapturePending_ = false;
    TakeScreenShot();
    // Set whether or not the picture was written, so a failed capture doesn't leave the game
    // frozen.
    resumeAfterCapture_ = true;
}

void ScreenShotScript::move() {
    engine::Input& in = engine::input();
    engine::Transform& t = transform();
    const float step = MoveSpeed * static_cast<float>(engine::time().deltaTime);
    engine::Vec3 local{0, 0, 0};
    if (in.key('W')) local.z += step;
    if (in.key('S')) local.z -= step;
    if (in.key('A')) local.x -= step;
    if (in.key('D')) local.x += step;
    // The step is turned by the object's own rotation, so W goes where the camera looks, up or
    // down included. Two keys together add up: W and D cover about 1.41 steps.
    if (local.x != 0 || local.z != 0) t.setLocalPosition(t.localPosition() + t.localRotation().rotate(local));

    const engine::Vec2 axis = in.pointerAxis();
    if (axes == RotationAxes::MouseX) {
        t.setLocalRotation(t.localRotation() * engine::Quat::fromEuler({0, axis.x * sensitivityX, 0}));
    } else {
        // Yaw is read back from the transform, so the mode that only pitches keeps the present
        // one. Pitch is gathered in rotationY instead, where it stays signed and can be clamped.
        const float yaw = t.localEulerAngles().y + (axes == RotationAxes::MouseXAndY ? axis.x * sensitivityX : 0);
        rotationY = std::clamp(rotationY + axis.y * sensitivityY, minimumY, maximumY);
        // Positive pitch looks down, as in lookRotation(), so the minus sign makes a growing
        // rotationY look up.
        t.setLocalEulerAngles({-rotationY, yaw, 0});
    }

    const float scroll = in.scrollDelta();
    engine::log().info(fmt::format("Zoom Value {}", scroll));
    if (scroll != 0) {
        ZoomAmount = std::clamp(ZoomAmount + scroll, -MaxZoom, MaxZoom);
        // The move is limited by the room left after ZoomAmount was updated. With a MaxZoom of 10
        // and a ZoomAmount of 8, a scroll of 1 gives 9 and moves 1 * ZoomSpeed; a scroll of 2
        // gives 10 and moves nothing.
        const float amount = std::min(std::fabs(scroll), MaxZoom - std::fabs(ZoomAmount)) * ZoomSpeed;
        const engine::Vec3 forward = t.localRotation().rotate(engine::Vec3{0, 0, scroll > 0 ? amount : -amount});
        t.setLocalPosition(t.localPosition() + forward);
    }
}
