/*
 * Steps through a chat: a scene action names an object, startChatOn finds its Chat, StartChat
 * makes it current and shows the box, and ContinueChat types one sentence or ends the chat. The
 * position is kept in the Chat itself, not here. ContinueChat does nothing until a chat has been
 * started.
 */
#include "minigames/ChatHandler.h"

#include "platform/core/Sequence.h"
#include "platform/runtime/Engine.h"

TRELLIS_REGISTER(Chat)
void Chat::bind(engine::ClassBuilder<Chat>& b) {
    b.field("Sentences", &Chat::Sentences).field("ChatCompleteEvent", &Chat::ChatCompleteEvent).field("Index", &Chat::Index);
}

TRELLIS_REGISTER(ChatHandler)
void ChatHandler::bind(engine::ClassBuilder<ChatHandler>& b) {
    b.field("TyperText", &ChatHandler::TyperText);
    b.op("StartChat", &ChatHandler::startChatOn).op("ContinueChat", &ChatHandler::ContinueChat);
}

void ChatHandler::awake() {
    if (!Instance) Instance = this;
}

void ChatHandler::startChatOn(engine::GameObject* chatObject) {
    Chat* found = chatObject ? chatObject->getComponent<Chat>() : nullptr;
    if (!found) {
        engine::log().error("ChatHandler on '" + gameObject()->path() + "': StartChat was given '" +
                            (chatObject ? chatObject->path() : std::string("nothing")) + "', which has no Chat");
        return;
    }
    StartChat(found);
}

void ChatHandler::StartChat(Chat* started) {
    if (!started) return;
    chat = started;
    if (TyperText) TyperText->gameObject()->setActive(true);
    ContinueChat();
}

void ChatHandler::ContinueChat() {
    if (!chat) return;
    Chat& c = *chat;
    if (c.Index >= 0 && c.Index < static_cast<int>(c.Sentences.size())) {
        // Index moves on before typing starts, so a ContinueChat made from within the typer gets
        // the following sentence. With two sentences, the calls type 0, then 1, and the third ends
        // the chat.
        const int at = c.Index++;
        if (TyperText) TyperText->startWriteText(c.Sentences[at]);
        return;
    }
    // Past the last sentence (or an Index a scene set out of range): the chat ends.
    c.Index = 0;
    if (TyperText) TyperText->gameObject()->setActive(false);
    // The wait gets its own reference, so starting another chat meanwhile doesn't change whose
    // event runs.
    startRoutine(completionWait(chat));
}

engine::Routine ChatHandler::completionWait(engine::Ref<Chat> finished) {
    const engine::PlayingSequence watched;  // the chat is not over until its completion event
    co_await engine::WaitForSeconds{finished ? finished->ChatCompleteEvent.Time : 0.f};
    // Checked again because the chat may be gone after the wait.
    if (finished) finished->ChatCompleteEvent.OnEvent.run();
}
