#pragma once
// A phone chat between two persons, each with a bubble whose picture says who they are. The lines
// of a conversation are typed one after another into the speaker's bubble; between lines the
// conversation waits for `isTalkComplete` (set by the scene, usually by the bubble typer's
// OnTypeComplete calling setTalkComplete) and one second more. After the last line the
// conversation's onChatCompletion runs and both bubbles close. The gameplay interface is hidden
// when a conversation starts and left to the completion event to bring back.
//
// One per level that has phone chats; each new one is Instance.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Sprite.h"

enum class Chats_Person_Type { Player = 0, Girl = 1, Boy = 2 };
TRELLIS_ENUM(Chats_Person_Type, "Player", "Girl", "Boy")

struct Chats {
    Chats_Person_Type chatPerson = Chats_Person_Type::Player;  // the speaker
    std::string chatText;
    static void bind(engine::RecordBuilder<Chats>& b);
};

struct ChatingManager {
    Chats_Person_Type firstPersonType = Chats_Person_Type::Player;
    Chats_Person_Type secondPersonType = Chats_Person_Type::Girl;
    std::vector<Chats> chats;  // the lines in order
    engine::ActionList onChatCompletion;
    static void bind(engine::RecordBuilder<ChatingManager>& b);
};

struct ChatPersonDetails {
    Chats_Person_Type chats_Person_Type = Chats_Person_Type::Player;
    engine::Sprite* chatBoxImage = nullptr;
    static void bind(engine::RecordBuilder<ChatPersonDetails>& b);
};

class ChatingSystem : public engine::Component {
    TRELLIS_CLASS(ChatingSystem)
public:
    static inline engine::Ref<ChatingSystem> Instance;

    // Each bubble (or one of its children) carries the Typer its lines are typed with.
    engine::Ref<engine::Image> firstPersonBox;
    engine::Ref<engine::Image> secondPersonBox;
    std::vector<ChatingManager> chatingManager;  // the conversations, by index
    std::vector<ChatPersonDetails> chatsPersonDetails;
    Chats_Person_Type first_Person_Type = Chats_Person_Type::Player;
    Chats_Person_Type second_Person_Type = Chats_Person_Type::Girl;
    bool isTalkComplete = false;

    void awake() override { Instance = this; }

    // Hides the gameplay interface and runs conversation `index`. A second conversation started
    // while one runs runs beside it, on the same bubbles.
    void showChat(int index);
    engine::Routine startChat(int index);
    void turnOffChat();
    // The current line is done: the conversation may go on (after its one-second pause).
    void setTalkComplete() { isTalkComplete = true; }

    // The picture of a person type: the first entry of that type; null without one.
    engine::Sprite* boxImageOf(Chats_Person_Type type) const;

private:
    void say(const engine::Ref<engine::Image>& box, const std::string& text);
};
