#include "ads/RewardedVideoHandler.h"

#include <string>
#include <vector>

#include "ads/AdsHandler.h"
#include "platform/runtime/Engine.h"
#include "ports/Port.h"
#include "ports/Sounds.h"
#include "shell/menus/LevelManager.h"
#include "shell/progress/Wallet.h"

namespace Trellis {

TRELLIS_REGISTER(RewardedVideoHandler)
void RewardedVideoHandler::bind(engine::ClassBuilder<RewardedVideoHandler>& b) {
    b.op("AddCoinsOnVideoReward", &RewardedVideoHandler::AddCoinsOnVideoReward)
        .op("ShowLevelUnlockRewarded", &RewardedVideoHandler::ShowLevelUnlockRewarded)
        .op("removePreviousListeners", &RewardedVideoHandler::removePreviousListeners);
}

namespace {
void askFacade() {
    if (AdsHandler* ads = AdsHandler::Instance.get()) ads->showRewardedVideoAd();
}
}  // namespace

namespace {
// The live handlers of the current engine, oldest first.
struct Live {
    std::vector<RewardedVideoHandler*> handlers;
};
}  // namespace

void RewardedVideoHandler::awake() {
    engine::perEngine<Live>().handlers.push_back(this);
    Instance = this;
    ports::provide<ports::RewardedFlow>(this);
}

void RewardedVideoHandler::onDestroy() {
    auto& live = engine::perEngine<Live>().handlers;
    std::erase(live, this);
    ports::withdraw<ports::RewardedFlow>(this);
    // The newest one still alive serves again (the kept one after a scene's own has gone), so a
    // handler that came and went can't leave the level selection's video button without a flow.
    if (!ports::get<ports::RewardedFlow>() && !live.empty()) {
        Instance = live.back();
        ports::provide<ports::RewardedFlow>(live.back());
    }
}

void RewardedVideoHandler::removePreviousListeners() { AdsHandler::rewardedVideoCompletionEvent().RemoveAllListeners(); }

void RewardedVideoHandler::AddCoinsOnVideoReward(int coinsCount) {
    if (coinsCount < 0) {
        // The wallet would refuse it at the reward: the player would watch a video for nothing.
        engine::log().error("RewardedVideoHandler: a coin offer of " + std::to_string(coinsCount) +
                            " coins is refused; no video is asked for");
        return;
    }
    removePreviousListeners();
    // The listener names no handler: it may run after this scene's handler is gone.
    AdsHandler::rewardedVideoCompletionEvent().AddListener([coinsCount] {
        if (!Wallet::add(coinsCount)) return;
        if (auto* sounds = ports::get<ports::Sounds>()) sounds->playSuccessfulEventSound();
    });
    askFacade();
}

void RewardedVideoHandler::ShowLevelUnlockRewarded() {
    removePreviousListeners();
    AdsHandler::rewardedVideoCompletionEvent().AddListener([] {
        if (LevelManager* levels = LevelManager::Instance.get()) levels->levelUnlockByVideo();
    });
    askFacade();
}

}  // namespace Trellis
