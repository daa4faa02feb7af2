/*
 * Loads a bundle of named assets into memory from a folder or from one archive file, packs a
 * folder into such an archive, and builds game objects from template assets. Both sources go
 * through ReadIndex(), which checks the JSON index and calls back into the source's reader for
 * each entry's bytes. LoadFromFile() hands over a bundle only when every entry passed. The asset
 * list is held by shared pointer, so a bundle can be unloaded while requests still use it.
 * Templates are only parsed at load; their tree is checked just before building.
 */
#include "platform/resources/AssetBundle.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/device/AtomicFile.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Json.h"
#include "platform/resources/Resources.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

constexpr char kMagic[4] = {'K', 'V', 'A', 'B'};
constexpr unsigned char kVersion = 1;
// 4 magic bytes, 1 version byte and a 4-byte index length: 9 in all. The index starts right after,
// and the asset data follows the index.
constexpr size_t kHeaderBytes = sizeof kMagic + 1 + 4;
constexpr const char* kIndexFile = "bundle.json";

// Returns false in every case, so a check can end with `return Fail(...)`. A null `error` means
// the caller doesn't want the reason. Functions that return something other than bool call it for
// the message and then return their own empty value.
bool Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// Reads at most `limit` bytes of a regular file; false when it is missing, unreadable or larger.
bool ReadFile(const fs::path& file, size_t limit, std::string& out, std::string* error) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return Fail(error, "no file " + PrintableForLog(file.string()));
  const auto size = fs::file_size(file, ec);
  // `ec` must be tested with the size: when file_size() fails, the value it returns isn't a real
  // size.
  if (ec || size > limit) return Fail(error, "file too large or unreadable: " + PrintableForLog(file.string()));
  std::ifstream in(file, std::ios::binary);
  out.resize(static_cast<size_t>(size));
  // An empty file skips the read and succeeds with empty `out`. A file that shrank since its size
  // was taken makes read() come up short, which counts as failure.
  if (size > 0 && !in.read(out.data(), static_cast<std::streamsize>(size)))
    return Fail(error, "cannot read " + PrintableForLog(file.string()));
  return true;
}

bool IsVector3(const Json& v) {
  if (!v.is_array() || v.size() != 3) return false;
  for (const Json& c : v)
    if (!c.is_number()) return false;
  return true;
}

// Checks a template's object tree: the types of its keys, and that the templates it starts from
// are registered.
bool CheckTree(const Json& node, int depth, std::string* error) {
  // The root has depth 0, so depths 0 to 64 pass and a node at 65 is refused. This bounds the
  // recursion here, and with it BuildTree(), which walks the same tree afterwards.
  if (depth > 64) return Fail(error, "template tree too deep");
  if (!node.is_object()) return Fail(error, "a template node is not an object");
  for (const auto& [key, value] : node.items()) {
    // Stays true for keys not listed below, so unknown keys are accepted and later ignored by
    // BuildTree().
    bool ok = true;
    if (key == "name" || key == "tag" || key == "template") ok = value.is_string();
    else if (key == "active") ok = value.is_boolean();
    else if (key == "layer") ok = value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() < 32;
    else if (key == "position") ok = IsVector3(value);
    else if (key == "children") ok = value.is_array();
    if (!ok) return Fail(error, "template key \"" + PrintableForLog(key) + "\" has a value of the wrong type");
  }
  // The loop above has already shown that "template" is a string and "children" an array, so the
  // get<std::string>() calls here can't throw on a wrong type.
  if (node.contains("template") && !Templates::Exists(node["template"].get<std::string>()))
    return Fail(error, "unknown template \"" + PrintableForLog(node["template"].get<std::string>()) + "\"");
  if (node.contains("children"))
    for (const Json& child : node["children"])
      if (!CheckTree(child, depth + 1, error)) return false;
  return true;
}

// Checks an asset's bytes against its type. A template's tree is checked when it is
// instantiated, since the templates it starts from may be registered after the bundle loads.
bool CheckContent(const BundleAsset& asset, std::string* error) {
  std::string why;
  // Text and bytes have no form to check and pass as they are.
  switch (asset.type) {
    case BundleAssetType::Json:
    case BundleAssetType::Template:
      if (!JsonParse(asset.data, &why)) return Fail(error, "asset \"" + asset.name + "\" is not JSON: " + why);
      return true;
    case BundleAssetType::Manifest:
      if (!AssetBundleManifest::Parse(asset.data, &why))
        return Fail(error, "asset \"" + asset.name + "\" is not a manifest: " + why);
      return true;
    default:
      return true;
  }
}

// Reads the index: for each entry, `locate` fills the asset's bytes from its "file" or its
// "offset" and "size".
template <class Locate>
bool ReadIndex(std::string_view text, std::vector<BundleAsset>& out, std::string* error, Locate&& locate) {
  std::string why;
  std::optional<Json> index = JsonParse(text, &why);
  if (!index) return Fail(error, "bad index: " + why);
  if (!index->is_object() || !index->contains("assets") || !(*index)["assets"].is_array())
    return Fail(error, "the index has no \"assets\" list");
  std::set<std::string, std::less<>> names;
  size_t total = 0;
  for (const Json& e : (*index)["assets"]) {
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("type") ||
        !e["type"].is_string())
      return Fail(error, "an index entry needs a \"name\" and a \"type\"");
    BundleAsset asset;
    asset.name = e["name"].get<std::string>();
    const std::optional<BundleAssetType> type = BundleAssetTypeFromName(e["type"].get<std::string>());
    if (asset.name.empty() || asset.name.size() > 512) return Fail(error, "an asset name is empty or too long");
    if (!type) return Fail(error, "asset \"" + PrintableForLog(asset.name) + "\" has an unknown type");
    // Names must be unique whatever the type: a text and a JSON asset can't share one.
    if (!names.insert(asset.name).second) return Fail(error, "asset \"" + PrintableForLog(asset.name) + "\" twice");
    asset.type = *type;
    if (!locate(e, asset, error)) return false;
    // The limit applies to the sum over all entries, counted as each one arrives, so a long list
    // of small assets is stopped too.
    total += asset.data.size();
    if (total > AssetBundle::kMaxBundleBytes) return Fail(error, "bundle too large");
    if (!CheckContent(asset, error)) return false;
    out.push_back(std::move(asset));
  }
  return true;
}

bool ReadFolder(const fs::path& folder, std::vector<BundleAsset>& out, std::string* error) {
  std::string index;
  if (!ReadFile(folder / kIndexFile, 16u << 20, index, error)) return false;
  return ReadIndex(index, out, error, [&](const Json& e, BundleAsset& asset, std::string* err) {
    if (!e.contains("file") || !e["file"].is_string()) return Fail(err, "asset \"" + asset.name + "\" has no \"file\"");
    const std::string file = e["file"].get<std::string>();
    // Must come before the path is joined: with an absolute right-hand side, `folder / file` drops
    // the folder altogether.
    if (!IsSafeAssetName(file))
      return Fail(err, "asset \"" + PrintableForLog(asset.name) + "\": file name leaves the bundle: " + PrintableForLog(file));
    return ReadFile(folder / file, AssetBundle::kMaxBundleBytes, asset.data, err);
  });
}

// Starts at the highest byte and shifts down to the lowest, so the result doesn't depend on the
// machine's byte order. Bytes 01 02 00 00 give 0, 0, 2, then 0x0201 = 513.
uint32_t ReadLe32(const char* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

bool ReadArchive(const fs::path& file, std::vector<BundleAsset>& out, std::string* error) {
  std::string bytes;
  // The extra 16 MiB leaves room for the header and index on top of a full load of asset data.
  if (!ReadFile(file, AssetBundle::kMaxBundleBytes + (16u << 20), bytes, error)) return false;
  // The length test comes first: the magic comparison, the version byte, the length field and the
  // subtraction of kHeaderBytes below all rely on at least 9 bytes being there.
  if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return Fail(error, "not a bundle archive");
  if (static_cast<unsigned char>(bytes[4]) != kVersion) return Fail(error, "unknown bundle archive version");
  const uint64_t indexSize = ReadLe32(bytes.data() + 5);
  if (indexSize > bytes.size() - kHeaderBytes) return Fail(error, "truncated bundle archive");
  // Both views point into `bytes`, which lives until ReadIndex() returns; each asset takes its own
  // copy of its part.
  const std::string_view index(bytes.data() + kHeaderBytes, static_cast<size_t>(indexSize));
  const std::string_view data = std::string_view(bytes).substr(kHeaderBytes + static_cast<size_t>(indexSize));
  return ReadIndex(index, out, error, [&](const Json& e, BundleAsset& asset, std::string* err) {
    // Negative or fractional numbers aren't unsigned integers in JSON and are refused here, before
    // get<uint64_t>() could convert them.
    if (!e.contains("offset") || !e["offset"].is_number_unsigned() || !e.contains("size") ||
        !e["size"].is_number_unsigned())
      return Fail(err, "asset \"" + PrintableForLog(asset.name) + "\" has no \"offset\" and \"size\"");
    const uint64_t offset = e["offset"].get<uint64_t>(), size = e["size"].get<uint64_t>();
    // Written as a subtraction because offset + size could wrap around. With 100 bytes of data,
    // offset 90 and size 20 fails since 20 > 10, while offset 100 with size 0 is a valid empty
    // asset.
    if (offset > data.size() || size > data.size() - offset)
      return Fail(err, "asset \"" + PrintableForLog(asset.name) + "\" lies outside the archive");
    asset.data.assign(data.substr(static_cast<size_t>(offset), static_cast<size_t>(size)));
    return true;
  });
}

// Expects a tree that CheckTree() accepted and reads values without testing their types. The
// parent is made before its children, who attach to its transform. Keys that are absent leave the
// object as created. `fallbackName` applies only to nodes without a "template": the asset's name
// for the root, "GameObject" below it.
GameObject* BuildTree(const Json& node, Transform* parent, const std::string& fallbackName) {
  GameObject* go = nullptr;
  if (node.contains("template")) {
    go = Templates::Instantiate(node["template"].get<std::string>(), parent);
  } else {
    go = GameObject::Create(fallbackName, parent);
  }
  if (!go) return nullptr;
  if (node.contains("name")) go->SetName(node["name"].get<std::string>());
  if (node.contains("tag")) go->SetTag(node["tag"].get<std::string>());
  if (node.contains("layer")) go->SetLayer(node["layer"].get<int>());
  if (node.contains("position")) {
    const Json& p = node["position"];
    go->transform()->SetLocalPosition(Vector3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>()));
  }
  if (node.contains("children"))
    for (const Json& child : node["children"]) BuildTree(child, go->transform(), "GameObject");
  // Applied last, once the node's own values are set and its children are attached.
  if (node.contains("active")) go->SetActive(node["active"].get<bool>());
  return go;
}

}  // namespace

// Inverse of BundleAssetTypeName() for types an asset can have. Any is left out on purpose of the
// list: it only serves as a filter in lookups, so an index entry of type "any" is refused. A new
// type must be added both here and in the switch below.
std::optional<BundleAssetType> BundleAssetTypeFromName(std::string_view name) {
  for (BundleAssetType t : {BundleAssetType::Text, BundleAssetType::Json, BundleAssetType::Bytes,
                            BundleAssetType::Template, BundleAssetType::Manifest})
    if (name == BundleAssetTypeName(t)) return t;
  return std::nullopt;
}

const char* BundleAssetTypeName(BundleAssetType type) {
  switch (type) {
    case BundleAssetType::Any: return "any";
    case BundleAssetType::Text: return "text";
    case BundleAssetType::Json: return "json";
    case BundleAssetType::Bytes: return "bytes";
    case BundleAssetType::Template: return "template";
    case BundleAssetType::Manifest: return "manifest";
  }
  // Reached only by a value outside the enum.
  return "?";
}

std::optional<AssetBundleManifest> AssetBundleManifest::Parse(std::string_view json, std::string* error) {
  std::string why;
  std::optional<Json> j = JsonParse(json, &why);
  if (!j) {
    Fail(error, why);
    return std::nullopt;
  }
  if (!j->is_object() || !j->contains("bundles") || !(*j)["bundles"].is_array()) {
    Fail(error, "no \"bundles\" list");
    return std::nullopt;
  }
  AssetBundleManifest m;
  for (const Json& b : (*j)["bundles"]) {
    if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) {
      Fail(error, "a bundle entry has no \"name\"");
      return std::nullopt;
    }
    // Stays empty when the entry has no "dependencies" key, which is allowed.
    std::vector<std::string> deps;
    if (b.contains("dependencies")) {
      if (!b["dependencies"].is_array()) {
        Fail(error, "\"dependencies\" is not a list");
        return std::nullopt;
      }
      for (const Json& d : b["dependencies"]) {
        if (!d.is_string()) {
          Fail(error, "a dependency is not a name");
          return std::nullopt;
        }
        deps.push_back(d.get<std::string>());
      }
    }
    m.bundles_.emplace_back(b["name"].get<std::string>(), std::move(deps));
  }
  return m;
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> out;
  for (const auto& b : bundles_) out.push_back(b.first);
  return out;
}

// The first entry with the name wins if the manifest lists it twice. An unknown bundle and one
// without dependencies both give an empty list.
std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundle) const {
  for (const auto& b : bundles_)
    if (b.first == bundle) return b.second;
  return {};
}

// The lookup happens on the first call, in the caller's thread, and later calls reuse its result.
// The request then lets go of the asset list, so it no longer keeps an unloaded bundle's data in
// memory. A missing asset also counts as done, with a null result.
bool AssetBundleRequest::isDone() {
  if (!done_) {
    if (assets_) asset_ = AssetBundle::Find(*assets_, name_, type_);
    assets_.reset();
    done_ = true;
  }
  return true;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, std::string* error) {
  std::error_code ec;
  auto assets = std::make_shared<Assets>();
  bool ok;
  if (fs::is_directory(path, ec)) ok = ReadFolder(path, *assets, error);
  else if (fs::is_regular_file(path, ec)) ok = ReadArchive(path, *assets, error);
  else ok = Fail(error, "no bundle at " + PrintableForLog(path));
  // The partly filled list is dropped here, so a failed load never yields half a bundle.
  if (!ok) return nullptr;
  auto bundle = std::make_shared<AssetBundle>();
  bundle->path_ = path;
  bundle->assets_ = std::move(assets);
  return bundle;
}

bool AssetBundle::Pack(const std::string& folder, const std::string& archivePath, std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return Fail(error, "no bundle folder at " + PrintableForLog(folder));
  // Loading the folder first puts its index and contents through the same checks as a normal load,
  // so nothing is written for a folder that wouldn't load.
  std::shared_ptr<AssetBundle> bundle = LoadFromFile(folder, error);
  if (!bundle) return false;
  Json entries = Json::array();
  std::string data;
  for (const BundleAsset& a : *bundle->assets_) {
    // The offset is the data's length before this asset is appended: assets of 10 and 5 bytes get
    // offsets 0 and 10. Offsets count from the end of the index, so they don't change with its
    // length.
    entries.push_back({{"name", a.name}, {"type", BundleAssetTypeName(a.type)}, {"offset", data.size()}, {"size", a.data.size()}});
    data += a.data;
  }
  const std::string index = Json{{"assets", entries}}.dump();
  std::string out(kMagic, sizeof kMagic);
  out += static_cast<char>(kVersion);
  const uint32_t n = static_cast<uint32_t>(index.size());
  // Lowest byte first, as ReadLe32() expects.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
  out += index;
  out += data;
  return WriteFileAtomic(archivePath, out, error);
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> out;
  if (assets_)
    for (const BundleAsset& a : *assets_) out.push_back(a.name);
  return out;
}

bool AssetBundle::Contains(std::string_view name) const {
  return assets_ && Find(*assets_, name, BundleAssetType::Any) != nullptr;
}

// Returns a copy of the asset, so the result stays valid after the bundle is unloaded. A name that
// exists with another type gives null, just like a missing name.
std::shared_ptr<const BundleAsset> AssetBundle::Find(const Assets& assets, std::string_view name, BundleAssetType type) {
  for (const BundleAsset& a : assets)
    if (a.name == name && (type == BundleAssetType::Any || a.type == type)) return std::make_shared<BundleAsset>(a);
  return nullptr;
}

std::shared_ptr<const BundleAsset> AssetBundle::LoadAsset(std::string_view name, BundleAssetType type) const {
  return assets_ ? Find(*assets_, name, type) : nullptr;
}

// Does no lookup yet; the request shares the asset list and searches it when first asked whether
// it is done. On an unloaded bundle the list is null and the request ends with no asset.
std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string name, BundleAssetType type) const {
  return std::make_shared<AssetBundleRequest>(assets_, std::move(name), type);
}

// Gives up only this bundle's hold on the list. Assets already handed out are copies, and pending
// requests keep their own reference. Afterwards the bundle acts as if empty: no names, and every
// load returns null.
void AssetBundle::Unload() { assets_.reset(); }

GameObject* AssetBundle::Instantiate(const BundleAsset& asset, std::string* error) {
  if (asset.type != BundleAssetType::Template) {
    Fail(error, "asset \"" + PrintableForLog(asset.name) + "\" is not a template");
    return nullptr;
  }
  std::string why;
  std::optional<Json> tree = JsonParse(asset.data, &why);
  if (!tree) {
    Fail(error, "template \"" + PrintableForLog(asset.name) + "\" is not JSON: " + why);
    return nullptr;
  }
  // Runs before the first object is created, so a malformed tree leaves nothing behind in the
  // world.
  if (!CheckTree(*tree, 0, &why)) {
    Fail(error, "template \"" + PrintableForLog(asset.name) + "\": " + why);
    return nullptr;
  }
  ConstructionScope scope;  // the whole tree wakes together, parent first
  return BuildTree(*tree, nullptr, asset.name);
}

}  // namespace eng
