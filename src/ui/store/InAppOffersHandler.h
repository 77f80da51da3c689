#pragma once
// The looks store of the gameplay scene: dresses, hair styles and eye styles for the player
// character, each look a texture on one of the character's materials. Some looks are free, the
// others are unlocked once for coins. Browsing shows a look on the store's preview model (its
// "dummy" materials) only; Select puts it on the character (the original materials) and remembers
// it, and the remembered looks are put on at every scene start. The first tab offers coins for a
// rewarded video.
//
// Kept in the preference store: "SelectedItem" + type name (the applied look's index, 0 when
// absent) and "UnlokedItem" + type name + index (1: bought), type names "Dress", "Hair", "Eyes".
//
// Headless a panel moved off screen would still be on the screen dump, so the coins panel, which
// the store moves away to hide, is also switched off while it is away.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"
#include "platform/data/Material.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/RectTransform.h"

namespace Trellis {

enum class IAP_Product_Type { Coins = 0, Dress = 1, Hair = 2, Eyes = 3 };

struct IAPProducts {
    bool isUnlockedInStart = false;
    engine::Texture* storeTexture = nullptr;
    int cashPrice = 0;
    static void bind(engine::RecordBuilder<IAPProducts>& b);
};

struct IAPProductsDetails {
    IAP_Product_Type IAPProductType = IAP_Product_Type::Dress;
    engine::Material* originalMaterial = nullptr;  // the character's
    engine::Material* dummyMaterial = nullptr;     // the preview model's
    std::vector<Trellis::IAPProducts> IAPProducts;  // in display order
    static void bind(engine::RecordBuilder<IAPProductsDetails>& b);
};

class InAppOffersHandler : public engine::Component {
    TRELLIS_CLASS(InAppOffersHandler)
public:
    static inline engine::Ref<InAppOffersHandler> Instance;
    static inline const engine::Vec2 kHiddenPosition{-1500, 0};

    engine::Ref<engine::RectTransform> cashStore;
    engine::Ref<engine::GameObject> detailedStore;
    engine::Ref<engine::GameObject> otherStoreItems;
    engine::Ref<engine::GameObject> storeTabsParent;
    engine::Ref<engine::GameObject> InsufficientCoinDialogue;
    engine::Ref<engine::GameObject> Mother;
    engine::Ref<engine::GameObject> MainCanvas;
    engine::Ref<engine::GameObject> StoreCamera;
    engine::Ref<engine::GameObject> DanceUI;
    engine::Ref<engine::GameObject> nextItemBtn;
    engine::Ref<engine::GameObject> backItemBtn;
    engine::Ref<engine::GameObject> unlockByCashBtn;
    engine::Ref<engine::Button> SelectBtn;
    engine::Ref<engine::GameObject> simpleLockImage;
    std::vector<IAPProductsDetails> iapProductDetails;
    IAP_Product_Type currentIapProductType = IAP_Product_Type::Coins;
    int currentStoreItemIndex = 0;
    engine::Ref<engine::GameObject> cameraOriginal;

    void awake() override;
    void start() override;

    void showStore(int storeIndex);
    void setStoreDetails(IAP_Product_Type iapProductType, int specificIndex);
    void nextItemBtnClicked();
    void previousItemBtnClicked();
    void unlockByCashClicked();
    // Unlocks the shown look and charges its price; callers check the balance first.
    void unlockItem();
    void SelectBtnClicked();
    void closeBtnClicked();
    void watchVideoCoins(int coins);
    void addCash(int cash);
    static void setTexture(engine::Material* newMat, engine::Texture* newTexture);
    void setTextureByType(IAP_Product_Type iapProductType, engine::Texture* textureToApply, bool isDummyMat);

    // The rules, readable by tests and the screen: which look is applied, which are owned.
    static std::string typeName(IAP_Product_Type type);
    // The stored index; one outside the type's looks (a hand-edited store) reads as 0.
    int selectedIndex(IAP_Product_Type type) const;
    bool isUnlocked(IAP_Product_Type type, int index) const;

private:
    IAPProductsDetails* details(IAP_Product_Type type);
    const IAPProductsDetails* details(IAP_Product_Type type) const;
    IAPProducts* shownProduct();
    void refresh();
    void refreshLockDisplay();
    void setCashStoreShown(bool shown);
    void postLook(const char* what);

    engine::Vec2 cashStoreHome_;
};

}  // namespace Trellis

TRELLIS_ENUM(Trellis::IAP_Product_Type, "Coins", "Dress", "Hair", "Eyes")
