/*
 * Shows the details of a perk at a given level. Show fills the fields and then opens the popup;
 * Describe puts the number from ValueText into the translated description. ValueText turns the
 * stored factor into the figure a player reads, with a rule per perk type.
 */
#include "ui/UIPerkInfo.h"

#include <charconv>

#include "core/Utils.h"
#include "platform/math/Mathf.h"
#include "ui/UIEquipShared.h"

namespace Kelvane {
namespace {

// x to the nearest whole number, a half to the even neighbour.
int64_t R(double x) { return eng::RoundHalfEven(x); }

// The shortest decimal text that reads back as the same float ("0.1", "3", "1.25").
std::string generalNumber(float v) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating zero, so the end comes from res.ptr.
  return std::string(buf, res.ptr);
}

}  // namespace

void UIPerkInfo::Init() {
  // The cast matches the UIBase member pointer; Hide is virtual, so an override would still run.
  if (okBtn) okBtn->onClick.Add(static_cast<UIBase*>(this), &UIBase::Hide);
}

std::string UIPerkInfo::ValueText(const PerkData& perk, int level) {
  // Values are single precision, as stored; the arithmetic below follows them.
  const float v = perk.ValueByUpgradeFloat(level);
  switch (perk.type) {
    // A factor above 1 becomes the gain: 1.25 gives 125 - 100, "25%".
    case PerkType::ThrowDistance: return std::to_string(R(v * 100.0f) - 100) + "%";
    // A factor below 1 becomes the saving: 0.75 gives "25%".
    case PerkType::ReloadSpeed: return std::to_string(R((1.0f - v) * 100.0f)) + "%";
    case PerkType::BulletSpeed:
    case PerkType::MoveSpeed:
    case PerkType::FiremodeSides:
    case PerkType::FiremodeBack: return std::to_string(R(v * 100.0f));
    case PerkType::MaxHealth:
    case PerkType::BonusGold:
    case PerkType::BonusExp:
    case PerkType::BonusInGameExp: return std::to_string(R(v * 100.0f) - 100);
    // Damage steps multiply, from level 0 up to and including `level`: two steps of 1.25 make
    // 1.5625, rounded to 156, shown as "56".
    case PerkType::Damage: {
      float product = 1;
      for (int i = 0; i <= level; ++i) product *= perk.ValueByUpgradeFloat(i);
      return std::to_string(R(product * 100.0f) - 100);
    }
    // Uses the level alone and ignores the perk's stored value: level 3 shows "15".
    case PerkType::CritChance: return std::to_string(R(static_cast<double>(level) * 5));
    case PerkType::LowerDamageFromWeapons:
    case PerkType::LowerDamageFromPunches:
    case PerkType::LowerDamageFromTraps:
    // The factor is what remains of the damage, so 0.75 shows a reduction of "25".
    case PerkType::LowerDamageFromPoison: return std::to_string(100 - R(v * 100.0f));
    default: return generalNumber(v);
  }
}

std::string UIPerkInfo::Describe(const std::string& text, const PerkData& perk, int level) {
  // Texts without the placeholder skip the value calculation altogether.
  if (text.find("{0}") == std::string::npos) return text;
  return equipui::Format(text, ValueText(perk, level));
}

void UIPerkInfo::Show(const PerkData& perk, int level) {
  if (titleField) titleField->SetText(equipui::Tr(perk.title));
  if (levelField) levelField->SetText(StringsCache::GetNumber(static_cast<int64_t>(level)));
  if (iconImg) iconImg->SetSprite(perk.icon);
  if (bgImg) bgImg->SetSprite(perk.bg);
  if (perkDescriptionField)
    perkDescriptionField->SetText(Describe(equipui::Tr(perk.description()), perk, level));
  UIBase::Show();
}

}  // namespace Kelvane
