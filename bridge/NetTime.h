#pragma once
// A display of the network date and time: twice a second it writes the time server's date and
// time (local, "yyyy-MM-dd HH:mm:ss") into its text. Each refresh makes one blocking request of
// up to about 3 s, so it is a tool for a developer's scene, not for a player's screen; no code
// of the game creates it.
#include <cstdint>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/ui/Graphic.h"

class NetTime : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> textTime;

  // The time server's "Date" header as local ticks (see eng::Clock); 0 (the smallest date-time)
  // when the answer has no such header; the device's local time when the request fails.
  static int64_t GetNetDateTime();
  // "yyyy-MM-dd HH:mm:ss" of local ticks.
  static std::string FormatDateTime(int64_t localTicks);

 protected:
  void Start() override;

 private:
  static eng::Routine Refresh(eng::Ref<NetTime> self);
};
