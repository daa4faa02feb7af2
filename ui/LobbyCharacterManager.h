#pragma once
// The hero of the lobby scene: the chosen skin with the worn weapon on the first hero model,
// redrawn when the player record changes them, with a cloud puff when the skin changes. Other
// screens preview a skin on it (Spawn), and the state table shows or hides it. It lives in the
// lobby scene: its static operations do nothing elsewhere (in matches).
//
// Hero models are the character's own skin component (CharSkin without an owning character) in
// the lobby pose.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/WorldEffects.h"

namespace Kelvane {

enum class PlayerDataField : int;
class CharSkin;

class LobbyCharacterManager : public eng::Behaviour {
 public:
  static inline eng::Ref<LobbyCharacterManager> instance;
  static constexpr int kSkinCloudParticles = 15;
  static constexpr int kWeaponCloudParticles = 12;

  eng::Ref<eng::ParticleSystem> cloudsSkins, cloudsWeapon;
  std::vector<eng::Ref<CharSkin>> playerSpawns;
  eng::Ref<eng::GameObject> weaponsCamera, skinsCamera;
  int currentSkinId = -1, currentWeaponId = -1;

  // Puts a skin and a weapon on the first hero model (previews: the cached ids stay).
  static void Spawn(int skinId, int weaponId);
  // The record's current skin and worn weapon back on the first hero model (after a preview).
  static void SpawnCurrent();
  static void SetActiveLobbyCharacter(bool active);
  static void SetActiveSkinsCamera(bool active);
  static void SetActiveWeaponsCamera(bool active);
  static void SpawnWeaponClouds();

  void SpawnSkin(int skinId, int weaponId, int placeIndex);
  // Redraws the hero when the record's skin or weapon differs from the cached ones.
  void Refresh();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void onPlayerChanged(PlayerDataField field);
};

}  // namespace Kelvane
