/*
 * Turns asset names into files under one root folder and keeps the results in a single
 * process-wide state guarded by one mutex. A lookup checks the name, joins it to the root, probes
 * the allowed extensions and then reads the file. Asset files are probed and read with the mutex
 * released, so two threads may load the same asset at once; the first result stored is the one
 * both receive. Changing the root also empties the caches, because their keys do not include the
 * root.
 */
#include "platform/resources/Resources.h"

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/device/AtomicFile.h"
#include "platform/engine/Log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

struct State {
  std::mutex mu;
  std::string root;  // empty until first asked or set
  std::vector<std::string> packageFolders;  // empty: the default
  // The type in the key is what makes the cast back from void in Load valid: one file read as two
  // record types gives two separate entries.
  std::map<std::pair<std::string, std::type_index>, std::shared_ptr<void>> data;
  // Held by pointer so a Sprite keeps its address when its entry moves to the retired list. The
  // transparent comparator lets find take a string_view without building a string.
  std::map<std::string, std::unique_ptr<Sprite>, std::less<>> sprites;
  std::map<std::string, std::unique_ptr<AudioClipAsset>, std::less<>> clips;
  // Entries dropped by ClearCache stay alive: callers may still hold references to them.
  std::vector<std::unique_ptr<Sprite>> retiredSprites;
  std::vector<std::unique_ptr<AudioClipAsset>> retiredClips;
};

State& S() {
  static State s;
  return s;
}


// The error_code overload makes a missing or unreachable path count as "no file" instead of
// throwing.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// A text asset larger than this is not one of ours; its size is checked before it is read.
constexpr size_t kMaxTextAssetBytes = 64u << 20;

// Logs the reason for a failed read. LoadText and LoadDataJson then add their own "not found"
// line, so an existing file that fails to read gives two lines.
std::optional<std::string> ReadWhole(const std::string& path) {
  std::string error;
  std::optional<std::string> text = ReadFile(path, kMaxTextAssetBytes, &error);
  if (!text) Log::Error("resources: " + error);
  return text;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
  // The size test must come first, or the subtraction would wrap for a string shorter than the
  // suffix.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// "assets//" becomes "assets", while "/" alone is kept because the loop stops at one character.
std::string StripTrailingSlashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// The caller must hold s.mu. An empty root means "not chosen yet", so SetRoot("") makes the next
// call search for the default again.
std::string RootLocked(State& s) {
  if (s.root.empty()) s.root = Resources::FindDefaultRoot();
  return s.root;
}

// Takes the mutex itself, and std::mutex is not recursive, so calling this with the lock held
// would deadlock.
std::string RootPath() {
  auto& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return RootLocked(s);
}

bool CheckPath(std::string_view path) {
  if (Resources::IsValidPath(path)) return true;
  Log::Error("Invalid resource path: \"" + PrintableForLog(path) + "\"");
  return false;
}

// The first of <root>/<path><ext> for the given extensions, else <root>/<path> when `exact`.
std::optional<std::string> FindWithExtensions(std::string_view path,
                                              std::initializer_list<const char*> exts, bool exact) {
  // Extensions are appended, not replaced: "Data/a.json" with ".json" first tries
  // "Data/a.json.json", and reaches the file itself only through `exact`.
  const std::string base = RootPath() + "/" + std::string(path);
  for (const char* ext : exts) {
    std::string candidate = base + ext;
    if (IsFile(candidate)) return candidate;
  }
  if (exact && IsFile(base)) return base;
  return std::nullopt;
}

}  // namespace

void Resources::SetRoot(const std::string& path) {
  auto& s = S();
  {
    std::lock_guard<std::mutex> lock(s.mu);
    s.root = path.empty() ? std::string() : StripTrailingSlashes(path);
  }
  // Must stay outside the block above, since ClearCache locks the same mutex.
  ClearCache();
}

std::string Resources::Root() { return RootPath(); }

std::string Resources::StreamingAssetsPath() { return RootPath() + "/StreamingAssets"; }

std::string Resources::FindDefaultRoot() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path beside = exe.parent_path() / "assets";
    if (fs::is_directory(beside, ec)) return beside.string();
  }
  return "./assets";
}

bool IsSafeAssetName(std::string_view name) {
  if (name.empty() || name.size() > 512 || name.front() == '/') return false;
  size_t start = 0;
  // "<=" gives a trailing slash one more round: for "a/" the second round starts at 2, finds an
  // empty part and refuses the name.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  // Without the unsigned cast, UTF-8 bytes from 0x80 up would be negative where char is signed and
  // be refused as control characters.
  for (char c : name)
    if (c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

uint32_t AssetNameHash(std::string_view name) {
  uint32_t h = 2166136261u;
  // Reading bytes as unsigned gives the same hash whether or not char is signed. The
  // multiplication wraps modulo 2^32 by design.
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// Looser than IsSafeAssetName: empty and "." parts pass, and a backslash counts as a separator.
// Only a whole ".." component is refused, so "a/..b" passes.
bool Resources::IsValidPath(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  if (path.front() == '/' || path.front() == '\\') return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::string> Resources::FindTextFile(std::string_view path) {
  if (!IsValidPath(path)) return std::nullopt;
  return FindWithExtensions(path, {".json", ".txt", ".tsv"}, true);
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
  if (!CheckPath(path)) return std::nullopt;
  auto file = FindTextFile(path);
  std::optional<std::string> text = file ? ReadWhole(*file) : std::nullopt;
  if (!text) {
    Log::Error("Resource not found: " + std::string(path));
    return std::nullopt;
  }
  // compare clamps to the text's length, so a text under three bytes simply does not match.
  if (text->compare(0, 3, "\xEF\xBB\xBF") == 0) text->erase(0, 3);
  return text;
}

std::optional<Json> Resources::LoadJson(std::string_view path) {
  auto text = LoadText(path);
  if (!text) return std::nullopt;
  std::string error;
  auto json = JsonParse(*text, &error);
  if (!json) ReportReadError(path, "not valid JSON: " + error);
  return json;
}

std::optional<Json> Resources::LoadDataJson(std::string_view path) {
  if (!CheckPath(path)) return std::nullopt;
  auto file = FindWithExtensions(path, {".json"}, EndsWith(path, ".json"));
  std::optional<std::string> text = file ? ReadWhole(*file) : std::nullopt;
  if (!text) {
    Log::Error("Resource not found: " + std::string(path));
    return std::nullopt;
  }
  std::string error;
  auto json = JsonParse(*text, &error);
  if (!json) ReportReadError(path, "not valid JSON: " + error);
  return json;
}

void Resources::ReportReadError(std::string_view path, const std::string& error) {
  Log::Error("Resource " + std::string(path) + " could not be read: " + error);
}

std::shared_ptr<void> Resources::CacheGet(const std::string& path, std::type_index type) {
  auto& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  auto it = s.data.find({path, type});
  return it == s.data.end() ? nullptr : it->second;
}

std::shared_ptr<void> Resources::CachePut(const std::string& path, std::type_index type,
                                          std::shared_ptr<void> obj) {
  auto& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  // emplace leaves an existing entry untouched, so a thread that loses the race gets the earlier
  // object and its own is dropped.
  auto [it, inserted] = s.data.emplace(std::make_pair(path, type), std::move(obj));
  return it->second;
}

void Resources::ClearCache() {
  auto& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  s.data.clear();
  // Moving leaves null pointers in the maps, so they must be cleared before the lock is released.
  // Data records need no retiring because callers share their ownership.
  for (auto& [name, sprite] : s.sprites) s.retiredSprites.push_back(std::move(sprite));
  for (auto& [name, clip] : s.clips) s.retiredClips.push_back(std::move(clip));
  s.sprites.clear();
  s.clips.clear();
}

bool Resources::ReadPngSize(const std::string& file, int* width, int* height) {
  std::ifstream in(file, std::ios::binary);
  unsigned char h[24];
  // A file shorter than 24 bytes fails here. The outputs are written only on success.
  if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (int i = 0; i < 8; ++i)
    if (h[i] != kSignature[i]) return false;
  // The first chunk is IHDR: length (13), type, then width and height as big-endian 32-bit.
  if (h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') return false;
  auto be32 = [&](int at) {
    return (std::uint32_t(h[at]) << 24) | (std::uint32_t(h[at + 1]) << 16) |
           (std::uint32_t(h[at + 2]) << 8) | std::uint32_t(h[at + 3]);
  };
  // Width starts at 16: 8 signature bytes, 4 of length, 4 of type. Bytes 00 00 01 2C read as 300.
  std::uint32_t w = be32(16), hh = be32(20);
  if (w == 0 || hh == 0 || w > INT_MAX || hh > INT_MAX) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(hh);
  return true;
}

const Sprite& Resources::GetSprite(std::string_view name) {
  auto& s = S();
  {
    std::lock_guard<std::mutex> lock(s.mu);
    auto it = s.sprites.find(name);
    if (it != s.sprites.end()) return *it->second;
  }
  auto sprite = std::make_unique<Sprite>();
  sprite->name = std::string(name);
  // The bare name is checked before the prefix is added, since "/x" would pass as "Sprites//x". A
  // refused or missing name is still cached as a placeholder, so its message is not repeated until
  // the cache is cleared.
  if (CheckPath(name)) {
    auto file = FindWithExtensions("Sprites/" + std::string(name), {".png"}, EndsWith(name, ".png"));
    int w = 0, h = 0;
    if (!file) {
      Log::Warning("Sprite not found: " + std::string(name) + " (a placeholder is used)");
    } else if (!ReadPngSize(*file, &w, &h)) {
      Log::Error("Sprite " + std::string(name) + " is not a readable PNG file: " + *file);
    } else {
      sprite->file = *file;
      sprite->width = w;
      sprite->height = h;
      sprite->placeholder = false;
    }
  }
  std::lock_guard<std::mutex> lock(s.mu);
  auto [it, inserted] = s.sprites.emplace(std::string(name), std::move(sprite));
  return *it->second;
}

const AudioClipAsset& Resources::GetAudioClip(std::string_view name) {
  auto& s = S();
  {
    std::lock_guard<std::mutex> lock(s.mu);
    auto it = s.clips.find(name);
    if (it != s.clips.end()) return *it->second;
  }
  auto clip = std::make_unique<AudioClipAsset>();
  clip->name = std::string(name);
  if (CheckPath(name)) {
    auto file = FindWithExtensions("Audio/" + std::string(name), {".wav", ".ogg"},
                                   EndsWith(name, ".wav") || EndsWith(name, ".ogg"));
    // Only the file's existence is checked; its contents are not opened here.
    if (file) {
      clip->file = *file;
      clip->placeholder = false;
    }
  }
  std::lock_guard<std::mutex> lock(s.mu);
  auto [it, inserted] = s.clips.emplace(std::string(name), std::move(clip));
  return *it->second;
}

void Resources::SetPackageFolders(std::vector<std::string> folders) {
  for (std::string& f : folders) f = StripTrailingSlashes(std::move(f));
  auto& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  s.packageFolders = std::move(folders);
}

// Returns a copy, so FindPackageFile can probe the folders without holding the lock.
std::vector<std::string> Resources::PackageFolders() {
  auto& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  if (s.packageFolders.empty()) return {"/usr/share"};
  return s.packageFolders;
}

std::optional<std::string> Resources::FindPackageFile(std::string_view relative) {
  if (!IsSafeAssetName(relative)) return std::nullopt;
  for (const std::string& folder : PackageFolders()) {
    std::string candidate = folder + "/" + std::string(relative);
    if (IsFile(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace eng
