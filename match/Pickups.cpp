// The pickups of a match: the gem grid and its spawner, the power-up stands, the dropped health
// items and their sweep.
#include <cmath>

#include "core/Core.h"
#include "core/PoolController.h"
#include "core/Utils.h"
#include "data/GameSettings.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/MatchPieces.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/Physics.h"
#include "platform/render/WorldEffects.h"

namespace Kelvane {

namespace {
int truncToInt(float v) { return static_cast<int>(eng::TruncateToward0(v)); }
}  // namespace

// ---- the gem grid ------------------------------------------------------------------------------

void BonusesSpawner::Awake() {
  if (Core::GameSettings) pointPrefabs = Core::GameSettings->Prefabs.pointPrefabs;
  setUpGrid();
  isEnabled = false;
}

void BonusesSpawner::setUpGrid() {
  points.clear();
  pointsNumber = 0;
  spawnAttempts = 0;
  gridReady_ = corners.leftBottom && corners.rightTop;
  if (!gridReady_) {
    minx = maxx = minz = maxz = 0;
    return;
  }
  const eng::Vector3 lb = corners.leftBottom->position(), rt = corners.rightTop->position();
  minx = truncToInt(lb.x);
  minz = truncToInt(lb.z);
  maxx = truncToInt(rt.x);
  maxz = truncToInt(rt.z);
  for (int x = minx; x <= maxx; ++x)
    for (int z = minz; z <= maxz; ++z) points[Utils::Pairing(x, z)] = nullptr;
}

void BonusesSpawner::Start() {
  traps.clear();
  powerUps.clear();
  for (Trap* t : eng::GameObject::FindObjectsOfType<Trap>()) traps.emplace_back(t);
  for (PowerUp* p : eng::GameObject::FindObjectsOfType<PowerUp>()) powerUps.emplace_back(p);
}

void BonusesSpawner::prewarm() {
  // The corners are scene content set after the spawner was added: the grid follows them.
  if (!gridReady_ && pointsNumber == 0) setUpGrid();
  for (int i = MaxBonuses - pointsNumber; i > 0; --i) spawnRandomPoint();
}

void BonusesSpawner::OnJoinedRoomCustom() {
  prewarm();
  isEnabled = true;
}

void BonusesSpawner::FixedUpdate() {
  if (isEnabled && pointsNumber < MaxBonuses) spawnRandomPoint();
}

bool BonusesSpawner::sampleCell(int x, int z, eng::Vector3& offset) {
  const eng::Vector3 cell(static_cast<float>(x), 0, static_cast<float>(z));
  navHit = eng::NavMesh::Current().SamplePosition(cell + offset, kNavReach);
  if (!navHit || !Utils::CheckPlanarDistance(*navHit, cell, kNavReach)) return false;
  offset = *navHit - cell;
  offset.y = 0;
  return true;
}

bool BonusesSpawner::spawnRandomPoint() {
  ++spawnAttempts;
  if (!gridReady_ || pointPrefabs.empty()) return false;
  // Both bounds included; an odd draw goes up to the next even value.
  int x = eng::Random::Range(minx, maxx + 1);
  int z = eng::Random::Range(minz, maxz + 1);
  if (x % 2 != 0) ++x;
  if (z % 2 != 0) ++z;
  // One draw per statement, z before x, so every compiler draws them in the same order.
  const float offsetZ = eng::Random::Range(-0.6f, 0.6f);
  const float offsetX = eng::Random::Range(-0.6f, 0.6f);
  eng::Vector3 offset(offsetX, 0, offsetZ);
  bool valid = sampleCell(x, z, offset);
  for (int examined = 1;; ++examined) {
    auto it = points.find(Utils::Pairing(x, z));
    if (it != points.end() && !it->second && valid) {
      spawnPoint(x, z, offset);
      return true;
    }
    if (examined >= kCellsPerAttempt) return false;
    // The next even cell, wrapping to the first even column and row of the grid (so the walk
    // never lands on odd coordinates, even when a corner is odd).
    x += 2;
    if (x > maxx) {
      x = FirstEven(minx);
      z += 2;
      if (z > maxz) z = FirstEven(minz);
    }
    valid = sampleCell(x, z, offset);
  }
}

void BonusesSpawner::spawnPoint(int x, int z, eng::Vector3 offset) {
  const std::string& name = pointPrefabs[static_cast<size_t>(pointsNumber) % pointPrefabs.size()];
  eng::GameObject* gem = Core::GetFromPool(name);
  if (!gem) return;
  points[Utils::Pairing(x, z)] = gem;
  gem->transform()->SetPosition(eng::Vector3(static_cast<float>(x), 0, static_cast<float>(z)) + offset +
                                eng::Vector3(0, kHeight, 0));
  gem->SetActive(true);
  ++pointsNumber;
}

bool BonusesSpawner::TryToGetPoint(int x, int z) {
  auto it = points.find(Utils::Pairing(x, z));
  if (it == points.end() || !it->second) return false;
  Core::ReturnToPool(it->second.get());
  it->second = nullptr;
  --pointsNumber;
  return true;
}

bool BonusesSpawner::HasPoint(int x, int z) const {
  auto it = points.find(Utils::Pairing(x, z));
  return it != points.end() && it->second;
}

eng::Transform* BonusesSpawner::GetBonusInRaius(eng::Vector3 position, float radius) const {
  for (const eng::Ref<PowerUp>& p : powerUps)
    if (p && p->isReady() && Utils::CheckPlanarDistance(p->transform()->position(), position, radius))
      return p->transform();
  return nullptr;
}

void BonusesSpawner::OnDestroy() {
  // The gems are pooled objects that outlive the scene: every one goes back.
  for (auto& [key, gem] : points) {
    if (gem) Core::ReturnToPool(gem.get());
    gem = nullptr;
  }
  pointsNumber = 0;
  isEnabled = false;
}

// ---- power-up stands ---------------------------------------------------------------------------

const PowerUpConfig* PowerUp::currentConfig() const {
  return current_ >= 0 && current_ < static_cast<int>(configs.size()) ? &configs[static_cast<size_t>(current_)] : nullptr;
}

PowerUpType PowerUp::GetPowerUpType() const {
  const PowerUpConfig* c = currentConfig();
  return c ? c->type : PowerUpType::None;
}

void PowerUp::hideGraphics() {
  for (const PowerUpConfig& c : configs)
    if (c.graphics) c.graphics->SetActive(false);
}

void PowerUp::spawn() {
  hideGraphics();
  const PowerUpConfig* chosen = WeightedRandomization::Choose(configs);
  current_ = chosen ? static_cast<int>(chosen - configs.data()) : -1;
  isReady_ = true;
  if (chosen && chosen->graphics) chosen->graphics->SetActive(true);
  restoreTimerField.shown = false;
}

void PowerUp::PowerUpTaken() {
  isReady_ = false;
  restoreTimer = restoreTime;
  hideGraphics();
  restoreTimerField.shown = true;
}

void PowerUp::Update() {
  if (isReady_) return;
  restoreTimer -= eng::Time::deltaTime();
  const int shown = eng::RoundHalfEvenToInt(restoreTimer);
  if (shown != lastRestoreTime) {
    restoreTimerField.text = std::to_string(shown) + " sec";
    lastRestoreTime = shown;
  }
  if (restoreTimer <= 0) spawn();
}

// ---- health items ------------------------------------------------------------------------------

void HealthsItemsManager::SpawnHealthItem(eng::Vector3 position, int number) {
  if (!Core::GameSettings) return;
  for (int i = 0; i < number; ++i) {
    HealthItem* item = Core::GetFromPool<HealthItem>(Core::GameSettings->Prefabs.healthItem);
    if (!item) continue;
    item->Activate(position);
    healthOnBoard.emplace_back(item);
  }
}

void HealthsItemsManager::RemoveItem(HealthItem* item) {
  if (!item) return;
  for (size_t i = 0; i < healthOnBoard.size(); ++i) {
    if (healthOnBoard[i].get() != item) continue;
    healthOnBoard.erase(healthOnBoard.begin() + static_cast<std::ptrdiff_t>(i));
    Core::ReturnToPool(item->gameObject());
    return;
  }
}

void HealthsItemsManager::Update() {
  updateTimer += eng::Time::deltaTime();
  Character* me = GameCore::Me.get();
  if (updateTimer <= kSweepPeriod || !me) return;
  updateTimer = 0;
  const eng::Vector3 here = me->transform()->position();
  const float now = eng::Time::time();
  for (size_t i = healthOnBoard.size(); i-- > 0;) {
    HealthItem* item = healthOnBoard[i].get();
    if (!item) {
      healthOnBoard.erase(healthOnBoard.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (eng::Vector3::Distance(item->transform()->position(), here) > kSweepDistance &&
        now - item->spawnTime() > kSweepAge)
      RemoveItem(item);
  }
}

void HealthsItemsManager::OnDestroy() {
  // Pooled objects outlive the scene: every item in play goes back.
  for (const eng::Ref<HealthItem>& item : healthOnBoard)
    if (item) Core::ReturnToPool(item->gameObject());
  healthOnBoard.clear();
}

void HealthItem::Awake() {
  rb = GetComponent<eng::Rigidbody>();
  if (eng::Transform* g = transform()->Find("Graphics")) graphics = g->gameObject();
  particles = GetComponentInChildren<eng::ParticleSystem>(true);
}

void HealthItem::Activate(eng::Vector3 position) {
  spawnTime_ = eng::Time::time();
  taken_ = false;
  ++flight_;
  t = 0;
  if (graphics) graphics->SetActive(true);
  if (auto* c = GetComponent<eng::Collider>()) c->SetEnabled(true);
  transform()->SetPosition(position);
  gameObject()->SetActive(true);
  // A random direction on the ground (a point of the unit disc, normalised; the centre itself
  // would give no direction: then straight up).
  const eng::Vector2 d = eng::Random::insideUnitCircle().normalized();
  // The push lasts one physics step: the speed it gives is power x step / mass, up and out.
  const float mass = rb ? rb->mass() : 1.0f;
  const float speed = power * eng::Time::fixedDeltaTime() / (mass > 0 ? mass : 1.0f);
  height_ = std::max(0.0f, position.y);
  verticalSpeed_ = speed;
  landed_ = false;
  if (rb) {
    rb->SetDrag(0);
    rb->SetVelocity({});
    rb->SetAngularVelocity({});
    rb->AddForce(eng::Vector3(d.x, 0, d.y) * power, eng::ForceMode::Force);
  }
}

void HealthItem::TakeEffect() {
  taken_ = true;
  if (graphics) graphics->SetActive(false);
  // An invisible item is not in the way either.
  if (auto* c = GetComponent<eng::Collider>()) c->SetEnabled(false);
  if (particles) particles->Play();
}

void HealthItem::Update() {
  const float dt = eng::Time::deltaTime();
  t += dt;
  if (landed_) return;
  // The hop: a height arc under gravity; on the ground the slide runs out by drag.
  verticalSpeed_ -= kGravity * dt;
  height_ += verticalSpeed_ * dt;
  if (height_ <= 0) {
    height_ = 0;
    verticalSpeed_ = 0;
    landed_ = true;
    if (rb) rb->SetDrag(kSlideDrag);
  }
  eng::Vector3 p = transform()->position();
  p.y = height_;
  transform()->SetPosition(p);
}

}  // namespace Kelvane
