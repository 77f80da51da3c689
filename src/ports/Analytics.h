#pragma once
// Analytics: a reported player action is a GameEvent with a value and a parameter name, posted to
// the analytics facade, which counts it. Only names reach the store — the event's as a collection,
// the parameter's as a field, the value's text as a key — so the enumerators below are spelled as
// the store must see them, underscores and capitals included.
//
// The four PostEvent forms are written here once and end in the one operation a facade
// implements, PostEventMain(event name, value text, parameter name): an int value becomes its
// plain decimal text, an enumerator its name.
#include <charconv>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace ports {

enum class EventParameter { Level, Click, Select, Unlocked };

enum class GameEvent {
    GameStart,
    PlayBtn,
    SettingBtn,
    ShopBtn,
    ModeSelect,
    LevelSelect,
    ItemSelect,
    LevelComplete,
    LevelFail,
    RewardAdShowBtn,
    RewardAdShowSuccess,
    PauseBtn,
    ResumeBtn,
    RetryBtn,
    NextBtn,
    HomeBtn,
    Cross_Promotion_AD_Clicked,
    Cross_Promotion_AD_Crossed,
    No_Internet_Opened,
    No_Internet_Closed,
    Cross_Promo_Inters_Show,
    Cross_Promo_Inters_Clicked,
    CP_Box_Banner_Clicked,
    CP_Box_Banner_Show,
    CP_Custom_Std_Banner_Clicked,
    CP_Custom_Std_Banner_Show,
    Watch_Video_Success,
    Health_Finish,
    Character_Looks,
    Watch_Video,
};

namespace detail {
// In declaration order; an index outside the list (a value cast from a bad number) has no name.
template <std::size_t N>
constexpr std::string_view nameAt(const std::string_view (&names)[N], int index) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? names[index] : std::string_view{};
}
}  // namespace detail

inline constexpr std::string_view kEventParameterNames[] = {"Level", "Click", "Select", "Unlocked"};

inline constexpr std::string_view kGameEventNames[] = {
    "GameStart", "PlayBtn", "SettingBtn", "ShopBtn", "ModeSelect", "LevelSelect", "ItemSelect", "LevelComplete",
    "LevelFail", "RewardAdShowBtn", "RewardAdShowSuccess", "PauseBtn", "ResumeBtn", "RetryBtn", "NextBtn", "HomeBtn",
    "Cross_Promotion_AD_Clicked", "Cross_Promotion_AD_Crossed", "No_Internet_Opened", "No_Internet_Closed",
    "Cross_Promo_Inters_Show", "Cross_Promo_Inters_Clicked", "CP_Box_Banner_Clicked", "CP_Box_Banner_Show",
    "CP_Custom_Std_Banner_Clicked", "CP_Custom_Std_Banner_Show", "Watch_Video_Success", "Health_Finish",
    "Character_Looks", "Watch_Video",
};
static_assert(std::size(kGameEventNames) == static_cast<std::size_t>(GameEvent::Watch_Video) + 1,
              "one name per GameEvent");
static_assert(std::size(kEventParameterNames) == static_cast<std::size_t>(EventParameter::Unlocked) + 1,
              "one name per EventParameter");

// The name as the store sees it; empty for a value outside the enumeration.
constexpr std::string_view gameEventName(GameEvent e) { return detail::nameAt(kGameEventNames, static_cast<int>(e)); }
constexpr std::string_view eventParameterName(EventParameter p) {
    return detail::nameAt(kEventParameterNames, static_cast<int>(p));
}

class Analytics {
public:
    void PostEvent(GameEvent gameEvent, int value, EventParameter eventParameter) {
        PostEventMain(gameEventName(gameEvent), decimal(value).view(), eventParameterName(eventParameter));
    }
    void PostEvent(GameEvent gameEvent, const std::string& value, EventParameter eventParameter) {
        PostEventMain(gameEventName(gameEvent), value, eventParameterName(eventParameter));
    }
    void PostEvent(GameEvent gameEvent, int value, const std::string& eventParameter) {
        PostEventMain(gameEventName(gameEvent), decimal(value).view(), eventParameter);
    }
    void PostEvent(GameEvent gameEvent, const std::string& value, const std::string& eventParameter) {
        PostEventMain(gameEventName(gameEvent), value, eventParameter);
    }

protected:
    // The facade's one primitive. The post must not block or fail visibly: whatever the store does
    // with it, the caller carries on. The texts are the caller's, valid for the call.
    virtual void PostEventMain(std::string_view gameEvent, std::string_view value, std::string_view eventParameter) = 0;
    ~Analytics() = default;

private:
    // An int's plain decimal text without a string: posts are made in frames.
    struct Decimal {
        char text[12];
        std::size_t size;
        std::string_view view() const { return {text, size}; }
    };
    static Decimal decimal(int value) {
        Decimal d{};
        d.size = static_cast<std::size_t>(std::to_chars(d.text, d.text + sizeof d.text, value).ptr - d.text);
        return d;
    }
};

}  // namespace ports
