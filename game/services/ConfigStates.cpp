/*
 * Fills and clears the process-wide settings record: defaults go through the same AssignData path
 * as other configuration records, while the reset writes each field directly.
 */
#include "game/services/ConfigStates.h"

#include "game/services/MyRemoteConfigScript.h"
#include "game/services/MyRemoteConfigStateManager.h"

namespace game {

// The built-in defaults applied the way a cached record is: one table of defaults
// serves the state manager, the tests and this.
void ConfigStates::ApplyBuiltInDefaults() {
  MyRemoteConfigStateManager::AssignData(MyRemoteConfigScript::DefaultRecord());
}

// Static fields outlive any single test, so each is put back by hand. A field added to the header
// needs a line here with the same value as its initializer.
void ConfigStates::ResetToInitialValues() {
  lastFetch = 0;
  // Empty again means that no configuration has been applied yet.
  configVersion.clear();
  disableSaveProgressOption = false;
  isOtherDataAvailable = false;
  otherContent.clear();
  otherDataExtra.clear();
  isAnnouncementDataAvailable = false;
  announcementContent.clear();
  announcementDataExtra.clear();
  isPromotionDataAvailable = false;
  promotionContent.clear();
  promotionDataExtra.clear();
  isRatingRequestAvailable = false;
  ratingContent.clear();
  ratingDataExtra.clear();
  disableRemoteConfigCommunication = false;
  disableCommunicationForXHrs = 0;
  disableLeaderBoard = false;
  hideQuotes = false;
  quotesContent.clear();
  hideDevLink1 = false;
  devLink1Content.clear();
  hideDevLink2 = false;
  devLink2Content.clear();
  muteAllSounds = false;
  appNewVersionCode = 0;
  newVersionContent.clear();
  newVersionDataExtra.clear();
  forceUpdateAppVersionCode = 0;
  forceUpdateContent.clear();
  forceUpdateDataExtra.clear();
  disableFirebaseCustomLogger = false;
  disableScreenshotSharing = false;
  // The one number that starts at 1 rather than 0.
  leaderboardFetchLimit = 1;
}

}  // namespace game
