#pragma once
// Token buckets per key (an address, a credential's digest, a ticket's digest): each key may do
// `burst` things at once and `perSecond` more every second. Thread-safe. Keys whose bucket is
// full again are forgotten when the table grows past its bound, so memory stays bounded.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Kelvane {

struct RateRule {
  double perSecond = 1.0;
  double burst = 10.0;
  bool off() const { return perSecond <= 0.0; }
};

class RateLimiter {
 public:
  explicit RateLimiter(RateRule rule, size_t maxKeys = 200'000) : rule_(rule), maxKeys_(maxKeys) {}

  // Takes one token of `key` at `nowSeconds` (a steady clock). 0 when allowed; otherwise the
  // whole seconds (at least 1) until a token is there again, nothing taken.
  int Take(const std::string& key, double nowSeconds);
  // Gives back a token taken for something that did not happen.
  void GiveBack(const std::string& key);

 private:
  struct Bucket {
    double tokens = 0;
    double at = 0;
  };
  void Refill(Bucket& b, double now) const;
  void Prune(double now);

  RateRule rule_;
  size_t maxKeys_;
  std::mutex mu_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace Kelvane
