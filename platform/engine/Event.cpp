/*
 * Numbers event handlers from 1 upward, leaving 0 for no token.
 */
#include "platform/engine/Event.h"

namespace eng::eventdetail {
uint64_t NextToken() {
  static uint64_t next = 1;
  return next++;
}
}  // namespace eng::eventdetail
