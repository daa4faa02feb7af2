#pragma once
// The skin shop (state Skins, also shown over the equipment screen): every hero of the catalogue
// in a sideways list. Choosing a cell previews that hero and offers the fitting way to get it:
// buying it for its price, buying it for hard money while the player's level still locks it, or
// nothing (heroes of an offer, of the store, of the lucky wheel). Choosing an owned hero makes it
// the current one at once. A purchase pays and grants as one change of the player record.
//
// A skin is "owned" when the record lists it, "locked" while the player's level is below its
// level lock, "plain" without a store product and not priced as an offer, and "wheel-only" from
// id 26 on (its price reads "转盘获取", the lucky wheel's fixed text, and no purchase is offered).
#include <functional>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

class PerkItemUI;
class UISkins;

// One cell of the list.
class UISkinItem : public eng::Behaviour {
 public:
  int itemId = 0;
  eng::Ref<eng::Button> btn;
  eng::Ref<eng::Image> bgImage;        // quality background
  eng::Ref<eng::GameObject> bgChosenImage;  // shown on the chosen cell
  eng::Ref<eng::Text> qualityField;
  eng::Ref<eng::Image> iconImage;      // with an outline effect on it
  eng::Ref<eng::Outline> iconOutline;
  eng::Ref<eng::GameObject> lockImage;
  eng::Ref<eng::Text> levelLockField;
  eng::Ref<eng::Text> priceField;
  eng::Ref<eng::Image> currencyImage;
  eng::Ref<eng::GameObject> facebookLock;  // always hidden
  eng::Ref<eng::Text> hardPriceField;
  eng::Ref<UISkins> shop;

  // The localized quality and level texts.
  void RefreshTexts(const SkinData& skin);

 protected:
  void Awake() override;

 private:
  void onTap();
};

class UISkins : public UIBase {
 public:
  // From this id on a skin is given only by the lucky wheel.
  static constexpr int kFirstWheelOnlySkin = 26;
  // The price text of a skin the lucky wheel gives (text key): "From the wheel".
  static constexpr const char* kWheelOnlyKey = "skin_from_wheel";

  eng::Ref<UISkinItem> itemTemplate;
  std::function<UISkinItem*(eng::GameObject* parent)> makeCell;
  std::vector<eng::Ref<UISkinItem>> items;  // catalogue order
  eng::Ref<eng::ScrollRect> sRect;

  eng::Ref<eng::GameObject> purchaseContainer;
  eng::Ref<eng::Button> purchaseButton;
  eng::Ref<eng::Text> priceField;
  eng::Ref<eng::Image> purchaseCurrencyImage;
  eng::Ref<eng::GameObject> levelLockContainer;
  eng::Ref<eng::Text> levelLockField;
  eng::Ref<eng::Button> buyNowBtn;
  eng::Ref<eng::Text> buyNowPriceField;
  eng::Ref<eng::GameObject> offerContainer;
  eng::Ref<eng::Button> offerButton;
  eng::Ref<eng::GameObject> inAppPurchaseContainer;
  eng::Ref<eng::Button> inAppPurchaseBtn;
  eng::Ref<eng::Text> inAppPurchasePrice;
  eng::Ref<eng::GameObject> facebookContainer;
  eng::Ref<eng::Button> facebookButton;
  eng::Ref<eng::GameObject> inUseMark;  // shown while the chosen hero is the current one

  std::vector<eng::Ref<PerkItemUI>> heroPerksUI;
  eng::Ref<eng::GameObject> noPerks;
  eng::Ref<eng::Text> heroNameField, heroQualityField;
  eng::Ref<eng::Image> img;  // the chosen hero's picture

  int chosenSkinId = 0;

  void Init() override;
  void Show() override;
  void Hide() override;

  // Refreshes the cells and the chosen skin's areas; with `sort` owned cells move to the front.
  void updateUI(bool sort);
  // Selects a cell's skin (previews it; an owned one becomes current).
  void Choose(int skinId);
  // The free unlock (the lucky wheel's hero prize): nothing while the skin is owned or above the
  // player's level; else owned and current. The screen is not refreshed.
  static void BuyData(int skinId);
  // Chooses that skin and refreshes (no caller yet).
  void TriggerInAppUnlock(int unlockedSkinId);
  // A store purchase ended: refreshes while the shop is open (no caller yet).
  void onProductPurchased(const AppStoreProduct&) {
    if (Active()) updateUI(false);
  }

  // Flags of a skin for the current player.
  static bool Owned(const SkinData& skin);
  static bool Locked(const SkinData& skin);
  static bool Plain(const SkinData& skin);
  static bool WheelOnly(const SkinData& skin) { return skin.id >= kFirstWheelOnlySkin; }

 private:
  void onPurchase();
  void onBuyNow();
  void onLanguageChanged();
  void refreshHero(const SkinData& skin);
  const SkinData* chosen() const;
};

}  // namespace Kelvane
