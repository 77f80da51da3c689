// Ports: one provider per port and engine, the newer replacing the older and a stale withdrawal
// changing nothing; and the analytics port's names and its four posting forms.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "ports/Analytics.h"
#include "ports/Port.h"
#include "support/FakePorts.h"
#include "support/TestEngine.h"

using testing_support::TestEngine;

namespace {

// One script of space-separated steps, run left to right on a fresh engine. Only the holder at the
// end is compared.
struct Steps {
    const char* steps;     // "+A" provides A, "-A" withdraws A
    const char* provided;  // who get() returns afterwards, "" for nobody
};

// A withdrawal counts only while its own provider holds the port. In "+A +B -A" B has replaced A,
// so A's withdrawal leaves B there; in "+A +B -B" the port empties, because the replaced A isn't
// remembered.
TEST(Ports, TheNewestProviderServesAndOnlyItsOwnWithdrawalClearsThePort) {
    const Steps cases[] = {
        {"", ""},
        {"+A", "A"},
        {"+A +B", "B"},        // the next scene's manager takes over
        {"+A +B -A", "B"},     // the old one going after the new one came leaves the new one
        {"+A +B -B", ""},      // the older one does not come back
        {"+A -A", ""},
        {"+A -A -A", ""},
        {"-A +B", "B"},        // withdrawing what was never provided changes nothing
        {"+A +A -A", ""},
        {"+A +B +A -B", "A"},
    };
    for (const Steps& c : cases) {
        SCOPED_TRACE(c.steps);
        TestEngine t;
        fakes::Journal calls;
        std::map<char, fakes::FakeBlackScreen*> providers;
        // Built unprovided: the test drives provide and withdraw itself.
        fakes::FakeBlackScreen a{calls}, b{calls};
        // Both fakes are taken out whichever of them holds the port, so each script starts from
        // nobody. The ASSERT below ends the whole test, not just this row, if one is still there.
        ports::withdraw<ports::BlackScreen>(&b);
        ports::withdraw<ports::BlackScreen>(&a);
        providers['A'] = &a;
        providers['B'] = &b;
        ASSERT_EQ(ports::get<ports::BlackScreen>(), nullptr);
        std::istringstream in(c.steps);
        for (std::string step; in >> step;) {
            // at() throws on a letter other than A or B, where operator[] would insert a null
            // provider and carry on with it.
            ports::BlackScreen* p = providers.at(step[1]);
            if (step[0] == '+') ports::provide<ports::BlackScreen>(p);
            else ports::withdraw<ports::BlackScreen>(p);
        }
        ports::BlackScreen* expected = *c.provided ? providers.at(c.provided[0]) : nullptr;
        EXPECT_EQ(ports::get<ports::BlackScreen>(), expected);
    }
}

// A fake provides itself to the current engine when it is built, so no provide call appears here.
// The inner engine starts with an empty slot although the outer one already has its ads.
TEST(Ports, EachEngineHasItsOwnProvidersAndEachPortItsOwnSlot) {
    TestEngine outer;
    fakes::Journal calls;
    fakes::FakeAdMoments ads{calls};
    EXPECT_EQ(ports::get<ports::AdMoments>(), &ads);
    EXPECT_EQ(ports::get<ports::BannerPresets>(), nullptr);
    {
        TestEngine inner;  // current while it lives
        EXPECT_EQ(ports::get<ports::AdMoments>(), nullptr);
        fakes::FakeAdMoments innerAds{calls};
        EXPECT_EQ(ports::get<ports::AdMoments>(), &innerAds);
    }
    // At the brace innerAds goes first and then inner, which makes outer current again with its
    // provider untouched.
    EXPECT_EQ(ports::get<ports::AdMoments>(), &ads);
}

// --- analytics ---

TEST(AnalyticsNames, AreTheStoreNamesInDeclarationOrder) {
    // The literals join into one text, so each line but the last needs its trailing space. The
    // position of a word is the number of its enumerator: inserting or reordering one shifts the
    // names after it and fails here.
    const std::string events =
        "GameStart PlayBtn SettingBtn ShopBtn ModeSelect LevelSelect ItemSelect LevelComplete LevelFail "
        "RewardAdShowBtn RewardAdShowSuccess PauseBtn ResumeBtn RetryBtn NextBtn HomeBtn Cross_Promotion_AD_Clicked "
        "Cross_Promotion_AD_Crossed No_Internet_Opened No_Internet_Closed Cross_Promo_Inters_Show "
        "Cross_Promo_Inters_Clicked CP_Box_Banner_Clicked CP_Box_Banner_Show CP_Custom_Std_Banner_Clicked "
        "CP_Custom_Std_Banner_Show Watch_Video_Success Health_Finish Character_Looks Watch_Video";
    std::istringstream in(events);
    int i = 0;
    for (std::string name; in >> name; ++i)
        EXPECT_EQ(ports::gameEventName(static_cast<ports::GameEvent>(i)), name) << i;
    // Thirty names are numbered 0 to 29, so 30 and -1 are the nearest values outside the range,
    // and both give an empty name.
    EXPECT_EQ(i, 30);
    EXPECT_EQ(ports::gameEventName(static_cast<ports::GameEvent>(30)), "");
    EXPECT_EQ(ports::gameEventName(static_cast<ports::GameEvent>(-1)), "");

    const char* parameters[] = {"Level", "Click", "Select", "Unlocked"};
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(ports::eventParameterName(static_cast<ports::EventParameter>(p)), parameters[p]) << p;
    EXPECT_EQ(ports::eventParameterName(static_cast<ports::EventParameter>(4)), "");
}

// The value is a number or a text and the parameter an enumerator or a text, which makes the four
// forms. The journal compares order as well as content, and the double space in "Hair  2" shows
// that text passes through unaltered.
TEST(AnalyticsForms, EveryFormReachesTheFacadeAsEventValueAndParameterNames) {
    using ports::EventParameter;
    using ports::GameEvent;
    TestEngine t;
    fakes::Journal calls;
    fakes::FakeAnalytics fake{calls};
    ports::Analytics& analytics = *ports::get<ports::Analytics>();

    analytics.PostEvent(GameEvent::LevelComplete, 4, EventParameter::Level);
    analytics.PostEvent(GameEvent::LevelSelect, -1, EventParameter::Select);
    analytics.PostEvent(GameEvent::Character_Looks, std::string("Hair  2"), EventParameter::Unlocked);
    analytics.PostEvent(GameEvent::Watch_Video, 1500, "Click");
    analytics.PostEvent(GameEvent::No_Internet_Opened, "Main Menu", "Select");
    EXPECT_EQ(calls, (fakes::Journal{
                         "PostEvent(LevelComplete, 4, Level)",
                         "PostEvent(LevelSelect, -1, Select)",
                         "PostEvent(Character_Looks, Hair  2, Unlocked)",
                         "PostEvent(Watch_Video, 1500, Click)",
                         "PostEvent(No_Internet_Opened, Main Menu, Select)",
                     }));
}

}  // namespace
