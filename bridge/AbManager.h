#pragma once
// The asset-bundle loader: loads bundles (format: platform/resources/AssetBundle.h) from the
// streaming-assets folder on demand, each bundle once, with the direct dependencies that the
// manifest lists for it, and hands out their assets. Templates come back instantiated.
//
// The manifest lives in the bundle named "Android" (MainAbName) as the asset
// "AssetBundleManifest"; it is read once, on the first load. Bundle and dependency names are
// relative names inside the folder: a name that would leave it is refused with an error line.
// A bundle that cannot be loaded is logged and not remembered, so a later call tries again;
// the asset it was asked for comes back empty.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bridge/SingletonAutoMono.h"
#include "platform/resources/AssetBundle.h"

class AbManager : public SingletonAutoMono<AbManager> {
 public:
  static constexpr const char* MainAbName = "Android";
  static constexpr const char* kManifestAssetName = "AssetBundleManifest";

  // An asset taken from a bundle: a template's new instance (a borrow for this call; keep a
  // Ref), or any other asset.
  struct Res {
    eng::GameObject* gameObject = nullptr;
    std::shared_ptr<const eng::BundleAsset> asset;
    explicit operator bool() const { return gameObject || asset; }
  };

  std::map<std::string, std::shared_ptr<eng::AssetBundle>> abDic;  // every bundle loaded so far
  std::shared_ptr<eng::AssetBundle> mainAb;                        // the manifest bundle
  std::optional<eng::AssetBundleManifest> bundleManifest;
  std::string mainAbPath;  // the streaming-assets folder followed by "/"

  // Makes sure the bundle and its direct dependencies are loaded; false (logged) when the
  // bundle itself could not be.
  bool LoadMainAB(const std::string& abName);

  Res LoadRes(const std::string& abName, const std::string& resName);
  Res LoadRes(const std::string& abName, const std::string& resName, eng::BundleAssetType type);
  // T = eng::GameObject: a template's new instance; T = eng::BundleAsset: any other asset.
  template <class T>
  auto LoadRes(const std::string& abName, const std::string& resName);

  // The same load as a routine of this manager: the bundle loads at once, the asset is taken in
  // the next frame and `action` runs then with the result (empty when it failed); never inside
  // the call. The action is dropped when the manager is destroyed first.
  void LoadResAsync(const std::string& abName, const std::string& resName, std::function<void(Res)> action);
  void LoadResAsync(const std::string& abName, const std::string& resName, eng::BundleAssetType type,
                    std::function<void(Res)> action);
  template <class T, class F>
  void LoadResAsync(const std::string& abName, const std::string& resName, F action);

  // Unloads a loaded bundle (assets already taken stay valid) and forgets it.
  void Unload(const std::string& abName);
  // Unloads every bundle, the manifest bundle included, and forgets the manifest.
  void ClearAb();

 protected:
  void Awake() override;

 private:
  template <class T>
  struct Typed;
  std::shared_ptr<eng::AssetBundle> LoadBundleFile(const std::string& name);
  static Res Deliver(std::shared_ptr<const eng::BundleAsset> asset, const std::string& abName,
                     const std::string& resName);
  static eng::Routine LoadRoutine(eng::Ref<AbManager> self, std::string abName, std::string resName,
                                  eng::BundleAssetType type, std::function<void(Res)> action);
};

template <>
struct AbManager::Typed<eng::GameObject> {
  static constexpr eng::BundleAssetType type = eng::BundleAssetType::Template;
  static eng::GameObject* From(const Res& r) { return r.gameObject; }
};
template <>
struct AbManager::Typed<eng::BundleAsset> {
  static constexpr eng::BundleAssetType type = eng::BundleAssetType::Any;
  static std::shared_ptr<const eng::BundleAsset> From(const Res& r) { return r.asset; }
};

template <class T>
auto AbManager::LoadRes(const std::string& abName, const std::string& resName) {
  return Typed<T>::From(LoadRes(abName, resName, Typed<T>::type));
}

template <class T, class F>
void AbManager::LoadResAsync(const std::string& abName, const std::string& resName, F action) {
  LoadResAsync(abName, resName, Typed<T>::type, [action = std::move(action)](Res r) { action(Typed<T>::From(r)); });
}
