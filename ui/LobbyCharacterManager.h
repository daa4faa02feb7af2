#pragma once
// The hero of the lobby scene: the chosen skin with the worn weapon on the first hero model,
// redrawn when the player record changes them, with a cloud puff when the skin changes. Other
// screens preview a skin on it (Spawn), and the state table shows or hides it. It lives in the
// lobby scene: its static operations do nothing elsewhere (in matches).
//
// Hero models are reached through LobbyHeroModel, so the character's own skin component can
// take the place of the stand-in below without changes here.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/WorldEffects.h"

namespace Kelvane {

enum class PlayerDataField : int;

// A hero model of the lobby (the seam for the character's skin).
class LobbyHeroModel : public eng::Behaviour {
 public:
  virtual void SetSkin(int skinId) = 0;
  virtual void SetWeapon(int weaponId) = 0;
  // The lobby pose (no match behaviour).
  virtual void SetLobby(bool lobby) = 0;
};

// The stand-in hero until the character's skin exists: the skin's model template (its world
// sprite, by the template name in the skin data) with the weapon's held model at its right hand.
class LobbyHeroSprite : public LobbyHeroModel {
 public:
  int skinId = -1, weaponId = -1;
  bool lobby = false;
  eng::Ref<eng::GameObject> model, weaponModel;

  void SetSkin(int id) override;
  void SetWeapon(int id) override;
  void SetLobby(bool on) override { lobby = on; }
};

class LobbyCharacterManager : public eng::Behaviour {
 public:
  static inline eng::Ref<LobbyCharacterManager> instance;
  static constexpr int kSkinCloudParticles = 15;
  static constexpr int kWeaponCloudParticles = 12;

  eng::Ref<eng::ParticleSystem> cloudsSkins, cloudsWeapon;
  std::vector<eng::Ref<LobbyHeroModel>> playerSpawns;
  eng::Ref<eng::GameObject> weaponsCamera, skinsCamera;
  int currentSkinId = -1, currentWeaponId = -1;

  // Puts a skin and a weapon on the first hero model (previews: the cached ids stay).
  static void Spawn(int skinId, int weaponId);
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
