/*
 * Reads a tab-separated table into one map of texts per language and answers lookups from the
 * current language's map. Init loads the table, picks the saved or the device's language and ends
 * in SetLanguage, which switches the map, stores the choice and raises OnLanguageChanged, on which
 * TranslateByKey components fetch their texts again. Static lookups go through the single current
 * instance and return the key itself when nothing is found. The last part turns language names
 * into country codes.
 */
#include "core/Localization.h"

#include <unicode/msgfmt.h>
#include <unicode/unistr.h>

#include "core/Core.h"
#include "core/LocalSettings.h"
#include "platform/ui/TextEngine.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Graphic.h"

namespace Kelvane {

using PL = Localization::PseudoLanguage;

namespace {

// Builds the result in one pass without rescanning inserted text, so a `to` that contains `from`
// cannot loop. An empty `from` would match without moving on, hence the early return.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  size_t hit = s.find(from);
  if (hit == std::string::npos) return;
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  for (; hit != std::string::npos; hit = s.find(from, pos)) {
    out.append(s, pos, hit - pos).append(to);
    pos = hit + from.size();
  }
  out.append(s, pos, std::string::npos);
  s = std::move(out);
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isSpaceNotTab(char c) { return c == ' ' || c == '\r' || c == '\n'; }

// Neighbouring tabs yield an empty cell, which keeps later texts in their columns. The result has
// at least one element, so the caller may take front() unchecked.
std::vector<std::string> splitTabs(std::string_view s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t tab = s.find('\t', start);
    if (tab == std::string_view::npos) {
      out.emplace_back(s.substr(start));
      return out;
    }
    out.emplace_back(s.substr(start, tab - start));
    start = tab + 1;
  }
}

}  // namespace

// The order is that of the table's columns: with the key in column 0, column c belongs to entry c
// - 1, so English at index 1 is read from column 2. locales() runs parallel to this list; changing
// one order alone would pair languages with the wrong texts or locale names.
const std::vector<PL>& Localization::languages() {
  static const std::vector<PL> list = {PL::Russian,  PL::English, PL::SpanishUA, PL::PortugueseEU,
                                       PL::French,   PL::German,  PL::Japanese,  PL::Korean,
                                       PL::ChineseCN, PL::ChineseTW, PL::Thai};
  return list;
}

const std::vector<std::string>& Localization::locales() {
  static const std::vector<std::string> list = {"ru", "en", "es-eu", "pt-eu", "fr",  "de",
                                                "ja", "ko", "zh-s",  "zh-t",  "th"};
  return list;
}

Localization* Localization::Current() { return current_.get(); }

void Localization::Awake() { current_ = this; }

void Localization::OnDestroy() {
  // Another instance may have become current since; only the one still registered clears the
  // pointer.
  if (current_.get() == this) current_ = nullptr;
}

// ---- the table ---------------------------------------------------------------------------------

void Localization::Load(const std::string& locPath, const std::function<void()>& callback) {
  std::optional<std::string> text = eng::Resources::LoadText(locPath);
  if (!text) {
    eng::Log::Error("Localization Load Failed :: can't load file " + locPath);
  } else {
    LoadFromText(*text);
    tableLoaded_ = true;
  }
  if (callback) callback();
}

void Localization::LoadFromText(std::string_view text) {
  const auto& list = languages();
  // Clearing destroys the map that lang_ may point into, so lang_ has to be set again below, once
  // an entry for each language exists.
  langs.clear();
  for (size_t i = 0; i < list.size(); ++i) {
    LangData& d = langs[list[i]];
    d.index = static_cast<int>(i);
    d.sysLang = list[i];
  }
  // Until a language is chosen the first column answers.
  currentLang = list.front();
  lang_ = &langs[currentLang];

  size_t pos = 0;
  int lineNumber = 0;
  // The last line needs no line break: end then becomes the text's size and pos goes one past it,
  // which ends the loop. A final break adds one empty line, skipped below.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    pos = end + 1;
    ++lineNumber;
    if (lineNumber == 1) continue;  // the header
    replaceAll(line, "<newline>", "\n");
    // Trailing white space (and so trailing empty cells) goes; at the front only spaces and line
    // breaks, so that a line whose key cell is empty is seen as such and cannot shift its texts
    // one column to the left (its first text would become a key).
    size_t last = line.size();
    while (last > 0 && isSpace(line[last - 1])) --last;
    size_t first = 0;
    while (first < last && isSpaceNotTab(line[first])) ++first;
    std::string_view body(line.data() + first, last - first);
    if (body.empty()) continue;
    if (body.front() == '\t') {
      eng::Log::Error("Localization: line " + std::to_string(lineNumber) + " has no key; skipped");
      continue;
    }
    std::vector<std::string> cells = splitTabs(body);
    const std::string& key = cells.front();
    // A row with too few cells leaves its key absent from the remaining languages, where Get
    // returns the key; cells past the last language are ignored. An empty cell in the middle is
    // stored as an empty text, and Has reports it as present.
    for (size_t c = 1; c < cells.size() && c - 1 < list.size(); ++c) {
      LangData& d = langs[list[c - 1]];
      auto [it, added] = d.cues.try_emplace(key, CueData{key, cells[c]});
      if (!added)
        eng::Log::Fatal("Localization Load Failed :: the key " + key + " is given twice (line " +
                        std::to_string(lineNumber) + ")");
    }
  }
}

// ---- choosing the language ---------------------------------------------------------------------

void Localization::Init() {
  conformity = {
      {eng::SystemLanguage::Russian, PL::Russian},
      {eng::SystemLanguage::English, PL::English},
      {eng::SystemLanguage::Spanish, PL::SpanishUA},
      {eng::SystemLanguage::Portuguese, PL::PortugueseEU},
      {eng::SystemLanguage::French, PL::French},
      {eng::SystemLanguage::German, PL::German},
      {eng::SystemLanguage::Japanese, PL::Japanese},
      {eng::SystemLanguage::Korean, PL::Korean},
      {eng::SystemLanguage::Chinese, PL::ChineseCN},
      {eng::SystemLanguage::ChineseSimplified, PL::ChineseCN},
      {eng::SystemLanguage::ChineseTraditional, PL::ChineseTW},
      {eng::SystemLanguage::Thai, PL::Thai},
  };
  // SetLanguage raises OnLanguageChanged before this method ends, and listeners look texts up
  // through Current(), so the instance is registered first.
  current_ = this;
  Load(kTablePath, {});
  // The table is part of the application: without it no language can be made current.
  if (!tableLoaded_) eng::Log::Fatal(std::string("The text table ") + kTablePath + " is missing: the game cannot start");
  // With nothing saved the device's language decides. SetLanguage then stores the result in
  // LocalSettings, so later starts take the saved branch even if the device's language has
  // changed.
  int saved = Core::LocalSettings ? Core::LocalSettings->Language() : 0;
  if (saved != 0) InitLang(static_cast<PL>(saved));
  else InitLang(eng::Device::SystemLanguage());
}

// A device language that conformity does not list ends up as English.
void Localization::InitLang(eng::SystemLanguage systemLanguage) {
  auto it = conformity.find(systemLanguage);
  if (it == conformity.end()) it = conformity.find(eng::SystemLanguage::English);
  InitLang(it != conformity.end() ? it->second : PL::English);
}

// A saved number that matches no listed language has index -1 and is replaced by English here,
// before SetLanguage would refuse it and keep the first column.
void Localization::InitLang(PseudoLanguage lang) {
  SetLanguage(GetIndex(lang) >= 0 ? lang : PL::English);
}

void Localization::SetLanguage(PseudoLanguage newLang) {
  auto it = langs.find(newLang);
  if (it == langs.end()) {
    eng::Log::Error("Localization.SetLanguage: no texts for language " +
                    std::to_string(static_cast<int>(newLang)));
    return;
  }
  // Both members change before the event is raised, because listeners such as TranslateByKey call
  // Get, which reads lang_, while GetCount takes its plural rules from currentLang.
  currentLang = newLang;
  lang_ = &it->second;
  eng::SetTextLanguage(GetLocale(newLang));
  if (Core::LocalSettings) Core::LocalSettings->SetLanguage(static_cast<int>(newLang));
  OnLanguageChanged.Invoke();
}

// ---- texts ------------------------------------------------------------------------------------

const std::string* Localization::find(std::string_view key) const {
  if (!lang_) return nullptr;
  auto it = lang_->cues.find(key);
  return it == lang_->cues.end() ? nullptr : &it->second.value;
}

std::string Localization::Get(const std::string& key) {
  Localization* self = Current();
  if (const std::string* v = self ? self->find(key) : nullptr) return *v;
  eng::Log::Error("Get key 1" + key);
  eng::Log::Error("Localization.Get: not found value for key=" + key);
  return key;
}

std::string Localization::GetCount(const std::string& key, int64_t n) {
  // The number fills the tag first; only a text with a plural choice is then read as an ICU
  // pattern. Other texts return unchanged, so braces and apostrophes in them gain no special
  // meaning.
  std::string text = Get(key, {std::to_string(n)});
  if (text.find(", plural,") == std::string::npos) return text;
  Localization* self = Current();
  std::string locale = self ? GetLocale(self->currentLang) : std::string("en");
  // The plural rules depend on the language part alone: "zh-s" becomes "zh" and "pt-eu" becomes
  // "pt". Without a hyphen the whole name is kept.
  locale = locale.substr(0, locale.find('-'));
  UErrorCode st = U_ZERO_ERROR;
  icu::MessageFormat format(icu::UnicodeString::fromUTF8(text), icu::Locale(locale.c_str()), st);
  icu::Formattable args[] = {icu::Formattable(static_cast<int64_t>(n))};
  icu::UnicodeString out;
  icu::FieldPosition pos;
  if (U_SUCCESS(st)) format.format(args, 1, out, pos, st);
  if (U_FAILURE(st)) {
    eng::Log::Error("Localization.GetCount: the plural choice of " + key + " cannot be read: " + u_errorName(st));
    return text;
  }
  std::string result;
  out.toUTF8String(result);
  return result;
}

std::string Localization::Duration(const std::string& hours, const std::string& minutes,
                                   const std::string& seconds) {
  // Has is asked first because Get would log errors and return the key for a missing entry. The
  // fixed form then serves: minutes 5 and seconds 30 give "5m 30s".
  if (hours.empty())
    return Has("time_ms") ? Get("time_ms", {minutes, seconds}) : minutes + "m " + seconds + "s";
  return Has("time_hms") ? Get("time_hms", {hours, minutes, seconds}) : hours + "h " + minutes + "m " + seconds + "s";
}

std::string Localization::Get(const std::string& key, const std::vector<std::string>& tags) {
  std::string text = Get(key);
  // Counts down because the first placeholder is TAG alone and the later ones are TAG with a
  // number from 2 up. Replacing the first one first would also hit the start of TAG2 and leave a
  // stray 2 behind the first value.
  for (size_t i = tags.size(); i-- > 0;) {
    std::string placeholder = TAG;
    if (i > 0) placeholder += std::to_string(i + 1);
    replaceAll(text, placeholder, tags[i]);
  }
  return text;
}

std::vector<std::string> Localization::GetArray(const std::vector<std::string>& keys) {
  std::vector<std::string> out;
  out.reserve(keys.size());
  for (const std::string& k : keys) out.push_back(Get(k));
  return out;
}

bool Localization::Has(const std::string& key) {
  Localization* self = Current();
  return self && self->find(key);
}

int Localization::GetIndex(PseudoLanguage lang) {
  const auto& list = languages();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == lang) return static_cast<int>(i);
  return -1;
}

std::string Localization::GetLocale(PseudoLanguage lang) {
  int i = GetIndex(lang);
  return i < 0 ? std::string() : locales()[static_cast<size_t>(i)];
}

// ---- a self-translating text --------------------------------------------------------------------

void TranslateByKey::Start() { StartCoroutine(waitAndTranslate()); }

// A text may start before the localization exists, so this checks again each frame until an
// instance is current. It translates once, then subscribes for later language changes.
eng::Routine TranslateByKey::waitAndTranslate() {
  while (!Localization::Current()) co_await eng::NextFrame();
  translate();
  if (!subscribed_) {
    Localization::OnLanguageChanged.Add(this, &TranslateByKey::translate);
    subscribed_ = true;
  }
}

void TranslateByKey::translate() {
  auto* t = GetComponent<eng::Text>();
  if (!t) {
    eng::Log::Error("No text component on object " + gameObject()->name());
    return;
  }
  t->SetText(Localization::Get(key));
}

void TranslateByKey::OnDestroy() {
  // The event is static and can outlive this object, so the handler must go. An object destroyed
  // while still waiting has added nothing and removes nothing.
  if (subscribed_) Localization::OnLanguageChanged.Remove(this, &TranslateByKey::translate);
  subscribed_ = false;
}

// ---- country codes ------------------------------------------------------------------------------

const std::map<std::string, std::string, std::less<>>& CountyCodeExtencion::COUTRY_CODES() {
  // The codes are kept as the game has always reported them (BJ for Bulgarian and HK for Czech
  // included).
  static const std::map<std::string, std::string, std::less<>> codes = {
      {"Afrikaans", "ZA"},  {"Arabic", "SA"},     {"Basque", "US"},     {"Belarusian", "BY"},
      {"Bulgarian", "BJ"},  {"Catalan", "ES"},    {"Chinese", "CN"},    {"Czech", "HK"},
      {"Danish", "DK"},     {"Dutch", "BE"},      {"English", "US"},    {"Estonian", "EE"},
      {"Faroese", "FU"},    {"Finnish", "FI"},    {"French", "FR"},     {"German", "DE"},
      {"Greek", "JR"},      {"Hebrew", "IL"},     {"Hungarian", "HU"},  {"Icelandic", "IS"},
      {"Indonesian", "ID"}, {"Italian", "IT"},    {"Japanese", "JP"},   {"Korean", "KR"},
      {"Latvian", "LV"},    {"Lithuanian", "LT"}, {"Norwegian", "NO"},  {"Polish", "PL"},
      {"Portuguese", "PT"}, {"Romanian", "RO"},   {"Russian", "RU"},    {"SerboCroatian", "SP"},
      {"Slovak", "SK"},     {"Slovenian", "SI"},  {"Spanish", "ES"},    {"Swedish", "SE"},
      {"Thai", "TH"},       {"Turkish", "TR"},    {"Ukrainian", "UA"},  {"Vietnamese", "VN"},
      {"ChineseSimplified", "CN"}, {"ChineseTraditional", "CN"}, {"Unknown", "US"},
  };
  return codes;
}

// Matching is exact and case-sensitive; other names get the code of the "Unknown" entry, "US".
// That entry must stay in the map, because the result of its find is used unchecked.
std::string CountyCodeExtencion::ToCountryCode(std::string_view languageName) {
  const auto& codes = COUTRY_CODES();
  auto it = codes.find(languageName);
  return it != codes.end() ? it->second : codes.find("Unknown")->second;
}

std::string CountyCodeExtencion::ToCountryCode(eng::SystemLanguage language) {
  return ToCountryCode(eng::SystemLanguageName(language));
}

}  // namespace Kelvane
