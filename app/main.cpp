#include "platform/engine/Log.h"
int main() {
  eng::Log::Info("game: engine not built yet");
  return 0;
}
