/*
 * Turns the tab-separated clip table into a lookup from clip name to takes and reports what is
 * wrong with it. CurrentSoundTable goes through one static RootTextTable, which is handed
 * ReadTable as the function that builds the table. ReadTable parses the text, logs the malformed
 * lines and then looks for the recordings in the package folders. A bad line is left out and
 * parsing goes on with the next one, while a take whose file is absent is logged but stays in the
 * table.
 */
#include "platform/audio/SoundTable.h"

#include <charconv>
#include <set>

#include "platform/engine/Log.h"
#include "platform/resources/Resources.h"

namespace eng {
namespace {

constexpr const char* kTablePath = "Audio/clips";

// The parts are views into `line`, so its text must outlive them. Empty parts are kept: "a", two
// tabs and "b" give "a", "" and "b", so Parse can count the fields before it judges them.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return parts;
    start = tab + 1;
  }
}

bool ParseFloat(std::string_view s, float lo, float hi, float* out) {
  if (s.empty()) return false;
  float v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The number must fill the whole text, so "0.5x" fails. The range test is a negated one because
  // comparisons with NaN are false, which makes NaN fail too.
  if (ec != std::errc() || end != s.data() + s.size() || !(v >= lo && v <= hi)) return false;
  *out = v;
  return true;
}

// "-", "1.1" or "0.9-1.1".
bool ParsePitch(std::string_view s, float* lo, float* hi) {
  constexpr float kMin = 0.25f, kMax = 4.0f;
  if (s == "-") {
    *lo = *hi = 1;
    return true;
  }
  // The search starts at the second character, so that a leading minus is not taken for the
  // separator: "-1" goes to ParseFloat as one number and fails the range, while "0.9-1.1" splits
  // at index 3.
  size_t dash = s.find('-', 1);
  if (dash == std::string_view::npos) {
    if (!ParseFloat(s, kMin, kMax, lo)) return false;
    *hi = *lo;
    return true;
  }
  return ParseFloat(s.substr(0, dash), kMin, kMax, lo) && ParseFloat(s.substr(dash + 1), kMin, kMax, hi) &&
         *lo <= *hi;
}

}  // namespace

SoundTable SoundTable::Parse(std::string_view text, std::vector<std::string>* errors) {
  SoundTable table;
  int lineNo = 0;
  size_t start = 0;
  auto fail = [&](const std::string& why) {
    if (errors) errors->push_back("line " + std::to_string(lineNo) + ": " + why);
  };
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    start = nl == std::string_view::npos ? text.size() : nl + 1;
    // Counted before blank lines and comments are skipped, so the number in a message matches the
    // line in the file.
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string_view> f = SplitTabs(line);
    if (f.size() != 6) {
      fail("expected 6 fields separated by tabs, found " + std::to_string(f.size()));
      continue;
    }
    SoundTake t;
    t.line = lineNo;
    if (!IsSafeAssetName(f[0]) || f[0].find('/') != std::string_view::npos) {
      fail("not a clip name: \"" + PrintableForLog(f[0]) + "\"");
      continue;
    }
    if (f[1].empty() || f[1].find_first_of(" /") != std::string_view::npos) {
      fail("not a package name: \"" + PrintableForLog(f[1]) + "\"");
      continue;
    }
    if (!IsSafeAssetName(f[2])) {
      fail("not a plain relative file: \"" + PrintableForLog(f[2]) + "\"");
      continue;
    }
    if (f[3] != "-" && !ParseFloat(f[3], 0, 1, &t.volume)) {
      fail("volume \"" + PrintableForLog(f[3]) + "\" is not a number from 0 to 1");
      continue;
    }
    if (!ParsePitch(f[4], &t.pitchMin, &t.pitchMax)) {
      fail("pitch \"" + PrintableForLog(f[4]) + "\" is not a factor (or lo-hi) from 0.25 to 4");
      continue;
    }
    if (f[5].empty()) {
      fail("no licence");
      continue;
    }
    t.name = std::string(f[0]);
    t.package = std::string(f[1]);
    t.file = std::string(f[2]);
    t.licence = std::string(f[5]);
    // The key is copied from t.name before push_back moves the take out of `t`. Takes with one
    // name gather in one vector, in line order.
    table.entries_[t.name].push_back(std::move(t));
  }
  return table;
}

// std::less<> lets the map compare a string_view directly, without a temporary string. The pointer
// leads into the table, so the caller must keep the table alive while using it.
const std::vector<SoundTake>* SoundTable::Find(std::string_view name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> SoundTable::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, takes] : entries_) names.push_back(name);
  return names;
}

std::vector<std::string> SoundTable::Packages() const {
  std::set<std::string> packages;
  for (const auto& [name, takes] : entries_)
    for (const SoundTake& t : takes) packages.insert(t.package);
  return {packages.begin(), packages.end()};
}

// ---------------------------------------------------------------------------------------------

namespace {

// One line per package without any of its recordings, one per recording missing from a
// package that is there.
void ReportMissingFiles(const SoundTable& table) {
  for (const std::string& package : table.Packages()) {
    std::vector<const SoundTake*> missing;
    int takes = 0;
    for (const std::string& name : table.Names())
      for (const SoundTake& t : *table.Find(name)) {
        if (t.package != package) continue;
        ++takes;
        if (!Resources::FindPackageFile(t.file)) missing.push_back(&t);
      }
    if (missing.empty()) continue;
    // `missing` is not empty here, so `takes` is at least 1. With 3 takes from a package, 3
    // missing files give this single line, and 1 missing file gives one line naming it below.
    if (static_cast<int>(missing.size()) == takes) {
      Log::Warning("audio: the sound package " + package + " is not installed (apt-get install " + package +
                   "); its clips keep their generated tones");
      continue;
    }
    for (const SoundTake* t : missing)
      Log::Warning("audio: " + t->file + " (clip " + t->name + ") is not in the package folders");
  }
}

std::shared_ptr<const SoundTable> ReadTable(const std::optional<std::string>& text) {
  std::vector<std::string> errors;
  auto table = std::make_shared<SoundTable>(text ? SoundTable::Parse(*text, &errors) : SoundTable());
  for (const std::string& e : errors) Log::Warning(std::string("audio: ") + kTablePath + ".tsv " + e);
  ReportMissingFiles(*table);
  return table;
}

RootTextTable<SoundTable>& Table() {
  static RootTextTable<SoundTable> t(kTablePath, &ReadTable);
  return t;
}

}  // namespace

std::shared_ptr<const SoundTable> CurrentSoundTable() { return Table().Get(); }

void ForgetSoundTable() { Table().Forget(); }

}  // namespace eng
