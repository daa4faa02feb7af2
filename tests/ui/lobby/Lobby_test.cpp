// The lobby hub, its money bar and level panel, the equip tutorial's overlay and the lobby's
// hero: buttons and their states, the show steps (first launch, hands, the daily bonus one
// frame later), the level-gift windows, match starts, the nickname rule, the counters and the
// milestone events.
#include <algorithm>
#include <string>
#include <vector>

#include "LobbyFixture.h"
#include "core/Localization.h"
#include "data/GameSettings.h"
#include "platform/device/Device.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/WorldView.h"
#include "platform/ui/UiTree.h"
#include "platform/sdk/PublisherSdk.h"
#include "profile/QuestsManager.h"
#include "platform/render/Camera.h"
#include "ui/LobbyCharacterManager.h"
#include "match/CharSkin.h"
#include "data/WeaponsData.h"
#include "ui/UILevelProgressEffect.h"
#include "ui/UINoEnergy.h"
#include "ui/UISettings.h"
#include "ui/OffersContainer.h"
#include "ui/UIDailyBonus.h"
#include "ui/UITrophyRoad.h"

using namespace Kelvane;
using eng::sdk::PublisherSdk;

namespace uitests {
namespace {

class LobbyTest : public LobbyFixture {
 protected:
  // The lobby shown anew (as coming back from another screen).
  void ShowLobby() {
    ui->SetState(UIState::Quests);
    ui->SetState(UIState::Lobby);
    h.RunFrames(2);
  }
  void SetChestsOpened(int n) { Core::Player.NewBalance().Stats().a = n; }
  int Sent(const std::string& method, const std::string& arg = {}) {
    int n = 0;
    for (const auto& c : PublisherSdk::Calls())
      if (c.method == method && (arg.empty() || (!c.args.empty() && c.args[0] == arg))) ++n;
    return n;
  }
  eng::InputField* NameField() { return ui->playerLevel->nickNameField.get(); }
  void TypeName(const std::string& name) {
    NameField()->SetText("");
    ASSERT_TRUE(Click("UIPlayerLevel/Container/NickName"));
    eng::InputField::FeedText(name);
    eng::Input::FeedKey(eng::KeyCode::Return, true);  // Return ends the edit
    h.RunFrames(1);
    eng::Input::FeedKey(eng::KeyCode::Return, false);
    h.RunFrames(1);
  }
};

TEST_F(LobbyTest, EachButtonOpensItsScreen) {
  const std::vector<std::pair<std::string, UIState>> buttons = {
      {"BtnPlay", UIState::GameWorlds}, {"BtnLeaderboards", UIState::Leaderboards}, {"BtnQuests", UIState::Quests},
      {"BtnEquip", UIState::Equip},     {"BtnShop", UIState::Bank},                 {"BtnHeroes", UIState::Skins}};
  for (const auto& [button, state] : buttons) {
    ui->SetState(UIState::Lobby);
    Settle();
    ASSERT_TRUE(Click(kLobby + button)) << button;
    EXPECT_EQ(ui->state, state) << button;
  }
  SetPlayer(1, 0);  // the daily bonus opens from the second level on
  ui->SetState(UIState::Lobby);
  Settle();
  ASSERT_TRUE(Click(std::string(kLobby) + "BtnDaily"));
  Settle();  // the popup opens once the clock service answers
  EXPECT_TRUE(Shown("UIDailyBonus"));
  ui->dailyBonus->Hide();
  // What this version has nothing behind says so in a toast, in the player's language.
  const auto toasted = [](const std::string& key) {
    const std::vector<std::string> toasts = eng::Device::Toasts();
    return !toasts.empty() && toasts.back() == Localization::Get(key);
  };
  Core::Localization->SetLanguage(Localization::PseudoLanguage::Russian);
  ASSERT_TRUE(Click(std::string(kLobby) + "BtnGameCenter"));
  EXPECT_EQ(Sent("OppoMaster"), 1);
  EXPECT_TRUE(toasted("not_in_this_version"));
  EXPECT_EQ(eng::Device::Toasts().back(), "Недоступно в этой версии игры");
  Core::Localization->SetLanguage(Localization::PseudoLanguage::English);
  eng::Device::ShowToast("");
  ASSERT_TRUE(Click(std::string(kLobby) + "BtnOfferwall"));
  EXPECT_EQ(ui->state, UIState::Lobby);
  EXPECT_TRUE(toasted("not_in_this_version"));
  ASSERT_TRUE(Click(std::string(kLobby) + "BtnTrophy"));
  EXPECT_TRUE(static_cast<UIBase*>(ui->trophyRoad.get())->Active());
  EXPECT_FALSE(Shown("UILobby/BtnNewComer"));  // the starter pack's button stays hidden
}

// The lobby's hero faces the camera: no facing pointer stands on its head, whichever skin.
TEST_F(LobbyTest, TheLobbyHeroWearsNoFacingPointer) {
  ShowLobby();
  CharSkin* hero = LobbyCharacterManager::instance->playerSpawns.front().get();
  ASSERT_NE(hero, nullptr);
  for (int skin : {hero->SkinId(), 2}) {
    hero->SetSkin(skin);
    ASSERT_TRUE(hero->rend) << skin;
    EXPECT_FALSE(hero->rend->facingMark) << skin;
  }
}

TEST_F(LobbyTest, TheFirstLobbyOfAnInstallationHidesTheFreeMoneyAndOfferWallButtons) {
  // The flag is used up by the first show, which clears it. That is why the second ShowLobby()
  // below brings both buttons back without any other change.
  Core::FirstLaunch = true;
  ShowLobby();
  EXPECT_FALSE(Core::FirstLaunch);
  EXPECT_FALSE(Lobby()->freeMoneyAds->activeSelf());
  EXPECT_FALSE(Shown("UILobby/BtnOfferwall"));
  ShowLobby();
  EXPECT_TRUE(Lobby()->freeMoneyAds->activeSelf());
  EXPECT_TRUE(Shown("UILobby/BtnOfferwall"));
}

TEST_F(LobbyTest, TheShopHandByKeysChestsAndTutorial) {
  struct Case {
    int keys, chests;
    bool tutorial, hand;
  };
  // The hand needs a key, fewer than three opened chests and no running tutorial. With one key, 2
  // chests still show it and 3 do not; the last two cases take away the key and add the tutorial.
  const std::vector<Case> cases = {{1, 0, false, true},  {1, 2, false, true}, {1, 3, false, false},
                                   {0, 0, false, false}, {1, 0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.keys) + " keys, " + std::to_string(c.chests) + " chests");
    Core::Player.NewBalance().k1 = c.keys;
    SetChestsOpened(c.chests);
    ui->EquipTutorial->IsActive = c.tutorial;
    ShowLobby();
    EXPECT_EQ(Lobby()->shopTutorialHand->activeSelf(), c.hand);
  }
}

// The tutorial hands lie over everything of the lobby beside their buttons (the shop's hand
// once hid under the lucky wheel's tile).
TEST_F(LobbyTest, NoTileIsDrawnOverATutorialHand) {
  ShowLobby();
  for (const auto* hand : {&Lobby()->shopTutorialHand, &Lobby()->missionsTutorialHand, &Lobby()->equipTutorialHand}) {
    (*hand)->SetActive(true);
    h.RunFrames(1);
    const std::vector<eng::UiItem> items = eng::CollectUiItems();
    const auto at = std::find_if(items.begin(), items.end(),
                                 [&](const eng::UiItem& i) { return i.graphic->gameObject() == hand->get(); });
    ASSERT_NE(at, items.end()) << (*hand)->name();
    const eng::Rect r = eng::RectTransform::Of(hand->get())->WorldRect();
    for (auto later = at + 1; later != items.end(); ++later) {
      eng::GameObject* g = later->graphic->gameObject();
      if (!later->draw || later->graphic->color.a <= 0.01f || g->transform()->IsChildOf((*hand)->transform())) continue;
      EXPECT_FALSE(eng::RectTransform::Of(g)->WorldRect().Overlaps(r)) << (*hand)->name() << " under " << g->name();
    }
    (*hand)->SetActive(false);
  }
}

TEST_F(LobbyTest, TheMissionsHandShowsOnFiveLobbiesOverTheInstallationsLife) {
  QuestsProgress& quests = Core::Player.NewBalance().QuestsProgress();
  // Guards the index 0 used on the next line.
  ASSERT_GT(quests.questsNumber(), 0);
  quests.SetNumber(0, quests.TargetAt(0));  // a quest done and not taken: the quests mark is up
  // Without a key the shop's hand stays down, so the missions hand is the only one of the two that
  // can show.
  Core::Player.NewBalance().k1 = 0;
  eng::PlayerPrefs::DeleteKey(UILobby::kMissionHandKey);
  // Six shows for a limit of five: the hand is up on shows 1 to 5 and down on the sixth, although
  // the quests mark is still there. The stored counter then stays at 5 and does not count the
  // sixth.
  for (int show = 1; show <= 6; ++show) {
    ShowLobby();
    EXPECT_TRUE(Shown("UILobby/BtnQuests/Attention"));
    EXPECT_EQ(Lobby()->missionsTutorialHand->activeSelf(), show <= 5) << show;
  }
  EXPECT_EQ(eng::PlayerPrefs::GetInt(UILobby::kMissionHandKey, 0), 5);
}

TEST_F(LobbyTest, TheDailyBonusOpensAFrameAfterTheShowFromLevelTwoWithoutTutorialOrOffer) {
  // The daily bonus counts every opening that passes its own 600-second throttle, so the one
  // case that opens it comes last. Every offer's first show is spent; the winter pack's is
  // spent too unless the case leaves it waiting.
  struct Case {
    int level;
    bool tutorial, offerWaiting;
    int openings;
  };
  const std::vector<Case> cases = {{1, false, false, 0}, {2, true, false, 0}, {5, false, true, 0}, {2, false, false, 1}};
  UIDailyBonus* daily = ui->dailyBonus.get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const int before = daily->checksNumber;
    if (c.offerWaiting) eng::PlayerPrefs::DeleteKey(OffersContainer::kWinterShownKey);
    else eng::PlayerPrefs::SetInt(OffersContainer::kWinterShownKey, 1);
    for (const OfferData& offer : Core::GameSettings->Offers.all) offer.SetShownAgressive(true);
    SetPlayer(c.level, 0);
    ui->EquipTutorial->IsActive = c.tutorial;
    ui->SetState(UIState::Quests);
    ui->SetState(UIState::Lobby);
    EXPECT_EQ(daily->checksNumber, before);  // not in the show itself
    h.RunFrames(2);
    EXPECT_EQ(daily->checksNumber, before + c.openings);
    // The winter pack raised on that show is marked, so it is not raised again.
    if (c.offerWaiting) {
      EXPECT_TRUE(eng::PlayerPrefs::HasKey(OffersContainer::kWinterShownKey));
    }
  }
}

TEST_F(LobbyTest, AttentionMarksFollowTheRecord) {
  // Nothing to collect: no key, the first arena not complete, today's daily bonus and its ad
  // reward taken.
  PlayerBalanceNew& b = Core::Player.NewBalance();
  b.k1 = b.k2 = 0;
  b.completeAranas().clear();
  b.SetTrophyRoadLastFreeRewardTaken(0);
  b.Timers().OnDailyRewardTaken(eng::Clock::UtcNowTicks());
  UIDailyBonus::SetDailyRewardStatusByIndex(0);
  UIDailyBonus::SetDailySecondRewardStatusByIndex(0);
  SetPlayer(3, 0);
  ShowLobby();
  EXPECT_FALSE(Shown("UILobby/BtnShop/Alert"));
  EXPECT_FALSE(Shown("UILobby/BtnTrophy/Attention"));
  EXPECT_FALSE(Shown("UILobby/BtnDaily/Attention"));
  // A day later, with the first arena complete (its trophy reward waiting) and a key: every
  // mark follows the next record change.
  eng::Clock::AdvanceTicks(eng::Clock::TicksPerDay);
  b.completeAranas().push_back(Core::GameData->Worlds.leagues.front().worlds.front().arenas.front().id);
  ASSERT_TRUE(UITrophyRoad::HasNotTakenRewards());
  Core::Player.AddMoney(MoneyType::Key2, 1);
  EXPECT_TRUE(Shown("UILobby/BtnShop/Alert"));
  EXPECT_TRUE(Shown("UILobby/BtnTrophy/Attention"));
  EXPECT_TRUE(Shown("UILobby/BtnDaily/Attention"));
}

TEST_F(LobbyTest, TheLevelGiftEntryShowsWhileTheCurrentPackIsReachedAndNotClaimed) {
  // Packs at 3, 6, 9, 12, 15 (shown levels); "levelNum" counts the stages taken. A pack passed
  // by without a claim stays offered (16 / 0, 10 / 1); below the first pack nothing changes.
  struct Case {
    int shownLevel, taken;
    bool before;
    bool after;
  };
  const std::vector<Case> cases = {{5, 0, false, true}, {5, 1, true, false}, {7, 1, false, true},
                                   {12, 3, false, true}, {2, 0, true, true}, {2, 0, false, false},
                                   {15, 4, true, true},  {16, 0, false, true},  {10, 1, false, true},
                                   {16, 5, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.shownLevel) + " / " + std::to_string(c.taken));
    Core::Player.NewBalance().lv = c.shownLevel - 1;
    eng::PlayerPrefs::SetInt(UILobby::kLevelGiftKey, c.taken);
    Lobby()->LevelPanel->SetActive(c.before);
    Lobby()->LevelIcon->SetActive(c.before);
    Lobby()->CanShowLevelBtn();
    EXPECT_EQ(Lobby()->LevelPanel->activeSelf(), c.after);
    EXPECT_EQ(Lobby()->LevelIcon->activeSelf(), c.after);
  }
  EXPECT_TRUE(h.log().Contains("level16Num:0"));
}

TEST_F(LobbyTest, AStartRequestWaitsAFifthOfASecondAndASecondRequestIsIgnored) {
  Settle();
  // Marks the last interface sound so far; UiSoundsSince() then lists only what was played after
  // it.
  const int sounds = Core::Audio->lastUiSource;
  // All three requests come before the delay has run. The first one holds the start, and neither
  // the second nor the silent one adds a sound or a match.
  Lobby()->StartTheGame(false, false);
  Lobby()->StartTheGame(false, false);
  Lobby()->StartTheGameSilent();
  EXPECT_FALSE(Lobby()->btnPlay->interactable());
  EXPECT_EQ(UiSoundsSince(sounds), (std::vector<std::string>{AudioManager::Settings().ClickPlay}));
  // 0.15 s is still inside the 0.2 s delay, and the next 0.1 s brings it to 0.25 s, past the
  // start. The further half second at the end shows that the ignored requests were dropped and not
  // queued.
  h.RunSeconds(0.15);
  EXPECT_EQ(h.log().Count("Enter waitAndStartGame isOnline"), 0);
  h.RunSeconds(0.1);
  EXPECT_EQ(h.log().Count("Enter waitAndStartGame isOnline"), 1);
  EXPECT_TRUE(Lobby()->btnPlay->interactable());
  EXPECT_FALSE(Lobby()->lastIsOnline);
  h.RunSeconds(0.5);
  EXPECT_EQ(h.log().Count("Enter waitAndStartGame isOnline"), 1);
}

TEST_F(LobbyTest, TheEquipTutorialLeavesOnlyTheShopThenTheEquipButtonUsable) {
  // A key in hand and no chest opened are the two conditions under which a match's end starts the
  // tutorial.
  Core::Player.AddMoney(MoneyType::Key1, 1);
  SetChestsOpened(0);
  ShowLobby();
  ui->EquipTutorial->TriggerLobbyAfterGameResult();
  EXPECT_TRUE(ui->EquipTutorial->IsActive);
  EXPECT_TRUE(Shown("UILobby/TutorialOverlay"));
  EXPECT_TRUE(Shown("UILobby/BtnShop/ShopHand"));
  EXPECT_FALSE(Click("UILobby/BtnQuests"));  // under the overlay
  // Unlike the quests button, this one still takes the tap, so Click() succeeds. It is the handler
  // that does nothing, and the unchanged state shows it.
  ASSERT_TRUE(Click("UIMoneyButtons/Container/BtnSoft"));  // it answers nothing during the tutorial
  EXPECT_EQ(ui->state, UIState::Lobby);
  ASSERT_TRUE(Click("UILobby/BtnShop"));
  EXPECT_EQ(ui->state, UIState::Bank);

  // The first chest opened, the shop closes: now only the equip button.
  SetChestsOpened(1);
  ui->SetState(UIState::Lobby);
  Settle();
  // The test opened the chest by writing the count, so it also has to call this second stage
  // itself.
  ui->EquipTutorial->TriggerLobbyAfterChestTutorial();
  EXPECT_TRUE(Shown("UILobby/TutorialOverlay"));
  EXPECT_TRUE(Shown("UILobby/BtnEquip/EquipHand"));
  EXPECT_FALSE(Click("UILobby/BtnShop"));
  ASSERT_TRUE(Click("UILobby/BtnEquip"));
  EXPECT_EQ(ui->state, UIState::Equip);

  // Without a key, or once a first chest was opened, a match's end starts nothing.
  ui->EquipTutorial->IsActive = false;
  // The flag was cleared just before, so a true value here could only come from this call. The
  // chest count is still 1, which is enough to refuse the start.
  ui->EquipTutorial->TriggerLobbyAfterGameResult();
  EXPECT_FALSE(ui->EquipTutorial->IsActive);
}

TEST_F(LobbyTest, TheMoneyBarWritesTheFirstAmountsSilentlyAndCelebratesLaterSoftChanges) {
  UIMoneyButtons* bar = ui->moneyButtons.get();
  EXPECT_TRUE(bar->initialized);
  EXPECT_EQ(bar->softMoneyParticles->emittedCount(), 0);  // the first refresh
  EXPECT_EQ(TextOf("UIMoneyButtons/Container/BtnSoft/Amount"), std::to_string(Soft()));
  // A direct write tells nobody, so the label keeps its old value until the next money change
  // refreshes the bar. Starting at 990 lets the later 20 cross a thousand and show the space
  // between digit groups: "1 010".
  Core::Player.NewBalance().sm = 990;
  Core::Player.AddMoney(MoneyType::Hard, 5);  // a hard change alone has no effect; soft is written
  EXPECT_EQ(TextOf("UIMoneyButtons/Container/BtnSoft/Amount"), "990");
  const int emitted = bar->softMoneyParticles->emittedCount();
  const int sounds = Core::Audio->lastUiSource;
  Core::Player.AddMoney(MoneyType::Soft, 20);
  EXPECT_EQ(TextOf("UIMoneyButtons/Container/BtnSoft/Amount"), "1 010");
  // For this change there is one particle for each coin added: 20 coins, 20 particles.
  EXPECT_EQ(bar->softMoneyParticles->emittedCount(), emitted + 20);
  EXPECT_TRUE(bar->softMoneyAnimation->IsPlaying(UIMoneyButtons::kMoneyChangedClip));
  EXPECT_EQ(UiSoundsSince(sounds), (std::vector<std::string>{AudioManager::Settings().Reward}));
  const int before = bar->softMoneyParticles->emittedCount();
  Core::Player.AddMoney(MoneyType::Hard, 7);
  EXPECT_EQ(bar->softMoneyParticles->emittedCount(), before);
  EXPECT_EQ(TextOf("UIMoneyButtons/Container/BtnHard/Amount"), std::to_string(Core::Player.NewBalance().hm));
}

TEST_F(LobbyTest, TheMoneyBarsButtonsByState) {
  ui->SetState(UIState::GameWorlds);
  Settle();
  EXPECT_FALSE(Shown("UIMoneyButtons/Container/BtnSettings"));
  EXPECT_FALSE(Shown("UIMoneyButtons/Container/BtnSoft"));
  EXPECT_FALSE(Shown("UIMoneyButtons/Container/BtnHard"));
  EXPECT_FALSE(Shown("UIMoneyButtons/Container/BtnEnergy"));  // energy is off in the game's data
  ui->SetState(UIState::Lobby);
  Settle();
  EXPECT_TRUE(Shown("UIMoneyButtons/Container/BtnSettings"));
  EXPECT_TRUE(Shown("UIMoneyButtons/Container/BtnSoft"));
  EXPECT_TRUE(Shown("UIMoneyButtons/Container/BtnHard"));
  ASSERT_TRUE(Click("UIMoneyButtons/Container/BtnHard"));
  EXPECT_EQ(ui->state, UIState::BankHard);

  // On the reward screen the bank buttons do nothing and energy means "not enough energy".
  FinishMatch();
  // The reward screen is opened after a finished match, so FinishMatch() has to come first.
  OpenRewards();
  ASSERT_TRUE(Click("UIMoneyButtons/Container/BtnSoft"));
  EXPECT_EQ(ui->state, UIState::GameRewards);
  // The energy button is hidden, so its handler is called directly.
  ui->moneyButtons->onClickEnergy();
  EXPECT_TRUE(static_cast<UIBase*>(ui->noEnergy.get())->Active());
  // Closed again so that the popup does not lie over the bar in the next steps.
  static_cast<UIBase*>(ui->noEnergy.get())->Hide();

  // During the equip tutorial nothing of the bar answers.
  ui->SetState(UIState::Lobby);
  Settle();
  // Only the flag is set, without the trigger, so no overlay is put up. The tap reaches the button
  // and it is the button's handler that refuses.
  ui->EquipTutorial->IsActive = true;
  ASSERT_TRUE(Click("UIMoneyButtons/Container/BtnSettings"));
  ui->moneyButtons->onClickEnergy();
  ui->moneyButtons->onClickBankHard();
  EXPECT_FALSE(static_cast<UIBase*>(ui->settings.get())->Active());
  EXPECT_EQ(ui->state, UIState::Lobby);
}

TEST_F(LobbyTest, TheLevelPanelShowsLevelAndExperienceAndSendsEachMilestoneOnce) {
  SetPlayer(9, 100);
  EXPECT_EQ(TextOf("UIPlayerLevel/Container/LevelBadge/Level"), "Lv. 10");
  // The record's level 9 is shown as 10, and the bar measures against the need of the shown level.
  const int need = Core::GameData->Levels.GetExpForLevel(10);
  EXPECT_EQ(TextOf("UIPlayerLevel/Container/ExpBar/Exp"), "100/" + std::to_string(need));
  EXPECT_FLOAT_EQ(ui->playerLevel->levelImage->fillAmount(), 100.0f / static_cast<float>(need));
  // Three money changes and a language switch refresh the panel while the level stays at 10. The
  // milestone must not be sent again by any of them.
  for (int i = 0; i < 3; ++i) Core::Player.AddMoney(MoneyType::Soft, 1);
  Core::Localization->SetLanguage(Localization::PseudoLanguage::German);
  EXPECT_EQ(TextOf("UIPlayerLevel/Container/LevelBadge/Level"), "Lvl. 10");
  EXPECT_EQ(Sent("GameEvent", "event017"), 1);  // level_10, once
  SetPlayer(4, 0);
  // The same shown level 5 with other experience: the panel refreshes, but the event count stays
  // at one.
  SetPlayer(4, 1);
  EXPECT_EQ(Sent("GameEvent", "event016"), 1);  // level_5
  // Shown level 6 is no milestone, so the total over all events stays at two.
  SetPlayer(5, 0);
  EXPECT_EQ(Sent("GameEvent"), 2);
}

TEST_F(LobbyTest, ANicknameNeedsThreeCharacters) {
  Core::Player.PlayerName = "Old name";
  // The name was written straight to the record, so the panel is refreshed by hand to show it in
  // the field.
  ui->playerLevel->Refresh();
  struct Case {
    std::string typed;
    std::string nameAfter;
  };
  // The length is counted in characters, not bytes: two characters of three bytes each make six
  // bytes and are still refused, while three of them pass. "abc" comes twice to show that an
  // unchanged name is accepted without being sent again.
  const std::vector<Case> cases = {{"ab", "Old name"},    {"", "Old name"},       {"\xe5\xbc\xa0\xe4\xb8\x89", "Old name"},
                                   {"abc", "abc"},        {"abc", "abc"},         {"\xe5\xbc\xa0\xe4\xb8\x89\xe4\xb8\xb0", "\xe5\xbc\xa0\xe4\xb8\x89\xe4\xb8\xb0"}};
  int updates = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const int before = h.log().Count("User name updated");
    const std::string nameBefore = Core::Player.PlayerName;
    TypeName(c.typed);
    h.RunSeconds(0.2);
    EXPECT_EQ(Core::Player.PlayerName, c.nameAfter);
    EXPECT_EQ(NameField()->text(), c.nameAfter);  // a refused name shows the old one again
    // An update is expected only when the name really changes. That happens twice in the list: for
    // the first "abc" and for the last case.
    const bool sent = c.nameAfter != nameBefore;
    updates += sent;
    EXPECT_EQ(h.log().Count("User name updated") - before, sent ? 1 : 0);
  }
  EXPECT_EQ(updates, 2);
}

TEST_F(LobbyTest, TheHeroWearsTheChosenSkinAndFollowsTheState) {
  LobbyCharacterManager* heroes = LobbyCharacterManager::instance.get();
  ASSERT_NE(heroes, nullptr);
  CharSkin* hero = heroes->playerSpawns.at(0).get();
  ASSERT_NE(hero, nullptr);
  const int skin = Core::Player.NewBalance().CurrentSkin();
  EXPECT_EQ(hero->SkinId(), skin);
  ASSERT_TRUE(hero->skinView);
  EXPECT_EQ(hero->skinView->name(), Core::GameData->GetSkin(skin).prefab);
  EXPECT_EQ(heroes->cloudsSkins->emittedTotal(), 0);  // the first spawn makes no puff
  // The worn weapon in the hand, in the lobby pose.
  const int weapon = Core::Player.CurrentWeapon();
  ASSERT_TRUE(hero->weaponView && hero->weaponViewData);
  EXPECT_EQ(hero->weaponViewData->id, weapon);
  EXPECT_EQ(hero->weaponView->transform()->localPosition(),
            eng::Vector3(Core::WeaponsData->GetView(weapon).lobbyPosition));
  ASSERT_TRUE(hero->_animator);
  EXPECT_TRUE(hero->_animator->GetBool(eng::CharacterAnimator::kLobby));

  // Another skin: redrawn with a puff.
  Core::Player.UnlockSkin(2);
  Core::Player.ChooseSkin(2);
  EXPECT_EQ(hero->SkinId(), 2);
  ASSERT_TRUE(hero->skinView);
  EXPECT_EQ(hero->skinView->name(), Core::GameData->GetSkin(2).prefab);
  EXPECT_EQ(heroes->cloudsSkins->emittedTotal(), LobbyCharacterManager::kSkinCloudParticles);

  ui->SetState(UIState::Leaderboards);
  EXPECT_FALSE(hero->gameObject()->activeSelf());
  ui->SetState(UIState::Lobby);
  EXPECT_TRUE(hero->gameObject()->activeSelf());
}

TEST_F(LobbyTest, TheBarsScaleWithTheScreenAndTheExperienceBurstStartsWhereItsPointIsSeen) {
  // 540 units wide: the bars, laid out for 1050, are scaled to fit.
  const float scale = 540.0f / UIMoneyButtons::kDesignWidth;
  // 540 / 1050 is about 0.514, and both bars must have the same scale.
  EXPECT_FLOAT_EQ(ui->moneyButtons->container->transform()->localScale().x, scale);
  EXPECT_FLOAT_EQ(ui->playerLevel->container->transform()->localScale().x, scale);

  UILevelProgressEffect* burst = ui->levelProgressEffect.get();
  ASSERT_TRUE(burst->Active());  // open for the whole run
  eng::Camera* cam = eng::Camera::main();
  ASSERT_NE(cam, nullptr);  // the lobby's camera stands in for the match's
  const eng::Vector3 at = cam->WorldToScreenPoint({0, 0, 0});
  burst->Emit(10, {0, 0, 0});
  EXPECT_EQ(burst->particles->emittedCount(), 10);
  // The projected point is in screen pixels, while the anchored position is in the container's own
  // units. The ratio of the two widths turns one into the other and serves both axes.
  const float k = burst->containerRt->width() / eng::Input::screenSize().x;
  EXPECT_NEAR(burst->rt->anchoredPosition().x, at.x * k, 0.01f);
  EXPECT_NEAR(burst->rt->anchoredPosition().y, at.y * k, 0.01f);
  // One step back along the view direction puts the point behind the camera, where it has no place
  // on the screen. The call is dropped and the count stays at 10, not 15.
  burst->Emit(5, cam->transform()->position() - cam->transform()->forward());  // behind the camera
  EXPECT_EQ(burst->particles->emittedCount(), 10);
}

}  // namespace
}  // namespace uitests
