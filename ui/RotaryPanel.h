#pragma once
// The lucky wheel: six prize segments of 60 degrees. The first spin ever is free, every later
// one follows a rewarded ad (position RotaryTable). The prize is drawn and paid when the spin
// starts, and the record is written before the free spin is marked as used (Core::GrantThenMark),
// so the turn itself only shows it: the wheel speeds up to 500 degrees a second over 1 s, turns
// for 3 s in all, then eases onto the drawn segment (its rest angle 21 - 60 x id degrees) and,
// once within 1 degree of it, shows the result panel. One prize doubles the next spin's table;
// another gives a hero of the hero line (HeroPrize.h: an owned or level-locked hero gives the
// next one the player can have, else its gem worth, and the result says which). The result
// texts are fixed Chinese texts.
//
// The panel is a plain object that the lobby's buttons activate (ShowRotaryPanel, or Open from
// anywhere) and deactivate; it is not a screen of the state machine.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "data/DataCommon.h"
#include "platform/engine/Engine.h"
#include "platform/math/Color.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "profile/HeroPrize.h"

namespace Kelvane {

// Places the children of its object on a circle around the object's middle, following the
// object's own z rotation (the interface draws rectangles unturned, so a turning wheel shows
// through its segments going round). Child i sits at angle z + firstAngle + i x step degrees
// (counter-clockwise from the right), `radius` interface units out.
class OrbitLayout : public eng::Behaviour {
 public:
  float radius = 150;
  float firstAngle = 0;
  float step = 60;
  // Places the children now (also run every late frame).
  void Apply();

 protected:
  void LateUpdate() override { Apply(); }
  void OnEnable() override { Apply(); }
};

class RotaryPanel : public eng::Behaviour {
 public:
  enum class RollState : int { None = 0, SpeedUp = 1, SpeedDown = 2, End = 3 };
  static constexpr const char* kFirstRotaryKey = "FirstRotary";
  static constexpr const char* kHeroIndexKey = "HeroIndex";
  // Where segment id sits on the wheel at rest angle 0: the rest angle of `id` brings it under
  // the pointer at the top.
  static constexpr float kPointerAngle = 90;
  static float EndAngleOf(int id) { return 21.0f - 60.0f * static_cast<float>(id); }
  static float SegmentAngleOf(int id) { return kPointerAngle - EndAngleOf(id); }

  // ---- scene references ----
  eng::Ref<eng::Transform> RotrayRotion;  // the turning wheel
  eng::Ref<eng::GameObject> ResultUI;
  eng::Ref<eng::Text> resultText;
  eng::Ref<eng::Image> resultItem, BgLine;
  std::vector<std::string> ItemImage, ItemImageLine, ItemImageHero;  // sprite names
  eng::Ref<eng::Image> HeroImage;
  eng::Ref<eng::Image> FreeBtn;          // the spin button's picture
  std::array<std::string, 2> FreeBtnSpite;  // 0: free spin, 1: ad spin
  eng::Ref<eng::GameObject> freeSpinLabel, adSpinLabel;  // the spin button's two texts
  // The amount shown on each segment, by prize id (1..6); doubled while DoubleReward holds.
  std::array<eng::Ref<eng::Text>, 7> segmentNumbers;
  eng::Ref<eng::Button> spinBtn, closeBtn, resultBtn;

  // The hero line, taken in turn (the preference kHeroIndexKey is the next place); it holds every
  // hero that nothing else sells once unlocked.
  std::vector<int> HeroIndex{6, 7, 9, 10, 26, 27};

  // ---- spin state ----
  RollState curState = RollState::None;
  int rollID = 0;
  float allTime = 0;
  float endAngle = 0, tempAngle = 0;
  float factor = 0;
  bool isRoation = false;

  // ---- tuning ----
  float MaxSpeed = 500;
  float accelerateTime = 1;
  float speedUpTime = 3;
  float k = 1;

  // ---- prize state ----
  bool DoubleReward = false;
  int RewardId = 0;
  MoneyType moneyType = MoneyType::Soft;
  std::function<void()> RewardAction;
  // The hero prize of the last draw, and the hero line's next place once it is paid (-1: the
  // draw gave no hero).
  HeroPrize heroPrize;
  int nextHeroIndex = -1;
  // The draw's number 0..99 (the game's random source; tests replace it).
  std::function<int()> roll;

  // The panel under the UI root, opened (nothing when there is none).
  static void Open();
  void ShowRotaryPanel();
  void CloseRotaryPanel();
  void AdStartRotaryTabel();
  void CloseResultUI();
  // Starts a spin as after an ad: draws and pays the prize, then turns.
  void StartRotaryTabel();
  int GetRandomID();
  int GetRandomIDIsDouble();
  void GetReward(int Money, MoneyType type);
  // Gives the drawn hero prize (once).
  void GetHero();
  void RestRollPanel() { CloseResultUI(); }
  void SetAdButtonSprite();
  void UpDateHeroImage();
  float GetTempAngle();
  // The wheel's z angle, 0..360 degrees.
  float WheelAngle() const;
  // Writes the segments' amounts for the table the next spin draws from.
  void refreshSegments();
  // A segment's amount text: normal and doubled table.
  static const char* SegmentTextOf(int id, bool doubled);

  // The texts of the results, in the player's language.
  static std::string ResultTextOf(int id, bool doubled);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void startSpin(bool freeSpin);
  // The hero band: resolves the prize of the line's current place and shows it.
  void drawHero();
  void setResult(int id, const std::string& text, eng::Color color, const std::string& picture, int frame);
  void finishSpin();
  void setWheelAngle(float z);
};

// A decorative ring of the wheel that turns slowly (10 degrees a second, clockwise).
class RotaryTable : public eng::Behaviour {
 protected:
  void Update() override;
};

}  // namespace Kelvane
