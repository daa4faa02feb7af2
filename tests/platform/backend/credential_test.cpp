// The install's credential, the texts the store takes, and the secrets that never reach the log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "core/Core.h"
#include "harness/BackendTestSupport.h"
#include "platform/backend/Backend.h"
#include "platform/backend/TextChecks.h"
#include "platform/device/AtomicFile.h"
#include "platform/prefs/PlayerPrefs.h"

using eng::Backend;

namespace {

// Follows the credential from its file in the data folder through whole game starts, then checks
// the locale and text rules on tables of cases. The harness tests run the game to the lobby and
// afterwards look at its log and its files. File modes are compared as the nine permission bits,
// with -1 for a file that stat cannot read, so a missing file never passes as 0600.
int ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

TEST(Credential, MadeOnceReadableByTheUserOnlyAndRemadeWhenMalformed) {
  kvtest::TempDir dir;
  const std::string path = dir.File(Backend::kCredentialFileName);
  auto first = Backend::Credential(dir.path());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), 64u);
  EXPECT_EQ(ModeOf(path), 0600);
  EXPECT_EQ(Backend::Credential(dir.path()), first);
  ::chmod(path.c_str(), 0644);
  EXPECT_EQ(Backend::Credential(dir.path()), first);
  // Reading the credential also narrows the mode again, and the 0644 set from outside does not
  // cost the player the credential.
  EXPECT_EQ(ModeOf(path), 0600);

  eng::LogCapture log;
  ASSERT_TRUE(eng::WriteFileAtomic(path, "not a credential"));
  auto second = Backend::Credential(dir.path());
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_TRUE(log.Contains("moved to"));
}

TEST(Credential, NeitherItNorASessionTicketIsEverLogged) {
  kvtest::GameHarness h;
  eng::PlayerPrefs::SetInt("fs", 1);
  eng::PlayerPrefs::SetInt("FirstPlay", 1);
  ASSERT_TRUE(h.Start());
  ASSERT_TRUE(h.RunToLobby());
  // Asserted first, because a log without a login would pass the checks below and prove nothing.
  ASSERT_TRUE(Kelvane::Core::connectedPlayfab);
  const std::string credential = *Backend::Credential(h.dataDir());
  const std::string text = h.log().Text();
  EXPECT_EQ(text.find(credential), std::string::npos);
  // Tickets are 64 hex digits as well: no such run appears anywhere.
  EXPECT_FALSE(std::regex_search(text, std::regex("[0-9a-f]{64}"))) << text;
  EXPECT_EQ(ModeOf(h.dataDir() + "/" + Backend::kStoreFileName), 0600);
}

// A store file that is not a database (random bytes) is set aside and a new store started, so
// the player gets an account; the credential stays as it was.
TEST(Credential, AnUnreadableStoreIsSetAsideAndANewOneStartedUnderTheSameCredential) {
  kvtest::GameHarness h;
  eng::PlayerPrefs::SetInt("fs", 1);
  eng::PlayerPrefs::SetInt("FirstPlay", 1);
  // Created before the game starts, so the last line can show that replacing the store left it
  // alone.
  const std::string credential = *Backend::Credential(h.dataDir());
  const std::string store = h.dataDir() + "/" + Backend::kStoreFileName;
  std::string noise(8192, '\0');
  // A fixed pattern, beginning 13, 151, so that each run writes the same bytes and the set-aside
  // file can be compared with them.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
  ASSERT_TRUE(eng::WriteFileAtomic(store, noise));
  ASSERT_TRUE(h.Start());
  ASSERT_TRUE(h.RunToLobby());
  EXPECT_TRUE(Kelvane::Core::connectedPlayfab) << h.log().Text();
  EXPECT_TRUE(h.log().Contains("could not be read")) << h.log().Text();
  std::string aside;
  for (const auto& e : std::filesystem::directory_iterator(h.dataDir()))
    if (e.path().filename().string().rfind(std::string(Backend::kStoreFileName) + ".bad-", 0) == 0) aside = e.path().string();
  ASSERT_FALSE(aside.empty());
  // Set aside means moved whole: all 8192 bytes must still be there.
  EXPECT_EQ(eng::ReadFile(aside, 1u << 20), noise);
  EXPECT_EQ(Backend::Credential(h.dataDir()), credential);
}

TEST(Credential, TheCountryComesFromTheLocaleRegion) {
  struct Case {
    const char* lang;
    const char* country;
  };
  // The region is the part after the underscore, up to a "." or "@", and is raised to capitals. It
  // must be two letters, so "Hant" and "1Z" give no country.
  const Case cases[] = {{"de_DE.UTF-8", "DE"}, {"pt_br", "BR"}, {"sr_RS@latin", "RS"}, {"en", ""},
                        {"C", ""},             {"zh_Hant_TW", ""}, {"xx_1Z", ""}};
  const char* saved = std::getenv("LANG");
  // Copied because a later setenv may overwrite the text that getenv pointed to.
  std::string keep = saved ? saved : "";
  // Both take precedence over LANG in the usual locale rules and would hide the cases' values.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  for (const Case& c : cases) {
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(Backend::CountryFromLocale(), c.country) << c.lang;
  }
  if (saved) setenv("LANG", keep.c_str(), 1);
  else unsetenv("LANG");
}

TEST(TextChecks, CleanTextIsWellFormedUtf8WithoutControls) {
  struct Case {
    std::string text;
    bool clean;
  };
  // The escaped cases are, in order: DEL, the control U+0085, an overlong "/", the surrogate
  // U+D800, U+110000 just past the last code point, and a character cut off after two of its three
  // bytes. Empty text is clean.
  const Case cases[] = {{"Player#1234", true}, {"玩家xxx", true},     {"😀", true},         {"tab\there", false},
                        {"\x7f", false},        {"\xc2\x85", false},  {"\xc0\xaf", false},  {"\xed\xa0\x80", false},
                        {"\xf4\x90\x80\x80", false}, {"\xe6\x97", false}, {"", true}};
  for (const Case& c : cases) EXPECT_EQ(eng::IsCleanText(c.text), c.clean) << c.text;
}

}  // namespace
