/*
 * Routes each load through LoadMainAB, which puts the bundle and its listed dependencies into
 * abDic; only after it succeeds do LoadRes and LoadRoutine index that map with at(). Deliver then
 * turns the asset found into a Res, instantiating templates. Unload and ClearAb empty the same
 * map, and after ClearAb the next load reads the manifest again. Awake must have set mainAbPath
 * before the first load.
 */
#include "bridge/AbManager.h"

#include "platform/resources/Resources.h"

void AbManager::Awake() { mainAbPath = eng::Resources::StreamingAssetsPath() + "/"; }

std::shared_ptr<eng::AssetBundle> AbManager::LoadBundleFile(const std::string& name) {
  if (!eng::IsSafeAssetName(name)) {
    eng::Log::Error("AbManager: refused bundle name \"" + eng::PrintableForLog(name) + "\"");
    return nullptr;
  }
  std::string why;
  std::shared_ptr<eng::AssetBundle> bundle = eng::AssetBundle::LoadFromFile(mainAbPath + name, &why);
  if (!bundle) eng::Log::Error("AbManager: cannot load bundle \"" + eng::PrintableForLog(name) + "\": " + why);
  else eng::Log::Info("AbManager: loaded bundle \"" + eng::PrintableForLog(name) + "\"");
  return bundle;
}

bool AbManager::LoadMainAB(const std::string& abName) {
  if (!mainAb) {
    std::shared_ptr<eng::AssetBundle> main = LoadBundleFile(MainAbName);
    if (!main) return false;
    std::shared_ptr<const eng::BundleAsset> asset = main->LoadAsset(kManifestAssetName, eng::BundleAssetType::Manifest);
    std::optional<eng::AssetBundleManifest> manifest;
    if (asset) manifest = eng::AssetBundleManifest::Parse(asset->data);
    if (!manifest) {
      eng::Log::Error(std::string("AbManager: the bundle \"") + MainAbName + "\" holds no manifest");
      main->Unload();
      return false;
    }
    // Both members are set together, and only once the manifest has parsed, so a non-null mainAb
    // guarantees that bundleManifest can be dereferenced below. A failure leaves both empty and
    // the next call starts over.
    mainAb = std::move(main);
    bundleManifest = std::move(manifest);
  }
  for (const std::string& dep : bundleManifest->GetDirectDependencies(abName)) {
    if (abDic.count(dep)) continue;
    // A dependency that fails to load doesn't stop the requested bundle; it stays out of abDic, so
    // the next call for this bundle tries it again. Dependencies are not followed further: if A
    // lists B and B lists C, loading A brings in B but not C.
    if (auto bundle = LoadBundleFile(dep)) abDic.emplace(dep, std::move(bundle));
  }
  if (!abDic.count(abName)) {
    std::shared_ptr<eng::AssetBundle> bundle = LoadBundleFile(abName);
    if (!bundle) return false;
    abDic.emplace(abName, std::move(bundle));
  }
  return true;
}

AbManager::Res AbManager::Deliver(std::shared_ptr<const eng::BundleAsset> asset, const std::string& abName,
                                  const std::string& resName) {
  Res out;
  if (!asset) {
    eng::Log::Warning("AbManager: no asset \"" + eng::PrintableForLog(resName) + "\" in bundle \"" +
                      eng::PrintableForLog(abName) + "\"");
    return out;
  }
  if (asset->type != eng::BundleAssetType::Template) {
    out.asset = std::move(asset);
    return out;
  }
  std::string why;
  out.gameObject = eng::AssetBundle::Instantiate(*asset, &why);
  if (!out.gameObject) eng::Log::Error("AbManager: " + why);
  return out;
}

AbManager::Res AbManager::LoadRes(const std::string& abName, const std::string& resName) {
  return LoadRes(abName, resName, eng::BundleAssetType::Any);
}

AbManager::Res AbManager::LoadRes(const std::string& abName, const std::string& resName, eng::BundleAssetType type) {
  if (!LoadMainAB(abName)) return {};
  return Deliver(abDic.at(abName)->LoadAsset(resName, type), abName, resName);
}

void AbManager::LoadResAsync(const std::string& abName, const std::string& resName, std::function<void(Res)> action) {
  LoadResAsync(abName, resName, eng::BundleAssetType::Any, std::move(action));
}

void AbManager::LoadResAsync(const std::string& abName, const std::string& resName, eng::BundleAssetType type,
                             std::function<void(Res)> action) {
  StartCoroutine(LoadRoutine(eng::Ref<AbManager>(this), abName, resName, type, std::move(action)));
}

// Names and action are taken by value because the routine outlives the call that started it;
// references to the caller's strings could dangle after the wait.
eng::Routine AbManager::LoadRoutine(eng::Ref<AbManager> self, std::string abName, std::string resName,
                                    eng::BundleAssetType type, std::function<void(Res)> action) {
  std::shared_ptr<eng::AssetBundleRequest> request;
  if (self->LoadMainAB(abName)) request = self->abDic.at(abName)->LoadAssetAsync(resName, type);
  std::function<bool()> ready = [request] { return !request || request->isDone(); };
  co_await eng::WaitUntil(ready);  // the next frame at the earliest, also when the load failed
  if (!self) co_return;
  // The result comes from the request, not from a second lookup in abDic, since Unload may have
  // erased the entry during the wait. A null request ends in Deliver's warning and an empty Res.
  Res out = Deliver(request ? request->asset() : nullptr, abName, resName);
  if (action) action(out);
}

// Dependencies loaded along with this bundle stay in abDic.
void AbManager::Unload(const std::string& abName) {
  auto it = abDic.find(abName);
  if (it == abDic.end()) return;
  it->second->Unload();
  abDic.erase(it);
}

void AbManager::ClearAb() {
  for (auto& [name, bundle] : abDic) bundle->Unload();
  abDic.clear();
  if (mainAb) mainAb->Unload();
  mainAb.reset();
  bundleManifest.reset();
}
