#include "ui/LobbyCharacterManager.h"

#include "core/Core.h"
#include "data/GameData.h"
#include "match/CharSkin.h"
#include "platform/engine/Scene.h"
#include "profile/PlayerData.h"

namespace Kelvane {

// ---- the manager -------------------------------------------------------------------------------

void LobbyCharacterManager::Awake() {
  instance = this;
  Refresh();
  Core::Player.OnChanged.Add(this, &LobbyCharacterManager::onPlayerChanged);
}

void LobbyCharacterManager::OnDestroy() {
  Core::Player.OnChanged.Remove(this, &LobbyCharacterManager::onPlayerChanged);
  if (instance.get() == this) instance = nullptr;
}

void LobbyCharacterManager::onPlayerChanged(PlayerDataField) { Refresh(); }

void LobbyCharacterManager::Refresh() {
  const int skin = Core::Player.NewBalance().CurrentSkin();
  const int weapon = Core::Player.CurrentWeapon();
  if (skin == currentSkinId && weapon == currentWeaponId) return;
  SpawnSkin(skin, weapon, 0);
  currentSkinId = skin;
  currentWeaponId = weapon;
}

void LobbyCharacterManager::SpawnSkin(int skinId, int weaponId, int placeIndex) {
  if (placeIndex < 0 || placeIndex >= static_cast<int>(playerSpawns.size())) return;
  CharSkin* hero = playerSpawns[static_cast<size_t>(placeIndex)].get();
  if (!hero) return;
  hero->SetSkin(skinId);
  hero->SetWeapon(weaponId);
  hero->SetLobby(true);
  if (skinId != currentSkinId && currentSkinId != -1 && cloudsSkins) cloudsSkins->Emit(kSkinCloudParticles);
}

void LobbyCharacterManager::Spawn(int skinId, int weaponId) {
  if (instance) instance->SpawnSkin(skinId, weaponId, 0);
}

void LobbyCharacterManager::SpawnCurrent() {
  Spawn(Core::Player.NewBalance().CurrentSkin(), Core::Player.CurrentWeapon());
}

void LobbyCharacterManager::SetActiveLobbyCharacter(bool active) {
  if (!instance) return;
  for (const eng::Ref<CharSkin>& hero : instance->playerSpawns)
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
