// What sprite pictures cost a lobby-like frame: a money bar, a grid of twelve weapon cells on
// quality plates, chest and key icons, five quest rows and a row of buttons, drawn offscreen at
// 540 x 960 with every sprite as its emoji picture, against the same frame with every sprite a
// generated placeholder. Both run warm (textures made before timing). Goal: pictures cost no
// more than 10 % more frame time. Run from the repository root (scripts/bench does), where the
// assets are found as ./assets.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/render/SdlRenderer.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Emoji.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiSystem.h"

namespace {

using eng::Color;
using eng::GameObject;
using eng::Vector2;

struct Lobby {
  eng::Engine engine;
  std::unique_ptr<eng::SdlRenderer> renderer;
  GameObject* canvas = nullptr;
  // Placeholders: every sprite name gets a prefix the picture table does not know.
  explicit Lobby(bool placeholders) : prefix_(placeholders ? "bench_placeholder/" : "") {
    eng::Log::SetEcho(false);
    eng::Resources::SetRoot(eng::Resources::FindDefaultRoot());
    eng::Input::SetScreenSize(540, 960);
    eng::EventSystem::Reset();
    eng::UiSystem::SetRenderer(nullptr);
    eng::UiSystem::Install();
    renderer = eng::SdlRenderer::CreateOffscreen(540, 960);
    Build();
  }
  ~Lobby() {
    eng::UiSystem::Uninstall();
    eng::EventSystem::Reset();
  }

  void Frame() {
    renderer->BeginFrame(Color(0.08f, 0.1f, 0.16f, 1));
    eng::UiSystem::LayoutAll();
    eng::UiSystem::Draw(*renderer);
    renderer->EndFrame();
  }

 private:
  GameObject* Node(const char* name, GameObject* parent, Vector2 size, Vector2 pos) {
    GameObject* go = eng::CreateUiObject(name, parent, size);
    eng::RectTransform::Of(go)->SetAnchoredPosition(pos);
    return go;
  }
  void Picture(GameObject* parent, const std::string& sprite, Vector2 size, Vector2 pos) {
    auto* img = Node("Icon", parent, size, pos)->AddComponent<eng::Image>();
    img->sprite = prefix_ + sprite;
    img->preserveAspect = true;
  }
  void Label(GameObject* parent, const std::string& text, Vector2 size, Vector2 pos, int fontSize) {
    auto* t = Node("Label", parent, size, pos)->AddComponent<eng::Text>();
    t->SetText(text);
    t->fontSize = static_cast<float>(fontSize);
    t->color = Color::white();
    t->alignment = eng::TextAnchor::MiddleLeft;
  }
  void Panel(GameObject* parent, Vector2 size, Vector2 pos, Color c) {
    Node("Panel", parent, size, pos)->AddComponent<eng::Image>()->color = c;
  }

  void Build() {
    canvas = eng::CreateUiObject("Canvas", nullptr);
    canvas->AddComponent<eng::Canvas>();
    // Money bar.
    Panel(canvas, {540, 80}, {0, 440}, Color(0.13f, 0.17f, 0.27f, 1));
    const char* money[] = {"coin_small", "gem_small", "energy_bolt", "key_silver", "key_gold"};
    for (int i = 0; i < 5; ++i) {
      float x = -220.0f + 105.0f * static_cast<float>(i);
      Picture(canvas, money[i], {44, 44}, {x, 440});
      Label(canvas, std::to_string(1200 + 37 * i), {60, 40}, {x + 50, 440}, 22);
    }
    // Weapon cells on quality plates.
    const char* weapons[] = {"weapon_icon_1",  "weapon_icon_2",  "weapon_icon_24", "weapon_icon_3",
                             "weapon_icon_5",  "weapon_icon_7",  "weapon_icon_8",  "weapon_icon_30",
                             "weapon_icon_12", "weapon_icon_14", "weapon_icon_18", "weapon_icon_20"};
    for (int i = 0; i < 12; ++i) {
      Vector2 pos{-195.0f + 130.0f * static_cast<float>(i % 4), 300.0f - 130.0f * static_cast<float>(i / 4)};
      Picture(canvas, "quality_bg_" + std::to_string(i % 5 + 1), {116, 116}, pos);
      Picture(canvas, weapons[i], {88, 88}, pos);
    }
    // Chests.
    const char* chests[] = {"chest_closed", "chest_opened", "chest_silver", "chest_gold"};
    for (int i = 0; i < 4; ++i) Picture(canvas, chests[i], {96, 96}, {-195.0f + 130.0f * static_cast<float>(i), -110});
    // Quest rows.
    const char* quests[] = {"quest_icon_throws", "quest_icon_kills", "quest_icon_run", "quest_icon_bullseye",
                            "quest_icon_earn_coins"};
    for (int i = 0; i < 5; ++i) {
      float y = -190.0f - 52.0f * static_cast<float>(i);
      Panel(canvas, {500, 46}, {0, y}, Color(0.18f, 0.22f, 0.34f, 1));
      Picture(canvas, quests[i], {40, 40}, {-225, y});
      Label(canvas, "Daily quest " + std::to_string(i + 1), {300, 40}, {-40, y}, 20);
      Picture(canvas, "coin_small", {32, 32}, {210, y});
    }
    // Buttons.
    const char* buttons[] = {"btn_shop", "btn_skins", "btn_play", "btn_quests", "btn_settings"};
    for (int i = 0; i < 5; ++i) {
      Vector2 pos{-216.0f + 108.0f * static_cast<float>(i), -440};
      Panel(canvas, {96, 72}, pos, Color(0.26f, 0.46f, 0.82f, 1));
      Picture(canvas, buttons[i], {56, 56}, pos);
    }
  }

  std::string prefix_;
};

void LobbyFrame(benchmark::State& state, bool placeholders) {
  if (!placeholders && !eng::EmojiFont::Available()) {
    state.SkipWithError("colour emoji font not installed");
    return;
  }
  Lobby lobby(placeholders);
  if (!lobby.renderer) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  for (int i = 0; i < 3; ++i) lobby.Frame();  // textures made
  for (auto _ : state) lobby.Frame();
  state.counters["pictures"] = static_cast<double>(lobby.renderer->CachedPictureCount());
}

void BM_LobbyFramePictures(benchmark::State& state) { LobbyFrame(state, false); }
void BM_LobbyFramePlaceholders(benchmark::State& state) { LobbyFrame(state, true); }
BENCHMARK(BM_LobbyFramePictures)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LobbyFramePlaceholders)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
