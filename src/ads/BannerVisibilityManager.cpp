/*
 * Prepares hidden first-network views at launch and, on a preset switch, clears the screen before
 * showing the new layout. Load callbacks only write a slot's loadedBannerState; showBox and
 * stripFollowUp read it to choose between the networks, and boxes can also fall back on
 * promotions. HideAllBanners raises layoutGeneration_, and every strip's routine carries the
 * number it started with, so after its waits it can tell whether its layout is still current. The
 * views must exist before a preset is shown, because the show paths use them without a null check.
 */
#include "ads/BannerVisibilityManager.h"

#include "ads/AppLovinManager.h"
#include "platform/adsdk/AdSdks.h"
#include "platform/runtime/Engine.h"
#include "ports/Port.h"
#include "ports/PromotionBanners.h"
#include "ports/PromotionInterstitial.h"

namespace Trellis {

TRELLIS_REGISTER(BannerVisibilityManager)
void BannerVisibilityManager::bind(engine::ClassBuilder<BannerVisibilityManager>& b) {
    b.field("allBannersSetting", &BannerVisibilityManager::allBannersSetting);
    b.op("showBannerByPreset", &BannerVisibilityManager::showBannerByPresetNumber)
        .op("ShowCurrentPresetBanners", &BannerVisibilityManager::ShowCurrentPresetBanners)
        .op("HideAllBanners", &BannerVisibilityManager::HideAllBanners);
}

namespace {
using Size = AdmobBanner::BannerSize;
using Position = AdmobBanner::BannerPosition;

// An empty slot gives a null pointer, which the hide and destroy loops test for. The cast is
// unchecked, so bannerView must hold nothing but what createSlot puts there.
std::shared_ptr<engine::BannerView> viewOf(const BannerPreLoadSetting& slot) {
    return std::static_pointer_cast<engine::BannerView>(slot.bannerView);
}

// The scene's layouts: an active AdmobBanner, at most one per scene.
AdmobBanner* sceneBanner() { return engine::world().findObjectOfType<AdmobBanner>(); }

// Null while the second network's manager doesn't exist, so it is fetched again and tested at each
// use, also after a wait.
AppLovinManager* secondNetwork() { return AppLovinManager::Instance.get(); }

// A slot record for the second network's bookkeeping: only the size and position count.
BannerPreLoadSetting slotKey(Size size, Position position) {
    BannerPreLoadSetting key;
    key.bannerSize = size;
    key.bannerPosition = position;
    return key;
}
}  // namespace

// A size without a case of its own gets the standard banner, so every slot can be given a view.
engine::AdSize BannerVisibilityManager::toAdSize(Size size) {
    switch (size) {
        case Size::IABBanner: return engine::AdSize::FullBanner;
        case Size::SmartBanner: return engine::AdSize::SmartBanner;
        case Size::IABBoxBanner: return engine::AdSize::MediumRectangle;
        default: return engine::AdSize::Banner;
    }
}

engine::AdPosition BannerVisibilityManager::toAdPosition(Position position) {
    switch (position) {
        case Position::TopLeft: return engine::AdPosition::TopLeft;
        case Position::TopRight: return engine::AdPosition::TopRight;
        case Position::BottomCenter: return engine::AdPosition::Bottom;
        case Position::BottomLeft: return engine::AdPosition::BottomLeft;
        case Position::BottomRight: return engine::AdPosition::BottomRight;
        case Position::Center: return engine::AdPosition::Center;
        default: return engine::AdPosition::Top;
    }
}

// --- lifecycle ---

void BannerVisibilityManager::awake() {
    // The launch scene opened again: its manager goes (at start, with its object) and the first serves.
    if (Instance) return;
    // start and onDestroy go by this flag, not by Instance, to tell the serving manager from a
    // duplicate.
    isFirst_ = true;
    Instance = this;
    ports::provide<ports::BannerPresets>(this);
    ports::provide<ports::BannerVisibility>(this);
    engine::FirstNetworkSdk& sdk = engine::firstNetwork();
    sdk.initialize([](const engine::InitializationStatus&) {});
    // Ad callbacks write slot states that the layout code reads without a lock, so they have to
    // arrive on the main thread. Set before the first view starts loading.
    sdk.setRaiseAdEventsOnMainThread(true);
    // Has to be read before the loop: createSlot passes it to every view.
    bannerId = AdsSettings::getAdmobBannerId();
    for (BannerPreLoadSetting& slot : allBannersSetting) createSlot(slot);
}

void BannerVisibilityManager::start() {
    // Keeping moves the object to the kept scene: not while its scene is still being switched on.
    if (!isFirst_) {
        engine::world().destroy(gameObject());
        return;
    }
    engine::world().dontDestroyOnLoad(gameObject());
}

void BannerVisibilityManager::onDestroy() {
    // A duplicate left awake before providing a port or creating a view, so it has nothing to
    // undo.
    if (!isFirst_) return;
    ports::withdraw<ports::BannerPresets>(this);
    ports::withdraw<ports::BannerVisibility>(this);
    for (BannerPreLoadSetting& slot : allBannersSetting)
        if (auto view = viewOf(slot)) view->destroy();
}

// --- slots ---

void BannerVisibilityManager::createSlot(BannerPreLoadSetting& slot) {
    auto view = engine::firstNetwork().createBannerView(bannerId, toAdSize(slot.bannerSize),
                                                        toAdPosition(slot.bannerPosition));
    // Stored before loadAd, because the callbacks find their slot by this pointer; a report
    // arriving earlier would match none.
    slot.bannerView = view;
    // Looked up through the view each time, so a recreated view reports to the same slot and a
    // destroyed manager's views report to nobody.
    engine::Ref<BannerVisibilityManager> self = this;
    // Only compared, never dereferenced. Capturing the shared pointer would make the view own
    // itself through its callbacks and never be freed.
    const engine::BannerView* raw = view.get();
    view->onBannerAdLoaded = [self, raw] {
        if (auto* m = self.get())
            if (auto* s = m->slotOfView(raw)) s->loadedBannerState = LoadedBannerState::AdmobLoaded;
    };
    // The failure is only recorded here; for a strip, stripFollowUp acts on it by trying the
    // second network and replacing the view.
    view->onBannerAdLoadFailed = [self, raw](const engine::AdError&) {
        if (auto* m = self.get())
            if (auto* s = m->slotOfView(raw)) s->loadedBannerState = LoadedBannerState::AdmobFailed;
    };
    view->loadAd(engine::AdRequest{});
    view->hide();
}

void BannerVisibilityManager::recreateSlot(BannerPreLoadSetting& slot) {
    // The state keeps its last value until the new view reports.
    if (auto old = viewOf(slot)) old->destroy();
    // The new view starts hidden, so an ad it loads appears at a later preset switch, not on
    // arrival.
    createSlot(slot);
}

// Null for a view that has been replaced, which is how its late reports are dropped.
BannerPreLoadSetting* BannerVisibilityManager::slotOfView(const engine::BannerView* view) {
    for (BannerPreLoadSetting& slot : allBannersSetting)
        if (slot.bannerView.get() == view) return &slot;
    return nullptr;
}

// The first match wins. The result points into allBannersSetting, so it must not be kept across a
// change to that vector or across a routine's wait.
BannerPreLoadSetting* BannerVisibilityManager::slotFor(Size size, Position position) {
    for (BannerPreLoadSetting& slot : allBannersSetting)
        if (slot.bannerSize == size && slot.bannerPosition == position) return &slot;
    engine::log().error("Respective Banner not found");
    return nullptr;
}

// --- presets ---

void BannerVisibilityManager::showBannerByPreset(ports::Ads_Preset ads_Preset) {
    // Also clears the isShowing flags; without that, asking for the same preset again would skip
    // its banners in the loop below.
    HideAllBanners();
    AdmobBanner* scene = sceneBanner();
    if (!scene) return;
    // Recorded before the early returns, so ShowCurrentPresetBanners can later bring up a preset
    // requested while banners were held back.
    scene->current_Preset = ads_Preset;
    // No banners over a promotion interstitial; it restores the preset when it closes.
    if (auto* state = ports::get<ports::PromotionInterstitialState>())
        if (state->isShowingInterstitialCrossPromotion()) return;
    if (!scene->IsToShowBanners) return;
    BannerPresetsSettings* layout = scene->layoutOf(ads_Preset);
    if (!layout) return;
    for (BannerSetting& banner : layout->allBannerSettings) {
        if (banner.isShowing) continue;
        if (banner.bannerSize == Size::IABBoxBanner) showBox(banner);
        else showStrip(banner);
    }
}

void BannerVisibilityManager::ShowCurrentPresetBanners() {
    if (AdmobBanner* scene = sceneBanner()) showBannerByPreset(scene->current_Preset);
}

void BannerVisibilityManager::showStrip(BannerSetting& banner) {
    BannerPreLoadSetting* slot = slotFor(banner.bannerSize, banner.bannerPosition);
    if (!slot) return;
    if (slot->loadedBannerState == LoadedBannerState::AdmobLoaded) {
        auto view = viewOf(*slot);
        view->show();
        banner.isShowing = true;
        view->setPosition(toAdPosition(banner.bannerPosition));
    }
    // Size and position go by value because the scene's BannerSetting may be gone after a wait. If
    // the hide raised the generation to 5, this routine carries 5; the next switch makes it 6 and
    // the routine no longer shows anything.
    startRoutine(stripFollowUp(banner.bannerSize, banner.bannerPosition, engine::world().activeScene().name(),
                               layoutGeneration_));
}

void BannerVisibilityManager::showBox(BannerSetting& banner) {
    BannerPreLoadSetting* slot = slotFor(banner.bannerSize, banner.bannerPosition);
    if (!slot) return;
    AppLovinManager* second = secondNetwork();
    const bool mrecReady = second && second->IsAdAvailable(*slot);
    // Without a promotion box to fall back on, the first network's view stands in even before it
    // has loaded — unless the second network's MREC is ready: an empty box is no banner at all.
    const bool noPromotion = !ports::get<ports::PromotionInterstitial>();
    auto* promotionBox = ports::get<ports::PromotionBoxBanner>();
    // With the slot not loaded, a ready MREC takes the second branch. Without one, the view is
    // shown if there is no promotion interstitial port; otherwise the promotion box is used, if
    // present.
    if (slot->loadedBannerState == LoadedBannerState::AdmobLoaded || (noPromotion && !mrecReady)) {
        if (promotionBox) promotionBox->HideCrossPromotion();
        auto view = viewOf(*slot);
        view->show();
        banner.isShowing = true;
        view->setPosition(toAdPosition(banner.bannerPosition));
    } else if (mrecReady) {
        second->GetReadyAd(*slot)->ShowAd();
    } else if (promotionBox) {
        promotionBox->showBoxBannerCrossPromotion(static_cast<int>(banner.bannerPosition));
    }
    // Ready for the next request.
    if (second && !mrecReady)
        if (auto* status = second->GetNonReadyAd(*slot, true))
            second->createBanner(*slot, status->adTypeName);
}

// Needs an existing slot, as showStrip checks: without one, state() stays None and the first wait
// never ends. The slot is looked up anew on each call instead of being held across waits.
engine::Routine BannerVisibilityManager::stripFollowUp(Size size, Position position, std::string sceneName,
                                                       std::uint64_t generation) {
    auto state = [this, size, position] {
        for (const BannerPreLoadSetting& s : allBannersSetting)
            if (s.bannerSize == size && s.bannerPosition == position) return s.loadedBannerState;
        return LoadedBannerState::None;
    };
    while (state() == LoadedBannerState::None) co_await engine::WaitForSecondsRealtime{1};
    const std::string& active = engine::world().activeScene().name();
    if (active != sceneName) {
        engine::log().info("Active Scene Name is : " + active + " , caller scene name : " + sceneName);
        co_return;
    }
    if (state() == LoadedBannerState::AdmobLoaded) co_return;

    const BannerPreLoadSetting key = slotKey(size, position);
    if (AppLovinManager* second = secondNetwork()) {
        if (second->IsAdAvailable(key)) {
            // An outdated follow-up shows nothing but still goes on to replace the failed view for
            // later layouts.
            if (generation == layoutGeneration_) second->GetReadyAd(key)->ShowAd();
        } else if (auto* status = second->GetNonReadyAd(key, true)) {
            // Copied so that the status is looked up again by type after the wait, instead of
            // using a pointer from before it.
            const AppLovinManager::Ad_Type_Name unit = status->adTypeName;
            second->createBanner(key, unit);
            co_await engine::WaitForSeconds{1.5};
            // The manager may have gone meanwhile; a layout changed since is not shown over.
            second = secondNetwork();
            if (second && generation == layoutGeneration_ && second->GetAdStatusByType(unit)->isAvailableFor(key))
                second->GetAdStatusByType(unit)->ShowAd();
        }
    }
    // Reached after a failure even when the second network is absent or had nothing to show.
    for (BannerPreLoadSetting& s : allBannersSetting)
        if (s.bannerSize == size && s.bannerPosition == position) recreateSlot(s);
}

void BannerVisibilityManager::HideAllBanners() {
    // Raised before the scene lookup, so pending follow-ups are outdated even in a scene without
    // layouts.
    ++layoutGeneration_;
    AdmobBanner* scene = sceneBanner();
    if (scene)
        for (BannerPresetsSettings& layout : scene->allBannerPresetsSettings)
            for (BannerSetting& banner : layout.allBannerSettings) banner.isShowing = false;
    for (BannerPreLoadSetting& slot : allBannersSetting)
        if (auto view = viewOf(slot)) view->hide();
    if (AppLovinManager* second = secondNetwork()) second->HideAllBannersMREC();
    if (auto* custom = ports::get<ports::PromotionCustomBanners>()) custom->HideCrossPromotion();
    if (auto* box = ports::get<ports::PromotionBoxBanner>()) box->HideCrossPromotion();
}

}  // namespace Trellis
