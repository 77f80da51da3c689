#pragma once
// The developer's capture tool: F writes a picture of the screen ("Image 1.png", "Image 2.png",
// ... in the capture folder, the number kept in "ImageName"); I starts recording frames at
// VideoRecordingFPS of game time and O stops it; P pauses and resumes the game (time scale 0 and
// 1). With AllowMovement, W A S D fly the object, the pointer's axes turn it and the scroll wheel
// zooms along its forward axis.
//
// The same class is registered a second time as "Trellis.Utilities.ScreenShotScript", the shell's
// copy, which behaves identically.
//
// A development build's tool: outside one (the `--dev-tools` option) it switches itself off before
// its first frame, unless `developmentOnly` is cleared. Keys are read once a frame, so one release
// of F writes one picture however many physics steps the frame holds (none, at time scale 0).
// Pictures never replace a file: a number whose file exists is skipped for the next free one.
// A recording frame sets the time scale to 0 for the frame after its capture, then gives the game
// back the scale it had, so a recording runs on until O. The cursor lock it asks for is its own:
// switched off or gone with its scene, it gives the cursor back.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

enum class RotationAxes { MouseXAndY = 0, MouseX = 1, MouseY = 2 };
TRELLIS_ENUM(RotationAxes, "MouseXAndY", "MouseX", "MouseY")

class ScreenShotScript : public engine::Component {
    TRELLIS_CLASS(ScreenShotScript)
public:
    // Numbers tried past a taken one before a capture gives up.
    static constexpr int kMaxSkips = 1000;

    std::string ImagePrefix = "Image ";
    int resolutionX = 4;
    float VideoRecordingFPS = 12;
    bool AllowMovement = false;
    RotationAxes axes = RotationAxes::MouseXAndY;
    float sensitivityX = 15;
    float sensitivityY = 15;
    float minimumY = -60;
    float maximumY = 60;
    float MoveSpeed = 20;
    float MaxZoom = 100000000;
    float ZoomSpeed = 10;
    bool LockCurser = false;
    bool developmentOnly = true;

    int imageName = 0;
    float CurrentTime = 0;
    bool TakingScreenShots = false;
    bool StartRecording = false;
    bool inScreenShot = false;
    bool paused = false;
    float rotationY = 0;
    float ZoomAmount = 0;

    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDisable() override;

    // One picture now; false (with a logged reason) when none was written.
    bool TakeScreenShot();
    void TogglePause();

    // The file name for picture number n: the prefix made a plain file name, the number, the
    // capturer's extension.
    std::string fileName(int n) const;

private:
    void move();
    void setTimeScale(float scale);

    bool frameCapturePending_ = false;
    bool resumeAfterCapture_ = false;
    float scaleBeforeCapture_ = 1;
};

namespace Trellis::Utilities {

class ScreenShotScript : public ::ScreenShotScript {
public:
    static constexpr std::string_view kClassName = "Trellis.Utilities.ScreenShotScript";
    static void bind(::engine::ClassBuilder<ScreenShotScript>& b) { b.inherit<::ScreenShotScript>(); }
    const ::engine::ClassInfo* classInfo() const override { return ::engine::classInfoOf<ScreenShotScript>(); }
};

}  // namespace Trellis::Utilities
