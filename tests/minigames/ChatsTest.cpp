// Phone chats, sentence chats and the help pop-up on a small fixture scene, at 50 frames per
// second so the typer's 0.04 s per character is exactly two frames.
#include <gtest/gtest.h>

#include "minigames/ChatHandler.h"
#include "minigames/ChatingSystem.h"
#include "minigames/DialogeHandler.h"
#include "platform/audio/AudioListener.h"
#include "platform/runtime/Engine.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "support/TestEngine.h"
#include "ui/sound/UIToggleHandler.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

constexpr double kFrame = 0.02;

std::filesystem::path fixtures() { return std::filesystem::path(TRELLIS_TEST_DIR) / "minigames" / "fixtures"; }

struct Chats : ::testing::Test {
    TestEngine t{fixtures(), "chats"};
    HeadlessDriver d{t.engine(), 50};

    void SetUp() override {
        ASSERT_TRUE(t.engine().scenes().openNow("Chats"));
        d.step();
    }
    GameObject* find(const std::string& path) { return t.engine().world().activeScene().findByPath(path); }
    bool active(const std::string& path) { return find(path)->activeInHierarchy(); }
    std::string text(const std::string& path) { return find(path)->getComponent<Text>()->text; }
    // Steps frames and returns the game time (from now) at which `done` first holds, bounded.
    double secondsUntil(const std::function<bool()>& done, double limit = 30) {
        const double from = t.engine().time().time;
        for (int i = 0; i < static_cast<int>(limit * 50); ++i) {
            if (done()) return t.engine().time().time - from;
            d.step();
        }
        return -1;
    }
};

TEST_F(Chats, ConversationTypesEachLineIntoTheSpeakersBubbleAndPausesOneSecondAfterIt) {
    ChatingSystem& phone = *ChatingSystem::Instance;
    phone.showChat(0);
    // The interface is hidden and the bubbles carry the pictures of the two persons.
    EXPECT_FALSE(active("GameCanvas/Controls"));
    EXPECT_EQ(find("Canvas/First")->getComponent<Image>()->sprite->name(), "BubbleA");
    EXPECT_EQ(find("Canvas/Second")->getComponent<Image>()->sprite->name(), "BubbleB");
    // The girl (second person) speaks first: 10 characters, 0.4 s, and the typer's NextSentenceTime
    // of 0, which lasts one frame, before it says the line is complete.
    EXPECT_TRUE(active("Canvas/Second"));
    EXPECT_FALSE(active("Canvas/First"));
    EXPECT_NEAR(secondsUntil([&] { return phone.isTalkComplete; }), 0.4 + kFrame, 1e-4);
    EXPECT_EQ(text("Canvas/Second/Line"), "0123456789");
    // One second after the line is complete, the player's line starts; the girl's bubble stays.
    EXPECT_NEAR(secondsUntil([&] { return active("Canvas/First"); }), 1.0, 1e-4);
    EXPECT_FALSE(phone.isTalkComplete);
    EXPECT_TRUE(active("Canvas/Second"));
    EXPECT_NEAR(secondsUntil([&] { return phone.isTalkComplete; }), 0.2 + kFrame, 1e-4);
    EXPECT_EQ(text("Canvas/First/Line"), "abcde");
    // After the last line's second, the completion event and both bubbles close.
    EXPECT_NEAR(secondsUntil([&] { return active("Done0"); }), 1.0, 1e-4);
    EXPECT_FALSE(active("Canvas/First"));
    EXPECT_FALSE(active("Canvas/Second"));
}

TEST_F(Chats, EmptyConversationCompletesAtOnceAndAStrangersLineIsNotShownButWaitedFor) {
    ChatingSystem& phone = *ChatingSystem::Instance;
    find("Canvas/First")->setActive(true);
    phone.showChat(1);
    EXPECT_TRUE(active("Done1"));
    EXPECT_FALSE(active("Canvas/First"));
    // A person type with no details leaves its bubble without a picture.
    EXPECT_EQ(find("Canvas/Second")->getComponent<Image>()->sprite, nullptr);

    phone.showChat(2);  // the player speaks in a chat between a girl and a boy
    d.step(100);
    EXPECT_FALSE(active("Canvas/First"));
    EXPECT_FALSE(active("Canvas/Second"));
    EXPECT_FALSE(active("Done2"));  // still waiting for the line to be complete
    phone.setTalkComplete();
    EXPECT_NEAR(secondsUntil([&] { return active("Done2"); }), 1.0, 0.021);
    // The first entry of a type wins: the girl is BubbleB, not the later BubbleA.
    EXPECT_EQ(phone.boxImageOf(Chats_Person_Type::Girl)->name(), "BubbleB");
}

TEST_F(Chats, ConversationOutOfRangeIsRefusedWithAnError) {
    ChatingSystem::Instance->showChat(7);
    EXPECT_TRUE(t.logged("there is no conversation 7 (3 authored)"));
    EXPECT_TRUE(active("GameCanvas/Controls"));
}

TEST_F(Chats, SentenceChatTypesThreeSentencesThenFiresItsEventAfterItsTime) {
    Chat& chat = *find("Talk/Three")->getComponent<Chat>();
    ChatHandler::Instance->StartChat(&chat);
    EXPECT_TRUE(active("Canvas/Box"));
    EXPECT_EQ(chat.Index, 1);
    // Each sentence: 3 or 5 characters at 0.04 s, then the typer's 0.5 s before ContinueChat.
    EXPECT_NEAR(secondsUntil([&] { return chat.Index == 2; }), 0.12 + 0.5, 1e-4);
    EXPECT_EQ(text("Canvas/Box"), "t");  // "two" begins at once
    EXPECT_NEAR(secondsUntil([&] { return chat.Index == 3; }), 0.12 + 0.5, 1e-4);
    EXPECT_EQ(text("Canvas/Box"), "t");  // and so does "three"
    // The third's type-complete ends the chat: the box hides, Index is 0, the event 2 s later.
    EXPECT_NEAR(secondsUntil([&] { return !active("Canvas/Box"); }), 0.2 + 0.5, 1e-4);
    EXPECT_EQ(text("Canvas/Box"), "three");
    EXPECT_EQ(chat.Index, 0);
    EXPECT_FALSE(active("ChatDone"));
    EXPECT_NEAR(secondsUntil([&] { return active("ChatDone"); }), 2.0, 1e-4);
}

TEST_F(Chats, SentenceChatStartedAgainGoesOnFromItsIndex) {
    Chat& chat = *find("Talk/Three")->getComponent<Chat>();
    ChatHandler::Instance->StartChat(&chat);
    EXPECT_EQ(chat.Index, 1);
    ChatHandler::Instance->StartChat(&chat);
    EXPECT_EQ(chat.Index, 2);
}

TEST_F(Chats, FirstChatHandlerKeepsInstanceAndANonChatObjectIsRefused) {
    ChatHandler* first = ChatHandler::Instance.get();
    GameObject* o = t.engine().world().createObject("Second");
    o->addComponent<ChatHandler>();
    EXPECT_EQ(ChatHandler::Instance.get(), first);
    ASSERT_TRUE(find("Canvas/BadStart")->getComponent<Button>()->press());
    EXPECT_TRUE(t.logged("which has no Chat"));
}

// --- the help pop-up ---

struct Help : Chats {
    DialogeHandler& help() { return *DialogeHandler::Instance; }
    Toggle& toggle() { return *find("Canvas/HelpToggle")->getComponent<Toggle>(); }
    bool shown() { return active("Canvas/PopUp/Panel"); }
};

TEST_F(Help, StartsWithTheStandingHintAndTheToggleOff) {
    EXPECT_EQ(text("Canvas/PopUp/Panel/Text"), "Standing hint");
    EXPECT_FALSE(toggle().isOn());
    EXPECT_FALSE(shown());
}

TEST_F(Help, HintHidesItselfAfterItsTimeAndTurnsTheToggleOff) {
    toggle().setIsOnWithoutNotify(true);
    help().showDialogewithText(1);
    d.step();
    EXPECT_TRUE(shown());
    EXPECT_EQ(text("Canvas/PopUp/Panel/Text"), "Hint one");
    EXPECT_NEAR(secondsUntil([&] { return !shown(); }), 3.0 - 0.02, 0.021);
    EXPECT_FALSE(toggle().isOn());
}

TEST_F(Help, EarlierSelfHideIsNotCancelledByANewHint) {
    help().showDialogewithText(0);
    d.step(100);  // 2 s
    help().showDialogewithText(1);
    // The first hint's hide, 1 s from now, hides the second hint early.
    EXPECT_NEAR(secondsUntil([&] { return !help().shortHelpDialoge->getComponent<Animator>()->getBool("Show"); }), 1.0, 0.021);
}

TEST_F(Help, TappingTheToggleShowsAndHidesAndOnlyTheTapClicks) {
    std::vector<std::string> sounds;
    AudioListener::subscribe([&](const SoundPlayed& p) { sounds.push_back(p.clip.name()); });
    ASSERT_TRUE(toggle().press());  // on
    d.step();
    EXPECT_TRUE(shown());
    EXPECT_EQ(sounds.size(), 1u);
    ASSERT_TRUE(toggle().press());  // off: the pending self-hide is cancelled
    d.step();
    EXPECT_FALSE(shown());
    EXPECT_EQ(sounds.size(), 2u);
    ASSERT_TRUE(toggle().press());  // on again; hides itself 3 s later without a click
    EXPECT_NEAR(secondsUntil([&] { return !toggle().isOn(); }), 3.0, 0.021);
    EXPECT_EQ(sounds.size(), 3u);
}

TEST_F(Help, DefaultTextPausesTheGameAndPutsTheStandingHintBack) {
    help().showDialogewithText(0);
    help().showDefaultText();
    EXPECT_FLOAT_EQ(t.engine().time().timeScale, 0.01f);
    EXPECT_EQ(text("Canvas/PopUp/Panel/Text"), "Standing hint");
}

}  // namespace
