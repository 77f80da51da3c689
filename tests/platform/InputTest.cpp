// Device input as components poll it: letter keys tapped and held (down, held, up, each for the
// right frames), the scroll wheel for one frame, the mouse's axes without a finger.
#include <gtest/gtest.h>

#include <limits>

#include "platform/device/Input.h"

using engine::Input;

namespace {

struct Frame {
    bool down, held, up;
};

Frame read(const Input& in, char k) { return {in.keyDown(k), in.key(k), in.keyUp(k)}; }

void expectFrame(const Input& in, char k, Frame f, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(in.keyDown(k), f.down);
    EXPECT_EQ(in.key(k), f.held);
    EXPECT_EQ(in.keyUp(k), f.up);
}

TEST(Input, ATapIsDownAndUpInTheNextFrameOnly) {
    Input in;
    in.pressKey('f');
    expectFrame(in, 'F', {false, false, false}, "before the frame");
    in.beginFrame();
    expectFrame(in, 'F', {true, true, true}, "the next frame");
    in.beginFrame();
    expectFrame(in, 'F', {false, false, false}, "the frame after");
}

TEST(Input, AHeldKeyIsDownOnceHeldUntilReleasedAndUpTheFrameAfter) {
    Input in;
    in.holdKey('W');
    in.beginFrame();
    expectFrame(in, 'W', {true, true, false}, "first frame");
    in.holdKey('W');  // held again: no second down
    in.beginFrame();
    expectFrame(in, 'W', {false, true, false}, "held");
    in.releaseKey('W');
    in.beginFrame();
    expectFrame(in, 'W', {false, false, true}, "released");
    in.beginFrame();
    expectFrame(in, 'W', {false, false, false}, "after");
    in.releaseKey('W');  // not held: no up
    in.beginFrame();
    EXPECT_FALSE(in.keyUp('W'));
    EXPECT_FALSE(read(in, '7').held);  // no key
}

TEST(Input, TheWheelTurnsForOneFrameAndTheMouseMovesWithoutAFinger) {
    Input in;
    in.scroll(1.5f);
    in.scroll(0.5f);
    in.scroll(std::numeric_limits<float>::quiet_NaN());
    in.beginFrame();
    EXPECT_FLOAT_EQ(in.scrollDelta(), 2);
    in.beginFrame();
    EXPECT_FLOAT_EQ(in.scrollDelta(), 0);

    in.movePointer({3, -1});
    EXPECT_EQ(in.touchCount(), 0);  // look-around cameras, which follow a finger, stay still
    EXPECT_FLOAT_EQ(in.pointerAxis().x, 3);
    in.stopPointer();
    EXPECT_FLOAT_EQ(in.pointerAxis().x, 0);
    in.setTouch({1, 1});
    in.stopPointer();  // a finger's drag isn't the mouse's to stop
    EXPECT_FLOAT_EQ(in.pointerAxis().x, 1);
}

}  // namespace
