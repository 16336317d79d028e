/*
 * Turns each answered request into additions to one route's counters, and those counters into a
 * page of text. Record gets the route's slot from RouteOf, then adds to its latency bucket, total
 * time, count and status tally. Text reads the same slots without a lock, so a page made while
 * requests finish may catch one half counted. Slots are claimed in order and never freed, and
 * used_ says how many are filled in.
 */
#include "server/Metrics.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <utility>

namespace server {

Metrics::Route* Metrics::RouteOf(std::string_view route) {
  const std::size_t used = used_.load(std::memory_order_acquire);
  for (std::size_t i = 0; i < used; ++i) {
    const Route& r = routes_[i];
    if (r.nameLength == route.size() &&
        std::string_view(r.name.load(std::memory_order_relaxed), r.nameLength) == route)
      return &routes_[i];
  }
  std::lock_guard lock(claim_);
  const std::size_t now = used_.load(std::memory_order_relaxed);
  // Another thread may have claimed this route between the scan above and the lock, so the slots
  // added since are searched before a new one is taken.
  for (std::size_t i = used; i < now; ++i) {
    if (std::string_view(routes_[i].name.load(), routes_[i].nameLength) == route) return &routes_[i];
  }
  if (now == kRoutes) return nullptr;  // a route table far larger than this one's: not counted
  Route& r = routes_[now];
  r.nameLength = route.size();
  r.name.store(route.data(), std::memory_order_relaxed);
  // Published last: a reader that sees the new count through its acquire load also sees the name
  // and length written above.
  used_.store(now + 1, std::memory_order_release);
  return &r;
}

void Metrics::Record(std::string_view route, int status, double seconds) {
  Route* r = RouteOf(route);
  if (!r) return;
  // A time equal to a bound belongs to that bound's bucket: 0.003 s goes to index 5 (0.005), and
  // anything over 1 s to the extra last one.
  std::size_t bucket = 0;
  while (bucket < kBuckets.size() && seconds > kBuckets[bucket]) ++bucket;
  r->buckets[bucket].fetch_add(1, std::memory_order_relaxed);
  r->microsTotal.fetch_add(static_cast<std::uint64_t>(seconds * 1e6 + 0.5), std::memory_order_relaxed);
  r->count.fetch_add(1, std::memory_order_relaxed);
  for (std::size_t i = 0; i < kStatuses; ++i) {
    int seen = r->statuses[i].load(std::memory_order_relaxed);
    // Zero marks a free place. When another thread takes it first, the failed exchange puts that
    // thread's status in seen, which may be the same as ours.
    if (seen == 0 && r->statuses[i].compare_exchange_strong(seen, status)) seen = status;
    if (seen == status) {
      r->statusCounts[i].fetch_add(1, std::memory_order_relaxed);
      return;
    }
  }
}

std::string Metrics::Text() const {
  // Sorted by route, then status, as a reader (and a diff of two scrapes) expects.
  std::map<std::pair<std::string, int>, std::uint64_t> requests;
  std::map<std::string, const Route*> routes;
  const std::size_t used = used_.load(std::memory_order_acquire);
  for (std::size_t i = 0; i < used; ++i) {
    const Route& r = routes_[i];
    const std::string name(r.name.load(), r.nameLength);
    routes[name] = &r;
    for (std::size_t s = 0; s < kStatuses; ++s) {
      const int status = r.statuses[s].load();
      if (status != 0) requests[{name, status}] += r.statusCounts[s].load();
    }
  }
  std::ostringstream out;
  out << "# HELP fernhollow_requests_total Requests answered, by route and status.\n"
      << "# TYPE fernhollow_requests_total counter\n";
  for (const auto& [key, count] : requests) {
    out << "fernhollow_requests_total{route=\"" << key.first << "\",status=\"" << key.second << "\"} "
        << count << "\n";
  }
  out << "# HELP fernhollow_errors_total Requests answered with a status of 500 or above, by route.\n"
      << "# TYPE fernhollow_errors_total counter\n";
  std::map<std::string, std::uint64_t> errors;
  for (const auto& [key, count] : requests) {
    if (key.second >= 500) errors[key.first] += count;
  }
  for (const auto& [route, count] : errors)
    out << "fernhollow_errors_total{route=\"" << route << "\"} " << count << "\n";
  out << "# HELP fernhollow_request_duration_seconds Time from a request's arrival to its answer, by route.\n"
      << "# TYPE fernhollow_request_duration_seconds histogram\n";
  for (const auto& [route, r] : routes) {
    // Buckets are stored separately but written as running sums: 2, 3, 1 becomes 2, 5, 6.
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
      cumulative += r->buckets[i].load();
      out << "fernhollow_request_duration_seconds_bucket{route=\"" << route << "\",le=\"" << kBuckets[i]
          << "\"} " << cumulative << "\n";
    }
    out << "fernhollow_request_duration_seconds_bucket{route=\"" << route << "\",le=\"+Inf\"} "
        << r->count.load() << "\n"
        << "fernhollow_request_duration_seconds_sum{route=\"" << route << "\"} "
        << static_cast<double>(r->microsTotal.load()) / 1e6 << "\n"
        << "fernhollow_request_duration_seconds_count{route=\"" << route << "\"} " << r->count.load() << "\n";
  }
  return out.str();
}

}  // namespace server
