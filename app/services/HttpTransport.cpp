/*
 * Sends requests with libcurl from a small pool of threads. Send puts a job in a list guarded by
 * the mutex, a worker in Work takes the oldest, Perform runs the transfer on that worker's own
 * handle, and the answer is posted to the hand-over queue. The unanswered count rises with each
 * accepted job and falls only after its answer is posted, which is what WaitUntilAnswered relies
 * on. To stop, one flag under the mutex ends waiting workers and an atomic one breaks off running
 * transfers.
 */
#include "app/services/HttpTransport.h"

#include <curl/curl.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <mutex>

#include "engine/platform/SharedLibrary.h"
#include "game/services/HandOverQueue.h"

namespace app {

namespace {

// What the two callbacks below gather for one transfer. Perform makes a fresh one each time, so
// nothing carries over from an earlier answer.
struct Received {
  std::string body;
  std::string etag;
  int retryAfter = 0;
  std::size_t cap = 0;
  bool tooLarge = false;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& received = *static_cast<Received*>(user);
  const std::size_t bytes = size * count;
  // Checked before appending, so the body never grows past the cap even when the server announced
  // no length. With a cap of 1048576 and 1040000 bytes held, a piece of 16384 is refused. The flag
  // lets Perform tell this from other write errors.
  if (received.body.size() + bytes > received.cap) {
    received.tooLarge = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  received.body.append(data, bytes);
  return bytes;
}

// Header lines arrive one at a time, with their line break.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto& received = *static_cast<Received*>(user);
  const std::size_t bytes = size * count;
  std::string_view line(data, bytes);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  const std::size_t colon = line.find(':');
  // The status line and the blank line that ends the headers usually have no colon. They must
  // still be reported as fully taken, since a smaller count makes libcurl fail the transfer.
  if (colon == std::string_view::npos) return bytes;
  std::string name(line.substr(0, colon));
  // Header names ignore case, and HTTP/2 sends them in lower case. The unsigned char matters
  // because tolower is undefined for negative values.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  if (name == "etag") received.etag = std::string(value);
  // Only the form in seconds is understood: "120" gives 120, while a date starts with a letter and
  // gives 0. The result is held to one day at most.
  if (name == "retry-after")
    received.retryAfter = std::clamp(std::atoi(std::string(value).c_str()), 0, 86400);
  return bytes;
}

// libcurl calls this repeatedly during a transfer, and a result other than zero ends it. That lets
// the destructor join its workers without waiting out the time limits.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// libcurl is opened when the first networked transport starts instead of being linked:
// most launches never speak HTTP, and with it linked, its libraries (TLS, HTTP/2, LDAP,
// Kerberos and more) would be loaded and linked before main() on every launch.
struct Curl {
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) init = nullptr;
  decltype(&curl_easy_cleanup) cleanup = nullptr;
  decltype(&curl_easy_reset) reset = nullptr;
  decltype(&curl_easy_setopt) setopt = nullptr;
  decltype(&curl_easy_perform) perform = nullptr;
  decltype(&curl_easy_getinfo) getinfo = nullptr;
  decltype(&curl_easy_strerror) strerror = nullptr;
  decltype(&curl_slist_append) slistAppend = nullptr;
  decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

// The library's functions, or null when it cannot be opened (then every request fails
// with "libcurl cannot start"). Opened once; never closed.
const Curl* OpenCurl() {
  // Initialising a local static is thread-safe, so the workers may all call this. A failure is
  // remembered too: null is returned from then on without another try.
  static const Curl* const opened = []() -> const Curl* {
    engine::SharedLibrary library("libcurl.so.4");
    static Curl curl;
    library.Find(curl.globalInit, "curl_global_init");
    library.Find(curl.init, "curl_easy_init");
    library.Find(curl.cleanup, "curl_easy_cleanup");
    library.Find(curl.reset, "curl_easy_reset");
    library.Find(curl.setopt, "curl_easy_setopt");
    library.Find(curl.perform, "curl_easy_perform");
    library.Find(curl.getinfo, "curl_easy_getinfo");
    library.Find(curl.strerror, "curl_easy_strerror");
    library.Find(curl.slistAppend, "curl_slist_append");
    library.Find(curl.slistFreeAll, "curl_slist_free_all");
    if (!library.Problem().empty()) {
      spdlog::error("libcurl cannot be used: {}", library.Problem());
      return nullptr;
    }
    // Must come before any handle is made. The constructor calls OpenCurl before it starts its
    // workers, so this has happened by then.
    curl.globalInit(CURL_GLOBAL_DEFAULT);
    // A server that closes a TLS connection while it is written to must be a failed
    // request, not a signal that ends the game.
    std::signal(SIGPIPE, SIG_IGN);
    return &curl;
  }();
  return opened;
}

}  // namespace

bool HttpTransport::IsUsableBaseUrl(std::string_view text) {
  std::string_view rest;
  if (text.starts_with("http://"))
    rest = text.substr(7);
  else if (text.starts_with("https://"))
    rest = text.substr(8);
  else
    return false;
  const std::string_view authority = rest.substr(0, rest.find('/'));
  if (authority.empty() || authority.find('@') != std::string_view::npos) return false;
  // Perform appends the path and "?" plus the query to the base, so a base with its own query or
  // fragment would give a wrong URL.
  return text.find_first_of("?# \t\r\n") == std::string_view::npos;
}

HttpTransport::HttpTransport(std::string baseUrl, game::HandOverQueue& queue, Limits limits)
    : base(std::move(baseUrl)), queue(queue), limits(limits) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  OpenCurl();
  const int count = std::clamp(limits.parallelRequests, 1, 16);
  for (int i = 0; i < count; ++i) workers.emplace_back([this] { Work(); });
}

HttpTransport::~HttpTransport() {
  {
    std::lock_guard lock(mutex);
    // Set under the mutex so that a worker which has just found nothing to do cannot miss the
    // wake-up and sleep on, which would hang the join below.
    stopping = true;
    jobs.clear();
  }
  abort = true;
  wake.notify_all();
  for (std::thread& worker : workers) worker.join();
}

void HttpTransport::Send(ServiceRequest request, Answered answered) {
  {
    std::lock_guard lock(mutex);
    // The limit counts waiting jobs only, not those a worker has taken. With the default limits,
    // 256 can wait while 4 more are in flight.
    if (jobs.size() < limits.queuedRequests) {
      jobs.push_back({std::move(request), std::move(answered)});
      ++unanswered;
      wake.notify_one();
      return;
    }
  }
  // A refused request is answered through the queue as well, so its callback never runs inside
  // Send. It was not added to unanswered, so nothing has to be taken off.
  queue.Post(
      [answered = std::move(answered)] { answered({.failure = "too many requests waiting to be sent"}); });
}

bool HttpTransport::WaitUntilAnswered(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex);
  return answeredAll.wait_for(lock, limit, [this] { return unanswered == 0; });
}

void HttpTransport::Work() {
  const Curl* const library = OpenCurl();
  // A libcurl handle must not be used by two threads at once, so each worker has its own. Without
  // one the worker still runs, to answer each request with a failure.
  CURL* curl = library ? library->init() : nullptr;
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex);
      // The condition is tested before sleeping and after each wake-up, so jobs queued earlier and
      // spurious wake-ups are both handled. The lock is let go before the transfer, so Send is not
      // held up by it.
      wake.wait(lock, [this] { return stopping || !jobs.empty(); });
      if (stopping) break;
      job = std::move(jobs.front());
      jobs.pop_front();
    }
    ServiceAnswer answer;
    if (!curl)
      answer.failure = "libcurl cannot start";
    else if (job.request.deadline <= std::chrono::steady_clock::now())
      answer.failure = "not sent: its time ran out while it waited";
    else
      answer = Perform(curl, job.request);
    // Once stopping has begun the answer is discarded, so an aborted transfer is not reported as a
    // failure.
    if (abort) break;
    queue.Post([answered = std::move(job.answered), answer = std::move(answer)]() mutable {
      answered(std::move(answer));
    });
    // Counted down only after the post, so a caller for whom WaitUntilAnswered returned true finds
    // the answers already in the queue.
    std::lock_guard lock(mutex);
    --unanswered;
    answeredAll.notify_all();
  }
  if (curl) library->cleanup(curl);
}

// Runs on a worker without the mutex. That works because base and limits do not change once the
// workers have started. The handle is a void pointer so the header needs no libcurl types.
ServiceAnswer HttpTransport::Perform(void* handle, const ServiceRequest& request) {
  const Curl& library = *OpenCurl();  // there is a handle, so the library is open
  CURL* curl = static_cast<CURL*>(handle);
  // Also clears the last request's options, so a PATCH's method or body does not leak into a
  // following GET.
  library.reset(curl);  // keeps the connection for the next request
  std::string url = base + request.path;
  if (!request.query.empty()) url += "?" + request.query;
  Received received{.cap = limits.answerBytes};
  // Starts zeroed so that an empty first character means libcurl wrote no message, and the general
  // text for the code is used instead.
  char error[CURL_ERROR_SIZE] = {};

  curl_slist* headers = nullptr;
  headers = library.slistAppend(headers, "Accept: application/json");
  headers = library.slistAppend(headers, "Expect:");  // no 100-continue round trip
  if (!request.body.empty()) headers = library.slistAppend(headers, "Content-Type: application/json");
  if (!request.token.empty())
    headers = library.slistAppend(headers, ("Authorization: Bearer " + request.token).c_str());
  if (!request.ifNoneMatch.empty())
    headers = library.slistAppend(headers, ("If-None-Match: " + request.ifNoneMatch).c_str());

  library.setopt(curl, CURLOPT_URL, url.c_str());
  library.setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  library.setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  library.setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  library.setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps libcurl from using signals for its time-outs, which does not work in a program with
  // several threads.
  library.setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // The request's own deadline may come before the transport's limits.
  using std::chrono::milliseconds;
  const auto now = std::chrono::steady_clock::now();
  // At least 1 ms, because libcurl takes 0 as no limit of ours. With the default limits and a
  // deadline 3 seconds away, left is 3000, cutByDeadline is true, and both the connect and the
  // whole limit become 3000.
  const milliseconds left =
      request.deadline == std::chrono::steady_clock::time_point::max()
          ? limits.whole
          : std::max(milliseconds(1), std::chrono::duration_cast<milliseconds>(request.deadline - now));
  const bool cutByDeadline = left < limits.whole;
  library.setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min(limits.connect, left).count()));
  library.setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::min(limits.whole, left).count()));
  // Refuses an answer whose announced length is over the cap before its body is read. OnBody
  // catches those that announce none.
  library.setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.answerBytes));
  library.setopt(curl, CURLOPT_HTTPHEADER, headers);
  library.setopt(curl, CURLOPT_ERRORBUFFER, error);
  library.setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  library.setopt(curl, CURLOPT_WRITEDATA, &received);
  library.setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  library.setopt(curl, CURLOPT_HEADERDATA, &received);
  // Progress reports are off by default, and without them OnProgress would not be called and abort
  // would go unseen.
  library.setopt(curl, CURLOPT_NOPROGRESS, 0L);
  library.setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  library.setopt(curl, CURLOPT_XFERINFODATA, &abort);
  library.setopt(curl, CURLOPT_USERAGENT, "fernhollow");
  if (request.method == "POST" || request.method == "PATCH" || request.method == "PUT") {
    // libcurl does not copy this body; it stays valid because request outlives the transfer. The
    // size is given explicitly, so a body with zero bytes in it is sent whole.
    library.setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
    library.setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  // Setting the post fields makes the request a POST, so PATCH and PUT need their name put back
  // here. A DELETE goes out as a GET with its name replaced, without a body.
  if (request.method != "GET" && request.method != "POST")
    library.setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());

  const CURLcode code = library.perform(curl);
  // The handle outlives this call, but the error buffer and the header list do not, so it must let
  // go of both. The list can be freed only after the transfer.
  library.setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  library.setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  library.slistFreeAll(headers);
  ServiceAnswer answer;
  if (code != CURLE_OK) {
    answer.failure = received.tooLarge || code == CURLE_FILESIZE_EXCEEDED
                         ? "the answer is larger than " + std::to_string(limits.answerBytes) + " bytes"
                         : std::string(error[0] ? error : library.strerror(code));
    // Nobody there (rather than someone answering badly). A wait cut short by the
    // request's own deadline says nothing either way.
    const bool nobody = code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT ||
                        code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_GOT_NOTHING ||
                        code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR ||
                        code == CURLE_OPERATION_TIMEDOUT;
    // If a 3 second deadline ends the wait, the flag keeps its old value; running into the full
    // limit sets it. Other errors, such as a certificate that does not verify, leave it alone too.
    if (nobody && !(code == CURLE_OPERATION_TIMEDOUT && cutByDeadline)) unreachable = true;
    if (code == CURLE_OPERATION_TIMEDOUT && cutByDeadline) answer.failure = "no answer within its time";
    return answer;
  }
  // Any completed HTTP exchange counts as reachable, even an error status or a redirect. The
  // workers share this flag, so the last transfer to set it decides.
  unreachable = false;
  long status = 0;
  library.getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // A redirect is not followed: the service never sends one, so it is not the service.
  if (status >= 300 && status < 400 && status != 304) {
    answer.failure = "the address answered with a redirect (" + std::to_string(status) + ")";
    return answer;
  }
  // Error statuses such as 404 or 500 are passed on as answers, with failure left empty. So is
  // 304, the reply to If-None-Match when nothing has changed.
  answer.status = static_cast<int>(status);
  answer.body = std::move(received.body);
  answer.etag = std::move(received.etag);
  answer.retryAfterSeconds = received.retryAfter;
  return answer;
}

}  // namespace app
