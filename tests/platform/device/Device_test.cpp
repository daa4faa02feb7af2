/*
 * Checks the device layer against real files, real environment variables and a real child process.
 * Device keeps its state in static members, so DeviceTest gives each test a new folder under /tmp,
 * switches test mode on and calls Reset before and after. In test mode an accepted URL is recorded
 * for the test to read back; one test switches the mode off to see a browser script actually
 * started. Tests that change the environment do so through ScopedEnv, which undoes it when they
 * end. The two language table tests need none of this and run without the fixture.
 */
#include "platform/device/Device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>
#include <unistd.h>

#include "platform/device/AtomicFile.h"
#include "platform/engine/Log.h"

namespace fs = std::filesystem;
using eng::Device;
using eng::SystemLanguage;

namespace {

// Sets environment variables for one test and puts the old values back afterwards.
class ScopedEnv {
 public:
  // A variable that did not exist before is removed again, not left empty, since code may treat
  // the two differently.
  ~ScopedEnv() {
    for (auto& [name, old] : saved_) {
      if (old) ::setenv(name.c_str(), old->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }
  // Only the first Set of a name saves the old value. A test may set XDG_DATA_HOME several times
  // and still get back what was there before it began. A null value removes the variable.
  void Set(const std::string& name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      // The value is copied at once, because the pointer from getenv may no longer hold after the
      // setenv below.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) ::setenv(name.c_str(), value, 1);
    else ::unsetenv(name.c_str());
  }

 private:
  // nullopt records that the variable was not set at all.
  std::map<std::string, std::optional<std::string>> saved_;
};

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/kv_device_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    Device::SetTestMode(true);
    Device::SetDataDir(dir_ + "/data");
    Device::Reset();
  }
  void TearDown() override {
    Device::Reset();
    Device::SetTestMode(false);
    // With an error code, remove_all reports trouble there instead of throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string dir_;
};

// Exactly 32 characters from 0-9 and a-f. Capital letters fail, and an empty string fails by its
// length.
bool IsLowerHex32(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

TEST_F(DeviceTest, DeviceIdIsMadeOnceAndKeptInTheDataDir) {
  const std::string id = Device::DeviceId();
  EXPECT_TRUE(IsLowerHex32(id)) << id;
  EXPECT_EQ(Device::DeviceId(), id);

  // Read back from the file, not only from memory.
  const std::string file = Device::DataPath("device_id");
  auto stored = eng::ReadFile(file, 4096);
  ASSERT_TRUE(stored);
  // Searched for, not compared, so the file may hold more than the bare id, such as a line end.
  EXPECT_NE(stored->find(id), std::string::npos);
  // The data folder must survive Reset, or the next id would be made somewhere else and differ.
  Device::Reset();
  EXPECT_EQ(Device::DeviceId(), id);

  // Another data dir is another device.
  Device::SetDataDir(dir_ + "/other");
  const std::string other = Device::DeviceId();
  EXPECT_TRUE(IsLowerHex32(other));
  EXPECT_NE(other, id);
  // There is no Reset between these changes of folder, so SetDataDir itself must keep an id
  // already in memory from being given out for the wrong folder.
  Device::SetDataDir(dir_ + "/data");
  EXPECT_EQ(Device::DeviceId(), id);
}

// A broken file must not stop the device from getting an id, nor may its content be lost: it stays
// beside the new file under another name.
TEST_F(DeviceTest, MalformedDeviceIdFileIsSetAsideAndReplaced) {
  const std::string file = Device::DataPath("device_id");
  ASSERT_TRUE(eng::WriteFileAtomic(file, "not-an-id"));
  // Capturing must start before DeviceId(), which is where the file is read and the message
  // written.
  eng::LogCapture log;
  const std::string id = Device::DeviceId();
  EXPECT_TRUE(IsLowerHex32(id));
  EXPECT_TRUE(log.Contains("device id file was malformed")) << log.Text();

  bool keptBad = false;
  // The end of the set-aside name is not known here, so the folder is searched by the prefix.
  for (auto& e : fs::directory_iterator(fs::path(file).parent_path()))
    if (e.path().filename().string().rfind("device_id.bad-", 0) == 0)
      keptBad = eng::ReadFile(e.path().string(), 4096) == std::optional<std::string>("not-an-id");
  EXPECT_TRUE(keptBad);
  // Shows that the replacement was stored too, not only returned.
  Device::Reset();
  EXPECT_EQ(Device::DeviceId(), id);
}

TEST_F(DeviceTest, DataDirFollowsXdgThenHomeAndIsCreated) {
  ScopedEnv env;
  // The slash at the end is deliberate: the expected path has a single slash before "kelvane".
  env.Set("XDG_DATA_HOME", (dir_ + "/xdg/").c_str());
  env.Set("HOME", (dir_ + "/home").c_str());
  EXPECT_EQ(Device::DefaultDataDir(), dir_ + "/xdg/kelvane");

  Device::SetDataDir("");  // back to the default
  EXPECT_EQ(Device::DataDir(), dir_ + "/xdg/kelvane");
  EXPECT_TRUE(fs::is_directory(dir_ + "/xdg/kelvane"));
  EXPECT_EQ(Device::DataPath("prefs.sqlite"), dir_ + "/xdg/kelvane/prefs.sqlite");

  // A relative XDG_DATA_HOME is not valid and is ignored, as is an unset one.
  for (const char* xdg : {"relative/dir", static_cast<const char*>(nullptr)}) {
    // The null pointer in the list is cast because a bare nullptr has another type than the string
    // beside it, and the list's type could not be deduced.
    env.Set("XDG_DATA_HOME", xdg);
    EXPECT_EQ(Device::DefaultDataDir(), dir_ + "/home/.local/share/kelvane");
  }

  // Neither "deep" nor "er" exists yet, so the parents must be created as well, and the final
  // slash is dropped from the reported path.
  Device::SetDataDir(dir_ + "/deep/er/dir/");
  EXPECT_EQ(Device::DataDir(), dir_ + "/deep/er/dir");
  EXPECT_TRUE(fs::is_directory(dir_ + "/deep/er/dir"));
}

TEST_F(DeviceTest, OpenUrlAcceptsOnlyPlainHttpsUrls) {
  const std::vector<std::string> refused = {
      "http://example.com",
      "javascript:alert(1)",
      "file:///etc/passwd",
      "ftp://example.com/file",
      "mailto:someone@example.com",
      "",
      "https://",
      "https:///path",
      "https://example.com/a b",
      " https://example.com",
      "https://example.com/\n",
      "https://example.com/\r\nX-Header: 1",
      "https://example.com/\ttab",
      std::string("https://example.com/\0x", 22),
      "https://example.com/\x7f",
      "//example.com",
  };
  // The last entry has bytes above 0x7f in host and path: these pass, while 0x7f itself is in the
  // refused list.
  const std::vector<std::string> accepted = {
      "https://example.com",
      "HTTPS://example.com/path?q=1&r=2#frag",
      "https://play.example.com/store/apps/details?id=com.example.game",
      "https://\xe4\xbe\x8b\xe3\x81\x88.jp/\xe3\x83\x91\xe3\x82\xb9",
  };
  eng::LogCapture log;
  for (const auto& url : refused) {
    // Without this, the message for the previous URL would satisfy the check for this one.
    log.Clear();
    EXPECT_FALSE(Device::OpenURL(url)) << url;
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "OpenURL refused")) << url;
    // Some refused URLs contain line breaks; quoted raw in the message, they could pass for
    // separate log entries.
    for (const auto& line : log.Lines())
      EXPECT_EQ(line.text.find_first_of("\r\n"), std::string::npos) << "log line split: " << url;
  }
  for (const auto& url : accepted) EXPECT_TRUE(Device::OpenURL(url)) << url;
  // The record equals the accepted list exactly, so order is kept and none of the refused URLs got
  // in.
  EXPECT_EQ(Device::OpenedUrls(), accepted);
}

TEST_F(DeviceTest, OpenUrlStartsTheBrowserWithTheUrlAsOneArgumentAndNoShell) {
  // A stand-in browser on PATH that writes the arguments it received.
  const std::string bin = dir_ + "/bin";
  fs::create_directory(bin);
  const std::string out = dir_ + "/browser-args";
  {
    std::ofstream script(bin + "/xdg-open");
    // The script prints the number of arguments and the first one. It writes to a ".part" file and
    // renames it, so the waiting loop below can never read half an answer.
    script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out << ".part'\nmv '" << out
           << ".part' '" << out << "'\n";
  }
  fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
  ScopedEnv env;
  // The script's folder comes first, so it is found before any installed xdg-open; the system
  // folders stay because the script needs mv.
  env.Set("PATH", (bin + ":/usr/bin:/bin").c_str());

  // A shell would run these substitutions and create the file "pwned". ${IFS} takes the place of a
  // space, which OpenURL would refuse.
  const std::string url = "https://example.com/$(touch${IFS}" + dir_ + "/pwned);`id`";
  // Test mode is off for this one call only, since with it on no browser would be started.
  Device::SetTestMode(false);
  ASSERT_TRUE(Device::OpenURL(url));
  Device::SetTestMode(true);

  // The browser runs detached; wait for its output (generous limit, not a timing check).
  std::optional<std::string> args;
  // At most 1000 waits of 10 ms, about ten seconds; the loop ends as soon as the file appears.
  for (int i = 0; i < 1000 && !(args = eng::ReadFile(out, 1u << 20)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(args) << "the browser was not started";
  // One argument, equal to the URL to the last character, so nothing split or expanded it on the
  // way.
  EXPECT_EQ(*args, "1|" + url);
  EXPECT_FALSE(fs::exists(dir_ + "/pwned"));
}

TEST(LanguageFromLocale, MapsPosixAndTagLocaleNames) {
  // For Chinese, region or script decides: TW, HK and Hant give Traditional, CN, SG and Hans
  // Simplified, and a bare "zh" the general value. Letter case does not matter, and "eng" shows
  // that merely beginning with a known code is not enough.
  const std::vector<std::pair<const char*, SystemLanguage>> cases = {
      {"ru_RU.UTF-8", SystemLanguage::Russian},
      {"en_US.UTF-8", SystemLanguage::English},
      {"en", SystemLanguage::English},
      {"EN_gb", SystemLanguage::English},
      {"zh_TW", SystemLanguage::ChineseTraditional},
      {"zh_HK.UTF-8", SystemLanguage::ChineseTraditional},
      {"zh-Hant", SystemLanguage::ChineseTraditional},
      {"zh_CN", SystemLanguage::ChineseSimplified},
      {"zh_SG.GB2312", SystemLanguage::ChineseSimplified},
      {"zh-Hans-CN", SystemLanguage::ChineseSimplified},
      {"zh", SystemLanguage::Chinese},
      {"ja_JP.eucJP", SystemLanguage::Japanese},
      {"ko_KR", SystemLanguage::Korean},
      {"es_MX", SystemLanguage::Spanish},
      {"pt-BR", SystemLanguage::Portuguese},
      {"fr_CA.UTF-8", SystemLanguage::French},
      {"de_DE@euro", SystemLanguage::German},
      {"th_TH", SystemLanguage::Thai},
      {"C", SystemLanguage::Unknown},
      {"C.UTF-8", SystemLanguage::Unknown},
      {"POSIX", SystemLanguage::Unknown},
      {"", SystemLanguage::Unknown},
      {"it_IT", SystemLanguage::Unknown},
      {"eng", SystemLanguage::Unknown},
  };
  for (const auto& [locale, lang] : cases)
    EXPECT_EQ(eng::LanguageFromLocale(locale), lang) << locale;
}

TEST(LanguageName, NamesEveryLanguage) {
  const std::vector<std::pair<SystemLanguage, const char*>> cases = {
      {SystemLanguage::Unknown, "Unknown"},       {SystemLanguage::English, "English"},
      {SystemLanguage::Russian, "Russian"},       {SystemLanguage::Chinese, "Chinese"},
      {SystemLanguage::ChineseSimplified, "ChineseSimplified"},
      {SystemLanguage::ChineseTraditional, "ChineseTraditional"},
      {SystemLanguage::Japanese, "Japanese"},     {SystemLanguage::Korean, "Korean"},
      {SystemLanguage::Spanish, "Spanish"},       {SystemLanguage::Portuguese, "Portuguese"},
      {SystemLanguage::French, "French"},         {SystemLanguage::German, "German"},
      {SystemLanguage::Thai, "Thai"},
  };
  // STREQ compares the characters; EXPECT_EQ on two char pointers would compare addresses.
  for (const auto& [lang, name] : cases) EXPECT_STREQ(eng::SystemLanguageName(lang), name);
}

TEST_F(DeviceTest, SystemLanguageReadsLocaleVariablesInOrderUnlessOverridden) {
  ScopedEnv env;
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    SystemLanguage expected;
  };
  // LC_ALL wins over LC_MESSAGES, which wins over LANG. The second row shows that an empty
  // variable counts as not set: with LC_ALL empty, the French of LC_MESSAGES is taken.
  const std::vector<Case> cases = {
      {"de_DE.UTF-8", "fr_FR", "ru_RU", SystemLanguage::German},
      {"", "fr_FR", "ru_RU", SystemLanguage::French},
      {nullptr, nullptr, "ru_RU.UTF-8", SystemLanguage::Russian},
      {nullptr, nullptr, nullptr, SystemLanguage::Unknown},
  };
  for (const auto& c : cases) {
    env.Set("LC_ALL", c.lcAll);
    env.Set("LC_MESSAGES", c.lcMessages);
    env.Set("LANG", c.lang);
    EXPECT_EQ(Device::SystemLanguage(), c.expected) << (c.lang ? c.lang : "(none)");
  }
  Device::SetSystemLanguage(SystemLanguage::Thai);
  EXPECT_EQ(Device::SystemLanguage(), SystemLanguage::Thai);
  EXPECT_EQ(Device::SystemLanguageText(), "Thai");
  Device::ClearSystemLanguageOverride();
  // The last row of the table left all three variables unset, so without the override the answer
  // is Unknown again.
  EXPECT_EQ(Device::SystemLanguage(), SystemLanguage::Unknown);
}

TEST_F(DeviceTest, RecordsFlagsToastsAndQuitUntilReset) {
  eng::LogCapture log;
  EXPECT_FALSE(Device::QuitRequested());
  // Quit only notes the request; the process goes on, and it is for the caller to look at
  // QuitRequested().
  Device::Quit();
  Device::SetKeepScreenAwake(true);
  Device::SetRunInBackground(true);
  // Text outside ASCII must come back byte for byte in Toasts().
  Device::ShowToast("\xe6\x9a\x82\xe6\x97\xa0\xe5\xb9\xbf\xe5\x91\x8a\xef\xbc\x81");
  Device::ShowToast("second");
  EXPECT_TRUE(Device::QuitRequested());
  EXPECT_TRUE(Device::KeepScreenAwake());
  EXPECT_TRUE(Device::RunInBackground());
  EXPECT_EQ(Device::Toasts(), (std::vector<std::string>{
                                  "\xe6\x9a\x82\xe6\x97\xa0\xe5\xb9\xbf\xe5\x91\x8a\xef\xbc\x81",
                                  "second"}));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Info, "Toast: second"));

  Device::Reset();
  EXPECT_FALSE(Device::QuitRequested());
  EXPECT_FALSE(Device::KeepScreenAwake());
  EXPECT_FALSE(Device::RunInBackground());
  EXPECT_TRUE(Device::Toasts().empty());
  EXPECT_TRUE(Device::OpenedUrls().empty());
}

TEST_F(DeviceTest, VersionAndPlatformHaveDefaultsAndCanBeSet) {
#ifdef KV_APP_VERSION
  // A version given by the build takes the place of the built-in default, so the expected value
  // follows the same macro.
  const std::string defaultVersion = KV_APP_VERSION;
#else
  const std::string defaultVersion = "0.1.0";
#endif
  EXPECT_EQ(Device::AppVersion(), defaultVersion);
  EXPECT_EQ(Device::Platform(), eng::RuntimePlatform::Android);
  Device::SetAppVersion("2.3.4");
  Device::SetPlatform(eng::RuntimePlatform::LinuxPlayer);
  EXPECT_EQ(Device::AppVersion(), "2.3.4");
  EXPECT_EQ(Device::Platform(), eng::RuntimePlatform::LinuxPlayer);
  // Both values are shared by the whole process, so the test puts the defaults back for those that
  // run after it.
  Device::SetAppVersion(defaultVersion);
  Device::SetPlatform(eng::RuntimePlatform::Android);
}

}  // namespace
