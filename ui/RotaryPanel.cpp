/*
 * Draws and pays a wheel prize, then turns the wheel to show it. A spin enters through startSpin,
 * free or after a rewarded ad; one of two tables turns a number into a prize id, the result
 * panel's contents and a stored RewardAction, which is paid before the wheel moves. Update then
 * drives the turn through curState, and finishSpin opens the result panel. DoubleReward carries
 * over from one spin to the next and picks the table, while isRoation keeps the panel open during
 * the turn.
 */
#include "ui/RotaryPanel.h"

#include <cmath>

#include "bridge/Ek_ENENT.h"
#include "bridge/NudSDKManager.h"
#include "core/Core.h"
#include "core/Localization.h"
#include "platform/math/Mathf.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/RectTransform.h"
#include "profile/HeroPrize.h"
#include "profile/PlayerData.h"
#include "ui/UICore.h"

namespace Kelvane {
namespace {

// Result colours (red, green, blue of 255).
constexpr eng::Color kColorA{23 / 255.0f, 224 / 255.0f, 249 / 255.0f, 1};
constexpr eng::Color kColorB{164 / 255.0f, 64 / 255.0f, 176 / 255.0f, 1};
constexpr eng::Color kColorC{1, 32 / 255.0f, 25 / 255.0f, 1};

// Shown for the doubled table's top band, which pays nothing (a text key).
constexpr const char* kNoPrize = "wheel_no_prize";

std::string amountText(const char* key, int amount) { return Localization::Get(key, {std::to_string(amount)}); }

// An index outside the list gives an empty name instead of failing. The result is a reference, so
// the fallback has to be static to outlive the call.
const std::string& pick(const std::vector<std::string>& list, int index) {
  static const std::string none;
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : none;
}

}  // namespace

// ---- the orbit of the segments --------------------------------------------------------------

void OrbitLayout::Apply() {
  // The object's own z is added to each child's angle, which is what carries the segments round.
  // With z 0, firstAngle 0, step 60 and radius 150, child 1 lands at about (75, 129.9).
  float z = transform()->localEulerAngles().z;
  eng::GameObject* go = gameObject();
  int i = 0;
  for (const auto& child : go->children()) {
    auto* rt = eng::RectTransform::Of(child.get());
    // A child without a rectangle is passed over before i advances, so it leaves no gap in the
    // circle.
    if (!rt) continue;
    float a = (z + firstAngle + step * static_cast<float>(i)) * eng::Mathf::Deg2Rad;
    eng::Vector2 p{radius * std::cos(a), radius * std::sin(a)};
    // The limit is a squared distance: moves of up to 0.01 units are not written.
    if ((rt->anchoredPosition() - p).sqrMagnitude() > 1e-4f) rt->SetAnchoredPosition(p);
    ++i;
  }
}

// ---- the wheel --------------------------------------------------------------------------------

std::string RotaryPanel::ResultTextOf(int id, bool doubled) {
  // The doubled table has no entry for ids 2 and 6, so both read as no prize here.
  if (doubled) {
    switch (id) {
      case 4: return amountText("wheel_won_gems", 12);
      case 5: return amountText("wheel_won_coins", 2000);
      case 1: return amountText("wheel_won_gems", 20);
      case 3: return amountText("wheel_won_keys", 2);
      default: return Localization::Get(kNoPrize);
    }
  }
  switch (id) {
    case 4: return amountText("wheel_won_gems", 6);
    case 2: return Localization::Get("wheel_won_double");
    case 5: return amountText("wheel_won_coins", 1000);
    case 1: return amountText("wheel_won_gems", 10);
    case 3: return Localization::Get("wheel_won_key");
    case 6: return Localization::Get("wheel_won_hero");
    default: return "";
  }
}

void RotaryPanel::Open() {
  // A closed panel is an inactive object, hence the true passed to the search below.
  if (!Core::UI) return;
  if (auto* panel = Core::UI->gameObject()->GetComponentInChildren<RotaryPanel>(true)) panel->ShowRotaryPanel();
}

void RotaryPanel::Awake() {
  // Filled only when empty, so a source set before Awake stays in use.
  if (!roll) roll = [] { return eng::Random::Range(0, 100); };
  if (spinBtn) spinBtn->onClick.Add(this, &RotaryPanel::AdStartRotaryTabel);
  if (closeBtn) closeBtn->onClick.Add(this, &RotaryPanel::CloseRotaryPanel);
  if (resultBtn) resultBtn->onClick.Add(this, &RotaryPanel::CloseResultUI);
  SetAdButtonSprite();
}

void RotaryPanel::Start() {
  eng::PlayerPrefs::SetInt(kHeroIndexKey, 0);
  rollID = 0;
  if (ResultUI) ResultUI->SetActive(false);
  UpDateHeroImage();
  refreshSegments();
}

void RotaryPanel::ShowRotaryPanel() { gameObject()->SetActive(true); }

void RotaryPanel::CloseRotaryPanel() {
  // A spin under way (already paid) shows its result before the panel may go.
  if (isRoation) return;
  gameObject()->SetActive(false);
}

void RotaryPanel::SetAdButtonSprite() {
  // The preference stays 0 until startSpin marks the free spin as used. finishSpin calls this
  // again, so the button changes over when the turn ends, not when it begins.
  bool free = eng::PlayerPrefs::GetInt(kFirstRotaryKey, 0) == 0;
  if (FreeBtn) {
    const std::string& sprite = FreeBtnSpite[free ? 0 : 1];
    FreeBtn->SetSprite(sprite);
    // An empty picture is no picture (not a plain rectangle).
    FreeBtn->gameObject()->SetActive(!sprite.empty());
  }
  if (freeSpinLabel) freeSpinLabel->SetActive(free);
  if (adSpinLabel) adSpinLabel->SetActive(!free);
}

const char* RotaryPanel::SegmentTextOf(int id, bool doubled) {
  switch (id) {
    case 1: return doubled ? "20" : "10";
    case 2: return "x2";
    case 3: return doubled ? "2" : "1";
    case 4: return doubled ? "12" : "6";
    case 5: return doubled ? "2000" : "1000";
    default: return "";
  }
}

void RotaryPanel::refreshSegments() {
  // Ids start at 1, so entry 0 of the array is not written. The draw has already changed
  // DoubleReward when the wheel starts; calling this from finishSpin keeps the old amounts on the
  // segments until the wheel rests.
  for (int id = 1; id < static_cast<int>(segmentNumbers.size()); ++id)
    if (segmentNumbers[static_cast<size_t>(id)]) segmentNumbers[static_cast<size_t>(id)]->SetText(SegmentTextOf(id, DoubleReward));
}

void RotaryPanel::UpDateHeroImage() {
  int i = eng::PlayerPrefs::GetInt(kHeroIndexKey, 0);
  (void)i;
}

float RotaryPanel::WheelAngle() const { return RotrayRotion ? RotrayRotion->localEulerAngles().z : 0; }

void RotaryPanel::setWheelAngle(float z) {
  if (RotrayRotion) RotrayRotion->SetLocalEulerAngles({0, 0, z});
}

float RotaryPanel::GetTempAngle() {
  float z = WheelAngle();
  eng::Log::Info("RollPanel.eulerAngles.z: " + std::to_string(z));
  // Turns the counter-clockwise angle into a clockwise one: 90 becomes 270, and the fmod brings
  // 360 back to 0.
  return std::fmod(360.0f - z, 360.0f);
}

void RotaryPanel::AdStartRotaryTabel() {
  if (isRoation) return;
  if (eng::PlayerPrefs::GetInt(kFirstRotaryKey, 0) == 0) {
    startSpin(true);
    return;
  }
  if (!NudSDKManager::Instance) {
    eng::Log::Warning("RotaryPanel: there is no publisher bridge");
    return;
  }
  // The ad's answer comes later, so the callback checks that the panel still exists before it
  // starts the spin.
  eng::Ref<RotaryPanel> self = this;
  NudSDKManager::Instance->ShowReward(Ek_ENENT::RotaryTable, [self] {
    if (self) self->StartRotaryTabel();
  });
}

void RotaryPanel::StartRotaryTabel() { startSpin(false); }

void RotaryPanel::startSpin(bool freeSpin) {
  if (curState != RollState::None) return;
  // One spin at a time: an answer that arrives while the result of the last spin is still on
  // screen starts nothing.
  if (ResultUI && ResultUI->activeSelf()) return;
  tempAngle = 0;
  allTime = 0;
  // Must be cleared before the draw: only drawHero sets it, and a value of 0 or more is what moves
  // the hero line on below.
  nextHeroIndex = -1;
  // Each draw also updates DoubleReward for the next spin, so the flag has to be read before
  // either function runs.
  rollID = DoubleReward ? GetRandomIDIsDouble() : GetRandomID();
  eng::Log::Info("rollID: " + std::to_string(rollID));
  // The prize is paid now, before the free spin is marked as used (and the hero line moves on):
  // the turning wheel only shows it, so leaving, quitting or a kill mid-spin loses nothing.
  std::function<void()> prize = std::move(RewardAction);
  RewardAction = nullptr;
  const int heroIndex = nextHeroIndex;
  Core::GrantThenMark(
      [&prize] {
        if (prize) prize();
      },
      [freeSpin, heroIndex] {
        if (freeSpin) eng::PlayerPrefs::SetInt(kFirstRotaryKey, 1);
        if (heroIndex >= 0) eng::PlayerPrefs::SetInt(kHeroIndexKey, heroIndex);
      });
  curState = RollState::SpeedUp;
  isRoation = true;
  // For id 4 this is 21 - 240 = -219. Ids 1 to 6 all give a negative angle, which the slowing
  // phase relies on.
  endAngle = EndAngleOf(rollID);
  if (closeBtn) closeBtn->SetInteractable(false);
  if (spinBtn) spinBtn->SetInteractable(false);
}

// The id stored here is what the draw returns, and so decides where the wheel stops. A negative
// frame leaves BgLine as it was.
void RotaryPanel::setResult(int id, const std::string& text, eng::Color color, const std::string& picture, int frame) {
  RewardId = id;
  if (resultText) {
    resultText->SetText(text);
    resultText->color = color;
  }
  if (resultItem) resultItem->SetSprite(picture);
  if (BgLine && frame >= 0) BgLine->SetSprite(pick(ItemImageLine, frame));
}

int RotaryPanel::GetRandomID() {
  // Cleared first because the x2 band sets no action and must pay nothing.
  RewardAction = nullptr;
  int r = roll();
  eng::Ref<RotaryPanel> self = this;
  auto money = [self](int amount, MoneyType type) {
    return [self, amount, type] {
      if (self) self->GetReward(amount, type);
    };
  };
  // The bands are cumulative. Of 100 numbers, 30 give id 4, 25 give id 2, 15 give id 5, 15 give id
  // 1, 10 give id 3 and the last 5 a hero. A draw of 60, for example, fails the first two tests
  // and pays 1000 soft money.
  if (r < 30) {
    setResult(4, ResultTextOf(4, false), kColorA, pick(ItemImage, 2), 2);
    RewardAction = money(6, MoneyType::Hard);
  } else if (r < 55) {
    setResult(2, ResultTextOf(2, false), kColorA, pick(ItemImage, 4), 2);
    DoubleReward = true;
  } else if (r < 70) {
    setResult(5, ResultTextOf(5, false), kColorB, pick(ItemImage, 3), 1);
    RewardAction = money(1000, MoneyType::Soft);
  } else if (r < 85) {
    setResult(1, ResultTextOf(1, false), kColorB, pick(ItemImage, 2), 1);
    RewardAction = money(10, MoneyType::Hard);
  } else if (r < 95) {
    setResult(3, ResultTextOf(3, false), kColorB, pick(ItemImage, 0), 1);
    RewardAction = money(1, MoneyType::Key2);
  } else {
    drawHero();
  }
  return RewardId;
}

int RotaryPanel::GetRandomIDIsDouble() {
  RewardAction = nullptr;
  // Doubling lasts for one spin, whatever this draw gives.
  DoubleReward = false;
  int r = roll();
  eng::Ref<RotaryPanel> self = this;
  auto money = [self](int amount, MoneyType type) {
    return [self, amount, type] {
      if (self) self->GetReward(amount, type);
    };
  };
  // These limits are inclusive, unlike those of the normal table: 0 to 50 is 51 numbers, then come
  // 25, 9 and 10, and 95 to 99 pay nothing.
  if (r <= 50) {
    setResult(4, ResultTextOf(4, true), kColorA, pick(ItemImage, 2), 2);
    RewardAction = money(12, MoneyType::Hard);
  } else if (r <= 75) {
    setResult(5, ResultTextOf(5, true), kColorB, pick(ItemImage, 3), 1);
    RewardAction = money(2000, MoneyType::Soft);
  } else if (r <= 84) {
    setResult(1, ResultTextOf(1, true), kColorB, pick(ItemImage, 2), -1);
    RewardAction = money(20, MoneyType::Hard);
  } else if (r <= 94) {
    setResult(3, ResultTextOf(3, true), kColorB, pick(ItemImage, 0), 1);
    RewardAction = money(2, MoneyType::Key2);
  } else if (resultText) {
    // The wheel stops on the last prize again and pays nothing; the text says so.
    resultText->SetText(Localization::Get(kNoPrize));
  }
  // In the top band this is still the id of the draw before. That is 2 when the x2 prize led here,
  // so the wheel rests at 21 - 120 = -99.
  return RewardId;
}

void RotaryPanel::GetReward(int Money, MoneyType type) {
  moneyType = type;
  Core::Player.AddMoney(type, Money);
}

void RotaryPanel::drawHero() {
  const int size = static_cast<int>(HeroIndex.size());
  int i = eng::PlayerPrefs::GetInt(kHeroIndexKey, 0);
  // A stored place that does not fit the list starts the line again from its first hero.
  if (i < 0 || i >= size) i = 0;
  heroPrize = ResolveHeroPrize(HeroIndex, static_cast<size_t>(i), true);
  // Only remembered here; startSpin stores it after the payment. With six heroes, place 5 is
  // followed by 0.
  nextHeroIndex = size > 0 ? (i + 1) % size : 0;
  // A skinId of 0 means that the prize is paid in gems. Both cases use id 6, so the wheel stops on
  // the hero segment either way.
  if (heroPrize.skinId != 0) {
    const std::string picture = Core::GameData ? Core::GameData->GetIconBySkin(heroPrize.skinId) : std::string();
    setResult(6, ResultTextOf(6, false), kColorC, picture, 0);
  } else {
    const std::string text = Localization::Get("wheel_hero_instead", {std::to_string(heroPrize.gems)});
    setResult(6, text, kColorC, pick(ItemImage, 2), 0);
  }
  eng::Ref<RotaryPanel> self = this;
  RewardAction = [self] {
    if (self) self->GetHero();
  };
}

void RotaryPanel::GetHero() {
  const HeroPrize prize = heroPrize;
  // Emptied before giving, so a second call cannot give the same hero again.
  heroPrize = {};
  prize.Give();
}

void RotaryPanel::Update() {
  if (curState == RollState::None) return;
  float dt = eng::Time::deltaTime();
  allTime += dt;
  if (curState == RollState::SpeedUp) {
    // Speed grows evenly until accelerateTime: at 0.5 s the factor is 0.5, which is 250 degrees a
    // second. The minus sign turns the wheel clockwise.
    factor = std::min(allTime / accelerateTime, 1.0f);
    if (RotrayRotion) RotrayRotion->Rotate({0, 0, -(factor * MaxSpeed * dt)});
    if (allTime >= speedUpTime) {
      curState = RollState::SpeedDown;
      // The easing starts from the wheel's angle in 0 to 360. As endAngle is negative, the wheel
      // keeps turning clockwise and never swings back.
      tempAngle = WheelAngle();
      eng::Log::Info("tempAngle:" + std::to_string(tempAngle));
    }
  }
  // Not an else: the frame that ends the fast phase also makes the first easing step.
  if (curState == RollState::SpeedDown) {
    // Each frame covers a share of the gap that is left: with dt 0.02 and k 1, a gap of 200
    // degrees becomes 196. The clamp stops a long frame from overshooting. tempAngle is kept
    // between frames rather than read back, because a wheel angle wrapped to 0 to 360 could not
    // approach a negative end.
    tempAngle = eng::Mathf::Lerp(tempAngle, endAngle, eng::Mathf::Clamp01(dt * k));
    setWheelAngle(tempAngle);
    if (std::fabs(tempAngle - endAngle) <= 1) finishSpin();
  }
}

void RotaryPanel::finishSpin() {
  curState = RollState::None;
  SetAdButtonSprite();
  refreshSegments();
  // While this panel is active startSpin refuses to run, so the next spin needs CloseResultUI
  // first.
  if (ResultUI) ResultUI->SetActive(true);
  isRoation = false;
  if (closeBtn) closeBtn->SetInteractable(true);
  if (spinBtn) spinBtn->SetInteractable(true);
}

void RotaryPanel::CloseResultUI() {
  // The next spin starts from this angle, not from the segment just won.
  setWheelAngle(26);
  curState = RollState::None;
  if (ResultUI) ResultUI->SetActive(false);
}

// ---- decorative ring ---------------------------------------------------------------------------

void RotaryTable::Update() { transform()->Rotate({0, 0, -10 * eng::Time::deltaTime()}); }

}  // namespace Kelvane
