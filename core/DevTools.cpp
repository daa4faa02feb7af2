/*
 * Developer components for taking layered screenshots, jumping straight into an arena,
 * photographing weapon models, adding effect pivots and finding or swapping fonts. They share
 * little state: the weapon photographer drives the screenshot component beside it, and the arena
 * button sets the match target and hands over to Core's scene loading. Work that needs frames to
 * pass runs in coroutines, so their calls return before the result exists. The pivot and font
 * tools act from Update when a flag is raised and lower it again, giving one run for each request.
 */
#include "core/DevTools.h"

#include <algorithm>

#include "core/Core.h"
#include "data/GameData.h"
#include "match/GameCore.h"
#include "match/PUNConnection.h"
#include "platform/device/Device.h"
#include "platform/render/Camera.h"
#include "platform/render/IRenderer.h"
#include "platform/render/PngArea.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/WorldView.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "profile/PlayerData.h"
#include "profile/QuestsManager.h"
#include "ui/UICore.h"

using namespace Kelvane;

// ---- screenshots ---------------------------------------------------------------------------------

bool RendererScreenshotCamera::SavePicture(const std::string& path, int width, int height, bool alpha) {
  // The callback learns from its last argument whether the background is to be solid colour.
  // Without a callback, the picture is whatever the renderer already holds.
  if (draw_) draw_(renderer_, mask_, clear_ == ClearFlags::SolidColor);
  return eng::SavePngArea(renderer_, path, eng::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)),
                          alpha);
}

SceneScreenshotCamera::SceneScreenshotCamera() = default;
SceneScreenshotCamera::~SceneScreenshotCamera() = default;

// Switching off records just the behaviours that were enabled, and switching on restores exactly
// those, so one the game had disabled stays disabled. A repeated switch-off finds nothing enabled
// and adds no duplicates.
void SceneScreenshotCamera::SetComponentsEnabled(bool on) {
  if (on) {
    for (const eng::Ref<eng::Component>& c : switchedOff_)
      if (c) c->SetEnabled(true);
    switchedOff_.clear();
    return;
  }
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return;
  for (eng::Behaviour* b : cam->gameObject()->GetComponents<eng::Behaviour>()) {
    // The camera itself is left on, since it is still needed for the picture.
    if (b == cam || !b->enabled()) continue;
    b->SetEnabled(false);
    switchedOff_.emplace_back(b);
  }
}

// Draws the scene again into an offscreen renderer of the interface's screen size, then saves the
// width by height area from its corner. The renderer is kept between pictures and resized only
// when the screen size has changed.
bool SceneScreenshotCamera::SavePicture(const std::string& path, int width, int height, bool alpha) {
  eng::Camera* cam = eng::Camera::main();
  if (!cam) {
    eng::Log::Error("ScreenshotManager: the scene has no main camera");
    return false;
  }
  eng::UiSystem::SyncScreenSize();
  const eng::Vector2 size = eng::UiScreen::Size();
  // At least one pixel each way, so a screen size of zero does not ask for an empty surface.
  const int w = std::max(1, static_cast<int>(size.x)), h = std::max(1, static_cast<int>(size.y));
  if (!offscreen_) offscreen_ = eng::SdlRenderer::CreateOffscreen(w, h);
  if (!offscreen_) return false;
  if (offscreen_->Width() != w || offscreen_->Height() != h) offscreen_->Resize(w, h);
  eng::IRenderer& r = *offscreen_;
  const bool seeThrough = clear_ == ClearFlags::SolidColor;
  const eng::Color background = cam->backgroundColor;
  r.BeginFrame(seeThrough ? eng::Color(background.r, background.g, background.b, 0) : eng::UiSystem::clearColor());
  // The world is drawn only when the mask has a bit outside the interface's; a mask equal to
  // kInterfaceMask goes straight to the interface pass.
  if (mask_ & ~kInterfaceMask) {
    // Only the objects on the mask's layers are drawn.
    std::vector<eng::Ref<eng::WorldSprite>> left;
    for (eng::WorldSprite* s : eng::GameObject::FindObjectsOfType<eng::WorldSprite>(false)) {
      // A sprite on layer 8 is tested against bit 256 and keeps its state when the mask has it.
      // The `& 31u` keeps the shift within the 32 bits of the mask.
      if (!s->enabled() || (mask_ & (1u << (static_cast<unsigned>(s->gameObject()->layer()) & 31u)))) continue;
      s->SetEnabled(false);
      // Only sprites switched off here are remembered, so those already disabled are not turned on
      // after the drawing.
      left.emplace_back(s);
    }
    if (seeThrough) cam->backgroundColor.a = 0;
    eng::WorldView::Draw(r, cam);
    // The live camera was changed just for this drawing; without this, later frames would keep the
    // zero alpha.
    cam->backgroundColor = background;
    for (const eng::Ref<eng::WorldSprite>& s : left)
      if (s) s->SetEnabled(true);
  }
  if (mask_ & kInterfaceMask) {
    eng::UiSystem::LayoutAll();
    eng::UiSystem::Draw(r);
  }
  r.EndFrame();
  return eng::SavePngArea(r, path, eng::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), alpha);
}

// Refuses empty names, path separators, control characters and ".." anywhere, so "a..b" fails too.
// The cast to unsigned matters: bytes of non-ASCII letters can be negative as plain char and would
// otherwise count as control characters.
bool ScreenshotManager::IsSafeFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return false;
  return name.find("..") == std::string::npos;
}

void ScreenshotManager::Awake() {
  eng::Vector2 size = eng::UiScreen::Size();
  screenWidth = static_cast<int>(size.x);
  screenHeight = static_cast<int>(size.y);
}

void ScreenshotManager::Update() {
  if (eng::Input::GetKeyDown(inGameKey)) Shot();
}

// An explicitly set camera comes first, then MainCamera, then one built for the scene. That last
// one is made once and kept, because it holds the list of switched-off components and the
// offscreen renderer.
std::shared_ptr<IScreenshotCamera> ScreenshotManager::activeCamera() {
  if (camera) return camera;
  if (MainCamera) return MainCamera;
  if (!eng::Camera::main()) return nullptr;
  if (!sceneCamera_) sceneCamera_ = std::make_shared<SceneScreenshotCamera>();
  return sceneCamera_;
}

// Returns before any picture is taken; the size is fixed here or in Awake, the files follow from
// the routine.
void ScreenshotManager::Shot() {
  if (forceScreenSize) {
    eng::Vector2 size = eng::UiScreen::Size();
    screenWidth = static_cast<int>(size.x);
    screenHeight = static_cast<int>(size.y);
  }
  StartCoroutine(shotRoutine());
}

eng::Routine ScreenshotManager::shotRoutine() {
  // The routine belongs to this component and dies with it, so `this` holds across the waits;
  // the camera is kept alive by its own handle.
  if (!eng::Application::isPlaying()) eng::Log::Info("You should be in play mode !");
  std::shared_ptr<IScreenshotCamera> cam = activeCamera();
  if (!cam) {
    eng::Log::Error("ScreenshotManager: there is no camera to take the picture with");
    co_return;
  }
  previousClearFlag = cam->clearFlags();
  previousCullingMask = cam->cullingMask();
  // Copied because the waits below let other code change them: the weapon photographer sets a new
  // prefix for each model, and a running shot must keep its own.
  const std::vector<Layer> shotLayers = layers;
  const std::string shotPrefix = prefix;
  for (const Layer& layer : shotLayers) {
    if (layer.transparent) {
      cam->SetClearFlags(IScreenshotCamera::ClearFlags::SolidColor);
      cam->SetComponentsEnabled(false);
    } else {
      cam->SetClearFlags(previousClearFlag);
      cam->SetCullingMask(previousCullingMask);
      cam->SetComponentsEnabled(true);
    }
    cam->SetCullingMask(layer.mask);
    co_await eng::WaitEndOfFrame();
    // Prefix "weapon07" and a layer named "_icon" give "weapon07_icon.png". Layers with the same
    // name write to the same path, so the later picture replaces the earlier.
    const std::string fileName = shotPrefix + layer.name + ".png";
    if (!IsSafeFileName(fileName)) {
      eng::Log::Error("ScreenshotManager: refused file name " + fileName);
      // Skips this layer only; the loop goes on, and the camera is still restored after it.
      continue;
    }
    const std::string path = eng::Device::DataPath(fileName);
    if (cam->SavePicture(path, screenWidth, screenHeight, layer.transparent)) eng::Log::Info("Saving " + path);
    co_await eng::WaitSeconds(0.01f);
  }
  // Needed even when the last layer was opaque, because its own mask is still set on the camera.
  cam->SetClearFlags(previousClearFlag);
  cam->SetCullingMask(previousCullingMask);
  cam->SetComponentsEnabled(true);
}

// ---- direct arena start ----------------------------------------------------------------------------

void DebugSceneButton::Awake() {
  auto* button = GetComponent<eng::Button>();
  if (!button) {
    eng::Log::Error("DebugSceneButton: no button on " + gameObject()->name());
    return;
  }
  button->onClick.Add([this] { StartArena(); }, this);
}

void DebugSceneButton::StartArena() {
  if (!Core::Instance) {
    eng::Log::Error("DebugSceneButton: the game has not started (no Core)");
    return;
  }
  // Run on Core so that the routine survives the scene change.
  Core::Instance->StartCoroutine(startRoutine(worldId, arenaIndex));
}

// Works only on its parameters and static state, so the button may vanish with its scene while
// this runs on Core.
eng::Routine DebugSceneButton::startRoutine(int worldId, int arenaIndex) {
  // Both values must be -1 to get the defaults; world -1 with arena 2 goes to the lookup below as
  // it stands.
  if (worldId == -1 && arenaIndex == -1) {
    worldId = kDefaultWorld;
    arenaIndex = kDefaultArena;
    // The default start also asks the arena map for its second layout; the arena map is not
    // part of this build yet.
  }
  const WorldData* world =
      Core::GameData ? Core::GameData->Worlds.GetWorld(Core::Player.CurrentLeagueIndex(), worldId) : nullptr;
  // The negative test comes before the index is cast to size_t, where -1 would turn into a huge
  // number.
  if (!world || arenaIndex < 0 || arenaIndex >= static_cast<int>(world->arenas.size())) {
    eng::Log::Error("DebugSceneButton: there is no arena " + std::to_string(arenaIndex) + " in world " +
                    std::to_string(worldId));
    co_return;
  }
  GameCore::TargetGameMode = GameMode::Arena;
  GameCore::CurrentArenaData = world->arenas[static_cast<size_t>(arenaIndex)];
  if (Core::UI) Core::UI->SetState(UIState::Loading);
  eng::Log::Info("Connected waitAndStartGame");
  co_await eng::WaitSeconds(0.5f);
  if (Core::Quests) Core::Quests->ResetOneGameQuests();
  // Arena mode was set above, so this overload asks the loader for the arena's level. The room is
  // joined only once that scene is up.
  Core::LoadGameScene([] {
    if (Core::UI) Core::UI->SetState(UIState::ConnectingToGame);
    if (Core::Connection) Core::Connection->JoinRoom();
  });
}

// ---- weapon photographs ------------------------------------------------------------------------------

void WeaponsPhotographer::Start() { StartCoroutine(photograph()); }

eng::Routine WeaponsPhotographer::photograph() {
  // Hosted by this component: `this` stays valid while the routine runs.
  const std::vector<eng::Ref<eng::GameObject>> models = weapons;
  for (const eng::Ref<eng::GameObject>& model : models) {
    // Shot only starts a routine, so this second also keeps the previous model visible while its
    // layers are being captured.
    co_await eng::WaitSeconds(1.0f);
    for (const auto& w : models)
      if (w) w->SetActive(false);
    if (!model) continue;
    model->SetActive(true);
    co_await eng::WaitFrames(2);
    if (!model) continue;
    const std::string& name = model->name();
    if (name.size() < 2) {
      eng::Log::Error("WeaponsPhotographer: the model name " + name + " does not start with its number");
      continue;
    }
    auto* shots = GetComponent<ScreenshotManager>();
    if (!shots) {
      eng::Log::Error("WeaponsPhotographer: no ScreenshotManager on " + gameObject()->name());
      co_return;
    }
    // The first two characters become the number: "07_Rifle" gives the prefix "weapon07". Only the
    // length is checked, so the name must really start with two digits.
    shots->SetPrefix("weapon" + name.substr(0, 2));
    shots->Shot();
  }
}

// ---- weapon-effect pivots ----------------------------------------------------------------------------

namespace {

// The childless "Dummy Prop Right" objects of a tree, its root included.
std::vector<eng::GameObject*> pivotlessTargets(eng::GameObject& root) {
  // A target that has received its pivot has a child and drops out of this search, so running the
  // tool again does not add a second one.
  std::vector<eng::GameObject*> out;
  root.ForEachInTree([&](eng::GameObject* go) {
    if (go->name() == WeaponsPivotInsert::kTargetName && go->children().empty()) out.push_back(go);
  });
  return out;
}

// A new instance of the pivot template under `target`, at its origin, unrotated and at unit
// scale (a pivot of scale zero would shrink every effect placed under it to nothing).
bool placePivot(const std::string& pivotTemplate, eng::GameObject* target) {
  eng::GameObject* pivot = eng::Templates::Instantiate(pivotTemplate, target->transform());
  if (!pivot) return false;
  eng::Transform* t = pivot->transform();
  t->SetLocalPosition(eng::Vector3::zero());
  t->SetLocalRotation(eng::Quaternion::identity());
  t->SetLocalScale(eng::Vector3::one());
  return true;
}

// Whether the template builds an object that still needs a pivot (built inactive, so that
// nothing in it wakes, and thrown away).
bool templateNeedsPivot(const std::string& name) {
  eng::GameObject* holder = eng::GameObject::Create("WeaponsPivotInsert probe");
  holder->SetActive(false);
  eng::GameObject* probe = eng::Templates::Instantiate(name, holder->transform());
  // Read before the holder is destroyed, since the probe is its child and goes with it. A template
  // that builds nothing counts as needing no pivot.
  const bool needs = probe && !pivotlessTargets(*probe).empty();
  eng::Object::DestroyImmediate(holder);
  return needs;
}

}  // namespace

void WeaponsPivotInsert::Update() {
  if (!go) return;
  // Lowered before the work, so one raised flag gives one insertion even if Insert returns early.
  go = false;
  Insert();
}

// Returns the scene objects that got a pivot plus the templates changed: three objects and two
// templates give 5. A template counts once, however many targets it holds.
int WeaponsPivotInsert::Insert() {
  if (insertObject.empty() || !eng::Templates::Exists(insertObject)) {
    eng::Log::Error("WeaponsPivotInsert: there is no template \"" + insertObject + "\" to insert");
    return 0;
  }
  int done = 0;
  // The objects of the loaded scenes.
  std::vector<eng::GameObject*> targets;
  // Targets are gathered before any pivot is placed, because placing adds children to the trees
  // being walked.
  for (eng::GameObject* root : eng::AllRootObjects())
    for (eng::GameObject* t : pivotlessTargets(*root)) targets.push_back(t);
  for (eng::GameObject* t : targets)
    if (placePivot(insertObject, t)) {
      eng::Log::Info("WeaponsPivotInsert: pivot added under " + t->Path());
      ++done;
    }
  // The templates: every later instance gets its pivot as it is built.
  for (const std::string& name : eng::Templates::Names()) {
    // The pivot template is left out, as a builder that instantiates itself would never end.
    if (name == insertObject || !templateNeedsPivot(name)) continue;
    eng::Templates::Builder build = eng::Templates::Find(name);
    // The old builder is captured by value because the new one replaces it under the same name. It
    // runs first, so its targets exist when the pivots are placed.
    eng::Templates::Register(name, [build, pivot = insertObject](eng::GameObject& root) {
      build(root);
      for (eng::GameObject* t : pivotlessTargets(root)) placePivot(pivot, t);
    });
    eng::Log::Info("WeaponsPivotInsert: pivot added to the template " + name);
    ++done;
  }
  return done;
}

// ---- fonts -----------------------------------------------------------------------------------------------

std::vector<eng::Text*> FontFinder::TextsWithFont(const std::string& fontName) {
  std::vector<eng::Text*> out;
  for (eng::Text* t : eng::GameObject::FindObjectsOfType<eng::Text>(true))
    if (t->font == fontName) out.push_back(t);
  return out;
}

void FontFinder::Update() {
  if (!check && !replace) return;
  check = false;
  // With replace raised but no new font, the error is logged and the matches are still listed, but
  // no text is altered.
  const bool swap = replace && !newFont.empty();
  if (replace && newFont.empty()) eng::Log::Error("FontFinder: no new font to give the texts");
  // The list is complete before the first font is swapped, so the changes cannot affect which
  // texts are found.
  for (eng::Text* t : TextsWithFont(font)) {
    eng::Log::Info(t->gameObject()->name());
    if (swap) t->font = newFont;
  }
  replace = false;
}
