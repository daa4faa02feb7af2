// libFuzzer target for the static-data loaders: the first byte chooses one shipped asset, the
// rest of the input replaces its text; the whole set is then loaded, initialised and checked
// against the content rules as start-up does. Broken content must end in the orderly stop
// (eng::FatalError), never in a crash or a hang.
//
// The assets that an input leaves as shipped are parsed once for all inputs (the loaders keep
// the record of a text they have seen, ParsedTextReuse); only the replaced one is parsed again.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "data/DataAssets.h"
#include "data/StaticData.h"
#include "platform/engine/Log.h"

namespace {

const char* const kAssets[] = {"Data/GameData",  "Data/WeaponsData", "Data/GameSettings",
                               "Data/EquipmentData", "Data/Levels", "Data/AppStoreData",
                               "Data/BotNames", "Data/DailyQuestsData", "Data/PerksData"};

std::map<std::string, std::string> Shipped() {
  std::map<std::string, std::string> files;
  for (const char* name : kAssets) {
    std::ifstream in(std::string(KV_SOURCE_DIR) + "/assets/" + name + ".json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    files[name] = text.str();
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::Log::SetEcho(false);
  Kelvane::DataPools::SetMaker([](const std::string&, int) {});  // no engine: pools are not made
  Kelvane::ParsedTextReuse::SetEnabled(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::map<std::string, std::string> shipped = Shipped();
  if (size == 0) return 0;
  const std::string replaced = kAssets[data[0] % std::size(kAssets)];
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  Kelvane::TextSource text = [&](const std::string& path) -> std::optional<std::string> {
    if (path == replaced) return std::string(input);
    auto it = shipped.find(path);
    if (it == shipped.end()) return std::nullopt;
    return it->second;
  };
  try {
    Kelvane::StaticData loaded = Kelvane::LoadStaticData(text);
    (void)Kelvane::ContentRules::Validate(*loaded.gameData, *loaded.weaponsData, *loaded.gameSettings);
    (void)Kelvane::DataTemplates::AllTemplateNames(*loaded.gameData, *loaded.weaponsData, *loaded.gameSettings);
  } catch (const eng::FatalError&) {
    // Refused content: the orderly stop.
  }
  return 0;
}
