#pragma once
// Usage reports: every screen sends its analytics events through Fire, which the remote
// configuration can silence (ConfigStates::disableFirebaseCustomLogger). The key
// constants are the parameter names the reports use. Fire hands the event to the
// analytics client the app installed (SetClient); without one, events go nowhere.

#include <string_view>

namespace game {

class AnalyticsClient;

namespace Constants {

struct MyFireBaseLogger {
  static constexpr std::string_view UPDATE_CLICKED = "update_clicked";
  static constexpr std::string_view FORCE_UPDATE_CLICKED = "force_update_clicked";
  static constexpr std::string_view ANNOUNCEMENT_OP_1_CLICKED = "announcement_op1_clicked";
  static constexpr std::string_view ANNOUNCEMENT_OP_2_CLICKED = "announcement_op2_clicked";
  static constexpr std::string_view SHARE_RATING_OP_1_CLICKED = "share_rate_op1_clicked";
  static constexpr std::string_view SHARE_RATING_OP_2_CLICKED = "share_rate_op2_clicked";
  static constexpr std::string_view OTHERS_OP_1_CLICKED = "others_op1_clicked";
  static constexpr std::string_view OTHERS_OP_2_CLICKED = "others_op2_clicked";
  static constexpr std::string_view PROMOTION_OP_1_CLICKED = "promotion_op1_clicked";
  static constexpr std::string_view PROMOTION_OP_2_CLICKED = "promotion_op2_clicked";
  static constexpr std::string_view QUALITY_SET = "quality_set";
  static constexpr std::string_view AVG_FPS = "average_fps";
  static constexpr std::string_view SAVE_GAME_CLICKED = "save_game_clicked";
  static constexpr std::string_view WORLDS_CLICKED = "worlds_clicked";
  static constexpr std::string_view ABOUT_CLICKED = "about_clicked";
  static constexpr std::string_view MUTE_CLICKED = "mute_clicked";
  static constexpr std::string_view SCREENSHOT_TAKEN = "screenshot_taken";
  static constexpr std::string_view SHARE_SS = "share_ss";
  static constexpr std::string_view DELETE_SS = "delete_ss";
  static constexpr std::string_view SHARE_SS_NOTIFICATION = "share_ss_notification";
  static constexpr std::string_view DELETE_SS_NOTIFICATION = "delete_ss_notification";
  static constexpr std::string_view ABORT_SS = "abort_ss";
  static constexpr std::string_view ABOUT_LINK_CLICKED = "about_link_clicked";
  static constexpr std::string_view PLUS_PAGE_CLICKED = "plus_page_clicked";
  static constexpr std::string_view LEADERBOARD_PAGE_CLICKED = "leaderboard_page_clicked";
  static constexpr std::string_view ACHIEVEMENTS_PAGE_FROM_GAMEOVER_CLICKED =
      "gameover_to_achievements_clicked";
  static constexpr std::string_view HOME_PAGE_FROM_GAMEOVER_CLICKED = "gameover_to_home_clicked";
  static constexpr std::string_view SCORE_UPLOAD_CLICKED = "score_upload_clicked";  // nobody sends it
  static constexpr std::string_view EXCEPTIONS = "exception";

  // One event with one parameter; nothing when reports are switched off or no client
  // is installed. Main thread only.
  static void Fire(std::string_view name, std::string_view key, std::string_view value);
  // A yes or no as the reports' values write it.
  static constexpr const char* Flag(bool value) noexcept { return value ? "True" : "False"; }
  // The client Fire writes to (not owned; null removes it). The app installs one at
  // start-up and removes it before the client goes.
  static void SetClient(AnalyticsClient* client) noexcept;
};

}  // namespace Constants
}  // namespace game
