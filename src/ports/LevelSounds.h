#pragma once
// The level's sound table, provided by the level's SoundsHandler: the characters of lower layers
// (a hurt cry, a missed blow, a landed kick) play its clips by sound type without naming it.
namespace ports {

// The sound types; their values are the keys of the table.
enum class Audio_Type {
    Welcome, Whats_Doing, Whats_Up, See_You_later, Class_Dismissed, This_Sucks, Go_Away_You_Stupid,
    Children_Cheering, Laughing, You_Dont_Know_Me, Audience_Ohh, You_Boy_Detention, You_Think_Its_Funny,
    OK_Thats_It, There_Something_Funny, Let_Me_In, Ouuccchh, Air_Push, Sit_Down_And_Shut_Up, Good_Morning_Sir,
    What_Are_You_Looking_At, Typing, Boxing, Kicking,
};

class LevelSounds {
public:
    // Plays the type's clip, cutting off what plays; a type without a clip plays nothing.
    virtual void playAudio(Audio_Type type) = 0;

protected:
    ~LevelSounds() = default;
};

}  // namespace ports
