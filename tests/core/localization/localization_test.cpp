// The text table: reading it, choosing and saving the language, texts by key, the
// self-translating text, the country codes, and the shipped table's completeness.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <regex>
#include <sstream>

#include "core/Core.h"
#include "core/LocalSettings.h"
#include "core/Localization.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "data/WeaponsData.h"
#include "harness/GameHarness.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Graphic.h"
#include "scenes/ui/UIRoot.h"
#include "ui/LocalizedLabel.h"

using namespace Kelvane;
using PL = Localization::PseudoLanguage;

namespace {

// A running engine with its preferences on the harness's data directory, the device settings in
// the registry and one localization service (not yet initialised).
class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::PlayerPrefs::Open(h.dataDir());
    eng::Resources::SetRoot(std::string(KV_SOURCE_DIR) + "/assets");
    eng::Device::ClearSystemLanguageOverride();
    Core::LocalSettings = std::make_unique<LocalSettings>();
    loc = eng::GameObject::Create("Localization")->AddComponent<Localization>();
  }
  void TearDown() override {
    Core::LocalSettings.reset();
    Localization::OnLanguageChanged.Clear();
    eng::Device::ClearSystemLanguageOverride();
    eng::Resources::SetRoot(std::string(KV_SOURCE_DIR) + "/assets");
    eng::PlayerPrefs::Close();
  }
  // The text that `lang` has for `key`, or nullopt when it has none.
  std::optional<std::string> cue(PL lang, const std::string& key) const {
    const auto& cues = loc->langs.at(lang).cues;
    auto it = cues.find(key);
    if (it == cues.end()) return std::nullopt;
    return it->second.value;
  }
  // Starts from a device with this system language and (when not 0) this saved language.
  void initWith(eng::SystemLanguage system, int saved) {
    if (saved != 0) eng::PlayerPrefs::SetInt("LANGUAGE", saved);
    Core::LocalSettings = std::make_unique<LocalSettings>();
    eng::Device::SetSystemLanguage(system);
    loc->Init();
  }

  kvtest::EngineHarness h;
  eng::Ref<Localization> loc;
};

constexpr const char* kHeader = "key\tRussian\tEnglish\tSpanish\tPortuguese\tFrench\tGerman\tJapanese\tKorean\tZhS\tZhT\tThai\n";

// ---- reading the table -----------------------------------------------------------------------------

TEST_F(LocalizationTest, ALineWithTwoTextsAnswersInThoseLanguagesAndGivesTheKeyElsewhere) {
  loc->LoadFromText(std::string(kHeader) + "play\tИграть\tPlay\n");
  loc->SetLanguage(PL::Russian);
  EXPECT_EQ(Localization::Get("play"), "Играть");
  loc->SetLanguage(PL::English);
  EXPECT_EQ(Localization::Get("play"), "Play");
  loc->SetLanguage(PL::French);
  h.log().Clear();
  EXPECT_EQ(Localization::Get("play"), "play");
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "Get key 1play"));
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "Localization.Get: not found value for key=play"));
}

TEST_F(LocalizationTest, CellsAreReadByColumnWithLineBreaksAndTrimming) {
  struct Case {
    const char* line;
    PL lang;
    const char* key;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      // "<newline>" inside a text is a line break; at the very end it is trimmed away.
      {"two_lines\tА<newline>Б\tA<newline>B\n", PL::English, "two_lines", "A\nB"},
      {"tail\tх\tx<newline>\n", PL::English, "tail", "x"},
      // Windows line ends are trimmed.
      {"crlf\tр\tr\r\n", PL::English, "crlf", "r"},
      // Column order: Russian, English, Spanish, Portuguese, French, German, Japanese, Korean,
      // Chinese simplified, Chinese traditional, Thai; a twelfth text is ignored.
      {"all\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\textra\n", PL::ChineseCN, "all", "9"},
      {"all\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\textra\n", PL::ChineseTW, "all", "10"},
      {"all\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\textra\n", PL::Thai, "all", "11"},
      {"all\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\textra\n", PL::SpanishUA, "all", "3"},
      // Trailing empty cells vanish: those languages have no entry.
      {"short\tа\tb\t\t\t\n", PL::SpanishUA, "short", std::nullopt},
      // A line without a tab is a key without texts.
      {"lonely\n", PL::Russian, "lonely", std::nullopt},
      // Spaces inside a text stay.
      {"spaced\tа б\ta  b\n", PL::English, "spaced", "a  b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    loc->LoadFromText(std::string(kHeader) + c.line);
    EXPECT_EQ(cue(c.lang, c.key), c.text);
  }
}

TEST_F(LocalizationTest, TheFirstLineIsAHeaderAndNeverAKey) {
  loc->LoadFromText("greeting\tПривет\tHello\nbye\tПока\tBye\n");
  EXPECT_EQ(cue(PL::English, "greeting"), std::nullopt);
  EXPECT_EQ(cue(PL::English, "bye"), "Bye");
}

TEST_F(LocalizationTest, ALineWithAnEmptyKeyIsSkippedInsteadOfShiftingItsTexts) {
  loc->LoadFromText(std::string(kHeader) + "\tПривет\tHello\nafter\tПосле\tAfter\n");
  // Without the check, the Russian text would become a key with "Hello" as its Russian text.
  EXPECT_EQ(cue(PL::Russian, "Привет"), std::nullopt);
  EXPECT_EQ(cue(PL::English, "Привет"), std::nullopt);
  EXPECT_EQ(cue(PL::English, "after"), "After");
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "line 2 has no key"));
}

TEST_F(LocalizationTest, ADuplicateKeyStopsTheLoading) {
  EXPECT_THROW(loc->LoadFromText(std::string(kHeader) + "same\tа\ta\nother\tб\tb\nsame\tв\tc\n"), eng::FatalError);
  EXPECT_TRUE(h.log().Contains("the key same is given twice (line 4)"));
}

// Start-up reads the table inside a frame: a broken table stops the engine there.
class InitOnStart : public eng::Behaviour {
 public:
  void Start() override { GetComponent<Localization>()->Init(); }
};

TEST_F(LocalizationTest, ADuplicateKeyInTheShippedPlaceStopsStartUp) {
  kvtest::TempDir assets;
  std::filesystem::create_directories(assets.path() + "/Localizations");
  std::ofstream(assets.File("Localizations/localization.tsv")) << kHeader << "k\tа\ta\nk\tб\tb\n";
  eng::Resources::SetRoot(assets.path());
  loc->gameObject()->AddComponent<InitOnStart>();
  EXPECT_FALSE(h.engine().Step(h.dt()));
  EXPECT_TRUE(h.engine().stopped());
}

TEST_F(LocalizationTest, AMissingTableIsLoggedAndStopsStartUp) {
  kvtest::TempDir emptyAssets;
  eng::Resources::SetRoot(emptyAssets.path());
  EXPECT_THROW(loc->Init(), eng::FatalError);
  EXPECT_TRUE(h.log().Contains("Localization Load Failed :: can't load file Localizations/localization"));
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "FATAL: The text table Localizations/localization is missing"));
  // Load alone (a later reload) only logs and goes on with its callback.
  bool called = false;
  loc->Load(Localization::kTablePath, [&] { called = true; });
  EXPECT_TRUE(called);
}

// ---- choosing the language ---------------------------------------------------------------------

TEST_F(LocalizationTest, TheLanguageComesFromTheSavedChoiceElseFromTheSystem) {
  struct Case {
    eng::SystemLanguage system;
    int saved;
    PL expected;
  };
  const Case cases[] = {
      {eng::SystemLanguage::Portuguese, 0, PL::PortugueseEU},
      {eng::SystemLanguage::Spanish, 0, PL::SpanishUA},
      {eng::SystemLanguage::Chinese, 0, PL::ChineseCN},
      {eng::SystemLanguage::ChineseSimplified, 0, PL::ChineseCN},
      {eng::SystemLanguage::ChineseTraditional, 0, PL::ChineseTW},
      {eng::SystemLanguage::Thai, 0, PL::Thai},
      // A system language that the table does not list (Italian reads as Unknown) gives English.
      {eng::SystemLanguage::Unknown, 0, PL::English},
      // The saved language wins over the system's.
      {eng::SystemLanguage::English, 2, PL::Russian},
      // A saved language without a column (PortugueseBR, SpanishLAT, garbage) gives English.
      {eng::SystemLanguage::German, 6, PL::English},
      {eng::SystemLanguage::German, 3, PL::English},
      {eng::SystemLanguage::German, 99, PL::English},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(eng::SystemLanguageName(c.system)) + " saved " + std::to_string(c.saved));
    eng::PlayerPrefs::DeleteKey("LANGUAGE");
    initWith(c.system, c.saved);
    EXPECT_EQ(loc->CurrentLang(), c.expected);
    EXPECT_EQ(loc->GetLanguage(), c.expected);
    // The choice is saved, so from now on it decides.
    EXPECT_EQ(eng::PlayerPrefs::GetInt("LANGUAGE"), static_cast<int>(c.expected));
    EXPECT_EQ(Core::LocalSettings->Language(), static_cast<int>(c.expected));
  }
}

TEST_F(LocalizationTest, ALaterChangeOfTheSystemLanguageKeepsTheSavedOne) {
  initWith(eng::SystemLanguage::Unknown, 0);
  ASSERT_EQ(eng::PlayerPrefs::GetInt("LANGUAGE"), 1);
  // Next start: the device now speaks Russian.
  eng::Object::Destroy(loc->gameObject());
  loc = eng::GameObject::Create("Localization")->AddComponent<Localization>();
  initWith(eng::SystemLanguage::Russian, 0);
  EXPECT_EQ(loc->CurrentLang(), PL::English);
}

TEST_F(LocalizationTest, SetLanguageSavesAndAnnouncesAndRefusesALanguageWithoutColumn) {
  loc->LoadFromText(std::string(kHeader) + "play\tИграть\tPlay\tJugar\n");
  int languageEvents = 0, settingsEvents = 0;
  Localization::OnLanguageChanged.Add([&] { ++languageEvents; });
  Core::LocalSettings->onSettingsChanged.Add([&] { ++settingsEvents; });
  loc->SetLanguage(PL::SpanishUA);
  EXPECT_EQ(Localization::Get("play"), "Jugar");
  EXPECT_EQ(eng::PlayerPrefs::GetInt("LANGUAGE"), 4);
  EXPECT_EQ(languageEvents, 1);
  EXPECT_EQ(settingsEvents, 1);

  loc->SetLanguage(PL::SpanishLAT);
  EXPECT_EQ(loc->CurrentLang(), PL::SpanishUA);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("LANGUAGE"), 4);
  EXPECT_EQ(languageEvents, 1);
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "Localization.SetLanguage"));
}

TEST_F(LocalizationTest, LocalesAndIndicesFollowTheColumns) {
  EXPECT_EQ(Localization::GetIndex(PL::Russian), 0);
  EXPECT_EQ(Localization::GetIndex(PL::Thai), 10);
  EXPECT_EQ(Localization::GetIndex(PL::PortugueseBR), -1);
  EXPECT_EQ(Localization::GetLocale(PL::ChineseTW), "zh-t");
  EXPECT_EQ(Localization::GetLocale(PL::SpanishUA), "es-eu");
  EXPECT_EQ(Localization::GetLocale(PL::Unknown), "");
}

// ---- texts ----------------------------------------------------------------------------------------

TEST_F(LocalizationTest, TagsReplaceTheirOwnPlaceholdersWhole) {
  loc->LoadFromText(std::string(kHeader) + "kills\tx\t%tag of %tag2 left\n" +
                    "many\tx\t%tag10|%tag2|%tag\n");
  loc->SetLanguage(PL::English);
  EXPECT_EQ(Localization::Get("kills", {"3", "10"}), "3 of 10 left");
  EXPECT_EQ(Localization::Get("many", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}), "j|b|a");
  EXPECT_EQ(Localization::GetArray({"kills", "nope"}), (std::vector<std::string>{"%tag of %tag2 left", "nope"}));
  EXPECT_TRUE(Localization::Has("kills"));
  EXPECT_FALSE(Localization::Has("nope"));
}

TEST_F(LocalizationTest, GetWithoutTheServiceGivesTheKey) {
  eng::Object::Destroy(loc->gameObject());
  EXPECT_EQ(Localization::Get("anything"), "anything");
  EXPECT_FALSE(Localization::Has("anything"));
}

TEST_F(LocalizationTest, TranslateByKeyWaitsForTheServiceAndFollowsLanguageChanges) {
  eng::Object::Destroy(loc->gameObject());
  h.RunFrames(1);
  auto* label = eng::GameObject::Create("Label");
  auto* text = label->AddComponent<eng::Text>();
  label->AddComponent<TranslateByKey>()->key = "play";
  h.RunFrames(3);
  EXPECT_EQ(text->text(), "");

  loc = eng::GameObject::Create("Localization")->AddComponent<Localization>();
  loc->LoadFromText(std::string(kHeader) + "play\tИграть\tPlay\n");
  loc->SetLanguage(PL::English);
  h.RunFrames(1);
  EXPECT_EQ(text->text(), "Play");
  loc->SetLanguage(PL::Russian);
  EXPECT_EQ(text->text(), "Играть");
}

TEST_F(LocalizationTest, TranslateByKeyWithoutATextControlLogs) {
  auto* label = eng::GameObject::Create("Bare");
  label->AddComponent<TranslateByKey>()->key = "play";
  h.RunFrames(1);
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "No text component on object Bare"));
}

// ---- country codes ------------------------------------------------------------------------------------

TEST(CountryCodes, KnownLanguagesGiveTheirCodeAndOthersUS) {
  const std::pair<const char*, const char*> cases[] = {
      {"Hungarian", "HU"}, {"Bulgarian", "BJ"}, {"Czech", "HK"},     {"Greek", "JR"},
      {"Faroese", "FU"},   {"Unknown", "US"},   {"Klingon", "US"},   {"", "US"},
      {"ChineseTraditional", "CN"},
  };
  for (auto [lang, code] : cases) EXPECT_EQ(CountyCodeExtencion::ToCountryCode(lang), code) << lang;
  EXPECT_EQ(CountyCodeExtencion::COUTRY_CODES().size(), 43u);
  EXPECT_EQ(CountyCodeExtencion::ToCountryCode(eng::SystemLanguage::Korean), "KR");
  EXPECT_EQ(CountyCodeExtencion::ToCountryCode(eng::SystemLanguage::Unknown), "US");
}

// ---- the shipped table ---------------------------------------------------------------------------------

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream ss(line);
  std::string cell;
  while (std::getline(ss, cell, '\t')) out.push_back(cell);
  if (!line.empty() && line.back() == '\t') out.push_back("");
  return out;
}

// ---- which keys the game asks for -----------------------------------------------------------------

// The literal keys in one source text: the first argument of Localization::Get / Has and of the
// screens' `translate`, and every literal of Localization::GetArray's list. Comments are skipped.
std::set<std::string> literalKeysIn(const std::string& source) {
  static const std::regex lineComment(R"re(//[^\n]*)re");
  static const std::regex blockComment(R"re(/\*[\s\S]*?\*/)re");
  // (A literal followed by `+` is the prefix of a key built at run time: not a key itself.)
  static const std::regex single(R"re((?:\bLocalization::(?:Get|Has)|\btranslate)\s*\(\s*"((?:[^"\\]|\\.)*)"(?!\s*\+))re");
  static const std::regex array(R"re(\bLocalization::GetArray\s*\(\s*\{([^}]*)\})re");
  static const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
  const std::string code = std::regex_replace(std::regex_replace(source, blockComment, " "), lineComment, " ");
  std::set<std::string> keys;
  for (std::sregex_iterator it(code.begin(), code.end(), single), end; it != end; ++it) keys.insert((*it)[1]);
  for (std::sregex_iterator it(code.begin(), code.end(), array), end; it != end; ++it) {
    const std::string list = (*it)[1];
    for (std::sregex_iterator l(list.begin(), list.end(), literal); l != end; ++l) keys.insert((*l)[1]);
  }
  return keys;
}

// Every literal key in the game's sources (tests and the engine layer excluded).
std::set<std::string> literalKeysInTheGame() {
  std::set<std::string> keys;
  for (const char* dir : {"core", "data", "profile", "match", "ui", "services", "bridge", "scenes", "app"}) {
    const std::filesystem::path root = std::filesystem::path(KV_SOURCE_DIR) / dir;
    if (!std::filesystem::exists(root)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      for (const std::string& k : literalKeysIn(text.str())) keys.insert(k);
    }
  }
  return keys;
}

// The keys of every self-translating text in the interface's widget tree, built as the game
// builds it (inactive, so nothing in it wakes).
std::set<std::string> widgetTreeKeys() {
  std::set<std::string> keys;
  eng::GameObject* root = eng::GameObject::Create("UICore");
  root->SetActive(false);
  BuildUIRoot(*root);
  for (const LocalizedLabel* l : root->GetComponentsInChildren<LocalizedLabel>(true)) keys.insert(l->key);
  for (const TranslateByKey* t : root->GetComponentsInChildren<TranslateByKey>(true)) keys.insert(t->key);
  eng::Object::DestroyImmediate(root);
  return keys;
}

// The stat-row keys of a set of stats (what the item screens list).
void insertStatRows(StatsContainer stats, std::set<std::string>& keys) {
  stats.updateData();
  for (int i = 0; i < stats.statsNumber; ++i) keys.insert(stats.statsNames[static_cast<size_t>(i)]);
}

// Every text key that the built code and the shipped static data ask for.
std::set<std::string> requiredKeys() {
  std::set<std::string> keys = literalKeysInTheGame();
  const std::set<std::string> widgetKeys = widgetTreeKeys();
  EXPECT_FALSE(widgetKeys.empty()) << "the widget tree has no self-translating text any more";
  keys.insert(widgetKeys.begin(), widgetKeys.end());

  eng::Resources::SetRoot(std::string(KV_SOURCE_DIR) + "/assets");
  auto game = eng::Resources::Load<GameData>("Data/GameData");
  auto weapons = eng::Resources::Load<WeaponsData>("Data/WeaponsData");
  std::optional<std::string> perksText = eng::Resources::LoadText("Data/PerksData");
  EXPECT_TRUE(game && weapons && perksText);
  if (!game || !weapons || !perksText) return keys;
  PerksData perks;
  std::string error;
  EXPECT_TRUE(eng::JsonTryReadText(*perksText, perks, &error)) << error;

  for (const SkinData& s : game->Skins) keys.insert(s.skinNameKey());
  for (const EquipItemData& item : game->Equip.items) {
    keys.insert(item.itemName());
    insertStatRows(item.bonusStats, keys);
  }
  keys.insert(game->Equip.defaultArmor.itemName());
  insertStatRows(game->Equip.defaultArmor.bonusStats, keys);
  for (const WeaponData& w : weapons->Weapons) {
    keys.insert(w.itemName());
    insertStatRows(w.bonusStats, keys);
  }
  // Every row a set of stats can show, whether or not the shipped items have that stat.
  StatsContainer all;
  all.damage = all.health = 1;
  all.shotsPerSecond = all.moveSpeed = 1;
  insertStatRows(all, keys);
  for (const PerkData& p : perks.Perks) {
    keys.insert(p.title);
    keys.insert(p.description());
  }
  auto settings = eng::Resources::Load<GameSettings>("Data/GameSettings");
  EXPECT_TRUE(settings);
  if (settings)
    for (const OfferData& offer : settings->Offers.all) keys.insert("offer_title_" + std::to_string(offer.id));
  for (const LeagueData& league : game->Worlds.leagues)
    for (const WorldData& world : league.worlds) keys.insert(WorldsData::GetWorlNameKey(world.id));
  for (int league = 0; league < 3; ++league) keys.insert(GameSettings::GetLeagueLocalizationKey(league));
  for (int q = 0; q < 9; ++q) keys.insert(GameSettings::GetQualityLocalization(static_cast<Quality>(q)));
  for (int p = 0; p < kPerkTypeCount; ++p) {
    std::string k = GameSettings::GetPerkFeatureName(static_cast<PerkType>(p));
    if (!k.empty()) keys.insert(k);
  }
  KillEffectSettings effects;
  effects.Init();
  for (int e = 0; e < kEffectTypeCount; ++e)
    if (static_cast<EffectType>(e) != EffectType::Poison) keys.insert(effects.GetKey(static_cast<EffectType>(e)));
  for (int b = 0; b <= static_cast<int>(BulletType::TrippleRightLeft); ++b)
    keys.insert(BulletTypesData::GetLocalization(static_cast<BulletType>(b)));
  for (int a = 0; a <= static_cast<int>(WeaponAbilityType::GiftToEveryone); ++a)
    keys.insert(WeaponAbilitiesData::GetLocalization(static_cast<WeaponAbilityType>(a)));
  return keys;
}

TEST(KeyScan, FindsLiteralKeysOfTheTranslatingCallsOnly) {
  const std::string source = R"src(
    label->SetText(Localization::Get("level_short"));
    if (Localization::Has( "rate_us" )) {}
    auto texts = Localization::GetArray({"stage", "get_x"});
    title = translate("world_name");
    // Localization::Get("commented_out")
    /* Localization::Get("in_a_block") */
    Log::Info("Localization::Get is not called here");
    Localization::Get(key);
    Localization::Get("offer_title_" + std::to_string(id));
    untranslated("not_a_key");
  )src";
  EXPECT_EQ(literalKeysIn(source), (std::set<std::string>{"level_short", "rate_us", "stage", "get_x", "world_name"}));
}

TEST(ShippedTable, EveryLineHasAKeyAndElevenTextsAndNoKeyTwice) {
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/assets/Localizations/localization.tsv");
  ASSERT_TRUE(in) << "the table is missing";
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(splitTabs(line).size(), 12u) << "header: " << line;
  std::set<std::string> seen;
  int number = 1;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty()) continue;
    std::vector<std::string> cells = splitTabs(line);
    ASSERT_EQ(cells.size(), 12u) << "line " << number << ": " << line;
    for (size_t i = 0; i < cells.size(); ++i) {
      EXPECT_FALSE(cells[i].empty()) << "line " << number << " cell " << i;
      EXPECT_EQ(cells[i].find('\r'), std::string::npos) << "line " << number;
    }
    EXPECT_TRUE(seen.insert(cells[0]).second) << "key twice: " << cells[0];
  }
  EXPECT_GT(seen.size(), 100u);
}

TEST_F(LocalizationTest, TheShippedTableHasEveryKeyTheGameAsksForInEveryLanguage) {
  std::set<std::string> keys = requiredKeys();
  ASSERT_FALSE(keys.empty());
  loc->Load(Localization::kTablePath, {});
  for (PL lang : Localization::languages())
    for (const std::string& key : keys)
      EXPECT_TRUE(cue(lang, key).has_value()) << "no " << Localization::GetLocale(lang) << " text for " << key;
  EXPECT_FALSE(h.log().Contains(eng::LogLevel::Error, "Localization"));
}

}  // namespace

namespace {

TEST_F(LocalizationTest, EveryPluralChoiceOfTheShippedTableReadsInItsLanguage) {
  loc->Load(Localization::kTablePath, {});
  int choices = 0;
  for (PL lang : Localization::languages()) {
    loc->SetLanguage(lang);
    for (const auto& [key, cue] : loc->langs.at(lang).cues) {
      if (cue.value.find(", plural,") == std::string::npos) continue;
      ++choices;
      for (int64_t n : {1, 2, 5, 21}) {
        const std::string text = Localization::GetCount(key, n);
        EXPECT_EQ(text.find_first_of("{}"), std::string::npos) << Localization::GetLocale(lang) << " " << key << ": " << text;
        // (A language may write one as a word: "in the first second".)
        if (n != 1) {
          EXPECT_NE(text.find(std::to_string(n)), std::string::npos) << key << ": " << text;
        }
      }
    }
  }
  EXPECT_GT(choices, 0);
  EXPECT_FALSE(h.log().Contains(eng::LogLevel::Error, "GetCount"));
}

TEST_F(LocalizationTest, APluralChoiceTakesTheFormOfTheCount) {
  loc->LoadFromText(std::string(kHeader) + "k\t%tag убийств\tGet %tag {0, plural, one {kill} other {kills}}\n");
  loc->SetLanguage(PL::English);
  EXPECT_EQ(Localization::GetCount("k", 1), "Get 1 kill");
  EXPECT_EQ(Localization::GetCount("k", 0), "Get 0 kills");
  EXPECT_EQ(Localization::GetCount("k", 2), "Get 2 kills");
  // A text without a choice only has its count filled in.
  loc->SetLanguage(PL::Russian);
  EXPECT_EQ(Localization::GetCount("k", 1), "1 убийств");
}

}  // namespace
