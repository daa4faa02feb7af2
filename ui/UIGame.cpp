/*
 * Turns events of the match into changes on the HUD's widgets. Init builds the plate pool and
 * fills the match hooks; each hook then forwards to a method here or straight to a child widget.
 * The experience bar has its own path: onMeUpdated follows GameCore::Me, subscribes to that
 * character's onChangeExp, and both end in ShowExperience. The fire control's picture is polled in
 * LateUpdate instead of being told of a change. Widgets are tested before use, so a HUD built
 * without some of its parts still works.
 */
#include "ui/UIGame.h"

#include "core/Core.h"
#include "data/GameData.h"
#include "data/WeaponsData.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/GameModes.h"
#include "ui/UICore.h"
#include "ui/UIGameText.h"
#include "ui/UILevelProgressEffect.h"

namespace Kelvane {

namespace {
// The running mode's type, or the mode about to be started while no mode object exists, so the HUD
// can pick its panels before the match is up.
Kelvane::GameMode currentMode() {
  return GameCore::GameMode ? GameCore::GameMode->Type() : GameCore::TargetGameMode;
}
void setTextShown(const eng::Ref<eng::Text>& t, bool on) {
  if (t) t->SetEnabled(on);
}
}  // namespace

void UIGame::Init() {
  GameCore::onMeUpdated.Add(this, &UIGame::onMeUpdated);
  if (menuButton) menuButton->onClick.Add(this, &UIGame::onClickMenu);
  // The plate pool: 10 plates under the template's parent, the template itself put away.
  for (int i = 0; i < kPlatePool; ++i) newPlate();
  if (playerDataTemplate) playerDataTemplate->gameObject()->SetActive(false);
  hidePerkBanner();
  BindMatchHooks();
}

// Undoes what Init and onMeUpdated subscribed, since those events belong to objects that can
// outlive the HUD. Releasing the hooks here empties them at once instead of waiting for the
// member's destructor.
void UIGame::OnDestroy() {
  GameCore::onMeUpdated.Remove(this, &UIGame::onMeUpdated);
  if (character) character->onChangeExp.Remove(this, &UIGame::onChangeExp);
  hooks_.Release();
}

void UIGame::Show() {
  UIBase::Show();
  SetLeaderboardActive(true);
  if (battleRoyaleCoundown) battleRoyaleCoundown->gameObject()->SetActive(false);
  if (menuButton) menuButton->gameObject()->SetActive(!Core::FirstLaunch);
  setTextShown(perkFeatureName, false);
  setTextShown(perkFeatureValueChange, false);
  // The bar is drawn from the current progress because onChangeExp reports only later changes.
  if (character && character->perksProgress)
    ShowExperience(character->perksProgress->gameExp, character->perksProgress->targetExp(),
                   character->perksProgress->gameLevel);
}

void UIGame::LateUpdate() {
  const Character* me = character.get();
  // No character counts as weapon 0. The shown id starts at -1, so the first pass draws the
  // picture even when there is no character yet; after that it is redrawn only when the id
  // changes.
  if ((me ? me->WeaponId() : 0) != fireFaceWeapon_) showWeaponOnFire();
}

void UIGame::showWeaponOnFire() {
  const Character* me = character.get();
  // Stored before the early return: without a fire picture the id still counts as handled, and
  // LateUpdate does not come back here every frame.
  fireFaceWeapon_ = me ? me->WeaponId() : 0;
  if (!fireFace) return;
  // An id without a view, such as 0 when the tables hold none for it, gets the default sprite
  // rather than a lookup of a missing entry.
  const bool hasView = Core::WeaponsData && Core::WeaponsData->views.count(fireFaceWeapon_) != 0;
  fireFace->SetSprite(hasView ? Core::WeaponsData->GetView(fireFaceWeapon_).icon : std::string(kFireFaceSprite));
}

void UIGame::SetLeaderboardActive(bool active) {
  // The mode is read at the time of the call and both panels are set, so calling this again after
  // a change of mode also puts away the panel of the previous one.
  const Kelvane::GameMode mode = currentMode();
  if (leaderboard) leaderboard->gameObject()->SetActive(active && mode == Kelvane::GameMode::IO && !Core::FirstLaunch);
  if (battleRoyleStat)
    battleRoyleStat->SetActive(active && (mode == Kelvane::GameMode::BattleRoyale || mode == Kelvane::GameMode::Arena));
}

void UIGame::UpdateBattleRoyaleNumbers(int alive, int kills) {
  if (aliveField) aliveField->SetText(std::to_string(alive));
  if (killsField) killsField->SetText(std::to_string(kills));
}

void UIGame::BattleRoyaleCountDown() {
  if (!battleRoyaleCoundown) return;
  battleRoyaleCoundown->gameObject()->SetActive(true);
  battleRoyaleCoundown->Play(kCountDownClip);
}

void UIGame::BattleRoyaleWait() {
  if (!battleRoyaleCoundown) return;
  battleRoyaleCoundown->gameObject()->SetActive(true);
  battleRoyaleCoundown->Play(kCountDownWaitClip);
}

// ---- plates ----------------------------------------------------------------------------------------

PlayerDataUI* UIGame::newPlate() {
  // Without a template or a factory there is no plate, so GetPlayerUI can return null and its
  // callers must check.
  if (!playerDataTemplate || !makePlate) return nullptr;
  PlayerDataUI* plate = makePlate(playerDataTemplate->gameObject()->parentObject());
  if (!plate) return nullptr;
  plate->transform()->SetLocalScale(eng::Vector3::one());
  plate->gameObject()->SetActive(false);
  // The pool's reference is what PlateOf and GetPlayerUI search; a plate is never taken out of the
  // list here, only reused.
  playerDataUIs.emplace_back(plate);
  return plate;
}

// Does not look whether the character already has a plate. Ask PlateOf first, as the ShowPlate
// hook does, or one character ends up with two.
PlayerDataUI* UIGame::GetPlayerUI(Character* c) {
  PlayerDataUI* plate = nullptr;
  for (auto& p : playerDataUIs)
    if (p && !p->isBusy()) {
      plate = p.get();
      break;
    }
  if (!plate) plate = newPlate();
  if (plate) plate->targetChar = c;
  return plate;
}

PlayerDataUI* UIGame::PlateOf(const Character* c) const {
  // The plate hooks pass their character on unchecked and rely on this test.
  if (!c) return nullptr;
  // By id: a character being destroyed no longer answers through its handles.
  for (const auto& p : playerDataUIs)
    if (p && p->targetChar.id() == c->id()) return p.get();
  return nullptr;
}

// ---- small parts -----------------------------------------------------------------------------------

void UIGame::onClickMenu() {
  if (Core::UI) Core::UI->SetState(UIState::GameMenu);
}

void UIGame::KillVignette() {
  if (killVignette) killVignette->Play(kKillVignetteClip);
}

void UIGame::SetReloadProgress(float progress) {
  if (reloadProgressImage) reloadProgressImage->SetFillAmount(progress);
}

void UIGame::ShowEffect(EffectType type) {
  if (effects) effects->ShowEffect(type);
}

void UIGame::hidePerkBanner() {
  if (perkAnimation) perkAnimation->SetActive(false);
  setTextShown(perkFeatureName, false);
  setTextShown(perkFeatureValueChange, false);
}

void UIGame::ShowPerkAnimation(PerkType perk, const std::string& valueFrom, const std::string& valueTo) {
  const PerkData* data = Core::GameData ? Core::GameData->Perks.GetPerk(perk) : nullptr;
  if (perkTitle) perkTitle->SetText(data ? hudtext::Tr(data->title) : std::string());
  if (GameSettings::NeedPerkFeatureDescription(perk)) {
    const std::string feature = GameSettings::GetPerkFeatureName(perk);
    if (!feature.empty() && perkFeatureName) perkFeatureName->SetText(hudtext::Tr(feature));
    // With "10" and "12" the line reads "10 -> 12".
    if (perkFeatureValueChange) perkFeatureValueChange->SetText(hudtext::Format("{0} -> {1}", {valueFrom, valueTo}));
    setTextShown(perkFeatureName, true);
    setTextShown(perkFeatureValueChange, true);
  }
  if (data && perkIcon) perkIcon->SetSprite(data->icon);
  if (data && perkBg) perkBg->SetSprite(data->bg);
  if (perkAnimation) {
    // Off and on: its appear clip starts again for a second banner.
    perkAnimation->SetActive(false);
    perkAnimation->SetActive(true);
  }
  // The latest banner decides when it goes: an earlier banner's timer leaves it alone.
  const int generation = ++perkBannerGeneration_;
  Core::WaitBefore(kPerkBannerSeconds, std::function<void()>([self = eng::Ref<UIGame>(this), generation] {
    if (self && self->perkBannerGeneration_ == generation) self->hidePerkBanner();
  }));
}

// ---- the experience bar ----------------------------------------------------------------------------

void UIGame::onMeUpdated() {
  Character* me = GameCore::Me.get();
  // The same character announced again must not be subscribed a second time, or each change of
  // experience would be handled twice.
  if (character.get() == me) return;
  if (character) character->onChangeExp.Remove(this, &UIGame::onChangeExp);
  character = me;
  // With no local character the bar keeps its last values until the next one arrives.
  if (!me) return;
  me->onChangeExp.Add(this, &UIGame::onChangeExp);
  if (me->perksProgress) ShowExperience(me->perksProgress->gameExp, me->perksProgress->targetExp(), me->perksProgress->gameLevel);
}

void UIGame::onChangeExp(int exp, int targetExp, int level) { ShowExperience(exp, targetExp, level); }

// The level counts from 0 but is shown from 1: 30 of 120 experience at level 0 fills a quarter of
// the bar and shows level 1.
void UIGame::ShowExperience(int exp, int targetExp, int level) {
  // A target of 0 draws an empty bar rather than dividing by it.
  if (expImageFill)
    expImageFill->SetFillAmount(targetExp > 0 ? static_cast<float>(exp) / static_cast<float>(targetExp) : 0.0f);
  if (levelField) levelField->SetText(hudtext::Format(hudtext::Tr("ingame_level"), {std::to_string(level + 1)}));
}

// ---- the match's hooks -------------------------------------------------------------------------------

void UIGame::BindMatchHooks() {
  // The hooks capture this reference rather than a bare pointer and test it on each call, so a
  // call after the HUD is gone does nothing.
  const eng::Ref<UIGame> self(this);
  hooks_.Fill(MatchUI::SetReloadProgress, [self](float p) {
    if (self) self->SetReloadProgress(p);
  });
  hooks_.Fill(MatchUI::UpdateBattleRoyaleNumbers, [self](int alive, int kills) {
    if (self) self->UpdateBattleRoyaleNumbers(alive, kills);
  });
  hooks_.Fill(MatchUI::BattleRoyaleWait, [self] {
    if (self) self->BattleRoyaleWait();
  });
  hooks_.Fill(MatchUI::BattleRoyaleCountDown, [self] {
    if (self) self->BattleRoyaleCountDown();
  });
  hooks_.Fill(MatchUI::SetLeaderboardActive, [self](bool on) {
    if (self) self->SetLeaderboardActive(on);
  });
  hooks_.Fill(MatchUI::ShowPerkAnimation, [self](PerkType perk, const std::string& from, const std::string& to) {
    if (self) self->ShowPerkAnimation(perk, from, to);
  });
  hooks_.Fill(MatchUI::ShowKill, [self](const std::string& killer, const std::string& victim, int weaponId) {
    if (!self) return;
    if (self->killsActions) self->killsActions->Show(killer, victim, weaponId);
    // The mode writes the counters when a character dies, just before the kill is credited:
    // the credited kill shows now.
    if (self->killsField && GameCore::MinePlayerStats)
      self->killsField->SetText(std::to_string(GameCore::MinePlayerStats->Kills));
  });
  hooks_.Fill(MatchUI::ShowStreak, [self](const std::string& name, EffectType streak) {
    if (self && self->killsActions) self->killsActions->ShowStreak(name, streak);
  });
  hooks_.Fill(MatchUI::ClearKillFeed, [self] {
    if (self && self->killsActions) self->killsActions->Clear();
  });
  hooks_.Fill(MatchUI::ShowEffect, [self](EffectType type) {
    if (self) self->ShowEffect(type);
  });
  hooks_.Fill(MatchUI::KillVignette, [self] {
    if (self) self->KillVignette();
  });
  hooks_.Fill(MatchUI::ShowDamage, [self](int64_t damage, bool critical, eng::Vector3 at) {
    if (self && self->damageEffect) self->damageEffect->ShowDamage(damage, critical, at);
  });
  // The effect belongs to UICore and not to this HUD, so the hook captures nothing and looks it up
  // at each call.
  hooks_.Fill(MatchUI::EmitLevelProgress, [](int number, eng::Vector3 at) {
    if (Core::UI && Core::UI->levelProgressEffect) Core::UI->levelProgressEffect->Emit(number, at);
  });
  hooks_.Fill(MatchUI::ShowPlate, [self](Character* c) {
    if (!self || !c) return;
    // A character shown again keeps the plate it has; only one without a plate takes another from
    // the pool.
    PlayerDataUI* plate = self->PlateOf(c);
    if (!plate) plate = self->GetPlayerUI(c);
    if (!plate) return;
    // Name and health are written before the plate is switched on, so a reused plate never appears
    // with its previous owner's values.
    plate->SetPlayerName(c->playerName);
    if (c->perksProgress) plate->SetHealth(c->perksProgress->health, c->perksProgress->maxHealth, c->isMine());
    plate->gameObject()->SetActive(true);
  });
  hooks_.Fill(MatchUI::HidePlate, [self](Character* c) {
    PlayerDataUI* plate = self ? self->PlateOf(c) : nullptr;
    if (!plate) return;
    // Clearing the target stops PlateOf from matching this character, so later health or name
    // updates for it are dropped.
    plate->targetChar = nullptr;
    plate->gameObject()->SetActive(false);
  });
  hooks_.Fill(MatchUI::SetPlateHealth, [self](Character* c, int64_t health, int64_t maxHealth, bool isMine) {
    if (PlayerDataUI* plate = self ? self->PlateOf(c) : nullptr) plate->SetHealth(health, maxHealth, isMine);
  });
  hooks_.Fill(MatchUI::SetPlateName, [self](Character* c, const std::string& name) {
    if (PlayerDataUI* plate = self ? self->PlateOf(c) : nullptr) plate->SetPlayerName(name);
  });
  hooks_.Fill(MatchUI::PlateLevelUp, [self](Character* c) {
    if (PlayerDataUI* plate = self ? self->PlateOf(c) : nullptr) plate->PlayLevelUp();
  });
}

}  // namespace Kelvane
