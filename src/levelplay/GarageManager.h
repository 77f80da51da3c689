#pragma once
// The garage: one vehicle at a time on the display spot, paging through them, buying locked ones
// with coins, trying and buying paint colours. Ownership is stored per index ("UnlockedVehicle" +
// i, "VehicleColorPref" + i); the chosen vehicle is stored in "SelectedVehicle" when the player
// goes on to level selection or gameplay. The chosen colour only paints the display model.
//
// Coins are tested with the coin manager's hasCoins and removed through its RemoveCoins (through
// the wallet when the scene has no coin manager); sounds are skipped while there is no sound
// manager, which lives in a layer beside this one.
#include <vector>

#include "platform/core/Component.h"
#include "platform/widgets/Image.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Text.h"

enum class PurchasingObject { Vehicle = 0, Color = 1 };
TRELLIS_ENUM(PurchasingObject, "Vehicle", "Color")

struct CarWithProperties {
    engine::Ref<engine::GameObject> carModel;  // the display object; its paint is a VehiclePaint
    engine::Color carOriginalColor;            // read from the model's paint at start
    int price = 0;                             // 0 or less: free
    static void bind(engine::RecordBuilder<CarWithProperties>& b);
};

struct ColorWithProperties {
    // The swatch; its colour is the paint. Its first child is the selection marker, its second
    // the price tag, which carries a Text.
    engine::Ref<engine::Image> colorImage;
    int price = 0;
    static void bind(engine::RecordBuilder<ColorWithProperties>& b);
};

class GarageManager : public engine::Component {
    TRELLIS_CLASS(GarageManager)
public:
    static inline engine::Ref<GarageManager> Instance;

    std::vector<CarWithProperties> carsArray;
    engine::Ref<engine::GameObject> selectedCarTransform;  // the display spot
    engine::Ref<engine::Text> totalCoinsText;
    engine::Ref<engine::GameObject> nextScreenButton;  // for owned and free vehicles
    engine::Ref<engine::GameObject> purchaseBtn;       // its first child carries the price text
    engine::Ref<engine::GameObject> purchaseDialog;
    engine::Ref<engine::GameObject> notEnoughCoinsDialog;
    engine::Ref<engine::GameObject> purchaseConfirmationDialog;
    bool showVehicleColors = false;
    engine::Ref<engine::GameObject> colorsParent;
    engine::Ref<engine::GameObject> colorsPurchaseDialog;
    engine::Ref<engine::Text> colorsPurchaseBtnText;
    std::vector<ColorWithProperties> colorWithProps;  // entry 0 stands for the vehicle's own colour

    // --- run time ---
    int totalCoins = 0;
    int selectedCarIndex = 0;
    int selectedColorIndex = 0;
    CarWithProperties selectedCarWithProps;
    PurchasingObject purchasingObject = PurchasingObject::Vehicle;

    void awake() override { Instance = this; }
    void start() override;

    // --- bound to the scene's buttons ---
    void selectCarNextBtn();
    void selectCarPrevBtn();
    void purchaseVehicle();
    void purchaseColor();
    void purchaseDialogYesBtn();
    void purchaseDialogNoBtn();
    void purchaseConfirmationDialogOkBtn();
    void paintVehicle(int index);
    void startLevelSelection();
    void startGamePlay();
    void backToMainMenu();

    // "Purchase\n" followed by the price and "$".
    static std::string priceCaption(int price);
    bool isVehicleOwned(int index) const;
    bool isColorOwned(int index) const;

private:
    void showSelectedVehicle();
    void showColorSwatches();
    void applyColor();
    void completeVehiclePurchase();
    void completeColorPurchase();
    void page(int step);
    void spendCoins(int price);
    void refreshCoins();
    bool hasColor(int index) const { return index >= 0 && index < static_cast<int>(colorWithProps.size()); }
};
