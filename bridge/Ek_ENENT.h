#pragma once
// The publisher's event ids. Each is both a rewarded-ad position (the text handed to
// "showRewardAd") and an analytics event id (the text handed to "GameEvent").
#include <string>

class Ek_ENENT {
 public:
  static inline const std::string RotaryTable = "event001";      // lucky wheel's rewarded ad
  static inline const std::string TheDailyReward = "event002";   // unused
  static inline const std::string Diamond = "event003";          // free soft currency, button type 2
  static inline const std::string GoldCOINS = "event004";        // free hard currency; free soft currency, type 1
  static inline const std::string TheResurrection = "event005";  // the revive offer
  static inline const std::string SkillsBuff = "event006";       // in-match perk bonus
  static inline const std::string AddBlood = "event007";         // in-match heal bonus
  static inline const std::string DoubleReward = "event008";     // doubled match reward, daily bonus's second reward
  static inline const std::string GradeGiftBag = "event009";     // level-gift panel
  static inline const std::string SeniorWarMake = "event010";    // analytics: VIP unlock
  static inline const std::string Level3GiftPack = "event011";   // analytics: level-gift packs
  static inline const std::string Level6GiftPack = "event012";
  static inline const std::string Level9GiftPack = "event013";
  static inline const std::string Level12GiftPack = "event014";
  static inline const std::string Level15GiftPack = "event015";
  static inline const std::string level_5 = "event016";  // analytics: the level panel at level index 4
  static inline const std::string level_10 = "event017";  // ... 9
  static inline const std::string level_15 = "event018";  // ... 14
  static inline const std::string level_20 = "event019";  // ... 19
  static inline const std::string level_25 = "event020";  // ... 24
  static inline const std::string level_30 = "event021";  // ... 29
};
