#pragma once
// The sound table "Audio/clips.tsv" under the assets root: for each clip name, the recordings
// that play it, taken from installed Debian packages of free game sounds.
//
// Lines starting with '#' and empty lines are skipped; every other line is
//   name <TAB> package <TAB> file <TAB> volume <TAB> pitch <TAB> licence
// - package: the Debian package that installs the file (scripts/setup installs it).
// - file: the recording's path under the package folders (Resources::FindPackageFile), e.g.
//   "games/frozen-bubble/snd/launch.ogg"; a plain relative path.
// - volume: the recording's gain, from 0 to 1; "-" for 1.
// - pitch: a playback-rate factor from 0.25 to 4, or "lo-hi" for a factor drawn at each play
//   (so repeated sounds differ a little); "-" for 1.
// - licence: the file's licence as its package's copyright file states it.
// Several lines with one name are takes of one sound: each play picks one of them at random.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct SoundTake {
  std::string name, package, file, licence;
  float volume = 1;
  float pitchMin = 1, pitchMax = 1;
  int line = 0;  // line of the table, for messages
};

class SoundTable {
 public:
  // Reads table text. A malformed line is skipped and described in `errors` ("line N: ...").
  static SoundTable Parse(std::string_view text, std::vector<std::string>* errors = nullptr);

  // The takes of `name` in table order; null when the table lacks it.
  const std::vector<SoundTake>* Find(std::string_view name) const;
  std::vector<std::string> Names() const;     // sorted
  std::vector<std::string> Packages() const;  // sorted, each once
  size_t size() const { return entries_.size(); }

 private:
  std::map<std::string, std::vector<SoundTake>, std::less<>> entries_;
};

// The table of the current assets root, read on first use and again after the assets root
// changed; a missing table is an empty one. When it is read, malformed lines are logged, and
// the log names once each package of which no recording is found (its clips keep their
// generated tones) and each single recording that is missing from an installed package.
std::shared_ptr<const SoundTable> CurrentSoundTable();
// Forgets the table read, so that the next use reads it again (and reports again).
void ForgetSoundTable();

}  // namespace eng
