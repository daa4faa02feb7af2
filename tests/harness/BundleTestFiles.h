#pragma once
// Writes folder bundles (see platform/resources/AssetBundle.h) for tests.
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Json.h"

namespace kvtest {

struct BundleFile {
  BundleFile(std::string n, std::string t, std::string c, std::string f = {})
      : name(std::move(n)), type(std::move(t)), content(std::move(c)), file(std::move(f)) {}
  std::string name;     // the asset's name
  std::string type;     // "text", "json", "bytes", "template", "manifest"
  std::string content;  // the file's bytes
  std::string file;     // the file name in the folder; empty: the asset's name + ".dat"
};

inline void WriteTextFile(const std::filesystem::path& file, const std::string& content) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

// Writes <folder>/bundle.json and the asset files.
inline void WriteBundleFolder(const std::filesystem::path& folder, const std::vector<BundleFile>& assets) {
  eng::Json entries = eng::Json::array();
  for (const BundleFile& a : assets) {
    const std::string file = a.file.empty() ? a.name + ".dat" : a.file;
    entries.push_back({{"name", a.name}, {"type", a.type}, {"file", file}});
    if (file.find("..") == std::string::npos && file.front() != '/') WriteTextFile(folder / file, a.content);
  }
  WriteTextFile(folder / "bundle.json", eng::Json{{"assets", entries}}.dump());
}

// The manifest bundle's JSON: each bundle with its direct dependencies.
inline std::string ManifestJson(const std::vector<std::pair<std::string, std::vector<std::string>>>& bundles) {
  eng::Json list = eng::Json::array();
  for (const auto& [name, deps] : bundles) list.push_back({{"name", name}, {"dependencies", deps}});
  return eng::Json{{"bundles", list}}.dump();
}

}  // namespace kvtest
