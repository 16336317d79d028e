#pragma once
// The settings the game takes from its remote configuration, read by the screens. One
// process-wide record (like UiUpdatedStaticValues): its initial values hold from program
// start until the configuration is applied; ApplyBuiltInDefaults gives every field the
// value the configuration's built-in defaults yield (what a first launch without a
// network sees).

#include <cstdint>
#include <string>
#include <string_view>

#include "game/config_keys/MyRemoteConfigKeys.h"

namespace game {

struct ConfigStates {
  static inline std::int64_t lastFetch = 0;
  static inline std::string configVersion;  // empty until applied ("null")
  static inline bool disableSaveProgressOption = false;
  static inline bool isOtherDataAvailable = false;
  static inline std::string otherContent;
  static inline std::string otherDataExtra;
  static inline bool isAnnouncementDataAvailable = false;
  static inline std::string announcementContent;
  static inline std::string announcementDataExtra;
  static inline bool isPromotionDataAvailable = false;
  static inline std::string promotionContent;
  static inline std::string promotionDataExtra;
  static inline bool isRatingRequestAvailable = false;
  static inline std::string ratingContent;
  static inline std::string ratingDataExtra;
  static inline bool disableRemoteConfigCommunication = false;
  static inline std::int32_t disableCommunicationForXHrs = 0;
  static inline bool disableLeaderBoard = false;
  static inline bool hideQuotes = false;
  static inline std::string quotesContent;
  static inline bool hideDevLink1 = false;
  static inline std::string devLink1Content;
  static inline bool hideDevLink2 = false;
  static inline std::string devLink2Content;
  static inline bool muteAllSounds = false;
  static inline std::int32_t appNewVersionCode = 0;
  static inline std::string newVersionContent;
  static inline std::string newVersionDataExtra;
  static inline std::int32_t forceUpdateAppVersionCode = 0;
  static inline std::string forceUpdateContent;
  static inline std::string forceUpdateDataExtra;
  static inline bool disableFirebaseCustomLogger = false;
  static inline bool disableScreenshotSharing = false;
  static inline std::int32_t leaderboardFetchLimit = 1;

  // What the built-in defaults say where no configuration was ever fetched (the
  // contents of their keys' default values, after the "0,").
  static constexpr std::string_view kDefaultConfigVersion =
      Constants::MyRemoteConfigKeys::CONFIG_VERSION.defaultValueString.substr(2);
  static constexpr std::string_view kDefaultQuote =
      Constants::MyRemoteConfigKeys::HIDE_DEV_QUOTES.defaultValueString.substr(2);
  // The developer's social-network profile and video channel, as the about screen links them.
  static constexpr std::string_view kDefaultDevLink1 =
      Constants::MyRemoteConfigKeys::HIDE_DEVELOPER_TWT.defaultValueString.substr(2);
  static constexpr std::string_view kDefaultDevLink2 =
      Constants::MyRemoteConfigKeys::HIDE_DEVELOPER_YT.defaultValueString.substr(2);

  // Every field as the configuration's built-in defaults set it.
  static void ApplyBuiltInDefaults();
  // Every field back to its initial value (program start), for tests.
  static void ResetToInitialValues();
};

}  // namespace game
