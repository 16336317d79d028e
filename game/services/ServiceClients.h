#pragma once
// The online services the scene's components talk to, as the app chose them at start
// (embedded, or networked with --services URL). Not owned: the app keeps the clients
// alive for the scene's lifetime and drains the queue once per frame.

namespace game {

class AnalyticsClient;
class GamesServiceClient;
class HandOverQueue;
class RemoteConfigClient;
class ServicePlatform;
class ShareSheet;

struct ServiceClients {
  HandOverQueue* queue = nullptr;
  ServicePlatform* platform = nullptr;
  RemoteConfigClient* remoteConfig = nullptr;
  GamesServiceClient* games = nullptr;
  AnalyticsClient* analytics = nullptr;
  ShareSheet* share = nullptr;
};

}  // namespace game
