/*
 * Keeps the hero models of the lobby in step with the player record. The manager registers itself
 * as the static instance, listens to the record's change event and, when the skin or weapon
 * differs from its cached ids, passes both to the first hero model, which rebuilds its child
 * models from templates. The static functions work through the instance and do nothing without
 * one.
 */
#include "ui/LobbyCharacterManager.h"

#include "core/Core.h"
#include "data/GameData.h"
#include "data/WeaponsData.h"
#include "platform/engine/Scene.h"
#include "profile/PlayerData.h"
#include "ui/UICore.h"

namespace Kelvane {

namespace {

// The model of template `name` under `parent` at `local`; null when there is no such template.
eng::GameObject* modelOf(const std::string& name, eng::Transform* parent, eng::Vector3 local) {
  // An empty or unknown template name gives null, so the hero simply stands without that model.
  if (name.empty() || !eng::Templates::Exists(name)) return nullptr;
  eng::GameObject* go = eng::Templates::Instantiate(name, parent);
  if (go) go->transform()->SetLocalPosition(local);
  return go;
}

}  // namespace

// ---- the stand-in hero -----------------------------------------------------------------------

void LobbyHeroSprite::SetSkin(int id) {
  // The model is part of the test: when an id produced no model, the next call with the same id
  // tries again.
  if (id == skinId && model) return;
  skinId = id;
  if (model) eng::Object::Destroy(model.get());
  model = nullptr;
  if (!Core::GameData) return;
  model = modelOf(Core::GameData->GetSkin(id).prefab, transform(), {0, 0, 0});
}

void LobbyHeroSprite::SetWeapon(int id) {
  if (id == weaponId && weaponModel) return;
  weaponId = id;
  if (weaponModel) eng::Object::Destroy(weaponModel.get());
  weaponModel = nullptr;
  if (!Core::WeaponsData) return;
  // A default-valued lobby position counts as not given and gets the fallback place.
  const WeaponView& view = Core::WeaponsData->GetView(id);
  // The view's lobby placement, else in the right hand just in front of the body.
  const eng::Vector3 place = view.lobbyPosition == eng::Vector3{} ? eng::Vector3{0.5f, 0.1f, 0.2f}
                                                                  : static_cast<eng::Vector3>(view.lobbyPosition);
  weaponModel = modelOf(view.prefab, transform(), place);
}

// ---- the manager -------------------------------------------------------------------------------

void LobbyCharacterManager::Awake() {
  instance = this;
  // The callback captures nothing and looks the instance up on each call, so it does nothing once
  // OnDestroy has cleared it.
  UICore::SetActiveLobbyCharacter = [](bool active) { SetActiveLobbyCharacter(active); };
  Refresh();
  Core::Player.OnChanged.Add(this, &LobbyCharacterManager::onPlayerChanged);
}

void LobbyCharacterManager::OnDestroy() {
  Core::Player.OnChanged.Remove(this, &LobbyCharacterManager::onPlayerChanged);
  // If another manager has already registered in its own Awake, its registration must survive the
  // end of this one.
  if (instance.get() == this) instance = nullptr;
}

void LobbyCharacterManager::onPlayerChanged(PlayerDataField) { Refresh(); }

void LobbyCharacterManager::Refresh() {
  const int skin = Core::Player.NewBalance().CurrentSkin();
  const int weapon = Core::Player.CurrentWeapon();
  if (skin == currentSkinId && weapon == currentWeaponId) return;
  // The ids are cached after this call because SpawnSkin compares the new skin with the old cached
  // one; caching first would suppress the cloud puff.
  SpawnSkin(skin, weapon, 0);
  currentSkinId = skin;
  currentWeaponId = weapon;
}

void LobbyCharacterManager::SpawnSkin(int skinId, int weaponId, int placeIndex) {
  if (placeIndex < 0 || placeIndex >= static_cast<int>(playerSpawns.size())) return;
  LobbyHeroModel* hero = playerSpawns[static_cast<size_t>(placeIndex)].get();
  if (!hero) return;
  hero->SetSkin(skinId);
  hero->SetWeapon(weaponId);
  hero->SetLobby(true);
  // With skin 3 cached, a preview of skin 5 emits 15 particles, while skin 3 with another weapon
  // emits none. The first draw, with -1 cached, also stays without a puff.
  if (skinId != currentSkinId && currentSkinId != -1 && cloudsSkins) cloudsSkins->Emit(kSkinCloudParticles);
}

void LobbyCharacterManager::Spawn(int skinId, int weaponId) {
  if (instance) instance->SpawnSkin(skinId, weaponId, 0);
}

void LobbyCharacterManager::SetActiveLobbyCharacter(bool active) {
  if (!instance) return;
  for (const eng::Ref<LobbyHeroModel>& hero : instance->playerSpawns)
    if (hero) hero->gameObject()->SetActive(active);
}

void LobbyCharacterManager::SetActiveSkinsCamera(bool active) {
  if (instance && instance->skinsCamera) instance->skinsCamera->SetActive(active);
}

void LobbyCharacterManager::SetActiveWeaponsCamera(bool active) {
  if (instance && instance->weaponsCamera) instance->weaponsCamera->SetActive(active);
}

void LobbyCharacterManager::SpawnWeaponClouds() {
  if (instance && instance->cloudsWeapon) instance->cloudsWeapon->Emit(kWeaponCloudParticles);
}

}  // namespace Kelvane
