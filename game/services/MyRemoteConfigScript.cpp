/*
 * Fetches the remote configuration through the connected client and turns the answer into one
 * record for the rest of the game. FetchDataAsync starts the request, FetchComplete hears its end,
 * and on success RefractProperties reads the activated values and fires the record on the game
 * bus. Defaults and fetched texts pass through the same key list and the same comma splitter, so
 * both give records of the same shape. The client and clock have to be connected before a fetch;
 * without a client the fetch and the read return early.
 */
#include "game/services/MyRemoteConfigScript.h"

#include <spdlog/spdlog.h>

#include <string>

#include "engine/platform/LocalClock.h"
#include "game/config_keys/MyRemoteConfigKeys.h"
#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEventsServices.h"

namespace game {

namespace {

using Keys = Constants::MyRemoteConfigKeys;

// Where each key's value goes in the record, in the order the keys are read.
template <class Record, class Visit>
void KeysToMembers(Record& record, Visit&& visit) {
  // The visitor gets the key and a reference to its member, so one list serves both DefaultRecord
  // and RefractProperties. A key left out here would leave its member empty in both, and the state
  // manager's AssignData throws on a missing entry.
  visit(Keys::CONFIG_VERSION, record.config_version);
  visit(Keys::DISABLE_SAVE_PROGRESS_OPTION, record.disable_save_progress_option);
  visit(Keys::OTHER, record.other_data);
  visit(Keys::ANY_ANNOUNCEMENT, record.any_announcement);
  visit(Keys::PROMOTE_NEW_APP, record.promote_new_app);
  visit(Keys::REQUEST_RATING, record.request_rating);
  visit(Keys::DISABLE_REMOTE_CONFIG_COMM, record.disable_remote_config_comm);
  visit(Keys::DISABLE_LEADERBOARD, record.disable_leaderboard);
  visit(Keys::HIDE_DEV_QUOTES, record.hide_dev_quotes);
  visit(Keys::HIDE_DEVELOPER_TWT, record.hide_developer_twt);
  visit(Keys::HIDE_DEVELOPER_YT, record.hide_developer_yt);
  visit(Keys::FORCE_UPDATE, record.force_update);
  visit(Keys::MUTE_ALL_SOUNDS, record.mute_all_sounds);
  visit(Keys::IS_NEW_VERSION_AVAILABLE, record.is_new_app_version_available);
  visit(Keys::DISABLE_FIREBASE_CUSTOM_LOGGER, record.disable_firebase_custom_logger);
  visit(Keys::DISABLE_SCREEN_SHOT_SHARING, record.disable_screenshot_sharing);
  visit(Keys::LEADERBOARD_FETCH_LIMIT, record.leaderboard_fetch_limit);
}

}  // namespace

MyRemoteConfigScript& MyRemoteConfigScript::Instance() {
  static MyRemoteConfigScript instance;
  return instance;
}

// For example "1,hello" gives state "1", content "hello" and no extras, while "1,,x" gives a
// present but empty content. An empty input still sets state, to an empty text.
MyRemoteConfigScript::MyRemoteConfigValues MyRemoteConfigScript::GetValuesFromConfigData(
    std::string_view configData) {
  MyRemoteConfigValues values;
  std::optional<std::string>* pieces[] = {&values.state, &values.content, &values.extras};
  std::size_t piece = 0;
  std::size_t from = 0;
  while (piece < 3) {
    const std::size_t comma = configData.find(',', from);
    *pieces[piece++] =
        std::string(configData.substr(from, comma == std::string_view::npos ? comma : comma - from));
    if (comma == std::string_view::npos) break;
    // After a trailing comma this equals the text's length, which substr accepts: "1," ends with
    // an empty content rather than an exception.
    from = comma + 1;
  }
  return values;
}

// Every member the key list visits gets a value here, even one whose default text is short, so
// AssignData finds all the entries it asks for.
MyRemoteConfigScript::MyAllRemoteConfigData MyRemoteConfigScript::DefaultRecord() {
  MyAllRemoteConfigData record;
  KeysToMembers(record, [](const Constants::MyRemoteConfigStructure& key, auto& member) {
    member = GetValuesFromConfigData(key.defaultValueString);
  });
  return record;
}

void MyRemoteConfigScript::FetchDataAsync() {
  if (!client) {
    spdlog::warn("No remote-configuration client: the configuration is not fetched");
    return;
  }
  client->SetDeveloperMode(false);
  // Only the version has a client-side default: a read of it never comes back empty.
  client->SetDefaults(
      {{std::string(Keys::CONFIG_VERSION.keyString), std::string(Keys::CONFIG_VERSION.defaultValueString)}});
  // Capturing this is sound because the instance is a function-local static that outlives the
  // scene.
  client->FetchAsync(kCacheExpiry, [this](FetchTaskOutcome outcome) { FetchComplete(outcome); });
}

// The task's outcome gives a first log line, which the client's own status then replaces where it
// knows more. With NoFetchYet, or a failure of unknown reason, the first line stands.
void MyRemoteConfigScript::FetchComplete(FetchTaskOutcome outcome) {
  std::string line;
  switch (outcome) {
    case FetchTaskOutcome::Cancelled:
      line = "Fetch canceled.";
      break;
    case FetchTaskOutcome::Faulted:
      line = "Fetch encountered an error.";
      break;
    case FetchTaskOutcome::Completed:
      line = "Fetch completed successfully!";
      break;
    default:
      line = "none";
      break;
  }
  // Checked again because the scene may have disconnected the client between the request and its
  // answer.
  if (client) {
    const RemoteConfigFetchInfo info = client->Info();
    switch (info.status) {
      case LastFetchStatus::Pending:
        line = "Latest Fetch call still pending.";
        break;
      case LastFetchStatus::Failure:
        if (info.reason == FetchFailureReason::Throttled)
          line = "Fetch throttled until " + engine::LocalClock::Format(info.throttledEndTicks);
        else if (info.reason == FetchFailureReason::Error)
          line = "Fetch failed for unknown reason";
        break;
      case LastFetchStatus::Success: {
        // Has to come before the read: GetString returns activated values, so the other order
        // would read the previous set. A false result is ignored, since the values already active
        // are still worth reading.
        client->Activate();
        const std::int64_t stamp = RefractProperties();
        // When the fetch was made: values the client served from its own cache came
        // from an earlier fetch than this read.
        line = "Remote data loaded and ready (last fetch time " +
               engine::LocalClock::Format(info.fetchTimeTicks != 0 ? info.fetchTimeTicks : stamp) + ").";
        break;
      }
      case LastFetchStatus::NoFetchYet:
        break;
    }
  }
  spdlog::info("{}", line);
}

std::int64_t MyRemoteConfigScript::RefractProperties() {
  if (!client) return 0;
  MyAllRemoteConfigData record;
  KeysToMembers(record, [this](const Constants::MyRemoteConfigStructure& key, auto& member) {
    member = GetValuesFromConfigData(client->GetString(key.keyString));
  });
  // A record without a version is dropped without a word: nothing is cached.
  if (!IsValid(record)) return 0;
  // Stamped before the event so that the saved copy carries it; the next launch measures its pause
  // from this value. The event holds the address of a local record, so a listener must save or
  // copy what it needs before this method returns.
  record.last_date = clock ? clock->NowTicks() : engine::LocalClock::SystemNowTicks();
  if (EventManager* bus = EventManager::GetEventManager())
    bus->FireEvent(RemoteConfigDataIsReady{.rcData = &record});
  return record.last_date;
}

}  // namespace game
