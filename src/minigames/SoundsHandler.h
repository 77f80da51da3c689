#pragma once
// The level's sound table: clips by sound type, played one at a time on one source, and scripted
// sequences of voice lines (each line waits its clip's length, plus a common gap when asked). A new
// sequence, or a single sound, cuts off what plays; a new sequence also stops the old one. One per
// level; each new one is Instance and provides the level-sounds port.
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "ports/LevelSounds.h"

using Audio_Type = ports::Audio_Type;
TRELLIS_ENUM(Audio_Type, "Welcome", "Whats_Doing", "Whats_Up", "See_You_later", "Class_Dismissed", "This_Sucks",
             "Go_Away_You_Stupid", "Children_Cheering", "Laughing", "You_Dont_Know_Me", "Audience_Ohh",
             "You_Boy_Detention", "You_Think_Its_Funny", "OK_Thats_It", "There_Something_Funny", "Let_Me_In",
             "Ouuccchh", "Air_Push", "Sit_Down_And_Shut_Up", "Good_Morning_Sir", "What_Are_You_Looking_At", "Typing",
             "Boxing", "Kicking")

struct SoundsDetails {
    Audio_Type audio_Type = Audio_Type::Welcome;
    engine::AudioClip* audioClip = nullptr;
    static void bind(engine::RecordBuilder<SoundsDetails>& b);
};

struct SoundsAnimations {
    bool isToAddCommonGap = false;
    float commonGap = 0;  // seconds of silence after each line, when isToAddCommonGap
    std::vector<Audio_Type> audio_Types;
    static void bind(engine::RecordBuilder<SoundsAnimations>& b);
};

class SoundsHandler : public engine::Component, public ports::LevelSounds {
    TRELLIS_CLASS(SoundsHandler)
public:
    static inline engine::Ref<SoundsHandler> Instance;

    engine::Ref<engine::AudioSource> audioSource;
    std::vector<SoundsDetails> soundsDetails;
    std::vector<SoundsAnimations> soundsAnimations;
    bool isInAnim = false;

    void awake() override;
    void onDestroy() override;

    void playAudio(Audio_Type type) override;
    void playAudio(int index);  // entry `index` of soundsDetails
    void playClip(engine::AudioClip* toPlayClip);
    engine::AudioClip* getAudioClipOfType(Audio_Type type) const;
    void playAnimationOfSounds(int index);

private:
    void playAudioNamed(std::string type);
    void playAudioAt(int index) { playAudio(index); }
    engine::Routine sequence(SoundsAnimations lines);
};
