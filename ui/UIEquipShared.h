#pragma once
// Pieces shared by the equipment screen, the item details, the forge and the skin screens: the
// quality look, stat rows and small text helpers.
#include <string>
#include <vector>

#include "data/DataCommon.h"
#include "data/Equipment.h"
#include "platform/ui/Graphic.h"

namespace Kelvane {

namespace equipui {

// The text of `key` in the current language.
std::string Tr(const std::string& key);
// `format` with every "{0}" replaced by `arg`.
std::string Format(std::string format, const std::string& arg);
// The localized format "ingame_level" with `level` (already 1-based).
std::string LevelText(int level);

// Quality look from the game settings: name in the current language, colour, background sprite.
std::string QualityText(Quality q);
eng::Color QualityColor(Quality q);
std::string QualityBackground(Quality q);

// Shown or hidden (the object of a component; nothing for a null one).
void SetShown(eng::Component* c, bool on);
void SetShown(eng::GameObject* go, bool on);

// Stat rows of a popup: row objects and their texts, paired by index.
struct StatRows {
  std::vector<eng::Ref<eng::GameObject>>& containers;
  std::vector<eng::Ref<eng::Text>>& fields;
  void HideAll();
  // Row i shows "<name> <value>" for each display row of `stats` (updateData already run).
  void Show(const StatsContainer& stats);
  // Row i shows A's name and value and, for upgradable rows, the gain to B as green "+N"
  // (N = B's number minus A's, to the nearest whole number, halves to even).
  void ShowPreview(const StatsContainer& a, const StatsContainer& b);
};

// The worn-stat text "<name> <value>" rows joined by `separator`.
std::string StatsLine(const StatsContainer& stats, const std::string& separator);

}  // namespace equipui
}  // namespace Kelvane
