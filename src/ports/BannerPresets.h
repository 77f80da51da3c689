#pragma once
// The banner layouts by preset, provided by the long-lived banner manager: each scene that shows
// banners defines what each preset shows; `Preset_1` is used while the objective or pause screen
// is up, `Default` during play.
namespace ports {

// The numbers are stored in scenes.
enum class Ads_Preset { Default = 0, Preset_1 = 1, Preset_2 = 2, Preset_3 = 3 };

class BannerPresets {
public:
    // Hides every banner, then shows the preset's.
    virtual void showBannerByPreset(Ads_Preset ads_Preset) = 0;

protected:
    ~BannerPresets() = default;
};

}  // namespace ports
