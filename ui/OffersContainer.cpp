/*
 * Runs the lobby's rotating offers. Init builds allOffers once, with two fixed entries at
 * positions 0 and 1 and a button for each configured offer behind them, and the rest of the code
 * addresses entries by that position. Each step goes through ShowNext, which searches for an entry
 * that CanShowEntry allows, makes it the only active one and recounts whether the switchers are
 * needed. Separately, TriggerFirstShow and TriggerFirstShowOne raise popups unasked and share
 * showOfferPopupTime, which spaces them out. An offer button counts down on its own and hides
 * itself when its offer ends.
 */
#include "ui/OffersContainer.h"

#include "core/Core.h"
#include "core/Localization.h"
#include "data/GameData.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/PlayerData.h"
#include "ui/Timer.h"
#include "ui/UICore.h"
#include "ui/UILobby.h"
#include "ui/UIGeneralOffer.h"
#include "ui/UIOffer.h"
#include "ui/Unavailable.h"

namespace Kelvane {
namespace {

void setSprite(const eng::Ref<eng::Image>& img, const std::string& sprite) {
  if (img) img->SetSprite(sprite);
}

std::string qualityBackground(Quality q) {
  return Core::GameSettings ? Core::GameSettings->Icons.GetBackgroundByQuality(q) : std::string();
}

void showGeneralOffer(const OfferData& offer) {
  if (Core::UI && Core::UI->generalOffer) Core::UI->generalOffer->Show(offer);
}

}  // namespace

// ---- offer button ----------------------------------------------------------------------------

eng::Routine fillOfferButton(eng::Ref<OfferButton> self) {
  // The button may be destroyed during the wait, so the reference is tested before it is used.
  co_await eng::WaitSeconds(OfferButton::kFillDelay);
  if (self) self->fill();
}

void OfferButton::Awake() {
  // Until fill has run to its end inited_ is false and a language change leaves the title alone;
  // fill then reads the current language itself.
  Localization::OnLanguageChanged.Add([this] {
    if (inited_ && titleField) titleField->SetText(Localization::Get("offer_title_" + std::to_string(offer.id)));
  }, this);
}

void OfferButton::Init(const OfferData& offerData) {
  offer = offerData;
  hasOffer = true;
  // Without a store there is no price to show.
  if (priceField) priceField->SetText("");
  // The wait runs on Core, so it does not depend on the button being active: the container's Init
  // hides its buttons right after making them.
  Core::StartCoroutineGlobal(fillOfferButton(this));
  // Init may be called again with another offer; clickBound_ keeps a single handler on the button,
  // so one tap opens one popup.
  if (btn && !clickBound_) {
    btn->onClick.Add(this, &OfferButton::onClick);
    clickBound_ = true;
  }
}

void OfferButton::onClick() {
  if (!hasOffer) return;
  showGeneralOffer(offer);
  // There is no store in this version: the offer cannot be bought, and the player is told so.
  ToastNoPurchases();
}

void OfferButton::fill() {
  // When the store product is unknown the button stays unfilled and inited_ stays false.
  if (!Core::GameData || !Core::GameData->GetAppStoreProductById(offer.productId)) return;
  if (titleField) titleField->SetText(Localization::Get("offer_title_" + std::to_string(offer.id)));
  bool first = true;
  for (const Reward& r : offer.rewards) {
    switch (r.type) {
      case RewardType::MoneyHard:
        if (reward3Field) reward3Field->SetText(std::to_string(r.number));
        break;
      case RewardType::SkinUnlock:
      case RewardType::WeaponUnlock:
      case RewardType::EquipItem: {
        // Skins go into the first place, weapons into the second, catalogue items into the
        // first when they come first and the second otherwise.
        bool one = r.type == RewardType::SkinUnlock || (r.type == RewardType::EquipItem && first);
        std::string icon = r.icon();
        std::string back = qualityBackground(r.Quality());
        setSprite(one ? reward1Image : reward2Image, icon);
        setSprite(one ? reward1BackImage : reward2BackImage, icon);
        setSprite(one ? reward1QualityImage : reward2QualityImage, back);
        break;
      }
      default: break;
    }
    // Cleared after every reward, whatever its type: of two catalogue items in a row the first
    // goes to place one and the second to place two, but an item that follows MoneyHard also goes
    // to place two.
    first = false;
  }
  // A place without a reward shows nothing rather than an empty frame.
  auto hideEmpty = [](const eng::Ref<eng::Image>& content, const eng::Ref<eng::Image>& back,
                      const eng::Ref<eng::Image>& quality) {
    // The content picture decides for its whole place: without a sprite there, the back and
    // quality pictures are hidden too.
    bool has = content && !content->sprite.empty();
    for (const auto* img : {&content, &back, &quality})
      if (*img) (*img)->gameObject()->SetActive(has);
  };
  hideEmpty(reward1Image, reward1BackImage, reward1QualityImage);
  hideEmpty(reward2Image, reward2BackImage, reward2QualityImage);
  inited_ = true;
}

void OfferButton::OnEnable() {
  // The first step is made at once, so the countdown is not stale for a second; the later ones
  // come from Update, one second apart.
  timeBeforeTimerUpdate = 1;
  updateTimer();
}

void OfferButton::Update() {
  timeBeforeTimerUpdate -= eng::Time::deltaTime();
  if (timeBeforeTimerUpdate > 0) return;
  timeBeforeTimerUpdate = 1;
  updateTimer();
}

void OfferButton::updateTimer() {
  if (hasOffer && Core::UI && Core::UI->lobby && offer.CanBeShown()) {
    int64_t left = offer.GetTimeLeft(true);
    if (left > 0) {
      if (timerField) timerField->SetText(OfferCountdownText(left));
      return;
    }
  }
  // Also reached by a button that has no offer yet. An inactive button gets no Update, so it stays
  // hidden until something activates it again.
  gameObject()->SetActive(false);
}

// ---- carousel --------------------------------------------------------------------------------

void OffersContainer::Init() {
  if (inited_) return;
  inited_ = true;
  allOffers.clear();
  // Both fixed entries are added even when their object is missing, because CanShowEntry knows
  // them by positions 0 and 1 and expects offer buttons from 2 on. A missing one is an empty
  // reference, which is never showable.
  allOffers.emplace_back(offerNoAds.get());
  allOffers.emplace_back(winterOfferBtn ? winterOfferBtn->gameObject() : nullptr);
  if (Core::GameSettings && makeOfferButton && btnTemplate) {
    eng::GameObject* parent = btnTemplate->gameObject()->parentObject();
    for (const OfferData& offer : Core::GameSettings->Offers.all) {
      OfferButton* b = makeOfferButton(parent);
      if (!b) continue;
      b->Init(offer);
      allOffers.emplace_back(b->gameObject());
    }
  }
  if (nextOfferBtn) nextOfferBtn->onClick.Add([this] { ShowNext(+1, 0); }, this);
  if (prevOfferBtn) prevOfferBtn->onClick.Add([this] { ShowNext(-1, 0); }, this);
  if (winterOfferBtn)
    winterOfferBtn->onClick.Add([] {
      if (Core::UI && Core::UI->offer) Core::UI->offer->Show(1);
    }, this);
  if (btnTemplate) btnTemplate->gameObject()->SetActive(false);
  hideAll();
}

bool OffersContainer::CanShowEntry(int index) const {
  if (index < 0 || index >= static_cast<int>(allOffers.size()) || !allOffers[static_cast<size_t>(index)]) return false;
  PlayerData& player = Core::Player;
  if (index == 0) return !Core::FirstLaunch && !player.NewBalance().NoAds();
  if (index == 1) return !Core::FirstLaunch && !player.NewBalance().Stats().IsProductPurchased(kWinterProduct);
  OfferButton* b = allOffers[static_cast<size_t>(index)]->GetComponent<OfferButton>();
  return b && b->hasOffer && b->offer.CanBeShown();
}

int OffersContainer::ShownEntry() const {
  for (size_t i = 0; i < allOffers.size(); ++i)
    if (allOffers[i] && allOffers[i]->activeSelf()) return static_cast<int>(i);
  return -1;
}

void OffersContainer::hideAll() {
  for (auto& e : allOffers)
    if (e) e->SetActive(false);
}

// Callers pass tryNumber 0. With four entries of which only entry 2 is showable, a step of +1 from
// 2 tries 3, 0 and 1 and then shows 2 again. When none is showable the search ends after five
// tries (tryNumber 5 exceeds 4) and everything is hidden.
void OffersContainer::ShowNext(int direction, int tryNumber) {
  while (true) {
    updateTimer = 0;
    if (allOffers.empty() || static_cast<int>(allOffers.size()) < tryNumber) {
      hideAll();
      return;
    }
    int n = static_cast<int>(allOffers.size());
    currentOfferIndex += direction;
    if (currentOfferIndex >= n) currentOfferIndex = 0;
    if (currentOfferIndex < 0) currentOfferIndex = n - 1;
    if (CanShowEntry(currentOfferIndex)) {
      setScrollTo(currentOfferIndex);
      return;
    }
    ++tryNumber;
  }
}

void OffersContainer::setScrollTo(int index) {
  hideAll();
  if (index >= 0 && index < static_cast<int>(allOffers.size()) && allOffers[static_cast<size_t>(index)])
    allOffers[static_cast<size_t>(index)]->SetActive(true);
  updateOffersSwitchers();
}

// Counting stops at two, which is enough to tell one entry from several. Before the player record
// and the settings are loaded nothing is counted, and both switchers are hidden.
void OffersContainer::updateOffersSwitchers() {
  int count = 0;
  if (Core::Player.BalanceSave && Core::Player.Initialized && Core::GameSettings)
    for (int i = 0; i < static_cast<int>(allOffers.size()) && count <= 1; ++i)
      if (CanShowEntry(i)) ++count;
  hasMultipleOffers = count > 1;
  if (nextOfferBtn) nextOfferBtn->gameObject()->SetActive(hasMultipleOffers);
  if (prevOfferBtn) prevOfferBtn->gameObject()->SetActive(hasMultipleOffers);
}

void OffersContainer::OnEnable() {
  ShowNext(+1, 0);
  // ShowNext refreshes the switchers only when it finds an entry; this call covers the case where
  // it finds none.
  updateOffersSwitchers();
}

void OffersContainer::Update() {
  updateTimer += eng::Time::deltaTime();
  if (updateTimer > kAdvanceSeconds && hasMultipleOffers) {
    ShowNext(+1, 0);
    updateOffersSwitchers();
  }
}

bool OffersContainer::raiseLastOffer() {
  if (!Core::GameSettings) return false;
  const auto& all = Core::GameSettings->Offers.all;
  // Walks from the last offer back and raises at most one per call. Offers already marked are
  // passed over, so later calls reach the earlier ones in the list.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (!it->CanBeShown() || it->IsShownAgressive()) continue;
    showGeneralOffer(*it);
    showOfferPopupTime = eng::Time::time();
    it->SetShownAgressive(true);
    return true;
  }
  return false;
}

bool OffersContainer::TriggerFirstShow() {
  // A popup raised at 300 s blocks this until after 420 s, as a gap of exactly 120 s is still too
  // short. The start value of -10000 lets the first call through.
  if (eng::Time::time() - showOfferPopupTime <= kFirstShowGapSeconds) return false;
  if (raiseLastOffer()) return true;
  // Tried only when no listed offer was left to raise; CanShowEntry(1) also rules it out on the
  // first launch and once it is bought.
  if (CanShowEntry(1) && !eng::PlayerPrefs::HasKey(kWinterShownKey)) {
    if (Core::UI && Core::UI->offer) Core::UI->offer->Show(1);
    showOfferPopupTime = eng::Time::time();
    eng::PlayerPrefs::SetInt(kWinterShownKey, 1);
    return true;
  }
  return false;
}

bool OffersContainer::TriggerFirstShowOne() {
  if (eng::Time::time() - showOfferPopupTime <= kFirstShowGapSeconds) return false;
  // The result is not used: the true below tells the caller that the gap had passed, not that a
  // popup came up.
  raiseLastOffer();
  return true;
}

// A purchase can change what CanShowEntry allows, so the switchers are counted again; the entry on
// show stays until the next step.
void OffersContainer::onProductPurchased(const AppStoreProduct& /*product*/) { updateOffersSwitchers(); }

}  // namespace Kelvane
