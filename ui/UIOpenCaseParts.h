#pragma once
// The chest popup's parts: the chest picture that follows the opening clip, a cell of the
// roulette strip, the 3D chest effect (no code calls it; a clip event may) and the card look
// table (read by no code).
#include <map>
#include <string>
#include <vector>

#include "data/DataCommon.h"
#include "platform/engine/Engine.h"
#include "platform/math/Color.h"
#include "platform/ui/Graphic.h"
#include "platform/audio/AudioComponents.h"
#include "platform/ui/Particles.h"

namespace Kelvane {

struct ChestSpritesConfig {
  MoneyType chestType = MoneyType::Key1;
  std::string opened, closed;  // sprite names
};

// Swaps the chest's picture between closed and opened (called by the opening clip's events).
class ChestAnimationEvents : public eng::Behaviour {
 public:
  eng::Ref<eng::Image> image;
  std::vector<ChestSpritesConfig> sprites;
  MoneyType chestType = MoneyType::Key1;

  void SetOpen();
  void SetClosed();
  void SetType(MoneyType type) { chestType = type; }

 private:
  const ChestSpritesConfig* config() const;
};

// One preview cell of the roulette strip: a quality background and an item picture.
class RouletteCell : public eng::Behaviour {
 public:
  eng::Ref<eng::Image> bg, icon;
};

enum class CaseType : int { Simple = 0, Gold = 1 };

// A chest effect: Open() lights the chest up for 1.5 s, then bursts it open (particles and the
// second sound) and hides the box; Idle() puts it back.
class CaseGraphics : public eng::Behaviour {
 public:
  static constexpr float kOpenSeconds = 1.5f;
  static constexpr float kBurstAt = 0.5f;    // timer left when the burst plays
  static constexpr float kHideBoxAt = 0.4f;  // timer left when the box goes
  eng::Ref<eng::GameObject> box;
  eng::Ref<eng::UiParticles> openEffect;
  int burstParticles = 40;
  CaseType caseType = CaseType::Simple;
  std::vector<eng::Ref<eng::Transform>> lightParticles;
  eng::Ref<eng::AudioSourceComponent> audio1, audio2;
  bool disableBoxRequest = false, animationRequest = false;
  float animationTimer = 0;

  void Idle();
  void Open();

 protected:
  void Update() override;
};

enum class CardType : int { Common = 0, Rare = 1, Epic = 2 };

struct CardSettings {
  CardType cardType = CardType::Common;
  std::string backSprite;
  eng::Color circlesColor, lightColor;
};

struct CardsSettings {
  std::vector<CardSettings> Cards;
  std::map<CardType, CardSettings> cardDic;
  // Built from Cards when missing or empty.
  const std::map<CardType, CardSettings>& CardsDic();
};

}  // namespace Kelvane
