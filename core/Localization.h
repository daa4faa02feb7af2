#pragma once
// Every text the player reads, by key, in the current language.
//
// The texts come from the tab-separated table "Localizations/localization": a header line, then
// one key per line followed by eleven language columns (in the order of `languages`);
// "<newline>" inside a text stands for a line break. The language is chosen from the device's
// system language on the first start, saved in the device settings ("LANGUAGE") and from then
// on the saved one decides; the settings screen changes it through SetLanguage.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Json.h"

namespace Kelvane {

class Localization : public eng::Behaviour {
 public:
  // The numbers are what "LANGUAGE" stores.
  enum class PseudoLanguage : int {
    Unknown = 0,
    English = 1,
    Russian = 2,
    SpanishLAT = 3,
    SpanishUA = 4,
    PortugueseEU = 5,
    PortugueseBR = 6,
    French = 7,
    German = 8,
    Japanese = 9,
    Korean = 10,
    ChineseTW = 11,
    ChineseCN = 12,
    Thai = 13,
  };

  struct CueData {
    std::string key;
    std::string value;
  };
  struct LangData {
    int index = 0;  // column of the language in the table, 0..10 (`languages` order)
    PseudoLanguage sysLang = PseudoLanguage::Unknown;
    std::map<std::string, CueData, std::less<>> cues;
  };

  using LocalizationHandler = eng::Event<>;

  static constexpr const char* TAG = "%tag";
  static constexpr const char* kTablePath = "Localizations/localization";

  // The table's language columns in order, and their locales.
  static const std::vector<PseudoLanguage>& languages();
  static const std::vector<std::string>& locales();

  // Raised after every change of language (screens refresh their texts).
  static inline LocalizationHandler OnLanguageChanged;

  // System language -> language of the texts (filled by Init).
  std::map<eng::SystemLanguage, PseudoLanguage> conformity;
  PseudoLanguage currentLang = PseudoLanguage::Unknown;
  std::map<PseudoLanguage, LangData> langs;

  // Fills `conformity`, loads the table and makes the saved language current (else the one the
  // system language chooses), saving it. Called once by start-up. A missing table stops
  // start-up (fatal) after the load's error line.
  void Init();
  // Reads the table at `locPath` into `langs`, then calls `callback` (may be empty). A missing
  // table logs "Localization Load Failed :: can't load file <path>"; a key given twice stops
  // start-up (fatal).
  void Load(const std::string& locPath, const std::function<void()>& callback);
  // The same from the table's text.
  void LoadFromText(std::string_view text);

  void InitLang(eng::SystemLanguage systemLanguage);
  // The language when it has a column, else English.
  void InitLang(PseudoLanguage lang);
  // Makes `newLang` current, saves it in the device settings and raises OnLanguageChanged.
  // A language without a column is refused with an error line.
  void SetLanguage(PseudoLanguage newLang);

  // The current language's text for `key`; a missing key logs two error lines and gives the
  // key itself.
  static std::string Get(const std::string& key);
  // The text with its placeholders filled: tags[0] replaces "%tag", tags[i] (i >= 1) replaces
  // "%tag<i + 1>"; the higher placeholders are replaced first.
  static std::string Get(const std::string& key, const std::vector<std::string>& tags);
  static std::vector<std::string> GetArray(const std::vector<std::string>& keys);
  // The text of `key` for the count `n`: "%tag" becomes the number and a plural choice in the
  // text ("{0, plural, one {kill} other {kills}}") picks the form the language's plural rules
  // give for `n`.
  static std::string GetCount(const std::string& key, int64_t n);
  // A span of time as the current language writes it ("23h 53m 07s", "23 ч 53 мин 07 с",
  // "23小时53分07秒"); without hours when `hours` is empty. The parts come formatted (padding is
  // the caller's); the English form where the table has no such text.
  static std::string Duration(const std::string& hours, const std::string& minutes, const std::string& seconds);
  static bool Has(const std::string& key);

  PseudoLanguage GetLanguage() const { return lang_ ? lang_->sysLang : PseudoLanguage::Unknown; }
  static int GetIndex(PseudoLanguage lang);          // its column index, -1 without one
  static std::string GetLocale(PseudoLanguage lang);  // "" without a column
  static const std::vector<PseudoLanguage>& Languages() { return languages(); }
  PseudoLanguage CurrentLang() const { return currentLang; }
  const LangData* lang() const { return lang_; }

  // The service that answers Get (the last one created and not yet destroyed).
  static Localization* Current();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  const std::string* find(std::string_view key) const;
  LangData* lang_ = nullptr;
  bool tableLoaded_ = false;
  static inline eng::Ref<Localization> current_;
};

// A text control that shows the text of `key` and follows language changes.
class TranslateByKey : public eng::Behaviour {
 public:
  std::string key;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  eng::Routine waitAndTranslate();
  void translate();
  bool subscribed_ = false;
};

// Two-letter country codes by system language.
class CountyCodeExtencion {
 public:
  // Language name (as the device names it: "Hungarian", "ChineseSimplified", ...) -> code.
  static const std::map<std::string, std::string, std::less<>>& COUTRY_CODES();
  // The code of the language, or that of Unknown ("US") for a language not in the table.
  static std::string ToCountryCode(std::string_view languageName);
  static std::string ToCountryCode(eng::SystemLanguage language);
};

// A settings asset for texts given per country code; kept for the content that carries it,
// nothing reads it.
struct QarvLocalization {
  std::string Code;
  std::string LocalizedText;
  KV_JSON(QarvLocalization, Code, LocalizedText)
};
struct QarvLocalizationSettings {
  bool _useCustomLocalization = false;
  std::vector<QarvLocalization> _localizations;
  bool UseCustomLocalization() const { return _useCustomLocalization; }
  const std::vector<QarvLocalization>& Localization() const { return _localizations; }
  KV_JSON(QarvLocalizationSettings, _useCustomLocalization, _localizations)
};

}  // namespace Kelvane
