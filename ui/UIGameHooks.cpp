/*
 * Fills the match's hooks from whichever match screens exist, through each one's own binding;
 * hooks already filled stay untouched, so after the screens' Init this adds only those emptied
 * since.
 */
#include "ui/UIGameHooks.h"

#include "ui/UIChoosePerk.h"
#include "ui/UIConfirmGameBonusAds.h"
#include "ui/UICore.h"
#include "ui/UIGame.h"
#include "ui/UIInputTutorial.h"
#include "ui/UILifeForAds.h"
#include "ui/UINextArenaAlert.h"

namespace Kelvane {

void BindMatchScreens(UICore& ui) {
  if (ui.battle) ui.battle->BindMatchHooks();
  if (ui.inputTutorial) ui.inputTutorial->BindMatchHooks();
  if (ui.choosePerk) ui.choosePerk->BindMatchHooks();
  if (ui.confirmGameBonusAds) ui.confirmGameBonusAds->BindMatchHooks();
  if (ui.lifeForAds) ui.lifeForAds->BindMatchHooks();
  if (ui.nextArenaAlert) ui.nextArenaAlert->BindMatchHooks();
}

}  // namespace Kelvane
