#include "match/BotsManager.h"

#include "core/Core.h"
#include "data/GameSettings.h"
#include "match/Character.h"

namespace Kelvane {

BotController* BotsManager::SpawnBot() {
  const std::string prefab = Core::GameSettings ? Core::GameSettings->Prefabs.BotPrefab : std::string();
  eng::GameObject* go = prefab.empty() ? nullptr
                                       : eng::Templates::Instantiate(prefab, eng::Vector3{}, eng::Quaternion::identity());
  Character* c = go ? go->GetComponent<Character>() : nullptr;
  BotController* bot = go ? go->GetComponent<BotController>() : nullptr;
  if (!c || !bot) {
    eng::Log::Error("The bot template \"" + prefab + "\" makes no bot character");
    if (go) eng::Object::Destroy(go);
    return nullptr;
  }
  go->SetName("CharacterBot" + std::to_string(eng::Random::Range(1000, 10000)));
  OnBotSpawned(bot);
  c->SpawnRandom(true);
  return bot;
}

}  // namespace Kelvane
