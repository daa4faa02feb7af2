#pragma once
// Asset bundles: named groups of assets delivered together, loaded and unloaded as a whole.
//
// A bundle is either a folder or one archive file.
// - Folder: the folder holds "bundle.json" and the asset files it names:
//     {"assets": [{"name": "intro", "type": "text", "file": "texts/intro.txt"},
//                 {"name": "crate", "type": "template", "file": "crate.json"}]}
//   File names are relative to the folder and may not leave it (no "..", no absolute path, no
//   backslash).
// - Archive: "KVAB", the format version byte 1, the index length as a 32-bit little-endian
//   number, the index (the same JSON, with "offset" and "size" into the data that follow the
//   index instead of "file"), then the data. AssetBundle::Pack writes one from a folder.
// Asset types: "text" (UTF-8 text), "json" (a JSON text, checked when the bundle loads),
// "bytes" (anything), "template" (an object tree, below), "manifest" (the bundle list, below).
// Asset names are unique within a bundle.
//
// Template: a JSON object tree that Instantiate builds as scene objects:
//   {"name": "Crate", "template": "Pickup", "active": true, "tag": "Loot", "layer": 3,
//    "position": [x, y, z], "children": [ ...the same... ]}
// Every key is optional: "template" names a registered template (eng::Templates) to start from,
// else a bare object is made; "name" defaults to the template's or the asset's name.
//
// Manifest: {"bundles": [{"name": "ui", "dependencies": ["fonts", "common"]}, ...]}, every bundle
// with its direct dependencies in load order.
//
// A loaded bundle holds its assets in memory; each asset taken from it is its own copy and stays
// valid after the bundle is unloaded. Loading checks the whole bundle first, so a bundle either
// loads whole or not at all.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class GameObject;

enum class BundleAssetType { Any, Text, Json, Bytes, Template, Manifest };

struct BundleAsset {
  std::string name;
  BundleAssetType type = BundleAssetType::Bytes;
  std::string data;  // the asset's bytes (for a template, its JSON object tree)
};

// The list of bundles with their direct dependencies, in the manifest's order.
class AssetBundleManifest {
 public:
  static std::optional<AssetBundleManifest> Parse(std::string_view json, std::string* error = nullptr);
  std::vector<std::string> GetAllAssetBundles() const;
  // The direct dependencies of a bundle in the listed order; none for a bundle not listed.
  std::vector<std::string> GetDirectDependencies(std::string_view bundle) const;

 private:
  std::vector<std::pair<std::string, std::vector<std::string>>> bundles_;
};

// A load of one asset that is done when it is first polled: a routine that starts it and waits
// for it goes on in the next frame, always the same one (no thread decides when). The request
// keeps what it reads alive, also across an unload of its bundle.
class AssetBundleRequest {
 public:
  AssetBundleRequest(std::shared_ptr<const std::vector<BundleAsset>> assets, std::string name, BundleAssetType type)
      : assets_(std::move(assets)), name_(std::move(name)), type_(type) {}
  bool isDone();
  // The asset once done; nullptr before, or when the bundle had no such asset.
  std::shared_ptr<const BundleAsset> asset() const { return asset_; }

 private:
  std::shared_ptr<const std::vector<BundleAsset>> assets_;
  std::string name_;
  BundleAssetType type_;
  bool done_ = false;
  std::shared_ptr<const BundleAsset> asset_;
};

class AssetBundle {
 public:
  // Largest bundle read (all its assets together).
  static constexpr size_t kMaxBundleBytes = 256u * 1024u * 1024u;

  // Loads the folder or archive at `path`; nullptr with `error` set when it is missing or not a
  // valid bundle.
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, std::string* error = nullptr);
  // Writes the folder bundle at `folder` as an archive at `archivePath`.
  static bool Pack(const std::string& folder, const std::string& archivePath, std::string* error = nullptr);

  const std::string& path() const { return path_; }
  bool loaded() const { return assets_ != nullptr; }
  std::vector<std::string> GetAllAssetNames() const;
  bool Contains(std::string_view name) const;

  // The named asset (of `type` unless Any), or nullptr. Nothing once unloaded.
  std::shared_ptr<const BundleAsset> LoadAsset(std::string_view name, BundleAssetType type = BundleAssetType::Any) const;
  // The same as a request that completes when first polled (a routine polls it in a later frame).
  std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string name, BundleAssetType type = BundleAssetType::Any) const;

  // Drops the bundle's contents; assets already taken stay valid.
  void Unload();

  // Builds a template asset's object tree in the current scene; nullptr (with `error`) when the
  // asset is not a template or its tree is malformed.
  static GameObject* Instantiate(const BundleAsset& asset, std::string* error = nullptr);

 private:
  friend class AssetBundleRequest;
  using Assets = std::vector<BundleAsset>;
  static std::shared_ptr<const BundleAsset> Find(const Assets& assets, std::string_view name, BundleAssetType type);

  std::string path_;
  std::shared_ptr<const Assets> assets_;
};

// "text", "json", ... -> the type; nullopt for an unknown name ("any" is not a stored type).
std::optional<BundleAssetType> BundleAssetTypeFromName(std::string_view name);
const char* BundleAssetTypeName(BundleAssetType type);

}  // namespace eng
