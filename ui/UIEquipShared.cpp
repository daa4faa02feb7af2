/*
 * Turns keys, qualities and stat containers into the texts, colours and visibility that the
 * equipment popups share. The functions keep no state of their own; StatRows only borrows its
 * caller's lists, so it must not outlive them. Stats must have had updateData run, because the
 * rows are read from the names and values it prepares. Missing widgets are skipped and missing
 * settings give plain defaults.
 */
#include "ui/UIEquipShared.h"

#include "core/Core.h"
#include "core/Localization.h"
#include "data/GameSettings.h"
#include "platform/math/Mathf.h"
#include "profile/PlayerData.h"

namespace Kelvane {

namespace equipui {

std::string Tr(const std::string& key) { return Localization::Get(key); }

std::string Format(std::string format, const std::string& arg) {
  static const std::string kSlot = "{0}";
  // The search resumes after the inserted text, so an argument that itself contains "{0}" cannot
  // cause an endless loop. For "{0}/{0}" and "12", the first pass gives "12/{0}", the next search
  // starts at index 2 and the result is "12/12".
  for (size_t at = format.find(kSlot); at != std::string::npos; at = format.find(kSlot, at + arg.size()))
    format.replace(at, kSlot.size(), arg);
  return format;
}

std::string LevelText(int level) { return Format(Tr("ingame_level"), std::to_string(level)); }

std::string QualityText(Quality q) { return Tr(GameSettings::GetQualityLocalization(q)); }

eng::Color QualityColor(Quality q) {
  // Without settings the text is white, a colour that leaves it readable on dark backgrounds.
  return Core::GameSettings ? Core::GameSettings->GetQualityColor(q) : eng::Color::white();
}

std::string QualityBackground(Quality q) {
  return Core::GameSettings ? Core::GameSettings->Icons.GetBackgroundByQuality(q) : std::string();
}

void SetShown(eng::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}

void SetShown(eng::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

void StatRows::HideAll() {
  for (auto& c : containers) SetShown(c.get(), false);
}

void StatRows::Show(const StatsContainer& stats) {
  // Rows left from an item with more stats would stay visible otherwise. Stats beyond the number
  // of row objects are not shown.
  HideAll();
  for (int i = 0; i < stats.statsNumber && i < static_cast<int>(containers.size()); ++i) {
    const auto k = static_cast<size_t>(i);
    if (k < fields.size() && fields[k])
      fields[k]->SetText(Tr(stats.statsNames[k]) + " " + stats.statsValues[k]);
    SetShown(containers[k].get(), true);
  }
}

void StatRows::ShowPreview(const StatsContainer& a, const StatsContainer& b) {
  HideAll();
  for (int i = 0; i < a.statsNumber && i < static_cast<int>(containers.size()); ++i) {
    const auto k = static_cast<size_t>(i);
    std::string text = Tr(a.statsNames[k]) + " " + a.statsValues[k];
    if (a.statsUpgradable[k]) {
      // When B has fewer rows than A, A's own number stands in and the gain reads "+0".
      const float next = k < b.statsNumbers.size() ? b.statsNumbers[k] : a.statsNumbers[k];
      // Halves go to the even neighbour: from 10 to 12.5 the gain 2.5 shows as +2, from 10 to 13.5
      // the gain 3.5 shows as +4.
      const int64_t gain = eng::RoundHalfEven(static_cast<double>(next - a.statsNumbers[k]));
      text += " <color=#1A8C04>+" + std::to_string(gain) + "</color>";
    }
    if (k < fields.size() && fields[k]) fields[k]->SetText(text);
    SetShown(containers[k].get(), true);
  }
}

std::string StatsLine(const StatsContainer& stats, const std::string& separator) {
  std::string line;
  for (int i = 0; i < stats.statsNumber; ++i) {
    const auto k = static_cast<size_t>(i);
    // The separator goes before every row but the first, so none trails at the end; without stats
    // the line is empty.
    if (i) line += separator;
    line += Tr(stats.statsNames[k]) + " " + stats.statsValues[k];
  }
  return line;
}

}  // namespace equipui
}  // namespace Kelvane
