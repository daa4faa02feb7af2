// libFuzzer target for the text table: arbitrary text is read as the tab-separated table, then
// every language is made current in turn and a few texts are asked for with their placeholders
// filled and as counts (their plural choices read). A key given twice ends in the orderly stop (eng::FatalError); nothing may crash.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/Localization.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::Log::SetEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static eng::Engine* engine = new eng::Engine(eng::EngineConfig{});
  static eng::Ref<Kelvane::Localization> loc =
      eng::GameObject::Create("Localization")->AddComponent<Kelvane::Localization>();
  (void)engine;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    loc->LoadFromText(text);
  } catch (const eng::FatalError&) {
    return 0;
  }
  for (auto lang : Kelvane::Localization::Languages()) {
    loc->SetLanguage(lang);
    int asked = 0;
    for (const auto& [key, cue] : loc->lang()->cues) {
      (void)Kelvane::Localization::Get(key, {"1", "%tag", "two"});
      (void)Kelvane::Localization::GetCount(key, 21);  // a plural choice read from the text
      if (++asked == 4) break;
    }
  }
  return 0;
}
