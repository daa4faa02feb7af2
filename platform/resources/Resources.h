#pragma once
// Assets by path under one root folder (default: "assets" beside the executable).
//
// Paths are relative, use '/', and name assets without their file extension, as the game's code
// and data refer to them: "Data/Levels", "Localizations/localization", sprite "UI/coin". A path
// that is absolute, contains a ".." component or a NUL byte is refused with an error line.
//
// - Text assets: LoadText("Data/Levels") reads <root>/Data/Levels.json, else .txt, else .tsv,
//   else the exact path. A leading UTF-8 byte order mark is dropped.
// - Data assets: Load<T>("Data/GameData") reads <root>/Data/GameData.json into a record T
//   (from_json, i.e. a KV_JSON record: absent keys keep their defaults, 64-bit integers stay
//   exact). Each (path, type) is read once and shared; ClearCache forgets them.
// - Sprites and audio clips are looked up by name and cached; a missing one is a placeholder.
//
// All functions are thread-safe.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/engine/Json.h"

namespace eng {

struct Sprite {
  std::string name;
  std::string file;  // the PNG file; empty for a placeholder
  int width = 64;    // pixels, from the PNG header
  int height = 64;
  bool placeholder = true;  // no usable image: drawn as a plain box of 64 x 64
};

struct AudioClipAsset {
  std::string name;
  std::string file;  // the .wav or .ogg file; empty for a placeholder
  bool placeholder = true;  // no file here (the sound table or a generated tone stands in)
};

// True when `name` is a plain relative asset name ("a/b_c-1" style): not empty, at most 512
// bytes, no leading '/', no empty, "." or ".." part, no backslash or control character.
// Sprite and sound names that fail it always give a placeholder.
bool IsSafeAssetName(std::string_view name);
// A stable 32-bit hash of a name (FNV-1a), for looks and tones that depend only on the name.
uint32_t AssetNameHash(std::string_view name);

class Resources {
 public:
  // Uses `path` as the asset root from now on and clears the caches.
  static void SetRoot(const std::string& path);
  static std::string Root();
  // "<folder of the executable>/assets" when that folder exists, else "./assets".
  static std::string FindDefaultRoot();
  // The folder of the asset bundles: <root>/StreamingAssets.
  static std::string StreamingAssetsPath();

  static bool IsValidPath(std::string_view path);
  // The file a text asset resolves to (see above), or nullopt when there is none.
  static std::optional<std::string> FindTextFile(std::string_view path);
  // Missing asset: nullopt and the error line "Resource not found: <path>".
  static std::optional<std::string> LoadText(std::string_view path);
  // A text asset parsed as JSON; nullopt (with an error line) when missing or malformed.
  static std::optional<Json> LoadJson(std::string_view path);

  // The data asset at <root>/<path>.json as a T; nullptr with an error line when the file is
  // missing ("Resource not found: <path>"), is not JSON, or has a value of the wrong type (the
  // line names the path and the key). Failures are not cached.
  template <class T>
  static std::shared_ptr<T> Load(std::string_view path);

  // <root>/Sprites/<name>.png with its size read from the PNG header, or a placeholder.
  // The reference stays valid for the life of the program, also across ClearCache.
  static const Sprite& GetSprite(std::string_view name);
  // <root>/Audio/<name>.wav, else .ogg, or a placeholder (quietly: the sound layer reports the
  // names it has nothing for). Valid for the life of the program.
  static const AudioClipAsset& GetAudioClip(std::string_view name);

  // Files that installed Debian packages provide (the recordings named by the sound table):
  // folders searched in order, "/usr/share" unless set. Setting an empty list restores it.
  static void SetPackageFolders(std::vector<std::string> folders);
  static std::vector<std::string> PackageFolders();
  // <folder>/<relative> for the first package folder where it is a regular file; nullopt when
  // there is none or `relative` is not a plain relative name (IsSafeAssetName).
  static std::optional<std::string> FindPackageFile(std::string_view relative);

  static void ClearCache();

  // Width and height from a PNG file's header; false when it is not a PNG.
  static bool ReadPngSize(const std::string& file, int* width, int* height);

 private:
  static std::shared_ptr<void> CacheGet(const std::string& path, std::type_index type);
  // Stores `obj` unless another thread stored one first; returns the stored one.
  static std::shared_ptr<void> CachePut(const std::string& path, std::type_index type,
                                        std::shared_ptr<void> obj);
  static std::optional<Json> LoadDataJson(std::string_view path);
  static void ReportReadError(std::string_view path, const std::string& error);
};

template <class T>
std::shared_ptr<T> Resources::Load(std::string_view path) {
  const std::string key(path);
  if (auto hit = CacheGet(key, std::type_index(typeid(T)))) return std::static_pointer_cast<T>(hit);
  std::optional<Json> json = LoadDataJson(path);
  if (!json) return nullptr;
  auto obj = std::make_shared<T>();
  std::string error;
  if (!JsonTryRead(*json, *obj, &error)) {
    ReportReadError(path, error);
    return nullptr;
  }
  return std::static_pointer_cast<T>(CachePut(key, std::type_index(typeid(T)), std::move(obj)));
}

// A table made from one text asset of the current root (the picture and sound tables): made on
// first use and again after the root changed or Forget. `make` gets the asset's text, or nullopt
// when the asset does not exist (then the table is usually empty); it runs under the table's lock.
template <class T>
class RootTextTable {
 public:
  using Maker = std::shared_ptr<const T> (*)(const std::optional<std::string>& text);
  RootTextTable(const char* path, Maker make) : path_(path), make_(make) {}

  std::shared_ptr<const T> Get() {
    std::string root = Resources::Root();
    std::lock_guard lock(mu_);
    if (table_ && root == root_) return table_;
    root_ = std::move(root);
    std::optional<std::string> text;
    if (Resources::FindTextFile(path_)) text = Resources::LoadText(path_);
    table_ = make_(text);
    return table_;
  }
  void Forget() {
    std::lock_guard lock(mu_);
    table_.reset();
  }

 private:
  const char* path_;
  Maker make_;
  std::mutex mu_;
  std::string root_;
  std::shared_ptr<const T> table_;
};

}  // namespace eng
