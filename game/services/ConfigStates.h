#pragma once
// The settings the game takes from its remote configuration, read by the screens. One
// process-wide record (like UiUpdatedStaticValues): its initial values hold from program
// start until the configuration is applied; ApplyBuiltInDefaults gives every field the
// value the configuration's built-in defaults yield (what a first launch without a
// network sees).

#include <cstdint>
#include <string>
#include <string_view>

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

  // What the built-in defaults say where no configuration was ever fetched.
  static constexpr std::string_view kDefaultConfigVersion = "Default0.1";
  static constexpr std::string_view kDefaultQuote =
      "Hey there! Thank you for playing Fernhollow. It was quite fun making this game. If you like this game "
      "Please rate it in play store. It helps a lot. And you can find me at below links. Have a Nice day";
  // The developer's social-network profile and video channel, as the about screen links them.
  static constexpr std::string_view kDefaultDevLink1 = "https://social.example/@fernhollow_dev";
  static constexpr std::string_view kDefaultDevLink2 = "https://video.example/@fernhollow_dev";

  // Every field as the configuration's built-in defaults set it.
  static void ApplyBuiltInDefaults();
  // Every field back to its initial value (program start), for tests.
  static void ResetToInitialValues();
};

}  // namespace game
