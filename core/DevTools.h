#pragma once
// Tools for the makers of the game's content; none is on a player's path. They are put on
// scene objects by hand and are called only by the engine's callbacks:
// - ScreenshotManager: layered screenshots (one PNG per layer) of the main camera;
// - DebugSceneButton: a button that starts an arena match directly;
// - WeaponsPhotographer: one screenshot of each weapon model of the scene;
// - WeaponsPivotInsert: puts the weapon-effect pivot into weapon models that lack one;
// - FontFinder: lists (and swaps) the font of the texts that use a given font;
// - TestCompression: an empty placeholder.
// These stand outside the game's namespace, as the tools of the content makers always have.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Graphic.h"

namespace eng {
class IRenderer;
class SdlRenderer;
}

// The camera the screenshot tool works on: how it clears, which layers it draws, the other
// components on its object (effects), and the picture of what it shows.
class IScreenshotCamera {
 public:
  enum class ClearFlags : int { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
  virtual ~IScreenshotCamera() = default;
  virtual ClearFlags clearFlags() const = 0;
  virtual void SetClearFlags(ClearFlags flags) = 0;
  virtual uint32_t cullingMask() const = 0;
  virtual void SetCullingMask(uint32_t mask) = 0;
  // Enables or disables every component on the camera's object.
  virtual void SetComponentsEnabled(bool on) = 0;
  // Writes the screen area (0, 0, width, height) to `path` as PNG, with an alpha channel when
  // `alpha` is set. False (with an error line) when it cannot.
  virtual bool SavePicture(const std::string& path, int width, int height, bool alpha) = 0;
};

// A screenshot camera drawn by a renderer (the offscreen SDL renderer, or the window's):
// `draw` renders one frame with the camera's state; the picture is the part (0, 0, width,
// height) of the renderer's last frame, counted from its bottom-left corner.
class RendererScreenshotCamera : public IScreenshotCamera {
 public:
  using DrawFn = std::function<void(eng::IRenderer&, uint32_t cullingMask, bool solidClear)>;
  RendererScreenshotCamera(eng::IRenderer& renderer, DrawFn draw) : renderer_(renderer), draw_(std::move(draw)) {}
  ClearFlags clearFlags() const override { return clear_; }
  void SetClearFlags(ClearFlags flags) override { clear_ = flags; }
  uint32_t cullingMask() const override { return mask_; }
  void SetCullingMask(uint32_t mask) override { mask_ = mask; }
  void SetComponentsEnabled(bool on) override { componentsEnabled_ = on; }
  bool componentsEnabled() const { return componentsEnabled_; }
  bool SavePicture(const std::string& path, int width, int height, bool alpha) override;

 private:
  eng::IRenderer& renderer_;
  DrawFn draw_;
  ClearFlags clear_ = ClearFlags::Skybox;
  uint32_t mask_ = 0xFFFFFFFFu;
  bool componentsEnabled_ = true;
};

// The scene's own camera (eng::Camera::main() at the time of the picture) drawn into an
// offscreen picture of the screen's size: the world objects whose layer is in the culling mask,
// then the interface when the mask holds kInterfaceMask. A solid clear (the transparent layers)
// leaves the background see-through; otherwise the camera paints its background colour.
// Turning "every component" off leaves the Camera itself drawing.
class SceneScreenshotCamera : public IScreenshotCamera {
 public:
  // The interface's bit of a culling mask (world objects use the layers below it).
  static constexpr uint32_t kInterfaceMask = 1u << 31;

  SceneScreenshotCamera();
  ~SceneScreenshotCamera() override;
  ClearFlags clearFlags() const override { return clear_; }
  void SetClearFlags(ClearFlags flags) override { clear_ = flags; }
  uint32_t cullingMask() const override { return mask_; }
  void SetCullingMask(uint32_t mask) override { mask_ = mask; }
  void SetComponentsEnabled(bool on) override;
  bool SavePicture(const std::string& path, int width, int height, bool alpha) override;

 private:
  ClearFlags clear_ = ClearFlags::Skybox;
  uint32_t mask_ = 0xFFFFFFFFu;
  std::unique_ptr<eng::SdlRenderer> offscreen_;
  // The components switched off by SetComponentsEnabled(false), switched on again by true.
  std::vector<eng::Ref<eng::Component>> switchedOff_;
};

class ScreenshotManager : public eng::Behaviour {
 public:
  struct Layer {
    std::string name;           // appended to the file name
    uint32_t mask = 0xFFFFFFFFu;  // the layers the camera draws for this picture
    bool transparent = true;
  };

  // The camera to use when a manager has none of its own (tools and tests may set one);
  // without either, the scene's main camera is used (SceneScreenshotCamera).
  static inline std::shared_ptr<IScreenshotCamera> MainCamera;

  eng::KeyCode inGameKey = eng::KeyCode::A;
  std::vector<Layer> layers;
  int screenWidth = 0, screenHeight = 0;  // the screen size when the component was made
  bool forceScreenSize = false;
  std::string prefix = "Screenshot";
  std::shared_ptr<IScreenshotCamera> camera;
  IScreenshotCamera::ClearFlags previousClearFlag = IScreenshotCamera::ClearFlags::Skybox;
  uint32_t previousCullingMask = 0xFFFFFFFFu;

  // One picture per layer, written to the data directory as <prefix><layer name>.png.
  void Shot();
  void SetPrefix(const std::string& p) { prefix = p; }
  // Whether a file name is a plain name inside the data directory.
  static bool IsSafeFileName(const std::string& name);

 protected:
  void Awake() override;
  void Update() override;

 private:
  eng::Routine shotRoutine();
  // The manager's camera, else MainCamera, else the scene's camera (null without any).
  std::shared_ptr<IScreenshotCamera> activeCamera();
  std::shared_ptr<IScreenshotCamera> sceneCamera_;
};

// Starts an arena match directly: world `worldId`, arena `arenaIndex` of the player's league
// (both -1: world 3, arena 0).
class DebugSceneButton : public eng::Behaviour {
 public:
  int worldId = -1;
  int arenaIndex = -1;

  static constexpr int kDefaultWorld = 3;
  static constexpr int kDefaultArena = 0;

  // What a click does (also reachable without a button).
  void StartArena();

 protected:
  void Awake() override;

 private:
  static eng::Routine startRoutine(int worldId, int arenaIndex);
};

// Photographs each weapon model of `weapons` in turn with the ScreenshotManager on the same
// object: "weapon" + the first two characters of the model's name (its number) as the prefix.
class WeaponsPhotographer : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::GameObject>> weapons;

 protected:
  void Start() override;

 private:
  eng::Routine photograph();
};

// Puts a new instance of the template `insertObject` (the weapon-effect pivot) under every
// childless object named "Dummy Prop Right" (where a weapon model holds its effects): in the
// loaded scenes, and in every registered template that builds such an object, so that each
// later instance carries the pivot. Acts once each time `go` is set (checked every frame).
class WeaponsPivotInsert : public eng::Behaviour {
 public:
  static constexpr const char* kTargetName = "Dummy Prop Right";
  std::string insertObject;
  bool go = false;

  // Does the work at once; returns how many pivots were placed in the scenes plus how many
  // templates were changed.
  int Insert();

 protected:
  void Update() override;
};

// Logs the name of each text object (in the loaded scenes, hidden ones included) whose font is
// `font`; with `replace` it also gives those texts `newFont`. Acts in the frame after `check`
// or `replace` is set and clears both.
class FontFinder : public eng::Behaviour {
 public:
  std::string font = eng::Text::kDefaultFont;
  std::string newFont;
  bool check = false;
  bool replace = false;

  // The texts of the loaded scenes that use `fontName`.
  static std::vector<eng::Text*> TextsWithFont(const std::string& fontName);

 protected:
  void Update() override;
};

// An empty placeholder kept for the scenes that carry it.
class TestCompression : public eng::Behaviour {};
