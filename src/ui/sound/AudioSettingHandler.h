#pragma once
// The sound on/off button of the settings screen. The switch is the preference
// "SettingsHandler" + AUDIO_PREF (1 on, anything else off, default 1); it drives the global
// listener volume and the button's picture. The volume is applied at the start of every scene
// that holds one.
#include <string>

#include "platform/core/Component.h"
#include "platform/widgets/Image.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Sprite.h"

class AudioSettingHandler : public engine::Component {
    TRELLIS_CLASS(AudioSettingHandler)
public:
    static constexpr const char* kKeyPrefix = "SettingsHandler";

    engine::Ref<engine::Image> soundImage;
    engine::Sprite* onSoundImage = nullptr;
    engine::Sprite* offsoundIamge = nullptr;
    std::string AUDIO_PREF = "AUDIO_PREF";

    void start() override;
    // Bound to the sound button: flips the switch, the volume and the picture.
    void soundHandler();

    std::string prefKey() const { return kKeyPrefix + AUDIO_PREF; }
    bool soundOn() const;

private:
    void show(bool on);
};
