/*
 * Refills lazily: no timer runs, and a bucket gains its tokens only when Take or Prune touches it.
 * Take and GiveBack hold mu_ while they work on the table, and Refill and Prune rely on that lock.
 * A new key starts with a full bucket.
 */
#include "server/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace Kelvane {

void RateLimiter::Refill(Bucket& b, double now) const {
  // A `now` older than the bucket's adds nothing, and `at` never moves back, so no span is
  // credited twice.
  if (now > b.at) b.tokens = std::min(rule_.burst, b.tokens + (now - b.at) * rule_.perSecond);
  b.at = std::max(b.at, now);
}

void RateLimiter::Prune(double now) {
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    Refill(it->second, now);
    if (it->second.tokens >= rule_.burst) it = buckets_.erase(it);
    else ++it;
  }
}

int RateLimiter::Take(const std::string& key, double nowSeconds) {
  if (rule_.off()) return 0;
  std::lock_guard<std::mutex> lock(mu_);
  auto it = buckets_.find(key);
  if (it == buckets_.end()) {
    if (buckets_.size() >= maxKeys_) Prune(nowSeconds);
    if (buckets_.size() >= maxKeys_) buckets_.clear();  // a flood of new keys: memory comes first
    it = buckets_.emplace(key, Bucket{rule_.burst, nowSeconds}).first;
  }
  Bucket& b = it->second;
  Refill(b, nowSeconds);
  if (b.tokens >= 1.0) {
    b.tokens -= 1.0;
    return 0;
  }
  // With 0.25 tokens left at 0.5 per second, 0.75 / 0.5 = 1.5 rounds up to 2 seconds.
  return std::max(1, static_cast<int>(std::ceil((1.0 - b.tokens) / rule_.perSecond)));
}

void RateLimiter::GiveBack(const std::string& key) {
  if (rule_.off()) return;
  std::lock_guard<std::mutex> lock(mu_);
  auto it = buckets_.find(key);
  if (it != buckets_.end()) it->second.tokens = std::min(rule_.burst, it->second.tokens + 1.0);
}

}  // namespace Kelvane
