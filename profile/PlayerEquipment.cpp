#include "profile/PlayerEquipment.h"

namespace Kelvane {

int PlayerEquipment::GetItemIndex(int instanceId) const {
  if (!itemsData) return -1;
  for (size_t i = 0; i < itemsData->size(); ++i) {
    const auto& e = (*itemsData)[i];
    if (!e.empty() && e[0] == instanceId) return static_cast<int>(i);
  }
  return -1;
}

std::optional<PlayerEquipmentItem> PlayerEquipment::GetItemByIndex(int index) const {
  if (!itemsData || index < 0 || index >= static_cast<int>(itemsData->size())) return std::nullopt;
  const auto& e = (*itemsData)[static_cast<size_t>(index)];
  if (e.size() < 4) return std::nullopt;
  PlayerEquipmentItem item;
  item.i = e[0];
  item.c = e[1];
  item.t = static_cast<PlayerEquipmentItemType>(e[2]);
  item.p = e[3];
  return item;
}

std::optional<int> PlayerEquipment::GetContentId(int instanceId) const {
  int idx = GetItemIndex(instanceId);
  if (idx < 0) return std::nullopt;
  const auto& e = (*itemsData)[static_cast<size_t>(idx)];
  if (e.size() < 2) return std::nullopt;
  return e[1];
}

}  // namespace Kelvane
