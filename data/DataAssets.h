#pragma once
// Reading the static data: data assets ("Data/GameData", parsed whole into a record) and JSON
// text assets ("Data/Levels", read as text and parsed), plus the pool requests the data make
// when they are initialised. Content that is missing or does not parse stops start-up.
#include <map>
#include <memory>
#include <string>

#include "data/DataCommon.h"
#include "platform/engine/Log.h"

#include "platform/resources/Resources.h"

namespace Kelvane {

// Text assets through the engine's resources ("Data/Levels" -> assets/Data/Levels.json).
TextSource ResourceText();

// Parses the text asset `path` from `source` into a record. A missing or unparsable asset is a
// fault of the content: stops with "Static data missing: <path>" or
// "Static data broken: <path>: <reason>".
//
// With the reuse switched on (ParsedTextReuse), the record of each path's last text is kept and
// copied when the same text comes again. Start-up parses each asset once and leaves it off; a
// process that loads the same assets over and over with one of them changed (the static data's
// fuzz target) parses only the changed one.
namespace ParsedTextReuse {
void SetEnabled(bool on);
bool Enabled();
}  // namespace ParsedTextReuse

template <typename T>
T ParseTextAsset(const TextSource& source, const std::string& path) {
  std::optional<std::string> text = source ? source(path) : std::nullopt;
  if (!text) eng::Log::Fatal("Static data missing: " + path);
  struct Kept {
    std::string text;
    T record;
  };
  static thread_local std::map<std::string, Kept, std::less<>> kept;  // one per record type
  const bool reuse = ParsedTextReuse::Enabled();
  if (reuse)
    if (auto it = kept.find(path); it != kept.end() && it->second.text == *text) return it->second.record;
  T out{};
  std::string error;
  if (!eng::JsonTryReadText(*text, out, &error)) eng::Log::Fatal("Static data broken: " + path + ": " + error);
  if (reuse) kept.insert_or_assign(path, Kept{std::move(*text), out});
  return out;
}

// Loads a data asset ("Data/GameData") through the engine's resources, as a record shared by
// everyone who reads it (the resources keep one per path).
// Missing or broken content stops start-up (see ParseTextAsset).
template <typename T>
std::shared_ptr<T> LoadDataAsset(const std::string& path) {
  std::shared_ptr<T> asset = eng::Resources::Load<T>(path);
  if (!asset) eng::Log::Fatal("Static data missing or broken: " + path);
  return asset;
}

// Object pools asked for by the data's initialisation (template name, number of objects).
// By default they go to Core::CreatePool; tests may route them elsewhere. Empty template names
// are skipped: a record without a model has nothing to pool.
namespace DataPools {
using Maker = std::function<void(const std::string& templateName, int number)>;
void Make(const std::string& templateName, int number);
// Replaces the destination of pool requests (an empty maker restores Core::CreatePool).
void SetMaker(Maker maker);
}  // namespace DataPools

}  // namespace Kelvane
