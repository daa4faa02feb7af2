#pragma once
// What a button says when this version of the game has nothing behind it (no store, no offer
// wall, no other games): a toast in the player's language.
namespace Kelvane {

// "Not available in this version of the game".
void ToastNotInThisVersion();
// "Purchases are not available in this version of the game".
void ToastNoPurchases();

}  // namespace Kelvane
