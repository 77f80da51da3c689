// Banner slots and presets on the simulated networks: a preset shows exactly its layout's banners
// in their places and hides the rest; a failed first-network banner gives way to the second
// network's at the same size and place; a slot that hasn't answered yet shows nothing until the
// next request; a scene that shows no banners records the preset only.
#include <gtest/gtest.h>

#include "SimulatedNetworks.h"
#include "ads/AdmobBanner.h"
#include "ads/AppLovinManager.h"
#include "ads/BannerVisibilityManager.h"
#include "ports/BannerPresets.h"
#include "ports/Port.h"

using namespace engine;
using Trellis::AdmobBanner;
using Trellis::AppLovinManager;
using Trellis::BannerPreLoadSetting;
using Trellis::BannerPresetsSettings;
using Trellis::BannerSetting;
using Trellis::BannerVisibilityManager;
using Trellis::LoadedBannerState;
using Preset = ports::Ads_Preset;
using Size = AdmobBanner::BannerSize;
using Position = AdmobBanner::BannerPosition;
using Shown = std::vector<std::string>;

namespace {

BannerPreLoadSetting slot(Size size, Position position) {
    BannerPreLoadSetting s;
    s.bannerSize = size;
    s.bannerPosition = position;
    return s;
}

BannerSetting banner(Size size, Position position) {
    BannerSetting b;
    b.bannerSize = size;
    b.bannerPosition = position;
    return b;
}

struct Banners : simulated::Networks, ::testing::Test {
    BannerVisibilityManager* manager = nullptr;
    AppLovinManager* second = nullptr;
    AdmobBanner* scene = nullptr;

    // The launch's long-lived managers; the second network's only when asked.
    void launch(bool withSecondNetwork = true) {
        auto* kept = w.createObject("AdsHandler");
        kept->setActive(false);
        manager = kept->addComponent<BannerVisibilityManager>();
        manager->allBannersSetting = {slot(Size::Banner, Position::TopCenter), slot(Size::Banner, Position::BottomCenter),
                                      slot(Size::IABBoxBanner, Position::TopLeft)};
        if (withSecondNetwork) second = kept->addComponent<AppLovinManager>();
        kept->setActive(true);
    }
    // The gameplay scene's layouts: a top strip during play, a bottom strip and a box on the
    // objective and pause screens.
    void openScene(bool isToShowBanners = true, Preset current = Preset::Default) {
        auto* o = w.createObject("Banner");
        o->setActive(false);
        scene = o->addComponent<AdmobBanner>();
        scene->IsToShowBanners = isToShowBanners;
        scene->current_Preset = current;
        BannerPresetsSettings play{Preset::Default, {banner(Size::Banner, Position::TopCenter)}};
        BannerPresetsSettings screens{Preset::Preset_1,
                                      {banner(Size::Banner, Position::BottomCenter), banner(Size::IABBoxBanner, Position::TopLeft)}};
        scene->allBannerPresetsSettings = {play, screens};
        o->setActive(true);
    }
    void show(Preset p) { ports::get<ports::BannerPresets>()->showBannerByPreset(p); }
};

TEST_F(Banners, APresetShowsExactlyItsBannersInTheirPlacesAndHidesTheRest) {
    launch();
    d.advanceReal(2);  // every slot and unit has loaded
    openScene();
    d.step();
    EXPECT_EQ(banners(), (Shown{"first 320x50 at top"})) << "the scene's current preset when it opens";
    struct Step {
        Preset preset;
        Shown shown;
    };
    const std::vector<Step> steps = {
        {Preset::Preset_1, {"first 300x250 at top left", "first 320x50 at bottom"}},
        {Preset::Default, {"first 320x50 at top"}},
        {Preset::Preset_2, {}},  // not defined by the scene: nothing
        {Preset::Preset_1, {"first 300x250 at top left", "first 320x50 at bottom"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(static_cast<int>(s.preset));
        show(s.preset);
        d.advanceReal(3);  // the follow-ups end without showing anything else
        EXPECT_EQ(banners(), s.shown);
        EXPECT_EQ(scene->current_Preset, s.preset);
    }
    // Every shown banner's view stays the loaded one: no strip is asked again.
    EXPECT_EQ(loads(AdNetwork::First, AdKind::Banner, simulated::kAdmobBanner).size(), 3u);
}

TEST_F(Banners, AFailedFirstNetworkBannerGivesWayToTheSecondNetworksAtTheSamePlace) {
    struct Case {
        const char* name;
        Preset preset;
        Shown shown;
    };
    const std::vector<Case> cases = {
        {"the play strip: Banner_1, made for the first strip slot", Preset::Default, {"second 320x50 at top centre"}},
        {"the screens' strip and box: Banner_2 and the MREC", Preset::Preset_1,
         {"second 300x250 at top left", "second 320x50 at bottom centre"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        simulated::Networks n;
        n.sim.steer(AdNetwork::First, AdKind::Banner).fill = false;
        auto* kept = n.w.createObject("AdsHandler");
        kept->setActive(false);
        auto* m = kept->addComponent<BannerVisibilityManager>();
        m->allBannersSetting = {slot(Size::Banner, Position::TopCenter), slot(Size::Banner, Position::BottomCenter),
                                slot(Size::IABBoxBanner, Position::TopLeft)};
        kept->addComponent<AppLovinManager>();
        kept->setActive(true);
        n.d.advanceReal(2);
        for (const auto& s : m->allBannersSetting) EXPECT_EQ(s.loadedBannerState, LoadedBannerState::AdmobFailed);
        auto* o = n.w.createObject("Banner");
        o->setActive(false);
        auto* layouts = o->addComponent<AdmobBanner>();
        layouts->current_Preset = c.preset;
        layouts->allBannerPresetsSettings = {
            {Preset::Default, {banner(Size::Banner, Position::TopCenter)}},
            {Preset::Preset_1, {banner(Size::Banner, Position::BottomCenter), banner(Size::IABBoxBanner, Position::TopLeft)}}};
        const std::size_t asked = n.loads(AdNetwork::First, AdKind::Banner, simulated::kAdmobBanner).size();
        o->setActive(true);
        n.d.advanceReal(1.5);
        EXPECT_EQ(n.banners(), c.shown);
        EXPECT_GT(n.loads(AdNetwork::First, AdKind::Banner, simulated::kAdmobBanner).size(), asked)
            << "the failed strip's view is asked for a new ad";
    }
}

TEST_F(Banners, AStripCreatedForTheFallbackShowsAfterOneAndAHalfGameSecondsUnlessTheLayoutChanged) {
    // The second network's units were made for other places: the follow-up makes one for this slot.
    sim.steer(AdNetwork::First, AdKind::Banner).fill = false;
    launch();
    d.advanceReal(2);
    openScene(true, Preset::Preset_2);
    auto& unit = *second->GetAdStatusByType(AppLovinManager::Ad_Type_Name::Banner_1);
    unit.isShowing = false;
    second->createBanner(slot(Size::Banner, Position::BottomLeft), AppLovinManager::Ad_Type_Name::Banner_1);
    second->createBanner(slot(Size::Banner, Position::BottomRight), AppLovinManager::Ad_Type_Name::Banner_2);
    d.advanceReal(1.5);
    show(Preset::Default);
    d.advanceReal(1.2);  // the follow-up sees the failure and makes Banner_1 at the top centre
    EXPECT_TRUE(banners().empty());
    d.advanceReal(0.5);
    EXPECT_EQ(banners(), (Shown{"second 320x50 at top centre"}));

    // Again, but the layout changes while it waits: the strip is not put over the new one.
    show(Preset::Preset_2);
    second->createBanner(slot(Size::Banner, Position::BottomLeft), AppLovinManager::Ad_Type_Name::Banner_1);
    d.advanceReal(1.5);
    show(Preset::Default);
    d.advanceReal(1.2);
    show(Preset::Preset_2);
    d.advanceReal(2);
    EXPECT_TRUE(banners().empty());
}

TEST_F(Banners, AStripWhoseSlotHasNotAnsweredShowsOnlyAtTheNextRequest) {
    sim.steer(AdNetwork::First, AdKind::Banner).latency = 3;
    launch(false);
    openScene();
    d.advanceReal(4.5);  // the follow-up saw it load and stopped
    EXPECT_TRUE(banners().empty());
    show(Preset::Default);
    d.step();
    EXPECT_EQ(banners(), (Shown{"first 320x50 at top"}));
}

TEST_F(Banners, ASceneThatShowsNoBannersRecordsThePresetOnly) {
    launch();
    d.advanceReal(2);
    openScene(false);
    show(Preset::Preset_1);
    d.advanceReal(2);
    EXPECT_TRUE(banners().empty());
    EXPECT_EQ(scene->current_Preset, Preset::Preset_1);
    scene->gameObject()->setActive(false);
    scene->gameObject()->setActive(true);
    d.advanceReal(2);
    EXPECT_TRUE(banners().empty());
}

TEST_F(Banners, ALayoutBannerWithoutASlotIsLoggedAndSkipped) {
    launch(false);
    d.advanceReal(2);
    openScene();
    scene->allBannerPresetsSettings[0].allBannerSettings.insert(
        scene->allBannerPresetsSettings[0].allBannerSettings.begin(), banner(Size::SmartBanner, Position::Center));
    show(Preset::Default);
    d.step();
    EXPECT_TRUE(t.logged("Respective Banner not found"));
    EXPECT_EQ(banners(), (Shown{"first 320x50 at top"}));
}

TEST_F(Banners, ASceneChangeEndsAWaitingFollowUpWithoutFallback) {
    // The slot fails, but only after another scene has opened.
    sim.steer(AdNetwork::First, AdKind::Banner).fill = false;
    sim.steer(AdNetwork::First, AdKind::Banner).latency = 3;
    launch();
    d.step();  // kept across scene loads from its first frame
    openScene(true, Preset::Preset_2);
    show(Preset::Default);
    const std::size_t asked = loads(AdNetwork::First, AdKind::Banner, simulated::kAdmobBanner).size();
    ASSERT_TRUE(t.engine().scenes().openNow("MainMenu"));
    d.advanceReal(4.5);
    EXPECT_TRUE(t.logged("Active Scene Name is : MainMenu , caller scene name : "));
    EXPECT_TRUE(banners().empty());
    EXPECT_EQ(loads(AdNetwork::First, AdKind::Banner, simulated::kAdmobBanner).size(), asked) << "not asked again";
}

TEST_F(Banners, ASecondManagerGoesWithItsObjectAndTheFirstKeepsServing) {
    launch(false);
    d.step();
    BannerVisibilityManager* first = manager;
    const std::size_t views = loads(AdNetwork::First, AdKind::Banner, simulated::kAdmobBanner).size();
    launch(false);  // the launch scene opened again
    d.step();
    EXPECT_EQ(BannerVisibilityManager::Instance.get(), first);
    EXPECT_EQ(ports::get<ports::BannerPresets>(), first);
    EXPECT_EQ(loads(AdNetwork::First, AdKind::Banner, simulated::kAdmobBanner).size(), views) << "no second set of slots";
    d.advanceReal(2);
    openScene();
    d.step();
    EXPECT_EQ(banners(), (Shown{"first 320x50 at top"}));
}

}  // namespace
