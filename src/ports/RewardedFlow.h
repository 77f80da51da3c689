#pragma once
// Rewards for watching a video, provided by the rewarded-video handler: it registers what the
// reward is and then asks the ad facade for a rewarded video.
namespace ports {

class RewardedFlow {
public:
    // One more watched video for the level the level selection shows (it unlocks when none remain).
    virtual void ShowLevelUnlockRewarded() = 0;
    // `coinsCount` coins for a video watched to the end (the looks store's coin offer).
    virtual void AddCoinsOnVideoReward(int coinsCount) = 0;

protected:
    ~RewardedFlow() = default;
};

}  // namespace ports
