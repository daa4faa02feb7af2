#pragma once
// Small pieces shared by the quests, daily-bonus and leaderboard screens: showing and hiding
// parts without waking them needlessly, and the rows a list screen makes once from its row
// template.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace Kelvane::screenrows {

// Activates or deactivates the object only when that changes something.
inline void SetShown(eng::GameObject* go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}
inline void SetShown(eng::Component* c, bool on) {
  if (c) SetShown(c->gameObject(), on);
}

// Makes `count` rows like `tpl` under the template's parent with `make`, names them
// `prefix` + index, shows them and hides the template. Nothing when rows exist already or
// there is no template.
template <typename Row>
void MakeRows(std::vector<eng::Ref<Row>>& rows, Row* tpl, const std::function<Row*(eng::GameObject*)>& make,
              int count, const std::string& prefix) {
  if (!rows.empty() || !tpl) return;
  eng::Transform* parent = tpl->gameObject()->transform()->parent();
  for (int i = 0; i < count && make && parent; ++i) {
    Row* row = make(parent->gameObject());
    if (!row) break;
    row->gameObject()->SetName(prefix + std::to_string(i));
    row->gameObject()->SetActive(true);
    rows.emplace_back(row);
  }
  tpl->gameObject()->SetActive(false);
}

}  // namespace Kelvane::screenrows
