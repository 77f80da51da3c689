/*
 * Runs the store where the player browses, buys and wears looks. Opening a look tab swaps the
 * gameplay view for the store's, dresses the preview in the worn looks and lands on the worn look
 * of that type. Stepping moves one shared index, and each step redraws texture, arrows and lock
 * state from it. The current type and that index together name the shown look, so paying,
 * selecting and analytics work on the same pair. Ownership and the worn look are read back from
 * the preferences at each redraw, so a write has to come before the redraw. Closing brings the
 * gameplay view back.
 */
#include "ui/store/InAppOffersHandler.h"

#include "platform/camera/Camera.h"
#include "platform/runtime/Engine.h"
#include "platform/widgets/Text.h"
#include "ports/Analytics.h"
#include "ports/LevelObjects.h"
#include "ports/Port.h"
#include "ports/RewardedFlow.h"
#include "ports/Sounds.h"
#include "shell/flow/SceneObjects.h"
#include "shell/progress/CoinManager.h"
#include "shell/progress/Wallet.h"
#include "shell/settings/PrefKey.h"
#include "shell/settings/PrefsConstants.h"
#include "ui/sound/UIToggleHandler.h"

namespace Trellis {

namespace {
constexpr PrefKey<int> SELECTED_ITEM{"SelectedItem", 0};  // + type name
// The spelling is part of the stored key: with another text, looks already bought would read as
// locked. Dress look 3 is kept under "UnlokedItemDress3".
constexpr PrefKey<int> UNLOKED_ITEM{"UnlokedItem", 0};    // + type name + index

ports::Sounds* sounds() { return ports::get<ports::Sounds>(); }
void click() {
    if (auto* s = sounds()) s->playButtonClickSound();
}
void success() {
    if (auto* s = sounds()) s->playSuccessfulEventSound();
}
// False for Coins, and also for a number outside the enum that showStore has cast, so neither
// reaches the preview code.
bool isLookType(IAP_Product_Type type) {
    return type == IAP_Product_Type::Dress || type == IAP_Product_Type::Hair || type == IAP_Product_Type::Eyes;
}
// The button's text, on a child.
void setLabel(engine::GameObject* button, const std::string& label) {
    if (!button) return;
    if (auto* text = button->getComponentInChildren<engine::Text>(true)) text->text = label;
}
}  // namespace

void IAPProducts::bind(engine::RecordBuilder<IAPProducts>& b) {
    b.field("isUnlockedInStart", &IAPProducts::isUnlockedInStart)
        .field("storeTexture", &IAPProducts::storeTexture)
        .field("cashPrice", &IAPProducts::cashPrice);
}

void IAPProductsDetails::bind(engine::RecordBuilder<IAPProductsDetails>& b) {
    b.field("IAPProductType", &IAPProductsDetails::IAPProductType)
        .field("originalMaterial", &IAPProductsDetails::originalMaterial)
        .field("dummyMaterial", &IAPProductsDetails::dummyMaterial)
        .field("IAPProducts", &IAPProductsDetails::IAPProducts);
}

TRELLIS_REGISTER(InAppOffersHandler)
void InAppOffersHandler::bind(engine::ClassBuilder<InAppOffersHandler>& b) {
    b.field("cashStore", &InAppOffersHandler::cashStore)
        .field("detailedStore", &InAppOffersHandler::detailedStore)
        .field("otherStoreItems", &InAppOffersHandler::otherStoreItems)
        .field("storeTabsParent", &InAppOffersHandler::storeTabsParent)
        .field("InsufficientCoinDialogue", &InAppOffersHandler::InsufficientCoinDialogue)
        .field("Mother", &InAppOffersHandler::Mother)
        .field("MainCanvas", &InAppOffersHandler::MainCanvas)
        .field("StoreCamera", &InAppOffersHandler::StoreCamera)
        .field("DanceUI", &InAppOffersHandler::DanceUI)
        .field("nextItemBtn", &InAppOffersHandler::nextItemBtn)
        .field("backItemBtn", &InAppOffersHandler::backItemBtn)
        .field("unlockByCashBtn", &InAppOffersHandler::unlockByCashBtn)
        .field("SelectBtn", &InAppOffersHandler::SelectBtn)
        .field("simpleLockImage", &InAppOffersHandler::simpleLockImage)
        .field("iapProductDetails", &InAppOffersHandler::iapProductDetails)
        .field("currentIapProductType", &InAppOffersHandler::currentIapProductType)
        .field("currentStoreItemIndex", &InAppOffersHandler::currentStoreItemIndex)
        .field("cameraOriginal", &InAppOffersHandler::cameraOriginal);
    // setStoreDetails isn't registered here; showStore, which takes a plain int, is the op that
    // opens a tab.
    b.op("showStore", &InAppOffersHandler::showStore)
        .op("nextItemBtnClicked", &InAppOffersHandler::nextItemBtnClicked)
        .op("previousItemBtnClicked", &InAppOffersHandler::previousItemBtnClicked)
        .op("unlockByCashClicked", &InAppOffersHandler::unlockByCashClicked)
        .op("unlockItem", &InAppOffersHandler::unlockItem)
        .op("SelectBtnClicked", &InAppOffersHandler::SelectBtnClicked)
        .op("closeBtnClicked", &InAppOffersHandler::closeBtnClicked)
        .op("watchVideoCoins", &InAppOffersHandler::watchVideoCoins)
        .op("addCash", &InAppOffersHandler::addCash);
}

// These names are part of the preference keys and of the analytics text, so changing one cuts the
// player off from the looks saved under it.
std::string InAppOffersHandler::typeName(IAP_Product_Type type) {
    switch (type) {
        case IAP_Product_Type::Coins: return "Coins";
        case IAP_Product_Type::Dress: return "Dress";
        case IAP_Product_Type::Hair: return "Hair";
        case IAP_Product_Type::Eyes: return "Eyes";
    }
    // Reached only by a value outside the enum: showStore(7) gives "7".
    return std::to_string(static_cast<int>(type));
}

void InAppOffersHandler::awake() {
    Instance = this;
    // The home position has to be read before the panel is first hidden, since hiding overwrites
    // anchoredPosition with kHiddenPosition and showing copies this value back.
    if (cashStore) cashStoreHome_ = cashStore->anchoredPosition;
}

void InAppOffersHandler::start() {
    // The character wears the remembered looks.
    for (const IAPProductsDetails& d : iapProductDetails) {
        const int index = selectedIndex(d.IAPProductType);
        // With an empty product list selectedIndex can return an index that has no look behind it,
        // so the size is checked again before the list is read.
        if (index < static_cast<int>(d.IAPProducts.size()))
            setTexture(d.originalMaterial, d.IAPProducts[static_cast<std::size_t>(index)].storeTexture);
    }
}

// The first entry of that type wins, and null means the scene lists none. Coins normally has no
// entry, so callers test the result.
IAPProductsDetails* InAppOffersHandler::details(IAP_Product_Type type) {
    for (IAPProductsDetails& d : iapProductDetails)
        if (d.IAPProductType == type) return &d;
    return nullptr;
}

const IAPProductsDetails* InAppOffersHandler::details(IAP_Product_Type type) const {
    // The cast only reuses the search above, which changes nothing; the result is handed on as
    // const again.
    return const_cast<InAppOffersHandler*>(this)->details(type);
}

int InAppOffersHandler::selectedIndex(IAP_Product_Type type) const {
    const int stored = readPref(SELECTED_ITEM.at(typeName(type)));
    const IAPProductsDetails* d = details(type);
    const int count = d ? static_cast<int>(d->IAPProducts.size()) : 0;
    // With no looks listed for the type, a stored index of 0 or more is returned unchecked, so
    // callers compare it with the size before they use it. With 4 looks, a stored 3 is returned,
    // while 4 or -1 is logged and reads as 0.
    if (stored >= 0 && (stored < count || count == 0)) return stored;
    engine::log().error("InAppOffersHandler: the stored SelectedItem" + typeName(type) + " " + std::to_string(stored) +
                        " is not one of the " + std::to_string(count) + " looks; look 0 is worn");
    return 0;
}

bool InAppOffersHandler::isUnlocked(IAP_Product_Type type, int index) const {
    const IAPProductsDetails* d = details(type);
    // An index without a look counts as locked, whatever the preferences say about it.
    if (!d || index < 0 || index >= static_cast<int>(d->IAPProducts.size())) return false;
    return d->IAPProducts[static_cast<std::size_t>(index)].isUnlockedInStart ||
           readPref(UNLOKED_ITEM.at(typeName(type) + std::to_string(index))) == 1;
}

// Null when the current type has no entry or the index lies outside its list, as on the coins tab
// of a scene that lists no Coins entry. The click handlers and the redraws rely on this null to do
// nothing.
IAPProducts* InAppOffersHandler::shownProduct() {
    IAPProductsDetails* d = details(currentIapProductType);
    if (!d || currentStoreItemIndex < 0 || currentStoreItemIndex >= static_cast<int>(d->IAPProducts.size()))
        return nullptr;
    return &d->IAPProducts[static_cast<std::size_t>(currentStoreItemIndex)];
}

void InAppOffersHandler::setCashStoreShown(bool shown) {
    if (!cashStore) return;
    cashStore->anchoredPosition = shown ? cashStoreHome_ : kHiddenPosition;
    cashStore->gameObject()->setActive(shown);
}

// The int is the tab's position, equal to the enum value: 0 opens coins, 2 opens hair.
void InAppOffersHandler::showStore(int storeIndex) { setStoreDetails(static_cast<IAP_Product_Type>(storeIndex), 0); }

void InAppOffersHandler::setStoreDetails(IAP_Product_Type type, int specificIndex) {
    setActive(MainCanvas, false);
    setActive(StoreCamera, true);
    if (UIToggleHandler::Instance) {
        if (auto* level = ports::get<ports::LevelObjects>())
            if (engine::GameObject* pad = level->touchPadObject()) pad->setActive(false);
        UIToggleHandler::Instance->DisableJoyStick();
    }
    if (engine::Camera* main = engine::Camera::main()) {
        // Kept so that closing can switch the same camera on again. When no main camera is found,
        // the one remembered earlier stays.
        cameraOriginal = main->gameObject();
        cameraOriginal->setActive(false);
    }
    if (storeTabsParent) {
        const auto& tabs = storeTabsParent->children();
        // Tabs are matched by position, so the children of storeTabsParent must stand in enum
        // order. Only the chosen tab's first child is left on: for Hair that is the one under tab
        // 2. A tab without children is skipped.
        for (std::size_t i = 0; i < tabs.size(); ++i)
            if (!tabs[i]->children().empty())
                tabs[i]->children().front()->setActive(static_cast<int>(i) == static_cast<int>(type));
    }
    setActive(detailedStore, true);
    // Every tab starts from the same state, details on and coins panel away; the coins branch
    // below then reverses the two.
    setCashStoreShown(false);
    setActive(otherStoreItems, true);
    currentStoreItemIndex = specificIndex;
    currentIapProductType = type;
    if (type == IAP_Product_Type::Coins) {
        setActive(detailedStore, false);
        setCashStoreShown(true);
        return;
    }
    if (!isLookType(type)) return;
    // All three types are dressed, not just the opened one, because browsing changes the preview
    // only. A hair style tried on and not selected is replaced by the worn one as soon as another
    // look tab opens.
    for (IAP_Product_Type t : {IAP_Product_Type::Dress, IAP_Product_Type::Hair, IAP_Product_Type::Eyes})
        if (const IAPProductsDetails* d = details(t)) {
            const int index = selectedIndex(t);
            if (index < static_cast<int>(d->IAPProducts.size()))
                setTexture(d->dummyMaterial, d->IAPProducts[static_cast<std::size_t>(index)].storeTexture);
        }
    // Replaces the index passed in: a look tab opens on the worn look.
    currentStoreItemIndex = selectedIndex(type);
    refresh();
}

void InAppOffersHandler::refresh() {
    IAPProducts* product = shownProduct();
    IAPProductsDetails* d = details(currentIapProductType);
    if (!product || !d) return;
    setTexture(d->dummyMaterial, product->storeTexture);
    // With 3 looks, index 0 shows only the next button, index 1 both, and index 2 only the back
    // button.
    setActive(nextItemBtn, currentStoreItemIndex + 1 < static_cast<int>(d->IAPProducts.size()));
    setActive(backItemBtn, currentStoreItemIndex > 0);
    refreshLockDisplay();
}

void InAppOffersHandler::refreshLockDisplay() {
    IAPProducts* product = shownProduct();
    if (!product) return;
    if (!isUnlocked(currentIapProductType, currentStoreItemIndex)) {
        setActive(unlockByCashBtn, true);
        setLabel(unlockByCashBtn.get(), std::to_string(product->cashPrice));
        setActive(simpleLockImage, true);
        if (SelectBtn) SelectBtn->gameObject()->setActive(false);
        return;
    }
    setActive(unlockByCashBtn, false);
    setActive(simpleLockImage, false);
    if (!SelectBtn) return;
    SelectBtn->gameObject()->setActive(true);
    // The worn look keeps its button visible but not clickable, labelled "Selected". The
    // comparison reads the stored index, so SelectBtnClicked has to save before it calls this.
    const bool selected = selectedIndex(currentIapProductType) == currentStoreItemIndex;
    SelectBtn->interactable = !selected;
    setLabel(SelectBtn->gameObject(), selected ? "Selected" : "Select");
}

void InAppOffersHandler::nextItemBtnClicked() {
    click();
    const IAPProductsDetails* d = details(currentIapProductType);
    // The button is hidden on the last look; a call past it (a script, a stale binding) stays put.
    if (!d || currentStoreItemIndex + 1 >= static_cast<int>(d->IAPProducts.size())) return;
    ++currentStoreItemIndex;
    refresh();
}

void InAppOffersHandler::previousItemBtnClicked() {
    click();
    if (currentStoreItemIndex <= 0) return;
    --currentStoreItemIndex;
    refresh();
}

void InAppOffersHandler::unlockByCashClicked() {
    click();
    IAPProducts* product = shownProduct();
    // An owned look stops here, so a late second click on the unlock button doesn't charge again.
    if (!product || isUnlocked(currentIapProductType, currentStoreItemIndex)) return;
    if (Wallet::has(product->cashPrice)) {
        unlockItem();
        return;
    }
    setActive(InsufficientCoinDialogue, true);
    setActive(Mother, false);
}

void InAppOffersHandler::unlockItem() {
    IAPProducts* product = shownProduct();
    if (!product) return;
    // The charge comes first here (the order written for the store was the reverse), so a look is
    // never owned without its price paid: a spend the wallet refuses unlocks nothing.
    const bool paid = Wallet::has(product->cashPrice);
    if (paid) {
        // The coin manager takes the payment when the scene has one; otherwise the wallet is
        // charged directly.
        if (CoinManager::Instance) CoinManager::Instance->RemoveCoins(product->cashPrice);
        else Wallet::spend(product->cashPrice);
    }
    if (!paid) {
        engine::log().error("InAppOffersHandler: " + std::to_string(product->cashPrice) + " coins can't be paid for " +
                            typeName(currentIapProductType) + " " + std::to_string(currentStoreItemIndex) +
                            "; it stays locked");
        return;
    }
    // Saved before refreshLockDisplay, which reads this key to swap the price and lock for the
    // select button.
    writePref(UNLOKED_ITEM.at(typeName(currentIapProductType) + std::to_string(currentStoreItemIndex)), 1);
    success();
    click();
    postLook("Unlocked");
    refreshLockDisplay();
}

void InAppOffersHandler::SelectBtnClicked() {
    IAPProducts* product = shownProduct();
    if (!product) return;
    if (!isUnlocked(currentIapProductType, currentStoreItemIndex)) {
        engine::log().error("InAppOffersHandler: " + typeName(currentIapProductType) + " " +
                            std::to_string(currentStoreItemIndex) + " is locked; it can't be selected");
        return;
    }
    writePref(SELECTED_ITEM.at(typeName(currentIapProductType)), currentStoreItemIndex);
    // False picks the character's own material; the preview already shows this texture from the
    // last redraw.
    setTextureByType(currentIapProductType, product->storeTexture, false);
    click();
    refreshLockDisplay();
    postLook("Select");
}

void InAppOffersHandler::postLook(const char* what) {
    if (auto* analytics = ports::get<ports::Analytics>())
        analytics->PostEvent(ports::GameEvent::Character_Looks,
                             typeName(currentIapProductType) + "  " + std::to_string(currentStoreItemIndex), what);
}

void InAppOffersHandler::closeBtnClicked() {
    setCashStoreShown(false);
    setActive(detailedStore, false);
    setActive(otherStoreItems, false);
    click();
    setActive(MainCanvas, true);
    setActive(StoreCamera, false);
    if (UIToggleHandler::Instance) {
        UIToggleHandler::Instance->enableJoyStick();
        if (auto* level = ports::get<ports::LevelObjects>()) {
            if (engine::GameObject* pad = level->touchPadObject()) pad->setActive(true);
            // The dance controls come back only if the disco object is active at this moment,
            // since the store may have been opened away from it.
            if (engine::GameObject* disco = level->discoObject(); disco && disco->activeInHierarchy())
                setActive(DanceUI, true);
        }
    }
    setActive(cameraOriginal, true);
}

void InAppOffersHandler::watchVideoCoins(int coins) {
    if (auto* flow = ports::get<ports::RewardedFlow>()) flow->AddCoinsOnVideoReward(coins);
    // Posted for the click itself, with the balance at that time, whether or not a rewarded flow
    // is provided.
    if (auto* analytics = ports::get<ports::Analytics>())
        analytics->PostEvent(ports::GameEvent::Watch_Video, Wallet::balance(), ports::EventParameter::Click);
}

void InAppOffersHandler::addCash(int cash) {
    if (CoinManager::Instance) CoinManager::Instance->AddCoins(cash);
    else Wallet::add(cash);
    success();
}

void InAppOffersHandler::setTexture(engine::Material* newMat, engine::Texture* newTexture) {
    if (!newMat) return;
    // Both slots get the look's texture; with only the first set, the emission of the previous
    // look would still glow through.
    newMat->setTexture("_MainTex", newTexture);
    newMat->setTexture("_EmissionMap", newTexture);
}

void InAppOffersHandler::setTextureByType(IAP_Product_Type type, engine::Texture* textureToApply, bool isDummyMat) {
    if (IAPProductsDetails* d = details(type)) setTexture(isDummyMat ? d->dummyMaterial : d->originalMaterial, textureToApply);
}

}  // namespace Trellis
