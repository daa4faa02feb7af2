/*
 * Turns the command line into an Options value and loads the input script that one of the options
 * can name. ParseOptions walks the arguments once, and the first one it can't accept ends the
 * parse with a reason in `error`. It only stores the script's path; RunGame calls LoadScript
 * later, so a missing or oversized script shows up there and not as a usage error. Both functions
 * write through `error` without a null check.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <set>

#include "platform/device/AtomicFile.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"

#include "platform/net/HttpClient.h"

namespace app {
namespace {
// std::stod throws on text that is no number or is out of range, and the catch turns that into
// false. It also stops quietly at trailing text, so "5x" gives n = 1 against a size of 2 and is
// refused. "inf" and "nan" do parse, and isfinite refuses them.
bool toDouble(const std::string& s, double& out) {
  try {
    size_t n = 0;
    out = std::stod(s, &n);
    return n == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}
// from_chars reports overflow through ec without throwing, and accepts neither leading spaces nor
// a plus sign. On failure `out` may be left unset, so callers must test the result before reading
// it.
bool toInt(const std::string& s, int64_t& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
// These ranges repeat the constants of Options.h as plain text, so a changed bound must be changed
// here too.
std::string badHint(const std::string& option) {
  if (option == "--dt") return ": a frame time from 0.0001 to 1 seconds";
  if (option == "--seconds") return ": from 0 to 1e9 seconds";
  if (option == "--frames") return ": a whole number of frames, 0 or more";
  if (option == "--seed") return ": a whole number from 0 to 4294967295";
  if (option == "--screenshot-every") return ": from 0.001 to 1e9 seconds, then a folder";
  return "";
}
}  // namespace

// A new option needs a line here and a branch in ParseOptions; the two lists are not linked.
std::string Usage() {
  return "usage: game [options]\n"
         "  --headless                run without a window (fixed frame time)\n"
         "  --seconds N | --frames N  stop after N seconds of game time / N frames\n"
         "  --dt SECONDS              frame time of a headless run (default 1/60)\n"
         "  --seed N                  seed of the random source\n"
         "  --data-dir DIR            where preferences and the save live\n"
         "  --assets DIR              the assets folder (default: beside the executable)\n"
         "  --script FILE             timed input events (see platform/input/Input.h)\n"
         "  --screenshot FILE         write the last frame to a PNG\n"
         "  --screenshot-every S DIR  write a numbered PNG every S seconds\n"
         "  --scene NAME              start in scene NAME (developer use)\n"
         "  --time-url URL            time server of the network-date check (https://, or\n"
         "                            http:// to the loopback host)\n"
         "  --time-ca FILE            PEM file of the authorities trusted for the time server\n"
         "  --time-check              run the network-date check at start and log its answers\n"
         "  --ads MODE                the simulated ad SDK: auto (default), absent, fail, silent, raw\n"
         "  --backend URL             use the game's server at URL (default: the embedded one)\n"
         "  --backend-ca FILE         PEM file of the authorities trusted for the game's server\n"
         "  --no-auto-answers         a headless run leaves the start panels to the script\n"
         "  --audio                   a headless run plays its sound (SDL_AUDIODRIVER=disk writes\n"
         "                            it to a file), in real time\n"
         "  --autopilot on|off        the autopilot plays the local player (default: on headless\n"
         "                            without --script, off in a window)\n"
         "  --print-record            print the player record of the data folder (deciphered JSON)\n"
         "                            and exit\n";
}

// An explicit on or off wins; the headless and script rule applies only when the option was not
// given.
bool AutopilotOn(const Options& o) { return o.autopilot.value_or(o.headless && o.script.empty()); }

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
  Options o;
  // Fills `error` only while it is empty, so a more exact reason such as "needs a value" survives.
  // The caller must therefore pass in an empty string.
  auto bad = [&](const char* option) {
    if (error->empty()) *error = std::string("bad ") + option + badHint(option);
    return std::nullopt;
  };
  // Moves the loop's own index onto the value, so the loop doesn't read it again as an option. The
  // next argument is taken whatever it looks like, which lets "--seconds -5" reach the range
  // check.
  auto need = [&](size_t& i, std::string& out) {
    if (i + 1 >= args.size()) {
      *error = eng::PrintableForLog(args[i]) + " needs a value";
      return false;
    }
    out = args[++i];
    return true;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string v;
    if (a == "--headless") o.headless = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--no-auto-answers") o.autoAnswers = false;
    else if (a == "--print-record") o.printRecord = true;
    else if (a == "--audio") o.audio = true;
    else if (a == "--seconds") {
      double d;
      if (!need(i, v) || !toDouble(v, d) || d < 0 || d > kMaxSeconds) return bad("--seconds");
      o.seconds = d;
    } else if (a == "--frames") {
      int64_t n;
      if (!need(i, v) || !toInt(v, n) || n < 0) return bad("--frames");
      o.frames = n;
    } else if (a == "--dt") {
      // Checked as the float the frames use: 1e-50 is a positive double but 0 as a float.
      double d;
      if (!need(i, v) || !toDouble(v, d)) return bad("--dt");
      const float f = static_cast<float>(d);
      if (!(f >= kMinDt && f <= kMaxDt)) return bad("--dt");
      o.dt = f;
    } else if (a == "--seed") {
      int64_t n;
      // Read as 64 bits so that -1 and 4294967296 are seen as out of range; the cast to uint32_t
      // would wrap them to 4294967295 and 0.
      if (!need(i, v) || !toInt(v, n) || n < 0 || n > 0xFFFFFFFFLL) return bad("--seed");
      o.seed = static_cast<uint32_t>(n);
    } else if (a == "--data-dir") {
      if (!need(i, o.dataDir)) return std::nullopt;
      // RunGame reads an empty folder name as "not given", so an empty argument is refused here
      // instead of silently selecting the default folder.
      if (o.dataDir.empty()) return bad("--data-dir");
    } else if (a == "--assets") {
      if (!need(i, o.assets)) return std::nullopt;
      if (o.assets.empty()) return bad("--assets");
    } else if (a == "--script") {
      if (!need(i, o.script)) return std::nullopt;
      // An empty name would count as no script, and AutopilotOn would then switch the autopilot on
      // in a headless run.
      if (o.script.empty()) return bad("--script");
    } else if (a == "--screenshot") {
      if (!need(i, o.screenshot)) return std::nullopt;
      if (o.screenshot.empty()) return bad("--screenshot");
    } else if (a == "--screenshot-every") {
      double d;
      // Takes two values, so the index moves twice: with the option at 0, the seconds are at 1,
      // the folder at 2, and the loop goes on at 3.
      if (!need(i, v) || !toDouble(v, d) || d < kMinScreenshotEvery || d > kMaxScreenshotEvery)
        return bad("--screenshot-every");
      o.screenshotEvery = d;
      if (!need(i, o.screenshotDir)) return std::nullopt;
    } else if (a == "--scene") {
      if (!need(i, o.scene)) return std::nullopt;
    } else if (a == "--time-url") {
      // Only stored here; RunGame checks the address before it is used.
      if (!need(i, o.timeUrl)) return std::nullopt;
    } else if (a == "--time-ca") {
      if (!need(i, o.timeCa)) return std::nullopt;
    } else if (a == "--time-check") {
      o.timeCheck = true;
    } else if (a == "--ads") {
      if (!need(i, v)) return std::nullopt;
      auto mode = eng::sdk::ParseAdsMode(v);
      if (!mode) return bad("--ads");
      o.ads = *mode;
    } else if (a == "--backend") {
      if (!need(i, o.backendUrl)) return std::nullopt;
      // Any reason the check leaves in `error` is kept by bad.
      if (!eng::HttpClient::IsUrlAllowed(o.backendUrl, error)) return bad("--backend");
    } else if (a == "--backend-ca") {
      if (!need(i, o.backendCa) || o.backendCa.empty()) return bad("--backend-ca");
    } else if (a == "--autopilot") {
      if (!need(i, v) || (v != "on" && v != "off")) return bad("--autopilot");
      o.autopilot = v == "on";
    } else {
      *error = "unknown option " + eng::PrintableForLog(a);
      return std::nullopt;
    }
  }
  // Combinations are not judged here: with both --seconds and --frames, RunGame stops at whichever
  // limit comes first.
  return o;
}

bool LoadScript(const std::string& path, eng::InputScript& script, std::string* error) {
  // For messages only; the file is opened by the unchanged path.
  const std::string shown = eng::PrintableForLog(path);
  // The size is checked before anything is read: a script of gigabytes costs no memory.
  std::string why;
  std::optional<std::string> text = eng::ReadFile(path, kMaxScriptBytes, &why);
  if (!text) {
    *error = "cannot use the script: " + why;
    return false;
  }
  std::string parseError;
  // Fills the caller's script before the two limits below are checked, so after a false return it
  // may hold events and must not be played.
  if (!script.Parse(*text, &parseError)) {
    *error = shown + ": " + eng::PrintableForLog(parseError);
    return false;
  }
  if (script.events().size() > kMaxScriptEvents) {
    *error = shown + " holds " + std::to_string(script.events().size()) + " events; at most " +
             std::to_string(kMaxScriptEvents);
    return false;
  }
  // A set, so a thousand events on one button count once. A button and an axis sharing a name also
  // count as one.
  std::set<std::string> names;
  for (const eng::InputScriptEvent& e : script.events())
    if (e.kind == "button" || e.kind == "axis") names.insert(e.name);
  // Exactly kMaxScriptInputNames names still pass: 256 are accepted, 257 refused.
  if (names.size() > kMaxScriptInputNames) {
    *error = shown + " names " + std::to_string(names.size()) + " different buttons and axes; at most " +
             std::to_string(kMaxScriptInputNames);
    return false;
  }
  return true;
}

}  // namespace app
