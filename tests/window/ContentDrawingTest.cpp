// What the window draws of the content: the view through the camera the scene makes current,
// sprites as their pictures, bars that take no drag, and the gameplay screen's texts apart from
// each other at a landscape and a phone's portrait size. Runs under xvfb-run, like WindowTest.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/media/Picture.h"
#include "platform/runtime/Engine.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "platform/window/Window.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

std::unique_ptr<Window> hiddenWindow(ScreenSize size) {
    std::string why;
    WindowOptions wo;
    wo.size = size;
    wo.shown = false;
    auto window = Window::open(wo, why);
    EXPECT_TRUE(window) << why;
    return window;
}

std::string drawnThrough(const Window& w) {
    const Component* c = w.stats().camera.get();
    return c ? c->gameObject()->path() : "(none)";
}

struct Pixel {
    int r, g, b;
};
Pixel at(const Window& w, int x, int y) {
    const std::vector<unsigned char> rgba = w.pixels();
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w.frameSize().width) +
                           static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

// A canvas filling the frame with one child placed by a rectangle over all of it.
GameObject* fullScreenChild(World& world, const std::string& name) {
    GameObject* canvas = world.createObject(name + "Canvas");
    canvas->addComponent<Canvas>();
    GameObject* child = world.createObject(name, canvas);
    auto* rect = child->addComponent<RectTransform>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    return child;
}

}  // namespace

// The driving level's opening tour is drawn through its tour camera, moving with it, and the
// main camera's view comes back when the tour ends; the party's objective camera in its dark
// flicker moment shows no shape at all.
TEST(WindowCameras, ATourIsDrawnThroughItsCameraAndThePlayThroughTheMainCamera) {
    TestEngine t{defaultAssetRoot(), "window-tour"};
    auto window = hiddenWindow({320, 144});
    ASSERT_TRUE(window);
    t.engine().prefs().setInt("SelectedLevel", 5);
    t.engine().prefs().setInt("UnlockedLevelsCount", 5);
    ASSERT_TRUE(t.engine().scenes().openNow("GamePlay"));
    t.driver().step(2);
    window->draw(t.engine().world());
    EXPECT_EQ(drawnThrough(*window), "Level5/OpeningTour/TourCamera");
    const std::vector<unsigned char> first = window->pixels();
    t.driver().step(30);
    window->draw(t.engine().world());
    EXPECT_EQ(drawnThrough(*window), "Level5/OpeningTour/TourCamera");
    EXPECT_NE(window->pixels(), first) << "the tour camera moved, the frame did not";
    GameObject* tour = t.engine().world().activeScene().findByPath("Level5/OpeningTour");
    ASSERT_TRUE(t.driver().stepUntil([&] { return !tour->activeInHierarchy(); }, 60 * 20));
    window->draw(t.engine().world());
    EXPECT_EQ(drawnThrough(*window), "MainCamera");
    EXPECT_GT(window->stats().sceneParts, 0);

    // A camera that culls everything (the flicker's dark moment) draws the sky alone.
    Camera::current()->cullingMask = 0;
    window->draw(t.engine().world());
    EXPECT_EQ(window->stats().sceneParts, 0);
}

// A sprite asset shows pictures/NAME.png tinted by the image's colour, a decoded sprite its own
// pixels; a sprite without a picture file is its colour, quietly.
TEST(WindowPictures, SpritesAreDrawnAsTheirPicturesAndOneWithoutAFileAsItsColour) {
    TestEngine t{defaultAssetRoot(), "window-pictures"};
    auto window = hiddenWindow({256, 144});
    ASSERT_TRUE(window);
    World& world = t.engine().world();
    GameObject* shown = fullScreenChild(world, "Picture");
    Image* image = shown->addComponent<Image>();
    image->color = {1, 1, 1, 1};

    // LevelPicture5: sky at the top, the road's dark band near the bottom.
    image->sprite = t.engine().resources().load<Sprite>("LevelPicture5");
    ASSERT_NE(image->sprite, nullptr);
    window->draw(world);
    const Pixel sky = at(*window, 10, 5), road = at(*window, 20, 112);
    EXPECT_GT(sky.b, 200);
    EXPECT_GT(sky.b, sky.r + 60);
    EXPECT_LT(road.r, 110);
    EXPECT_LT(std::abs(road.r - road.b), 25);

    // Half filled: the right half is the background again.
    image->setFillAmount(0.5f);
    window->draw(world);
    const Pixel right = at(*window, 200, 5);
    EXPECT_GT(std::abs(right.b - sky.b) + std::abs(right.r - sky.r), 40);
    image->setFillAmount(1);

    DecodedSprite own;
    own.setName("downloaded.png");
    own.width = 4;
    own.height = 1;
    own.rgba = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    image->sprite = &own;
    window->draw(world);
    const Pixel left = at(*window, 64, 70), rightHalf = at(*window, 192, 70);
    EXPECT_GT(left.r, 200);
    EXPECT_LT(left.g, 60);
    EXPECT_GT(rightHalf.g, 200);

    Sprite bare;
    bare.setName("NoPictureForThis");
    image->sprite = &bare;
    image->color = {1, 0, 1, 1};
    t.errors.clear();
    window->draw(world);
    const Pixel flat = at(*window, 128, 72);
    EXPECT_GT(flat.r, 240);
    EXPECT_LT(flat.g, 15);
    EXPECT_GT(flat.b, 240);
    EXPECT_TRUE(t.errors.empty()) << t.errors.front();
    image->sprite = nullptr;
}

// A slider that is a bar (the loading bar, a health bar) is drawn but is no control: a click or a
// drag on it changes nothing. One that is interactable is a control.
TEST(WindowBars, ABarIsDrawnButTakesNoDragAndAnInteractableSliderDoes) {
    TestEngine t{defaultAssetRoot(), "window-bars"};
    auto window = hiddenWindow({320, 144});
    ASSERT_TRUE(window);
    ASSERT_TRUE(t.engine().scenes().openNow("Loading"));
    window->draw(t.engine().world());
    auto sliders = [&] {
        int n = 0;
        for (const DrawnControl& c : window->controls()) n += c.kind == DrawnControl::Kind::Slider;
        return n;
    };
    EXPECT_EQ(sliders(), 0);
    Slider* bar = t.engine().world().find("LoadingCanvas/ProgressBar")->getComponent<Slider>();
    ASSERT_FALSE(bar->interactable);
    bar->interactable = true;
    window->draw(t.engine().world());
    EXPECT_EQ(sliders(), 1);
}

// The gameplay screen at the objective: no two texts drawn over each other, the HUD's none over
// the objective's panel, at a landscape and at a phone's portrait size.
TEST(WindowLayout, TheGameplayScreensTextsDoNotOverlapLandscapeOrPortrait) {
    for (ScreenSize size : {ScreenSize{960, 432}, ScreenSize{240, 534}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        TestEngine t{defaultAssetRoot(), "window-layout"};
        Screen::setSize(size.width, size.height);
        auto window = hiddenWindow(size);
        ASSERT_TRUE(window);
        t.engine().prefs().setInt("SelectedLevel", 0);
        ASSERT_TRUE(t.engine().scenes().openNow("GamePlay"));
        t.driver().step(2);
        window->draw(t.engine().world());
        const std::vector<DrawnText>& texts = window->texts();
        ASSERT_GE(texts.size(), 5u);
        auto name = [](const DrawnText& d) { return d.text ? d.text->gameObject()->path() : std::string("?"); };
        auto overlap = [](Rect a, Rect b) {
            const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
            const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
            return w > 1 && h > 1;
        };
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const Rect r = texts[i].rect;
            EXPECT_GE(r.x, -1) << name(texts[i]);
            EXPECT_LE(r.x + r.width, static_cast<float>(size.width) + 1) << name(texts[i]);
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(overlap(r, texts[j].rect)) << name(texts[i]) << " over " << name(texts[j]);
        }
        GameObject* panel = t.engine().world().find("ObjectiveCanvas/ObjectiveScreen");
        ASSERT_TRUE(panel && panel->activeInHierarchy());
        for (const DrawnText& d : texts) {
            if (!d.text || d.text->gameObject()->path().starts_with("ObjectiveCanvas/")) continue;
            // The panel's rectangle: its anchors, 0.1..0.9 wide, 0.06..0.76 high.
            const Rect panelPx{0.1f * static_cast<float>(size.width), 0.24f * static_cast<float>(size.height),
                               0.8f * static_cast<float>(size.width), 0.7f * static_cast<float>(size.height)};
            EXPECT_FALSE(overlap(d.rect, panelPx)) << name(d) << " over the objective";
        }
    }
}

// With the dialog animation switch on, the objective's dialog is drawn sliding down into its
// place; with it off (a fresh install) it is drawn there at once.
TEST(WindowDialogs, TheObjectiveDialogSlidesInWhenTheAnimationSwitchIsOn) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "switch on" : "switch off");
        TestEngine t{defaultAssetRoot(), "window-slide"};
        auto window = hiddenWindow({480, 216});
        ASSERT_TRUE(window);
        t.engine().prefs().setInt("SHOW_UI_ANIMATION_TRELLIS", on ? 1 : 0);
        t.engine().prefs().setInt("SelectedLevel", 0);
        ASSERT_TRUE(t.engine().scenes().openNow("GamePlay"));
        GameObject* dialog = t.engine().world().activeScene().findByPath("ObjectiveCanvas/ObjectiveScreen");
        ASSERT_TRUE(t.driver().stepUntil([&] { return dialog->activeInHierarchy(); }, 10));
        auto titleTop = [&] {
            window->draw(t.engine().world());
            for (const DrawnText& d : window->texts())
                if (d.text && d.text->gameObject()->path() == "ObjectiveCanvas/ObjectiveScreen/Title") return d.rect.y;
            ADD_FAILURE() << "the dialog's title is not drawn";
            return 0.0f;
        };
        const float during = titleTop();
        t.driver().step(30);  // 0.5 s of real time: the 0.2 s slide is over, also while paused
        const float after = titleTop();
        if (on) EXPECT_LT(during, after - 10) << "the dialog starts above its place";
        else EXPECT_FLOAT_EQ(during, after);
    }
}
