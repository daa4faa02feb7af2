// Local save cost of a realistic player record (200 inventory items, a full quest pack, skins
// and arenas): save = serialise + encipher, load = decipher + parse, and the whole write of the
// file through the worker. Each runs in repetitions; the medians are reported.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/device/Device.h"
#include "platform/engine/Log.h"
#include "profile/PlayerData.h"

namespace {

using Kelvane::PlayerData;

void FillRealistic(PlayerData& p) {
  p.SetDefaults();
  p.Init();
  p.PlayerName = "玩家 4827";
  auto& b = p.NewBalance();
  b.sm = 1'234'567;
  b.hm = 4'321;
  b.k1 = 12;
  b.k2 = 3;
  b.lv = 37;
  b.e = 815;
  b.vv = "1.4.2";
  b.Skins() = {1, 2, 3, 5, 8, 13, 21, 34};
  b.completeAranas() = {101, 102, 103, 104, 105, 201, 202};
  b.Stats().g = 412;
  b.Stats().p = std::vector<std::string>{"com.kelvane.pack.small", "com.kelvane.noads"};
  auto& q = b.QuestsProgress().questsProgress();
  for (int i = 0; i < 10; ++i) q.push_back({100 + i, i * 3, i % 2, 4, 7});
  b.v = 9'876;
  auto& items = *p.Equipment->itemsData;
  for (int i = 1; i <= 200; ++i) items.push_back({i, 1 + i % 40, i % 3, (i * 37) % 400});
  p.Equipment->wep = 1;
  p.Equipment->arm = 3;
  p.Equipment->r1 = 2;
  p.Equipment->r2 = 5;
  p.Equipment->nextiid = 200;
}

PlayerData& Record() {
  static PlayerData* p = [] {
    auto* r = new PlayerData();
    FillRealistic(*r);
    return r;
  }();
  return *p;
}

void BM_SaveSerialiseEncipher(benchmark::State& state) {
  PlayerData& p = Record();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = p.ToSaveText();
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveSerialiseEncipher)->Unit(benchmark::kMillisecond)->Repetitions(9)->DisplayAggregatesOnly(true);

void BM_LoadDecipherParse(benchmark::State& state) {
  const std::string text = Record().ToSaveText();
  for (auto _ : state) {
    PlayerData loaded;
    std::string error;
    if (!PlayerData::ParseSaveText(text, loaded, &error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(loaded.NewBalance().sm);
  }
}
BENCHMARK(BM_LoadDecipherParse)->Unit(benchmark::kMillisecond)->Repetitions(9)->DisplayAggregatesOnly(true);

// Serialise, encipher, then write through the worker (temporary file, flush, rename) and wait.
void BM_SaveToFile(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / ("kv-save-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  eng::Device::SetDataDir(dir.string());
  PlayerData& p = Record();
  for (auto _ : state) {
    p.SaveLocal();
    p.FlushLocalSave();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond)->Repetitions(9)->DisplayAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
