#pragma once
// A single text box that types the sentences of one Chat, one per ContinueChat, and after the last
// fires the chat's completion event `ChatCompleteEvent.Time` seconds later. Only the first sentence
// is started here: each later one comes from a scene event (typically the typer's OnTypeComplete
// bound to ContinueChat). The first handler created keeps Instance.
//
// The completion wait runs on the handler, so the handler must not sit on the text box it hides.
#include "minigames/Chat.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "shell/animators/Typer.h"

class ChatHandler : public engine::Component {
    TRELLIS_CLASS(ChatHandler)
public:
    static inline engine::Ref<ChatHandler> Instance;

    engine::Ref<Trellis::Typer> TyperText;
    engine::Ref<Chat> chat;  // the running chat

    void awake() override;

    // Shows the text box and types the chat's next sentence.
    void StartChat(Chat* chat);
    // The sentence at `Index` (and Index + 1), or, past the last, the end of the chat.
    void ContinueChat();

private:
    // For scene actions, which name the chat's object.
    void startChatOn(engine::GameObject* chatObject);
    engine::Routine completionWait(engine::Ref<Chat> finished);
};
