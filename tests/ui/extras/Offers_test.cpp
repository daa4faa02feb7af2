// The offer carousel on screen (which entries it offers, its timing and wrap), the first-show
// offers with their 120 s gate, the offer buttons' pictures and countdown, and the offer popups.
#include "ExtrasFixture.h"

#include "data/GameSettings.h"
#include "platform/prefs/PlayerPrefs.h"
#include "ui/UIGeneralOffer.h"
#include "ui/UIOffer.h"

using namespace Kelvane;

namespace uitests {
namespace {

constexpr int kNoAds = 0, kWinter = 1, kOffer1 = 2, kOffer2 = 3;

class OffersTest : public ExtrasFixture {
 protected:
  // Turns the carousel off and on again, as the lobby's show does.
  void Reenable() {
    carousel->gameObject()->SetActive(false);
    carousel->gameObject()->SetActive(true);
    h.RunFrames(1);
  }
  bool SwitchersShown() { return Shown(std::string(kHost) + "OffersContainer/Next") && Shown(std::string(kHost) + "OffersContainer/Prev"); }
  OfferButton* Entry(int i) { return carousel->allOffers[static_cast<size_t>(i)]->GetComponent<OfferButton>(); }
};

TEST_F(OffersTest, TheEntriesAreTheNoAdsPanelTheWinterButtonAndOneButtonPerOffer) {
  ASSERT_EQ(carousel->allOffers.size(), 4u);
  EXPECT_FALSE(carousel->btnTemplate->gameObject()->activeSelf());
  // A returning player at level 0: the winter pack's own offer is locked by level and world.
  EXPECT_TRUE(carousel->CanShowEntry(kNoAds));
  EXPECT_TRUE(carousel->CanShowEntry(kWinter));
  EXPECT_FALSE(carousel->CanShowEntry(kOffer1));
  EXPECT_TRUE(carousel->CanShowEntry(kOffer2));
  // Exactly one entry is on screen.
  int shown = 0;
  for (auto& e : carousel->allOffers) shown += e->activeInHierarchy() ? 1 : 0;
  EXPECT_EQ(shown, 1);
}

TEST_F(OffersTest, OnTheFirstLaunchNeitherNoAdsNorWinterIsOfferedAndOneEntryStaysPut) {
  Core::FirstLaunch = true;
  Reenable();
  EXPECT_EQ(carousel->ShownEntry(), kOffer2);
  EXPECT_FALSE(SwitchersShown());
  h.RunSeconds(30);
  EXPECT_EQ(carousel->ShownEntry(), kOffer2);
}

TEST_F(OffersTest, SeveralEntriesAdvanceEveryTenSecondsAndAManualChangeRestartsTheWait) {
  Reenable();
  ASSERT_TRUE(SwitchersShown());
  int first = carousel->ShownEntry();
  h.RunSeconds(9.8);
  EXPECT_EQ(carousel->ShownEntry(), first);
  h.RunSeconds(0.4);
  int second = carousel->ShownEntry();
  EXPECT_NE(second, first);
  // A tap on "next" 6 s later: the next automatic change comes 10 s after the tap.
  h.RunSeconds(6);
  ASSERT_TRUE(Click(std::string(kHost) + "OffersContainer/Next"));
  int third = carousel->ShownEntry();
  EXPECT_NE(third, second);
  h.RunSeconds(9.8);
  EXPECT_EQ(carousel->ShownEntry(), third);
  h.RunSeconds(0.4);
  EXPECT_NE(carousel->ShownEntry(), third);
}

TEST_F(OffersTest, GoingLeftFromTheNoAdsPanelWrapsToTheLastOfferButton) {
  for (int i = 0; i < 4 && carousel->ShownEntry() != kNoAds; ++i) ASSERT_TRUE(Click(std::string(kHost) + "OffersContainer/Next"));
  ASSERT_EQ(carousel->ShownEntry(), kNoAds);
  ASSERT_TRUE(Click(std::string(kHost) + "OffersContainer/Prev"));
  EXPECT_EQ(carousel->ShownEntry(), kOffer2);
  // And back the other way, over the locked offer.
  ASSERT_TRUE(Click(std::string(kHost) + "OffersContainer/Prev"));
  EXPECT_EQ(carousel->ShownEntry(), kWinter);
}

TEST_F(OffersTest, FirstShowsComeAtMostEvery120SecondsLastOfferFirstThenTheWinterOfferOnce) {
  // Both offers showable for this test.
  for (OfferData& o : Core::GameSettings->Offers.all) o.levelLock = o.worldLock = 0;
  auto since = [&](float seconds) { carousel->showOfferPopupTime = eng::Time::time() - seconds; };
  EXPECT_TRUE(carousel->TriggerFirstShow());  // the start value lies far back
  EXPECT_TRUE(eng::PlayerPrefs::HasKey("offer_agressive_2"));
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("offer_agressive_1"));
  since(100);
  EXPECT_FALSE(carousel->TriggerFirstShow());
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("offer_agressive_1"));
  since(121);
  EXPECT_TRUE(carousel->TriggerFirstShow());
  EXPECT_TRUE(eng::PlayerPrefs::HasKey("offer_agressive_1"));
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("offer_agressive_winter"));
  since(121);
  EXPECT_TRUE(carousel->TriggerFirstShow());
  EXPECT_EQ(eng::PlayerPrefs::GetInt("offer_agressive_winter", 0), 1);
  since(121);
  EXPECT_FALSE(carousel->TriggerFirstShow());
  // The newcomer button's walk: false inside the gap, true after it even with nothing to raise.
  since(30);
  EXPECT_FALSE(carousel->TriggerFirstShowOne());
  since(121);
  EXPECT_TRUE(carousel->TriggerFirstShowOne());
  // Raising an offer puts nothing on screen in this build.
  EXPECT_FALSE(ui->generalOffer->Active());
  EXPECT_FALSE(ui->offer->Active());
}

TEST_F(OffersTest, OfferButtonsShowTheirRewardsAfterHalfASecondAndHideWhenTheirTimeIsOver) {
  OfferButton* winter = Entry(kOffer1);
  OfferButton* starter = Entry(kOffer2);
  EXPECT_TRUE(winter->IsInited() && starter->IsInited());  // the set-up ran well over 0.5 s ago
  EXPECT_EQ(winter->titleField->text(), "Winter pack");
  EXPECT_EQ(winter->reward1Image->sprite, "skin_icon_12");
  EXPECT_EQ(winter->reward1QualityImage->sprite, Core::GameSettings->Icons.GetBackgroundByQuality(Quality::q5));
  EXPECT_EQ(winter->reward2Image->sprite, "weapon_icon_30");
  EXPECT_EQ(winter->reward3Field->text(), "100");
  EXPECT_EQ(starter->titleField->text(), "Starter pack");
  EXPECT_EQ(starter->reward3Field->text(), "50");
  EXPECT_EQ(starter->reward2Image->sprite, "armor_icon_2");  // a catalogue item after other rewards
  EXPECT_EQ(starter->priceField->text(), "");  // no store, no price

  // Shown, the starter pack starts its 24 h clock and counts down.
  for (int i = 0; i < 4 && carousel->ShownEntry() != kOffer2; ++i) ASSERT_TRUE(Click(std::string(kHost) + "OffersContainer/Next"));
  ASSERT_EQ(carousel->ShownEntry(), kOffer2);
  EXPECT_TRUE(eng::PlayerPrefs::HasKey("offer_time_2"));
  EXPECT_EQ(starter->timerField->text(), "24h 00m 00s");
  h.RunSeconds(2);
  EXPECT_EQ(starter->timerField->text(), "23h 59m 58s");
  eng::Clock::AdvanceSeconds(24 * 3600);
  h.RunSeconds(1.1);
  EXPECT_FALSE(starter->gameObject()->activeSelf());
  EXPECT_FALSE(carousel->CanShowEntry(kOffer2));
}

TEST_F(OffersTest, ScreenshotsOfTheCarouselAndTheOfferPopupsInEnglishAndChinese) {
  for (int i = 0; i < 4 && carousel->ShownEntry() != kOffer2; ++i) ASSERT_TRUE(Click(std::string(kHost) + "OffersContainer/Next"));
  // The card shown is drawn, with its title.
  eng::GameObject* shown = carousel->allOffers.at(static_cast<size_t>(carousel->ShownEntry())).get();
  eng::Text* cardTitle = shown->GetComponentInChildren<eng::Text>(true);
  h.RunFrames(1);
  EXPECT_GT(kvtest::InkOfObject(shown, shots(), nullptr), 1000);
  EXPECT_GT(kvtest::InkOfText(cardTitle, shots(), nullptr), 50);
  const std::string card = Shot("offer_carousel_en");
  ASSERT_FALSE(card.empty());

  UIGeneralOffer* general = ui->generalOffer.get();
  general->Show(Core::GameSettings->Offers.all[0]);
  Settle();
  EXPECT_FALSE(general->Active());  // raising an offer shows nothing
  general->offerData = Core::GameSettings->Offers.all[0];
  general->hasOffer = true;
  general->UIBase::Show();
  Settle();
  EXPECT_EQ(TextOf("UIGeneralOffer/Panel/Title"), "Winter pack");
  EXPECT_GT(Ink("UIGeneralOffer/Panel/Title"), 50);
  EXPECT_GT(Ink("UIGeneralOffer/Panel/BtnPurchase"), 50);
  // Its purchase button asks the store; there is none, and nothing is granted.
  int64_t gems = Money(MoneyType::Hard);
  ASSERT_TRUE(Click("UIGeneralOffer/Panel/BtnPurchase"));
  EXPECT_EQ(Money(MoneyType::Hard), gems);
  ASSERT_TRUE(Click("UIGeneralOffer/Panel/BtnClose"));
  EXPECT_FALSE(general->Active());

  SetLanguage(Localization::PseudoLanguage::ChineseCN);
  ui->offer->UIBase::Show();
  Settle();
  EXPECT_EQ(TextOf("UIOffer/Panel/Title"), "冬季礼包");
  EXPECT_GT(Ink("UIOffer/Panel/Title"), 50);
  EXPECT_GT(Ink("UIOffer/Panel/BtnPurchase"), 50);
  ui->offer->Hide();
  Settle();
  // The carousel's card reads in Chinese now.
  const std::string cardZh = Shot("offer_carousel_zh");
  ASSERT_FALSE(cardZh.empty());
  EXPECT_GT(kvtest::InkOfText(cardTitle, shots(), nullptr), 50);
  EXPECT_GT(kvtest::DifferingPixels(card, cardZh, eng::RectTransform::Of(cardTitle->gameObject())->WorldRect()), 50);
}

}  // namespace
}  // namespace uitests
