/*
 * Holds the working parts of the chest popup: swapping the chest sprite by type, a timed opening
 * effect and a lazily built card table. CaseGraphics is driven by two flags: animationRequest
 * covers the glow until the burst, disableBoxRequest the short wait until the box disappears.
 */
#include "ui/UIOpenCaseParts.h"

#include "platform/engine/Time.h"

namespace Kelvane {

// The first entry of the type wins; without one the picture stays as it is.
const ChestSpritesConfig* ChestAnimationEvents::config() const {
  for (const ChestSpritesConfig& c : sprites)
    if (c.chestType == chestType) return &c;
  return nullptr;
}

void ChestAnimationEvents::SetOpen() {
  if (const ChestSpritesConfig* c = config(); c && image) image->SetSprite(c->opened);
}

void ChestAnimationEvents::SetClosed() {
  if (const ChestSpritesConfig* c = config(); c && image) image->SetSprite(c->closed);
}

void CaseGraphics::Idle() {
  disableBoxRequest = false;
  if (box) box->SetActive(true);
  if (openEffect) openEffect->Clear();
  for (const auto& t : lightParticles)
    if (t) t->SetLocalScale({0.2f, 0.2f, 0.2f});
  if (audio1) audio1->Stop();
  if (audio2) audio2->Stop();
}

void CaseGraphics::Open() {
  // Ignored while particles of the last burst are still alive.
  if (openEffect && openEffect->aliveCount() > 0) return;
  animationTimer = kOpenSeconds;
  animationRequest = true;
  if (audio1) audio1->Play();
}

void CaseGraphics::Update() {
  if (!animationRequest && !disableBoxRequest) return;
  animationTimer -= eng::Time::deltaTime();
  const float a = kOpenSeconds - animationTimer;
  for (const auto& t : lightParticles) {
    if (!t) continue;
    // `a` is the time since Open: the scale grows from 0.2 to about 0.35 in x and y and 0.95 in z
    // at the burst, one second in.
    if (animationRequest) t->SetLocalScale({0.2f + a * 0.15f, 0.2f + a * 0.15f, 0.2f + a * 0.75f});
    else t->SetLocalScale({0, 0, 0});
  }
  if (animationRequest && animationTimer < kBurstAt) {
    if (openEffect) openEffect->Emit(burstParticles);
    if (audio2) audio2->Play();
    disableBoxRequest = true;
    animationRequest = false;
  }
  // Comes after the burst block so that one long frame can pass both marks and still finish.
  if (animationTimer < kHideBoxAt) {
    if (box) box->SetActive(false);
    disableBoxRequest = false;
  }
}

// Once filled, the map no longer follows changes to Cards; of two entries with the same type the
// later one stays.
const std::map<CardType, CardSettings>& CardsSettings::CardsDic() {
  if (cardDic.empty())
    for (const CardSettings& c : Cards) cardDic[c.cardType] = c;
  return cardDic;
}

}  // namespace Kelvane
