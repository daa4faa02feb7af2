/*
 * Backs the static-data loading with a resource text reader, a process-wide reuse flag, and pool
 * requests routed through one replaceable maker.
 */
#include "data/DataAssets.h"

#include <atomic>

#include "core/Core.h"

namespace Kelvane {

TextSource ResourceText() {
  return [](const std::string& path) { return eng::Resources::LoadText(path); };
}

namespace ParsedTextReuse {
namespace {
std::atomic<bool> gEnabled{false};
}  // namespace
void SetEnabled(bool on) { gEnabled.store(on); }
bool Enabled() { return gEnabled.load(); }
}  // namespace ParsedTextReuse

namespace DataPools {
namespace {
// Built on first use, so a call from another file's static initialiser still finds a constructed,
// empty maker.
Maker& CurrentMaker() {
  static Maker maker;
  return maker;
}
}  // namespace

void Make(const std::string& templateName, int number) {
  if (templateName.empty()) return;
  if (CurrentMaker()) CurrentMaker()(templateName, number);
  else Core::CreatePool(templateName, number);
}

void SetMaker(Maker maker) { CurrentMaker() = std::move(maker); }

}  // namespace DataPools

}  // namespace Kelvane
