/*
 * Plays scripted conversations as routines: showChat checks the index, hides the interface and
 * starts startChat, which sets both pictures and hands the lines in turn to say. After each line
 * the routine waits for `isTalkComplete`, the one signal it takes from outside. The flag and the
 * two person types are members, shared by all conversations running on this component.
 */
#include "minigames/ChatingSystem.h"

#include "platform/core/Sequence.h"
#include "platform/runtime/Engine.h"
#include "shell/animators/Typer.h"
#include "ui/sound/UIToggleHandler.h"

void Chats::bind(engine::RecordBuilder<Chats>& b) {
    b.field("chatPerson", &Chats::chatPerson).field("chatText", &Chats::chatText);
}

void ChatingManager::bind(engine::RecordBuilder<ChatingManager>& b) {
    b.field("firstPersonType", &ChatingManager::firstPersonType)
        .field("secondPersonType", &ChatingManager::secondPersonType)
        .field("chats", &ChatingManager::chats)
        .field("onChatCompletion", &ChatingManager::onChatCompletion);
}

void ChatPersonDetails::bind(engine::RecordBuilder<ChatPersonDetails>& b) {
    b.field("chats_Person_Type", &ChatPersonDetails::chats_Person_Type).field("chatBoxImage", &ChatPersonDetails::chatBoxImage);
}

TRELLIS_REGISTER(ChatingSystem)
void ChatingSystem::bind(engine::ClassBuilder<ChatingSystem>& b) {
    b.field("firstPersonBox", &ChatingSystem::firstPersonBox)
        .field("secondPersonBox", &ChatingSystem::secondPersonBox)
        .field("chatingManager", &ChatingSystem::chatingManager)
        .field("chatsPersonDetails", &ChatingSystem::chatsPersonDetails)
        .field("first_Person_Type", &ChatingSystem::first_Person_Type)
        .field("second_Person_Type", &ChatingSystem::second_Person_Type)
        .field("isTalkComplete", &ChatingSystem::isTalkComplete);
    b.op("showChat", &ChatingSystem::showChat)
        .op("turnOffChat", &ChatingSystem::turnOffChat)
        .op("setTalkComplete", &ChatingSystem::setTalkComplete);
}

void ChatingSystem::showChat(int index) {
    if (index < 0 || index >= static_cast<int>(chatingManager.size())) {
        // A bad index returns before the interface is hidden, so the player isn't left without it.
        engine::log().error("ChatingSystem on '" + gameObject()->path() + "': there is no conversation " +
                            std::to_string(index) + " (" + std::to_string(chatingManager.size()) + " authored)");
        return;
    }
    if (UIToggleHandler::Instance) UIToggleHandler::Instance->disableUI();
    startRoutine(startChat(index));
}

engine::Sprite* ChatingSystem::boxImageOf(Chats_Person_Type type) const {
    for (const ChatPersonDetails& d : chatsPersonDetails)
        if (d.chats_Person_Type == type) return d.chatBoxImage;
    return nullptr;
}

// A bubble stays open after its line, so both can be visible once both persons have spoken;
// turnOffChat closes them. Without a box or Typer only the text is dropped: startChat still waits
// for `isTalkComplete` after such a line.
void ChatingSystem::say(const engine::Ref<engine::Image>& box, const std::string& text) {
    if (!box) return;
    box->gameObject()->setActive(true);
    auto* typer = box->gameObject()->getComponentInChildren<Trellis::Typer>();
    if (!typer) {
        engine::log().error("ChatingSystem on '" + gameObject()->path() + "': the bubble '" + box->gameObject()->path() +
                            "' has no Typer; the line is not shown");
        return;
    }
    typer->startWriteText(text);
}

// Expects an index in range, as showChat has checked; at() throws std::out_of_range for others.
engine::Routine ChatingSystem::startChat(int index) {
    // A copy: the conversation runs to its end even if the scene's list changes meanwhile.
    const ChatingManager conversation = chatingManager.at(static_cast<std::size_t>(index));
    // Watched from the first line to the completion event, the pauses between lines included.
    const engine::PlayingSequence watched;
    // The loop below compares speakers with these members, not with the copy, so a change to them
    // in mid-conversation affects who is matched for the remaining lines.
    first_Person_Type = conversation.firstPersonType;
    second_Person_Type = conversation.secondPersonType;
    if (firstPersonBox) firstPersonBox->sprite = boxImageOf(first_Person_Type);
    if (secondPersonBox) secondPersonBox->sprite = boxImageOf(second_Person_Type);
    for (const Chats& line : conversation.chats) {
        // If both persons have the same type, the first box gets all their lines. A line by a
        // third type is shown in neither box but still goes through the wait below.
        if (line.chatPerson == first_Person_Type)
            say(firstPersonBox, line.chatText);
        else if (line.chatPerson == second_Person_Type)
            say(secondPersonBox, line.chatText);
        // This tests the flag's state, not a change: if it is already true when the line starts,
        // the wait doesn't hold the line.
        co_await engine::WaitUntil{[this] { return isTalkComplete; }};
        co_await engine::WaitForSeconds{1};
        // Cleared after the pause, so a further setTalkComplete within that second still belongs
        // to the finished line and doesn't cut the next one short.
        isTalkComplete = false;
    }
    // Runs before turnOffChat, so the actions still find the last bubble open.
    conversation.onChatCompletion.run();
    turnOffChat();
}

void ChatingSystem::turnOffChat() {
    if (firstPersonBox) firstPersonBox->gameObject()->setActive(false);
    if (secondPersonBox) secondPersonBox->gameObject()->setActive(false);
}
