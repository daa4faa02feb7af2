/*
 * Lists the heroes as cells and shows the chosen one in detail, with the one panel that fits its
 * state: buy, level lock, offer, store purchase or in use. Init builds a cell for each skin
 * record; a tap goes through Choose to updateUI, which redraws all cells and the details from
 * chosenSkinId and the player data. Drawing has an effect: if the chosen hero is owned, updateUI
 * makes it the current one. Heroes that are not owned are only previewed on the lobby character,
 * and Hide puts the current hero back.
 */
#include "ui/UISkins.h"

#include "core/Core.h"
#include "core/Localization.h"
#include "core/Utils.h"
#include "data/GameSettings.h"
#include "platform/ui/UiSystem.h"
#include "profile/PlayerData.h"
#include "profile/Purchases.h"
#include "ui/LobbyCharacterManager.h"
#include "ui/PerkItemUI.h"
#include "ui/UICore.h"
#include "ui/UIEquipShared.h"
#include "ui/UINoMoney.h"
#include "ui/UINoMoneyHard.h"

namespace Kelvane {
namespace {

// Null only when the game data is not loaded, so callers test for that and not for an unknown id.
const SkinData* skinRecord(int id) { return Core::GameData ? &Core::GameData->GetSkin(id) : nullptr; }

// Every type other than Soft gets the hard-money icon.
std::string moneyIcon(MoneyType type) {
  if (!Core::GameSettings) return {};
  return type == MoneyType::Soft ? Core::GameSettings->Icons.SoftMoneySmall : Core::GameSettings->Icons.HardMoneySmall;
}

// A not-owned hero that can be bought is drawn as a dark shade.
constexpr eng::Color kShade{0, 0, 0, 0.4f};

}  // namespace

// ---- one cell ------------------------------------------------------------------------------------

void UISkinItem::Awake() {
  if (btn) btn->onClick.Add(this, &UISkinItem::onTap);
  if (iconImage) iconOutline = iconImage->GetComponent<eng::Outline>();
}

// `shop` is set by UISkins::Init; a cell without one, such as the template, ignores taps.
void UISkinItem::onTap() {
  if (shop) shop->Choose(itemId);
}

void UISkinItem::RefreshTexts(const SkinData& skin) {
  if (qualityField) qualityField->SetText(equipui::QualityText(skin.quality));
  // levelLock counts from 0 like the stored level, so a lock of 4 is shown as level 5.
  if (levelLockField) levelLockField->SetText(equipui::LevelText(skin.levelLock + 1));
}

// ---- flags ---------------------------------------------------------------------------------------

bool UISkins::Owned(const SkinData& skin) { return Core::Player.HasSkin(skin.id); }
// A hero opens on reaching the level itself: with a lock of 4, stored level 3 is locked and 4 is
// not.
bool UISkins::Locked(const SkinData& skin) { return Core::Player.NewBalance().Level() < skin.levelLock; }
// True for heroes priced in game money; those with a store product or an offer price get their own
// panels and no lock or price on the cell.
bool UISkins::Plain(const SkinData& skin) {
  return skin.inAppProduct.empty() && skin.price.priceType != MoneyType::Offer;
}

// ---- the screen ------------------------------------------------------------------------------------

void UISkins::Init() {
  Localization::OnLanguageChanged.Add(this, &UISkins::onLanguageChanged);
  if (purchaseButton) purchaseButton->onClick.Add(this, &UISkins::onPurchase);
  if (buyNowBtn) buyNowBtn->onClick.Add(this, &UISkins::onBuyNow);
  // The store, social-page and offer buttons change nothing here: the store and the offer
  // screens sell those heroes.

  UISkinItem* tmpl = itemTemplate.get();
  // Cells are made once, from the data present at this moment; without a template, a factory or
  // game data the list stays empty.
  if (!tmpl || !makeCell || !Core::GameData) return;
  for (const SkinData& skin : Core::GameData->Skins) {
    UISkinItem* cell = makeCell(tmpl->gameObject()->parentObject());
    if (!cell) break;
    cell->transform()->SetLocalScale(eng::Vector3::one());
    cell->itemId = skin.id;
    cell->shop = this;
    if (cell->iconImage) cell->iconImage->SetSprite(skin.icon);
    if (cell->bgImage) cell->bgImage->SetSprite(equipui::QualityBackground(skin.quality));
    cell->RefreshTexts(skin);
    if (cell->priceField)
      cell->priceField->SetText(WheelOnly(skin) ? Localization::Get(kWheelOnlyKey) : Utils::NumberWithSpacec(skin.price.priceValue));
    if (cell->currencyImage) cell->currencyImage->SetSprite(moneyIcon(skin.price.priceType));
    if (cell->hardPriceField) cell->hardPriceField->SetText(Utils::NumberWithSpacec(skin.GetHardPrice().priceValue));
    items.emplace_back(cell);
  }
  tmpl->gameObject()->SetActive(false);
}

void UISkins::onLanguageChanged() {
  // The cells were filled once in Init, so their texts are rewritten even while the screen is
  // closed; the details wait for the next Show, which redraws them anyway.
  for (auto& cell : items)
    if (cell)
      if (const SkinData* skin = skinRecord(cell->itemId)) {
        cell->RefreshTexts(*skin);
        if (cell->priceField && WheelOnly(*skin)) cell->priceField->SetText(Localization::Get(kWheelOnlyKey));
      }
  if (Active()) updateUI(false);
}

void UISkins::Show() {
  UIBase::Show();
  // Each opening starts from the current hero, dropping a preview left from the last visit.
  chosenSkinId = Core::Player.NewBalance().CurrentSkin();
  updateUI(true);
  if (!sRect) return;
  // Scrolled to the current hero: its place among the shown cells over the last place.
  eng::UiSystem::LayoutAll();
  sRect->SetHorizontalNormalizedPosition(0);
  // Only active children count, which leaves out the hidden template. A hero at place 3 of 9 shown
  // cells scrolls to 3 / 8 = 0.375; with a single cell the division is skipped.
  int place = -1, count = 0;
  eng::GameObject* content = sRect->content ? sRect->content->gameObject() : nullptr;
  if (content)
    for (auto& child : content->children()) {
      if (!child->activeSelf()) continue;
      const UISkinItem* cell = child->GetComponent<UISkinItem>();
      if (place < 0 && cell && cell->itemId == chosenSkinId) place = count;
      ++count;
    }
  if (place >= 0 && count > 1)
    sRect->SetHorizontalNormalizedPosition(static_cast<float>(place) / static_cast<float>(count - 1));
}

void UISkins::Hide() {
  UIBase::Hide();
  // Browsing may have left a previewed hero in the lobby, possibly one the player does not own.
  LobbyCharacterManager::SpawnCurrent();
}

const SkinData* UISkins::chosen() const { return skinRecord(chosenSkinId); }

void UISkins::Choose(int skinId) {
  chosenSkinId = skinId;
  updateUI(false);
  const SkinData* skin = chosen();
  const bool wheelOnly = skin && WheelOnly(*skin);
  // Must follow updateUI, which writes the numeric price into the same field. The button is set
  // both ways, so choosing another hero after a wheel-only one brings it back.
  equipui::SetShown(purchaseButton.get(), !wheelOnly);
  if (wheelOnly && priceField) priceField->SetText(Localization::Get(kWheelOnlyKey));
}

// Grants nothing itself: it selects the hero and redraws, and if the hero is owned by now,
// updateUI also makes it the current one.
void UISkins::TriggerInAppUnlock(int unlockedSkinId) {
  chosenSkinId = unlockedSkinId;
  updateUI(false);
}

void UISkins::updateUI(bool sort) {
  std::vector<UISkinItem*> toFront;
  // Walks backwards because each move to the front reverses the order. With cells A, B, C, D and
  // A, C owned, C moves first and then A, giving A, C, B, D in data order.
  for (size_t k = items.size(); k-- > 0;) {
    UISkinItem* cell = items[k].get();
    const SkinData* skin = cell ? skinRecord(cell->itemId) : nullptr;
    if (!skin) continue;
    const bool owned = Owned(*skin), locked = Locked(*skin), plain = Plain(*skin);
    const MoneyType type = skin->price.priceType;
    if (type == MoneyType::Hard || type == MoneyType::Offer) toFront.push_back(cell);
    equipui::SetShown(cell->bgChosenImage.get(), cell->itemId == chosenSkinId);
    // A locked hero shows the lock, its level and the hard-money price, the way to buy it before
    // that level; an unlocked one shows the normal price instead.
    const bool lockShown = !owned && locked && plain;
    equipui::SetShown(cell->lockImage.get(), lockShown);
    equipui::SetShown(cell->levelLockField.get(), lockShown);
    equipui::SetShown(cell->hardPriceField.get(), lockShown);
    equipui::SetShown(cell->priceField.get(), !owned && !locked && plain);
    equipui::SetShown(cell->facebookLock.get(), false);
    // Owned, offer and store heroes keep full colour; heroes sold for game money stay shaded until
    // owned, whether locked or not.
    const bool bright = owned || type == MoneyType::Offer || !skin->inAppProduct.empty();
    if (cell->iconImage) cell->iconImage->color = bright ? eng::Color::white() : kShade;
    if (cell->iconOutline) cell->iconOutline->SetEnabled(bright);
    if (sort && owned) cell->transform()->SetAsFirstSibling();
  }
  // Hard-money and offer heroes go ahead of the owned ones, on every redraw and not only when
  // sorting. They were collected backwards, so they too end in data order: if B and D above cost
  // hard money, the result is B, D, A, C.
  for (UISkinItem* cell : toFront) cell->transform()->SetAsFirstSibling();

  const SkinData* skin = chosen();
  if (!skin) return;
  const bool owned = Owned(*skin), locked = Locked(*skin), plain = Plain(*skin);
  // The conditions exclude each other: an owned hero shows only the in-use mark, and one not owned
  // shows exactly one of the purchase, level-lock, offer and store panels. A new kind of sale has
  // to keep this split, or two panels overlap.
  equipui::SetShown(purchaseContainer.get(), !owned && !locked && plain);
  equipui::SetShown(levelLockContainer.get(), !owned && locked && plain);
  equipui::SetShown(facebookContainer.get(), false);
  equipui::SetShown(offerContainer.get(), !owned && skin->price.priceType == MoneyType::Offer && skin->inAppProduct.empty());
  equipui::SetShown(inAppPurchaseContainer.get(), !owned && !skin->inAppProduct.empty());
  equipui::SetShown(inUseMark.get(), owned);
  if (levelLockField) levelLockField->SetText(equipui::LevelText(skin->levelLock + 1));
  if (priceField) priceField->SetText(Utils::NumberWithSpacec(skin->price.priceValue));
  if (purchaseCurrencyImage)
    purchaseCurrencyImage->SetSprite(moneyIcon(skin->price.priceType == MoneyType::Hard ? MoneyType::Hard : MoneyType::Soft));
  if (img) img->color = eng::Color::white();
  // An owned hero becomes the current one at once (no change, no notification, when it is).
  if (owned && Core::Player.NewBalance().CurrentSkin() != skin->id) Core::Player.ChooseSkin(skin->id);
  // The buy-now price matters only for a locked hero; in other states the field keeps its old
  // text.
  if (!owned && locked && buyNowPriceField)
    buyNowPriceField->SetText(Utils::NumberWithSpacec(skin->GetHardPrice().priceValue));
  refreshHero(*skin);
}

void UISkins::refreshHero(const SkinData& skin) {
  PerkItemUI::FillSkinPerks(heroPerksUI, skin.perks, noPerks.get());
  if (heroNameField) heroNameField->SetText(skin.skinName(equipui::Tr));
  if (heroQualityField) {
    heroQualityField->SetText(equipui::QualityText(skin.quality));
    heroQualityField->color = equipui::QualityColor(skin.quality);
  }
  if (img) img->SetSprite(skin.icon);
  // Spawns the chosen hero, not the current one, with the player's current weapon, so heroes not
  // owned can be previewed.
  LobbyCharacterManager::Spawn(chosenSkinId, Core::Player.CurrentWeapon());
}

// ---- buying ----------------------------------------------------------------------------------------

void UISkins::onPurchase() {
  const SkinData* skin = chosen();
  // Ownership and level are tested again here, so the purchase does not depend on which panel was
  // visible.
  if (!skin || Owned(*skin) || Locked(*skin)) return;
  switch (Purchases::BuySkin(Core::Player, skin->price, skin->id)) {
    // The hero is owned now, so this redraw also makes it the current one.
    case Purchases::Result::Done: updateUI(false); break;
    case Purchases::Result::NotEnoughMoney:
      if (!Core::UI) break;
      if (skin->price.priceType == MoneyType::Soft && Core::UI->noMoney) Core::UI->noMoney->Show();
      else if (skin->price.priceType == MoneyType::Hard && Core::UI->noMoneyHard) Core::UI->noMoneyHard->Show();
      break;
    case Purchases::Result::Refused: break;  // an offer's price is not paid here
  }
}

void UISkins::onBuyNow() {
  const SkinData* skin = chosen();
  // Unlike onPurchase this does not test the level: paying the hard-money price is the way past
  // the lock.
  if (!skin || Owned(*skin)) return;
  const Price price = skin->GetHardPrice();
  switch (Purchases::BuySkin(Core::Player, price, skin->id)) {
    case Purchases::Result::Done: updateUI(false); break;
    case Purchases::Result::NotEnoughMoney:
      if (Core::UI && Core::UI->noMoneyHard) Core::UI->noMoneyHard->Show();
      break;
    case Purchases::Result::Refused: break;
  }
}

void UISkins::BuyData(int skinId) {
  const SkinData* skin = skinRecord(skinId);
  if (!skin || Locked(*skin) || Owned(*skin) || skin->price.priceType == MoneyType::Offer) return;
  // A price of zero soft money gives the hero without payment through the usual purchase path.
  // Locked, owned and offer heroes were turned away above, and the screen is not redrawn here.
  Purchases::BuySkin(Core::Player, Price{MoneyType::Soft, 0}, skinId);
}

}  // namespace Kelvane
