/*
 * Counts answered requests by route and status, sorts their durations into latency buckets, and
 * writes the totals as Prometheus text. Recording and writing hold the same mutex, so a text never
 * shows a request in some of its series and not in others.
 */
#include "server/Metrics.h"

#include <sstream>

namespace server {

void Metrics::Record(const std::string& route, int status, double seconds) {
  std::lock_guard lock(mutex_);
  ++requests_[{route, status}];
  Route& r = routes_[route];
  // A duration goes into the first bucket whose bound is not below it: 0.003 s passes 0.0025 and
  // stops at 0.005, index 5. Above 1.0 the index is 12, the extra last slot.
  std::size_t bucket = 0;
  while (bucket < kBuckets.size() && seconds > kBuckets[bucket]) ++bucket;
  ++r.buckets[bucket];
  r.sum += seconds;
  ++r.count;
}

std::string Metrics::Text() const {
  std::lock_guard lock(mutex_);
  std::ostringstream out;
  out << "# HELP fernhollow_requests_total Requests answered, by route and status.\n"
      << "# TYPE fernhollow_requests_total counter\n";
  for (const auto& [key, count] : requests_) {
    out << "fernhollow_requests_total{route=\"" << key.first << "\",status=\"" << key.second << "\"} "
        << count << "\n";
  }
  out << "# HELP fernhollow_errors_total Requests answered with a status of 500 or above, by route.\n"
      << "# TYPE fernhollow_errors_total counter\n";
  std::map<std::string, std::uint64_t> errors;
  for (const auto& [key, count] : requests_) {
    if (key.second >= 500) errors[key.first] += count;
  }
  for (const auto& [route, count] : errors)
    out << "fernhollow_errors_total{route=\"" << route << "\"} " << count << "\n";
  out << "# HELP fernhollow_request_duration_seconds Time from a request's arrival to its answer, by route.\n"
      << "# TYPE fernhollow_request_duration_seconds histogram\n";
  for (const auto& [route, r] : routes_) {
    // Record fills one bucket per request, but in the text each le bucket has to include the
    // smaller ones, hence the running sum. The extra slot shows only through count, at +Inf.
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
      cumulative += r.buckets[i];
      out << "fernhollow_request_duration_seconds_bucket{route=\"" << route << "\",le=\"" << kBuckets[i]
          << "\"} " << cumulative << "\n";
    }
    out << "fernhollow_request_duration_seconds_bucket{route=\"" << route << "\",le=\"+Inf\"} " << r.count
        << "\n"
        << "fernhollow_request_duration_seconds_sum{route=\"" << route << "\"} " << r.sum << "\n"
        << "fernhollow_request_duration_seconds_count{route=\"" << route << "\"} " << r.count << "\n";
  }
  return out.str();
}

}  // namespace server
