/*
 * Offers tracking calls that have no effect: the watched-ad event ends in an empty TrackEvent.
 */
#include "services/AppsFlyerManager.h"

namespace Kelvane {

void AppsFlyerManager::TrackAdWatched() {
  std::map<std::string, std::string> parameters;
  TrackEvent(parameters, "ad_watched");
}

void AppsFlyerManager::TrackEvent(const std::map<std::string, std::string>&, const std::string&) {}

}  // namespace Kelvane
