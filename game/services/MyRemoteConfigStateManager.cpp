/*
 * Applies a configuration record to the shared ConfigStates fields at activation and decides from
 * them whether this launch may fetch. DefaultFn drives the sequence: optional discard, load,
 * connect, register, apply, decide. The decision is kept in a flag until FireBaseIsReady arrives,
 * and a fetched record goes to disk without touching ConfigStates. A record that cannot be applied
 * leads through Recover back into DefaultFn, with a flag that stops a second recovery from
 * starting inside the first.
 */
#include "game/services/MyRemoteConfigStateManager.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "engine/platform/LocalClock.h"
#include "engine/platform/Settings.h"
#include "engine/runtime/ParseNumber.h"
#include "engine/runtime/Scene.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/GameEventsServices.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/persistence/DataManager.h"
#include "game/services/ConfigStates.h"
#include "game/services/MyFireBaseLogger.h"
#include "game/services/MyRemoteConfigScript.h"

namespace game {

namespace {

using Values = MyRemoteConfigValues;

// The entry, or the failure that stops the apply there.
const Values& Entry(const std::optional<Values>& entry, const char* name) {
  // ConfigThings catches this, and the text becomes the message of the warning and the report.
  if (!entry) throw std::runtime_error(std::string("the configuration record has no ") + name + " entry");
  return *entry;
}

// The match is exact: "true", " 1" and an absent state all count as off.
bool IsOn(const std::optional<std::string>& state) { return state && *state == "1"; }

std::string TextOf(const std::optional<std::string>& text) { return text.value_or(std::string()); }

// The link itself is examined, not its target, so a dangling link counts as a file that is there.
// Errors go into the code instead of being thrown.
bool CacheFileExists() {
  std::error_code ec;
  const std::filesystem::path path = DataManager::configPath() + std::string(DataManager::configFile());
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

// Also entered from Recover while an outer call is still running, so each step has to bear being
// repeated.
void MyRemoteConfigStateManager::DefaultFn() {
  engine::Settings* settings = GetScene().Find<engine::Settings>();
  if (deleteRCData) {
    DataManager::SaveRemoteConfigDataToDisk(nullptr);  // a failure to delete is no matter
    if (settings) settings->SetString(Constants::Keys::LAST_SEEN_CONFIG_VERSION, "");
    // Cleared so that a later activation in the same run does not discard a cache written since.
    deleteRCData = false;
  }
  // Asked apart from the load because an empty result alone cannot tell a first launch, which just
  // takes the defaults, from a damaged cache, which is reported.
  const bool hadCache = CacheFileExists();
  configDataFromDisk = DataManager::LoadRemoteConfigDataFromDisk();
  cacheUnreadable = hadCache && !configDataFromDisk;

  _configScript = &MyRemoteConfigScript::Instance();
  _configScript->Connect(remoteConfigClient, GetScene().Find<engine::LocalClock>());

  // Activation can happen again and Recover repeats this method; without the flag the handlers
  // would be registered twice.
  if (!isAlreadyRegistered) {
    isAlreadyRegistered = true;
    if (EventManager* bus = EventManager::GetEventManager()) {
      bus->RegisterListener<&MyRemoteConfigStateManager::OnFireBaseIsReady>(this);
      bus->RegisterListener<&MyRemoteConfigStateManager::OnRemoteConfigDataIsReady>(this);
    }
  }
  // The decision reads the pause and fetch time that this call has just put into ConfigStates, so
  // the two cannot be swapped.
  ConfigThings();
  CallConfigDecision();
}

void MyRemoteConfigStateManager::Start() {
  hasStarted = true;
  if (!showBlockedAtStart) return;
  showBlockedAtStart = false;
  if (UIEventManager* bus = UIEventManager::GetUIEventManager())
    bus->FireEvent(ShowGameMessage{.messageToDisplay = "RC Blocked"});
}

void MyRemoteConfigStateManager::OnDestroy() {
  // An answer that arrives later finds a null client in FetchComplete and does no more than log.
  if (_configScript) _configScript->Connect(nullptr, nullptr);
}

void MyRemoteConfigStateManager::ConfigThings() {
  // During a recovery this branch is skipped. If the file could not be deleted and is still
  // unreadable, the empty record below leads to the defaults instead of endless recursion.
  if (cacheUnreadable && !isRecovering) {
    Recover("the remote configuration cache cannot be read as a configuration record");
    return;
  }
  if (!configDataFromDisk || !MyRemoteConfigScript::IsValid(*configDataFromDisk)) {
    LoadDefaultData();
    return;
  }
  try {
    // May fail halfway with some fields already set. That does no lasting harm, because the
    // defaults applied afterwards overwrite every field.
    AssignData(*configDataFromDisk);
  } catch (const std::exception& e) {
    if (isRecovering) {
      LoadDefaultData();
      return;
    }
    Recover(e.what());
  }
}

// Setting deleteRCData makes the nested DefaultFn drop the cache and the last seen version before
// it loads again. Once this returns, the outer DefaultFn still runs its own decision, by then on
// the recovered values.
void MyRemoteConfigStateManager::Recover(const std::string& message) {
  isRecovering = true;
  deleteRCData = true;
  DefaultFn();
  isRecovering = false;
  spdlog::warn("RC Exception : {}", message);
  Constants::MyFireBaseLogger::Fire("exceptions", Constants::MyFireBaseLogger::EXCEPTIONS, message);
}

void MyRemoteConfigStateManager::LoadDefaultData() { AssignData(MyRemoteConfigScript::DefaultRecord()); }

// Switches come from a piece's state, texts from content and extras. Entries are checked as they
// are reached, so the order of these statements settles which missing one is named.
void MyRemoteConfigStateManager::AssignData(const MyAllRemoteConfigData& data) {
  using C = ConfigStates;
  C::lastFetch = data.last_date;
  C::configVersion = TextOf(Entry(data.config_version, "config_version").content);

  C::disableSaveProgressOption =
      IsOn(Entry(data.disable_save_progress_option, "disable_save_progress_option").state);

  const Values& other = Entry(data.other_data, "other_data");
  C::isOtherDataAvailable = IsOn(other.state);
  C::otherContent = TextOf(other.content);
  C::otherDataExtra = TextOf(other.extras);

  const Values& announcement = Entry(data.any_announcement, "any_announcement");
  C::isAnnouncementDataAvailable = IsOn(announcement.state);
  C::announcementContent = TextOf(announcement.content);
  C::announcementDataExtra = TextOf(announcement.extras);

  const Values& promotion = Entry(data.promote_new_app, "promote_new_app");
  C::isPromotionDataAvailable = IsOn(promotion.state);
  C::promotionContent = TextOf(promotion.content);
  C::promotionDataExtra = TextOf(promotion.extras);

  const Values& rating = Entry(data.request_rating, "request_rating");
  C::isRatingRequestAvailable = IsOn(rating.state);
  C::ratingContent = TextOf(rating.content);
  C::ratingDataExtra = TextOf(rating.extras);

  // Unlike the other switches, anything but "0" turns fetching off: a state the service
  // lost must not leave the game fetching against the operator's wish.
  const Values& comm = Entry(data.disable_remote_config_comm, "disable_remote_config_comm");
  C::disableRemoteConfigCommunication = !(comm.state && *comm.state == "0");
  const std::optional<int> pause = ParseLenientInt(comm.content);
  // With communication off, "1,6" pauses for 6 hours and "1" alone falls back to 48. With "0" and
  // no number the pause is 0.
  C::disableCommunicationForXHrs = pause ? *pause : (C::disableRemoteConfigCommunication ? 48 : 0);

  C::disableLeaderBoard = IsOn(Entry(data.disable_leaderboard, "disable_leaderboard").state);

  const Values& quote = Entry(data.hide_dev_quotes, "hide_dev_quotes");
  C::hideQuotes = IsOn(quote.state);
  C::quotesContent = TextOf(quote.content);

  C::disableFirebaseCustomLogger =
      IsOn(Entry(data.disable_firebase_custom_logger, "disable_firebase_custom_logger").state);
  C::disableScreenshotSharing =
      IsOn(Entry(data.disable_screenshot_sharing, "disable_screenshot_sharing").state);

  const Values& link1 = Entry(data.hide_developer_twt, "hide_developer_twt");
  C::hideDevLink1 = IsOn(link1.state);
  C::devLink1Content = TextOf(link1.content);
  const Values& link2 = Entry(data.hide_developer_yt, "hide_developer_yt");
  C::hideDevLink2 = IsOn(link2.state);
  C::devLink2Content = TextOf(link2.content);

  C::muteAllSounds = IsOn(Entry(data.mute_all_sounds, "mute_all_sounds").state);

  const Values& newVersion = Entry(data.is_new_app_version_available, "is_new_app_version_available");
  // Here the state is a number, not a switch: "42" gives 42, and text that is not a number gives
  // 0. The forced update and the leaderboard limit below are read the same way.
  C::appNewVersionCode = ParseLenientInt(newVersion.state).value_or(0);
  C::newVersionContent = TextOf(newVersion.content);
  C::newVersionDataExtra = TextOf(newVersion.extras);

  const Values& forceUpdate = Entry(data.force_update, "force_update");
  C::forceUpdateAppVersionCode = ParseLenientInt(forceUpdate.state).value_or(0);
  C::forceUpdateContent = TextOf(forceUpdate.content);
  C::forceUpdateDataExtra = TextOf(forceUpdate.extras);

  C::leaderboardFetchLimit =
      ParseLenientInt(Entry(data.leaderboard_fetch_limit, "leaderboard_fetch_limit").state).value_or(0);
}

void MyRemoteConfigStateManager::CallConfigDecision() {
  if (!ConfigStates::disableRemoteConfigCommunication) {
    canCallFireBase = true;
    return;
  }
  // Has to be tested before the hours are compared: elapsed time is not below -1, so the
  // comparison further down would allow the fetch.
  if (ConfigStates::disableCommunicationForXHrs == -1) {
    if (!hasStarted) {
      showBlockedAtStart = true;
    } else if (UIEventManager* bus = UIEventManager::GetUIEventManager()) {
      bus->FireEvent(ShowGameMessage{.messageToDisplay = "RC Blocked"});
    }
    canCallFireBase = false;
    return;
  }
  const engine::LocalClock* clock = GetScene().Find<engine::LocalClock>();
  const std::int64_t now = clock ? clock->NowTicks() : engine::LocalClock::SystemNowTicks();
  // The rounding can end a pause a few seconds early: 5 h 59 min 50 s is 5.997 hours, becomes
  // 6.00, and satisfies a pause of 6. The defaults carry a stamp of 0, which lies far enough back
  // to outlast ordinary pauses.
  const float hours = HoursSince(ConfigStates::lastFetch, now);
  canCallFireBase = !(hours < static_cast<float>(ConfigStates::disableCommunicationForXHrs));
}

void MyRemoteConfigStateManager::OnFireBaseIsReady(const FireBaseIsReady&) {
  if (canCallFireBase && _configScript) _configScript->FetchDataAsync();
}

void MyRemoteConfigStateManager::OnRemoteConfigDataIsReady(const RemoteConfigDataIsReady& record) {
  // The null check matters, since saving a null record is how DefaultFn deletes the cache.
  if (record.rcData) DataManager::SaveRemoteConfigDataToDisk(record.rcData);
}

// Exactly 1.125 hours becomes 112.5 hundredths, rounds to the even 112 and returns 1.12.
float MyRemoteConfigStateManager::HoursSince(std::int64_t lastFetchTicks, std::int64_t nowTicks) noexcept {
  // A fetch stamped after now (a clock put back, a damaged or edited cache) gives no time
  // to wait out: measured from it, the pause could last for ever.
  if (lastFetchTicks > nowTicks) return std::numeric_limits<float>::infinity();
  // The stamp comes from a file and may lie anywhere in its range: the difference is
  // taken in doubles, where it cannot overflow.
  const double hours = (static_cast<double>(nowTicks) - static_cast<double>(lastFetchTicks)) /
                       static_cast<double>(engine::LocalClock::kTicksPerHour);
  // nearbyint rounds halves to the even neighbour in the default rounding mode.
  return static_cast<float>(std::nearbyint(hours * 100.0) / 100.0);
}

// " 42 " gives 42 and "+7" gives 7, while "+-7", blank text and "4x" give nothing. Callers choose
// their own fallback, so a failed parse stays distinct from a real 0.
std::optional<int> MyRemoteConfigStateManager::ParseLenientInt(
    const std::optional<std::string>& text) noexcept {
  if (!text) return std::nullopt;
  constexpr std::string_view kBlank = " \t\n\r\v\f";
  std::string_view s = *text;
  const std::size_t begin = s.find_first_not_of(kBlank);
  if (begin == std::string_view::npos) return std::nullopt;
  // The search from the end cannot fail, because a character that is not blank was found above.
  s = s.substr(begin, s.find_last_not_of(kBlank) - begin + 1);
  // A leading '+' is allowed, though not before a '-'.
  if (s.starts_with('+')) {
    s.remove_prefix(1);
    // Without this test "+-5" would lose its plus and go on as "-5".
    if (s.starts_with('-')) return std::nullopt;
  }
  int value = 0;
  if (!engine::ParseNumber(s, value)) return std::nullopt;
  return value;
}

}  // namespace game
