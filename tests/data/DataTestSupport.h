#pragma once
// Small helpers for the static-data tests: text assets from memory or from the shipped assets,
// and a recorder for the pool requests the data make.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/DataAssets.h"

namespace Kelvane::datatest {

// Text assets held in memory by resource path ("Data/Levels").
inline TextSource MemoryText(std::map<std::string, std::string> files) {
  return [files = std::move(files)](const std::string& path) -> std::optional<std::string> {
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  };
}

// The shipped assets of the repository ("Data/Levels" -> assets/Data/Levels.json).
inline TextSource ShippedText() {
  return [](const std::string& path) -> std::optional<std::string> {
    std::ifstream in(std::string(KV_SOURCE_DIR) + "/assets/" + path + ".json", std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
  };
}

// Records pool requests while it lives.
class PoolRecorder {
 public:
  PoolRecorder() {
    DataPools::SetMaker([this](const std::string& name, int n) { requests.emplace_back(name, n); });
  }
  ~PoolRecorder() { DataPools::SetMaker({}); }
  PoolRecorder(const PoolRecorder&) = delete;
  PoolRecorder& operator=(const PoolRecorder&) = delete;

  int CountFor(const std::string& name) const {
    int n = 0;
    for (const auto& r : requests)
      if (r.first == name) ++n;
    return n;
  }
  std::vector<std::pair<std::string, int>> requests;
};

}  // namespace Kelvane::datatest
