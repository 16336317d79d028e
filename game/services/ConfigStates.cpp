#include "game/services/ConfigStates.h"

namespace game {

// The built-in defaults are texts of the form "state,content[,extras]"; these are the
// values they yield once applied: every switch "0" (off), the informational texts as
// their content, and no extras (empty).
void ConfigStates::ApplyBuiltInDefaults() {
  lastFetch = 0;
  configVersion = kDefaultConfigVersion;
  disableSaveProgressOption = false;
  isOtherDataAvailable = false;
  otherContent = "Default";
  otherDataExtra.clear();
  isAnnouncementDataAvailable = false;
  announcementContent = "Default";
  announcementDataExtra.clear();
  isPromotionDataAvailable = false;
  promotionContent = "Default";
  promotionDataExtra.clear();
  isRatingRequestAvailable = false;
  ratingContent = "Default";
  ratingDataExtra.clear();
  disableRemoteConfigCommunication = false;  // state "0"
  disableCommunicationForXHrs = 0;           // content "0"
  disableLeaderBoard = false;
  hideQuotes = false;
  quotesContent = kDefaultQuote;
  disableFirebaseCustomLogger = false;
  disableScreenshotSharing = false;
  hideDevLink1 = false;
  devLink1Content = kDefaultDevLink1;
  hideDevLink2 = false;
  devLink2Content = kDefaultDevLink2;
  muteAllSounds = false;
  appNewVersionCode = 0;
  newVersionContent = "Game version is Up-to-date";
  newVersionDataExtra.clear();
  forceUpdateAppVersionCode = 0;
  forceUpdateContent = "Game version is Up-to-date";
  forceUpdateDataExtra.clear();
  leaderboardFetchLimit = 1;  // state "1"
}

void ConfigStates::ResetToInitialValues() {
  lastFetch = 0;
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
  leaderboardFetchLimit = 1;
}

}  // namespace game
