// fernhollow-server against Redis sorted sets, both on loopback, started by this program.
// Both get the same players (Redis a sorted set and a hash of names); then, over a few
// rounds, each point is measured on ours and on Redis one after the other: the rank with
// score and name, the top 10 with names, a page of 10 around a player with names, and an
// upload that answers the new rank, at several numbers of kept-alive connections, each
// with one request outstanding (no pipelining). Then the mixed load (60% ranks, 30% top
// 10, 10% uploads), alone and beside connections that trickle a byte a second, and a long
// run of the mixed load on both while their resident memory is read.
//
// Redis answers each of our requests in one round trip too: a Lua script (EVALSHA) that
// does what our handler does (ZREVRANK + ZSCORE + HGET; ZREVRANGE + HMGET; ZADD GT then
// the rank). Its durability is set to ours: an append-only file written every second.
//
//   server_vs_redis [--players N] [--seconds S] [--rounds R] [--connections 1,64,...]
//                   [--mixed-connections 64,...] [--mixed-seconds S] [--slow N]
//                   [--soak-seconds S] [--soak-connections N] [--threads T] [--sample N]
//                   [--server PATH] [--server-options "OPTIONS"] [--redis PATH]
//                   [--skip ops,mixed,soak]
//
// Every connection goes to 127.0.0.1; both servers are stopped at the end.

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/Store.h"
#include "server/Tokens.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// kMixed is not a request of its own: Load::Send turns it into kRank, kTop or kUpload for each
// request it sends. kPing has to stay last, because the median table in Main walks the values from
// 0 up to kPing.
enum class Op { kRank, kTop, kAround, kUpload, kMixed, kPing };
const char* OpName(Op op) {
  switch (op) {
    case Op::kRank:
      return "rank with score and name";
    case Op::kTop:
      return "top 10 with names";
    case Op::kAround:
      return "page of 10 around, names";
    case Op::kUpload:
      return "upload, new rank";
    case Op::kMixed:
      return "mixed (60/30/10)";
    case Op::kPing:
      return "trivial (healthz / PING)";
  }
  return "?";
}

enum class Kind { kOurs, kRedis };

// The players both stores hold, and the few the load runs pick from.
struct Players {
  std::vector<std::string> ids;
  std::vector<std::string> names;
  std::vector<std::int64_t> values;
  std::vector<std::string> sampleTokens;  // of the first `sample` players
};

// ---------------------------------------------------------------------------------------
// Latencies: buckets 1% wide from 1 µs to minutes.

struct Histogram {
  // 2000 steps of 1% reach 1.01^2000, about 4.4e8 µs or a little over seven minutes, at a fixed
  // size however many answers are counted.
  static constexpr int kBuckets = 2000;
  std::vector<std::uint64_t> counts = std::vector<std::uint64_t>(kBuckets, 0);
  std::uint64_t total = 0;
  // The bucket number is the logarithm of the time to base 1.01. 1000 µs gives 6.9078 / 0.00995 =
  // 694.2, so bucket 694. Times below 1 µs would give a negative number and go to bucket 0; times
  // past the range share the last bucket.
  static int Bucket(double micros) {
    if (micros < 1) return 0;
    return std::min(kBuckets - 1, static_cast<int>(std::log(micros) / std::log(1.01)));
  }
  void Add(double micros) {
    ++counts[static_cast<std::size_t>(Bucket(micros))];
    ++total;
  }
  void Merge(const Histogram& other) {
    for (int i = 0; i < kBuckets; ++i)
      counts[static_cast<std::size_t>(i)] += other.counts[static_cast<std::size_t>(i)];
    total += other.total;
  }
  // Walks the buckets until the running count reaches the wanted rank, ceil(q * total): with 150
  // answers the p99 is the 149th in order. What comes back is the middle of that bucket, not a
  // measured time: bucket 694 reads as 1.01^694.5, about 1003 µs. With nothing counted the answer
  // is 0.
  double Quantile(double q) const {
    if (total == 0) return 0;
    const auto want = static_cast<std::uint64_t>(std::ceil(q * static_cast<double>(total)));
    std::uint64_t seen = 0;
    for (int i = 0; i < kBuckets; ++i) {
      seen += counts[static_cast<std::size_t>(i)];
      if (seen >= want) return std::pow(1.01, i + 0.5);
    }
    return std::pow(1.01, kBuckets);
  }
};

struct Result {
  double rate = 0;  // answers a second
  double p50 = 0;   // µs
  double p99 = 0;
  // Counts dropped connections over the whole run, warming and the wait after the stop included,
  // unlike rate, p50 and p99, which cover the measured phase alone.
  std::uint64_t errors = 0;
  double load = 0;  // the machine's load average (1 minute) at the start
};

double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = 0;
  in >> load;
  return load;
}

// Looks for the line that begins with "VmRSS:"; atol skips the blanks after it and stops at the
// unit. Gives -1 when the process has no status file or the line is missing.
long RssKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// ---------------------------------------------------------------------------------------
// Sockets.

int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is still 0 here, so the kernel picks an unused port and getsockname reads it back.
  // The socket is closed again before the return so that the server to be started can bind that
  // port itself.
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// A blocking connect to 127.0.0.1:port; -1 when refused.
int Connect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  // Requests are small and each waits for an answer, so with Nagle's algorithm on, some writes
  // could be held back and the delay would show up as server latency.
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// Closed with a reset, so that thousands of closes leave no ports in TIME_WAIT.
void CloseHard(int fd) {
  // Linger switched on with a time of 0 is what turns close into a reset. Data still unsent is
  // thrown away, so this is for connections whose answers no longer matter.
  const linger l{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  close(fd);
}

// For blocking sockets: send may take part of the data, so it loops from where it got to.
// MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE. After false, part of the
// data may already have gone out.
bool SendAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// The two protocols: a request for an operation, and how long a whole answer is.

std::string Resp(const std::vector<std::string>& parts) {
  // A command is an array of bulk strings: {"PING"} becomes "*1\r\n$4\r\nPING\r\n". The lengths
  // are byte counts, so a part may hold spaces and line breaks, as the Lua scripts do.
  std::string out = "*" + std::to_string(parts.size()) + "\r\n";
  for (const auto& p : parts) out += "$" + std::to_string(p.size()) + "\r\n" + p + "\r\n";
  return out;
}

// Bytes of one whole RESP reply at p, 0 when not all there; error when it is an error.
std::size_t RespLength(const char* p, const char* end, bool& error) {
  // The first line ends in two bytes, \r\n, and both must be there before its number is trusted.
  // An empty range finds no \r and gives 0, which the array case relies on when it runs out of
  // bytes between two elements.
  const char* eol = static_cast<const char*>(memchr(p, '\r', static_cast<std::size_t>(end - p)));
  if (eol == nullptr || eol + 1 >= end) return 0;
  const std::size_t head = static_cast<std::size_t>(eol + 2 - p);
  switch (*p) {
    case '+':
    case ':':
      return head;
    case '-':
      error = true;
      return head;
    // "$5\r\nhello\r\n" has a head of 4 bytes, so the whole is 4 + 5 + 2 = 11. A length of -1 is
    // the nil reply, which has no body and ends with its first line; the rank script gives it for
    // an unknown player.
    case '$': {
      const long n = std::atol(p + 1);
      if (n < 0) return head;
      const std::size_t whole = head + static_cast<std::size_t>(n) + 2;
      return static_cast<std::size_t>(end - p) >= whole ? whole : 0;
    }
    // Elements follow one another and may be arrays themselves, hence the recursion. One
    // incomplete element makes the whole reply incomplete, and the caller parses again from the
    // start once more bytes are in. An error inside an element marks the whole reply.
    case '*': {
      const long n = std::atol(p + 1);
      std::size_t at = head;
      for (long i = 0; i < n; ++i) {
        const std::size_t one = RespLength(p + at, end, error);
        if (one == 0) return 0;
        at += one;
      }
      return at;
    }
    // An unknown type byte leaves no way to find the end, so the rest of the buffer is taken as
    // one failed reply. Returning 0 would keep the caller waiting for bytes that may not come.
    default:
      error = true;
      return static_cast<std::size_t>(end - p);
  }
}

// Bytes of one whole HTTP answer at p, 0 when not all there; error unless 200 and kept.
std::size_t HttpLength(const char* p, const char* end, bool& error) {
  // error and the length are separate results: an answer with another status is still measured to
  // its end, so 0 keeps the single meaning of "read more". In "HTTP/1.1 200 OK" the status stands
  // at offset 9, hence the least head size of 12.
  const std::string_view text(p, static_cast<std::size_t>(end - p));
  const auto headEnd = text.find("\r\n\r\n");
  if (headEnd == std::string_view::npos) return 0;
  const std::string_view head = text.substr(0, headEnd);
  if (head.size() < 12 || head.substr(9, 3) != "200") error = true;
  std::size_t length = 0;
  // at stands on the line break before each header, so the status line is passed over. On the last
  // header the inner find gives npos; the count is then far too large and substr cuts it at the
  // end of head. Without a Content-Length the body counts as empty.
  for (std::size_t at = head.find("\r\n"); at != std::string_view::npos; at = head.find("\r\n", at + 2)) {
    const std::string_view line = head.substr(at + 2, head.find("\r\n", at + 2) - at - 2);
    if (line.size() > 15 && strncasecmp(line.data(), "content-length:", 15) == 0)
      length = static_cast<std::size_t>(std::atol(std::string(line.substr(15)).c_str()));
    if (line.size() > 11 && strncasecmp(line.data(), "connection:", 11) == 0 &&
        line.find("close") != std::string_view::npos)
      error = true;
  }
  const std::size_t whole = headEnd + 4 + length;
  return text.size() >= whole ? whole : 0;
}

struct Scripts {
  std::string rank, top, around, upload;  // SHA-1s from SCRIPT LOAD
};

// ZREVRANK counts from 0 at the highest score, so 1 is added to give the rank as shown to a
// player. Returning false reaches the client as a nil reply, which RespLength takes as a whole
// answer and not as an error.
const char* kRankScript = R"(
local r = redis.call('ZREVRANK', KEYS[1], ARGV[1])
if not r then return false end
return {r + 1, redis.call('ZSCORE', KEYS[1], ARGV[1]), redis.call('HGET', KEYS[2], ARGV[1])})";

// WITHSCORES gives id and score by turns, so the loop takes every second entry to get the ids. The
// early return for an empty board is needed because HMGET without a field is an error.
const char* kTopScript = R"(
local e = redis.call('ZREVRANGE', KEYS[1], 0, tonumber(ARGV[1]) - 1, 'WITHSCORES')
local ids = {}
for i = 1, #e, 2 do ids[#ids + 1] = e[i] end
if #ids == 0 then return {e, {}, 0} end
return {e, redis.call('HMGET', KEYS[2], unpack(ids)), redis.call('ZCARD', KEYS[1])})";

// With limit 10 the page starts floor(9 / 2) = 4 places above the player: r = 100 gives 96 to 105.
// Near the end it is pulled back to stay full: of 1000 players, r = 998 gives 994, then 990. The
// test against 0 must come last, since a board shorter than the page makes total - limit negative.
const char* kAroundScript = R"(
local r = redis.call('ZREVRANK', KEYS[1], ARGV[1])
if not r then return {} end
local limit = tonumber(ARGV[2])
local total = redis.call('ZCARD', KEYS[1])
local first = r - math.floor((limit - 1) / 2)
if first + limit > total then first = total - limit end
if first < 0 then first = 0 end
local e = redis.call('ZREVRANGE', KEYS[1], first, first + limit - 1, 'WITHSCORES')
local ids = {}
for i = 1, #e, 2 do ids[#ids + 1] = e[i] end
return {first + 1, e, redis.call('HMGET', KEYS[2], unpack(ids)), total})";

// GT lets a score rise but not fall, and still adds a player who is not on the board yet, so
// ZREVRANK finds the player afterwards and the + 1 has a number to work on. The id is ARGV[1] and
// the value ARGV[2], the reverse of ZADD's own order.
const char* kUploadScript = R"(
redis.call('ZADD', KEYS[1], 'GT', ARGV[2], ARGV[1])
return {redis.call('ZREVRANK', KEYS[1], ARGV[1]) + 1, redis.call('ZSCORE', KEYS[1], ARGV[1])})";

// Holds a pointer to the players without owning them, and Load in turn keeps a reference to the
// Target, so both must outlive the load. scripts stays empty for our server; for Redis it must be
// set before the first EVALSHA request is built.
struct Target {
  Kind kind;
  int port;
  const Players* players;
  Scripts scripts;
};

// player must be below sampleTokens.size(). The same index names the same person on both sides:
// ids[player] for Redis, and for ours the token whose hash FillOurs stored with that id. The top
// 10 uses neither, and value matters to uploads alone. kMixed must be resolved before the call, as
// it would fall to the trivial request.
std::string Request(const Target& t, Op op, std::size_t player, std::int64_t value) {
  if (t.kind == Kind::kRedis) {
    const std::string& id = t.players->ids[player];
    switch (op) {
      case Op::kRank:
        return Resp({"EVALSHA", t.scripts.rank, "2", "board", "names", id});
      case Op::kTop:
        return Resp({"EVALSHA", t.scripts.top, "2", "board", "names", "10"});
      case Op::kAround:
        return Resp({"EVALSHA", t.scripts.around, "2", "board", "names", id, "10"});
      case Op::kUpload:
        return Resp({"EVALSHA", t.scripts.upload, "1", "board", id, std::to_string(value)});
      default:
        return Resp({"PING"});
    }
  }
  const std::string& token = t.players->sampleTokens[player];
  const std::string host = "Host: 127.0.0.1\r\n";
  switch (op) {
    case Op::kRank:
      return "GET /v1/boards/best_score/around-me?limit=1 HTTP/1.1\r\n" + host + "Authorization: Bearer " +
             token + "\r\n\r\n";
    case Op::kTop:
      return "GET /v1/boards/best_score/top?limit=10 HTTP/1.1\r\n" + host + "\r\n";
    case Op::kAround:
      return "GET /v1/boards/best_score/around-me?limit=10 HTTP/1.1\r\n" + host + "Authorization: Bearer " +
             token + "\r\n\r\n";
    case Op::kUpload: {
      const std::string body = "{\"value\": " + std::to_string(value) + "}";
      return "POST /v1/boards/best_score/scores HTTP/1.1\r\n" + host + "Authorization: Bearer " + token +
             "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
             "\r\n\r\n" + body;
    }
    default:
      return "GET /healthz HTTP/1.1\r\n" + host + "\r\n";
  }
}

// ---------------------------------------------------------------------------------------
// The load: connections shared out over a few threads, each an epoll loop; each
// connection sends its next request when its last is answered.

enum Phase : int { kWarm, kMeasure, kStop };

// One connection with at most one request under way: busy is set by Send and cleared when the
// whole answer is in. out and outDone hold what is still to be written, in what has come of the
// answer. A default Conn, with fd -1, stands for a closed connection.
struct Conn {
  int fd = -1;
  std::string in;
  std::string out;
  std::size_t outDone = 0;
  bool busy = false;
  Clock::time_point sent;
};

class Load {
 public:
  // Deals the connections out in turn: 10 connections on 4 threads make shards of 3, 3, 2 and 2.
  // There are no more shards than connections, and at least one. The sockets live until the
  // destructor, so several Runs can use the same ones.
  Load(const Target& target, int connections, int threads)
      : target_(target), shards_(static_cast<std::size_t>(std::max(1, std::min(threads, connections)))) {
    for (int i = 0; i < connections; ++i)
      shards_[static_cast<std::size_t>(i) % shards_.size()].conns.emplace_back();
  }
  ~Load() {
    for (auto& s : shards_)
      for (auto& c : s.conns)
        if (c.fd >= 0) CloseHard(c.fd);
  }

  // Opens the connections not open yet; how many are open.
  int Open() {
    // Each thread touches its own shard alone; the count is the one thing they share, hence the
    // atomic. Run does not reconnect: a connection it drops stays closed until Open is called
    // again.
    std::vector<std::thread> threads;
    std::atomic<int> open{0};
    for (auto& s : shards_)
      threads.emplace_back([&] {
        for (auto& c : s.conns) {
          if (c.fd < 0) c.fd = Connect(target_.port);
          if (c.fd >= 0) ++open;
        }
      });
    for (auto& t : threads) t.join();
    return open;
  }

  // Drives the loops through phase_ alone: they start in kWarm, and this thread switches them to
  // kMeasure and kStop after its sleeps. The shards' counts are read after the join, so they need
  // no lock, and are then reset so that the next Run on the same connections starts from zero.
  Result Run(Op op, double warmSeconds, double seconds) {
    Result result;
    result.load = LoadAverage();
    phase_ = kWarm;
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < shards_.size(); ++i)
      threads.emplace_back([this, op, i] { Loop(shards_[i], op, static_cast<unsigned>(i)); });
    std::this_thread::sleep_for(std::chrono::duration<double>(warmSeconds));
    const auto start = Clock::now();
    phase_ = kMeasure;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    phase_ = kStop;
    // Taken before the join: the loops may still wait up to 30 seconds for last answers, and those
    // answers are not counted, so the wait must not lower the rate.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& t : threads) t.join();
    Histogram all;
    for (auto& s : shards_) {
      all.Merge(s.histogram);
      result.errors += s.errors;
      s.histogram = Histogram();
      s.errors = 0;
    }
    result.rate = static_cast<double>(all.total) / elapsed;
    result.p50 = all.Quantile(0.50);
    result.p99 = all.Quantile(0.99);
    return result;
  }

 private:
  // Belongs to one loop thread while Run is on, and to the thread that called Run before the start
  // and after the join.
  struct Shard {
    std::vector<Conn> conns;
    Histogram histogram;
    std::uint64_t errors = 0;
  };

  void Send(Conn& c, Op op, std::mt19937_64& random) {
    Op one = op;
    // Of the ten values, 0 to 5 are ranks, 6 to 8 the top 10 and 9 an upload, which gives the
    // 60/30/10 share.
    if (op == Op::kMixed) {
      const auto r = random() % 10;
      one = r < 6 ? Op::kRank : r < 9 ? Op::kTop : Op::kUpload;
    }
    const std::size_t player = random() % target_.players->sampleTokens.size();
    // Values run from 0 to 12,000,000 while the boards are filled with values below 10,000,000, so
    // some uploads raise a player's score and others leave it as it is.
    const auto value = static_cast<std::int64_t>(random() % 12000001);
    c.out = Request(target_, one, player, value);
    c.outDone = 0;
    c.busy = true;
    // The clock starts before the first write, so time a request spends waiting for room in the
    // socket buffer is part of its latency.
    c.sent = Clock::now();
    Flush(c);
  }

  // Writes what it can; false when the connection is broken.
  static bool Flush(Conn& c) {
    while (c.outDone < c.out.size()) {
      const ssize_t n = send(c.fd, c.out.data() + c.outDone, c.out.size() - c.outDone, MSG_NOSIGNAL);
      // The socket buffer is full, which is not a failure: outDone remembers the place and Loop
      // calls again when EPOLLOUT says there is room.
      if (n < 0 && errno == EAGAIN) return true;
      if (n <= 0) return false;
      c.outDone += static_cast<std::size_t>(n);
    }
    return true;
  }

  // The descriptor is taken out of epoll while it is still valid, then closed. Resetting the Conn
  // makes fd -1 and busy false, so Loop passes it over from then on and the wait after the stop
  // does not hang on it.
  void Drop(Shard& s, Conn& c, int epoll) {
    ++s.errors;
    epoll_ctl(epoll, EPOLL_CTL_DEL, c.fd, nullptr);
    CloseHard(c.fd);
    c = Conn();
  }

  void Loop(Shard& s, Op op, unsigned seed) {
    const int epoll = epoll_create1(EPOLL_CLOEXEC);
    // The shard number and the clock both go into the seed, so threads pick different players and
    // operations, and so do successive runs.
    std::mt19937_64 random(seed * 7919 + static_cast<unsigned>(Clock::now().time_since_epoch().count()));
    for (std::size_t i = 0; i < s.conns.size(); ++i) {
      Conn& c = s.conns[i];
      if (c.fd < 0) continue;
      // Connect leaves the socket blocking. Reading until EAGAIN further down would otherwise hold
      // up the whole shard on one quiet connection.
      fcntl(c.fd, F_SETFL, O_NONBLOCK);
      epoll_event e{};
      // Edge-triggered: an event tells of a change and is not repeated while data stays unread, so
      // the code below has to read and write until EAGAIN. In return both directions are
      // registered once and need no epoll_ctl per request.
      e.events = EPOLLIN | EPOLLOUT | EPOLLET;
      e.data.u64 = i;
      epoll_ctl(epoll, EPOLL_CTL_ADD, c.fd, &e);
      c.in.clear();
      Send(c, op, random);
    }
    std::vector<epoll_event> events(1024);
    char buffer[65536];
    const auto give = std::chrono::seconds(30);  // for the last answers after the stop
    Clock::time_point stopped{};
    for (;;) {
      // Relaxed order is enough, as the phase is a plain signal; the counts themselves are handed
      // over by the join in Run.
      const int phase = phase_.load(std::memory_order_relaxed);
      if (phase == kStop) {
        if (stopped == Clock::time_point{}) stopped = Clock::now();
        // After the stop no new requests go out, and the loop ends once no answer is owed. Leaving
        // earlier would let a late answer be taken for the answer to the next Run's first request.
        // Connections still waiting after the grace time are dropped and counted as errors.
        const bool waiting =
            std::any_of(s.conns.begin(), s.conns.end(), [](const Conn& c) { return c.busy; });
        if (!waiting) break;
        if (Clock::now() - stopped > give) {
          for (auto& c : s.conns)
            if (c.busy) Drop(s, c, epoll);
          break;
        }
      }
      // The 20 ms limit lets the loop look at the phase again, and at the grace time, even when no
      // connection has an event.
      const int n = epoll_wait(epoll, events.data(), static_cast<int>(events.size()), 20);
      for (int k = 0; k < n; ++k) {
        Conn& c = s.conns[events[static_cast<std::size_t>(k)].data.u64];
        if (c.fd < 0) continue;
        if ((events[static_cast<std::size_t>(k)].events & EPOLLOUT) && !Flush(c)) {
          Drop(s, c, epoll);
          continue;
        }
        // Only noted here and acted on after the parsing below, so that a whole answer that came
        // just ahead of a close is still counted.
        bool broken = false;
        for (;;) {
          const ssize_t got = recv(c.fd, buffer, sizeof buffer, 0);
          if (got > 0) {
            c.in.append(buffer, static_cast<std::size_t>(got));
            continue;
          }
          if (got < 0 && errno == EAGAIN) break;
          broken = true;
          break;
        }
        if (!c.in.empty() && c.busy) {
          bool error = false;
          const char* begin = c.in.data();
          const std::size_t whole = target_.kind == Kind::kRedis
                                        ? RespLength(begin, begin + c.in.size(), error)
                                        : HttpLength(begin, begin + c.in.size(), error);
          // A length of 0 means the answer is not complete: its bytes stay in c.in, and the next
          // event adds to them and parses again.
          if (whole > 0) {
            const auto now = Clock::now();
            c.busy = false;
            c.in.erase(0, whole);
            if (error) {
              // Drop has reset the connection, so the continue is needed to keep the test for
              // broken below from dropping it a second time.
              Drop(s, c, epoll);
              continue;
            }
            // Read afresh rather than taken from the top of the loop, as the phase may have
            // changed meanwhile. What counts is when the answer is handled: a request sent while
            // warming and answered while measuring goes into the histogram.
            const int p = phase_.load(std::memory_order_relaxed);
            if (p == kMeasure)
              s.histogram.Add(std::chrono::duration<double, std::micro>(now - c.sent).count());
            if (p != kStop) Send(c, op, random);
          }
        }
        if (broken) Drop(s, c, epoll);
      }
    }
    // The connections are only taken out of this epoll and stay open, so that the next Run can
    // register them with its own.
    for (auto& c : s.conns)
      if (c.fd >= 0) epoll_ctl(epoll, EPOLL_CTL_DEL, c.fd, nullptr);
    close(epoll);
  }

  const Target& target_;
  std::vector<Shard> shards_;
  std::atomic<int> phase_{kWarm};
};

// Connections that send a request a byte a second, as a slow client on a bad network
// would, opening again whenever the server closes them.
class Trickle {
 public:
  Trickle(Kind kind, int port, int count)
      : kind_(kind), port_(port), conns_(static_cast<std::size_t>(count), -1) {
    // Started in the body, when the members that Run uses have their values.
    thread_ = std::thread([this] { Run(); });
  }
  ~Trickle() {
    // The thread must have ended before the sockets are closed, because Run reads and replaces the
    // entries of conns_ without a lock.
    stop_ = true;
    thread_.join();
    for (int fd : conns_)
      if (fd >= 0) CloseHard(fd);
  }
  int reopened() const { return reopened_; }

 private:
  void Run() {
    // At about a byte a second the 42 bytes of the HTTP request take some 42 seconds to send, and
    // the 14 of the Redis PING some 14.
    const std::string request = kind_ == Kind::kRedis
                                    ? Resp({"PING"})
                                    : std::string("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    std::vector<std::size_t> at(conns_.size(), 0);
    char buffer[4096];
    while (!stop_) {
      for (std::size_t i = 0; i < conns_.size() && !stop_; ++i) {
        int& fd = conns_[i];
        if (fd >= 0) {  // read what came; a close or an answer starts over
          // These sockets are blocking, so MSG_DONTWAIT is what keeps one silent connection from
          // holding up the others. EAGAIN just means nothing came. First openings are not counted
          // in reopened_, only closes found here.
          const ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
          if (got == 0 || (got < 0 && errno != EAGAIN)) {
            CloseHard(fd);
            fd = -1;
            ++reopened_;
          }
        }
        if (fd < 0) {
          fd = Connect(port_);
          at[i] = 0;
          if (fd < 0) continue;
        }
        // The position moves on only when the byte was taken, otherwise the same byte is tried in
        // the next round. After the last byte it wraps to 0 and the request begins again on the
        // same connection.
        if (send(fd, request.data() + at[i], 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1)
          at[i] = (at[i] + 1) % request.size();
      }
      // The second's pause is cut into tenths so that the destructor's join does not have to wait
      // for all of it.
      for (int t = 0; t < 10 && !stop_; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  Kind kind_;
  int port_;
  std::vector<int> conns_;
  std::atomic<bool> stop_{false};
  std::atomic<int> reopened_{0};
  std::thread thread_;
};

// ---------------------------------------------------------------------------------------
// Filling and starting the two servers.

Players MakePlayers(int count, int sample) {
  // The fixed seed gives the same names and values in each run. Tokens are made for the first
  // players only, so sampleTokens[i] belongs to ids[i]; FillOurs and Request both rely on that.
  Players p;
  std::mt19937 random(7);
  const char* animals[] = {"Fox", "Owl", "Hare", "Badger", "Heron", "Stoat", "Wren", "Otter"};
  p.ids.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    p.ids.push_back(server::NewPlayerId());
    p.names.push_back(std::string(animals[random() % 8]) + " " + std::to_string(i));
    p.values.push_back(static_cast<std::int64_t>(random() % 10000000));
  }
  for (int i = 0; i < std::min(sample, count); ++i) p.sampleTokens.push_back(server::NewToken());
  return p;
}

void FillOurs(const std::string& db, const Players& p) {
  // Writes straight to the database, so Main calls this before it starts the server on the same
  // file. Chunks of 100,000 limit the copies held at a time: a million players go in as 10 loads.
  auto store = server::OpenStore(db, 2);
  constexpr std::size_t kChunk = 100000;
  for (std::size_t start = 0; start < p.ids.size(); start += kChunk) {
    const std::size_t end = std::min(p.ids.size(), start + kChunk);
    std::vector<server::PlayerRecord> records;
    std::vector<std::string> hashes;
    std::vector<std::int64_t> values;
    for (std::size_t i = start; i < end; ++i) {
      records.push_back({p.ids[i], p.names[i]});
      // Players past the sample get a token that is hashed and then forgotten, so the load can
      // sign in as sampled players alone.
      hashes.push_back(server::HashToken(i < p.sampleTokens.size() ? p.sampleTokens[i] : server::NewToken()));
      values.push_back(p.values[i]);
    }
    store->BulkLoad(records, hashes, "best_score", values);
  }
}

// Sends commands and reads their replies, a batch at a time (pipelined: filling only).
std::vector<std::string> RedisBatch(int fd, const std::vector<std::string>& commands) {
  // Everything is sent before the first reply is read, so callers keep batches to a moderate size.
  // Redis answers in the order of the commands, which makes replies[i] the answer to commands[i].
  // One error reply throws and abandons the rest.
  std::string out;
  for (const auto& c : commands) out += c;
  if (!SendAll(fd, out)) throw std::runtime_error("redis: send failed");
  std::vector<std::string> replies;
  std::string in;
  char buffer[65536];
  while (replies.size() < commands.size()) {
    bool error = false;
    // Replies already in the buffer are taken first, since one recv may bring many; more is read
    // when the first one left is incomplete.
    const std::size_t whole = in.empty() ? 0 : RespLength(in.data(), in.data() + in.size(), error);
    if (whole > 0) {
      if (error) throw std::runtime_error("redis: " + in.substr(0, whole));
      replies.push_back(in.substr(0, whole));
      in.erase(0, whole);
      continue;
    }
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) throw std::runtime_error("redis: connection closed");
    in.append(buffer, static_cast<std::size_t>(got));
  }
  return replies;
}

Scripts FillRedis(int port, const Players& p) {
  const int fd = Connect(port);
  if (fd < 0) throw std::runtime_error("redis: cannot connect");
  RedisBatch(fd, {Resp({"FLUSHALL"})});
  constexpr std::size_t kChunk = 1000;
  std::vector<std::string> commands;
  for (std::size_t start = 0; start < p.ids.size(); start += kChunk) {
    const std::size_t end = std::min(p.ids.size(), start + kChunk);
    std::vector<std::string> zadd{"ZADD", "board"};
    std::vector<std::string> hset{"HSET", "names"};
    for (std::size_t i = start; i < end; ++i) {
      zadd.push_back(std::to_string(p.values[i]));
      zadd.push_back(p.ids[i]);
      hset.push_back(p.ids[i]);
      hset.push_back(p.names[i]);
    }
    commands.push_back(Resp(zadd));
    commands.push_back(Resp(hset));
    // A chunk of 1000 players makes two commands, so 64 commands carry 32,000 players. ZADD wants
    // the score before the member, HSET the field before its value.
    if (commands.size() >= 64) {
      RedisBatch(fd, commands);
      commands.clear();
    }
  }
  if (!commands.empty()) RedisBatch(fd, commands);
  auto load = [&](const char* script) {
    const std::string reply = RedisBatch(fd, {Resp({"SCRIPT", "LOAD", script})})[0];
    const auto at = reply.find("\r\n");
    // The reply is "$40\r\n", the 40 hex digits of the SHA-1 and a line end, so the digits begin
    // right after the first line break.
    return reply.substr(at + 2, 40);
  };
  // The order must follow the fields of Scripts: rank, top, around, upload.
  Scripts s{load(kRankScript), load(kTopScript), load(kAroundScript), load(kUploadScript)};
  close(fd);
  return s;
}

// The child sends its output to the log and becomes the program. If that fails it leaves with 127
// through _exit, which skips the parent's exit handlers and the copy of its unwritten stdio
// output; WaitReady then sees the child gone.
pid_t Spawn(const std::vector<std::string>& args, const std::string& log) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Waits until a trivial request on port is answered.
bool WaitReady(Kind kind, int port, pid_t pid, int seconds) {
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < until) {
    int status = 0;
    // WNOHANG gives 0 while the child runs. A child that has ended, on a bad option for instance,
    // is reported at once instead of after the full wait.
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    const int fd = Connect(port);
    if (fd >= 0) {
      const std::string request =
          kind == Kind::kRedis ? Resp({"PING"}) : "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";
      char buffer[512];
      const bool ok = SendAll(fd, request) && recv(fd, buffer, sizeof buffer, 0) > 0;
      close(fd);
      if (ok) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

void Stop(pid_t pid) {
  // A pid of 0 or -1 would make kill signal the whole process group or every process it may reach;
  // -1 is what a failed fork leaves. Otherwise the process gets 400 waits of 100 ms, about 40
  // seconds, to end by itself before SIGKILL. waitpid also collects it, so no zombie stays behind.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 400; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// ---------------------------------------------------------------------------------------

std::string Rate(double r) {
  char b[32];
  std::snprintf(b, sizeof b, "%.0f", r);
  std::string s = b, out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A comma goes before a digit when the digits left, itself included, are a multiple of 3:
    // 1234567 gets one at i = 1 and i = 4 and reads 1,234,567. The test i > 0 keeps 123456 from
    // starting with one.
    if (i > 0 && (s.size() - i) % 3 == 0) out += ',';
    out += s[i];
  }
  return out;
}

std::string Ms(double micros) {
  char b[32];
  if (micros < 1000)
    std::snprintf(b, sizeof b, "%.0f µs", micros);
  else
    std::snprintf(b, sizeof b, "%.1f ms", micros / 1000);
  return b;
}

Result Median(std::vector<Result> rs) {
  // Each figure gets its own median, so a row may mix values from different rounds; errors are
  // summed instead. Of 3 rounds the middle one is taken, of 2 the larger. rs must not be empty.
  auto mid = [&](auto get) {
    std::vector<double> v;
    for (const auto& r : rs) v.push_back(get(r));
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  Result m;
  m.rate = mid([](const Result& r) { return r.rate; });
  m.p50 = mid([](const Result& r) { return r.p50; });
  m.p99 = mid([](const Result& r) { return r.p99; });
  m.load = mid([](const Result& r) { return r.load; });
  for (const auto& r : rs) m.errors += r.errors;
  return m;
}

void Row(const std::string& what, int c, const Result& ours, const Result& redis) {
  std::printf("| %s | %d | %s | %s | %.2fx | %s / %s | %s / %s | %llu / %llu | %.0f / %.0f |\n", what.c_str(),
              c, Rate(ours.rate).c_str(), Rate(redis.rate).c_str(),
              redis.rate > 0 ? ours.rate / redis.rate : 0.0, Ms(ours.p50).c_str(), Ms(ours.p99).c_str(),
              Ms(redis.p50).c_str(), Ms(redis.p99).c_str(), static_cast<unsigned long long>(ours.errors),
              static_cast<unsigned long long>(redis.errors), ours.load, redis.load);
  std::fflush(stdout);
}

void Header() {
  std::printf(
      "| operation | connections | ours req/s | Redis req/s | ours / Redis | ours p50 / p99 | Redis p50 / "
      "p99 | "
      "errors ours / Redis | load ours / Redis |\n|---|---|---|---|---|---|---|---|---|\n");
}

// "1,64" gives {1, 64}. An item that is not a number makes stoi throw, which ends the program
// through the handler in main.
std::vector<int> ParseList(const std::string& text) {
  std::vector<int> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) out.push_back(std::stoi(item));
  return out;
}

int Main(int argc, char** argv) {
  int players = 1000000, rounds = 3, threads = 4, slow = 2000, sample = 10000;
  double seconds = 5, warm = 1, soak = 600;
  double mixedSeconds = 15;  // longer than the server's request deadline, which closes the slow ones
  std::vector<int> connections{1, 64, 1024, 10000};
  std::vector<int> mixedConnections{64, 1024, 10000};
  int soakConnections = 1024;
  std::string serverPath = FERNHOLLOW_SERVER_PATH, redisPath = "redis-server", skip, serverOptions;
  // Options come in pairs of name and value. A last name without a value is not looked at here;
  // the test for an odd number of arguments after the loop catches it.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--players")
      players = std::stoi(v);
    else if (a == "--seconds")
      seconds = std::stod(v);
    else if (a == "--warm")
      warm = std::stod(v);
    else if (a == "--rounds")
      rounds = std::stoi(v);
    else if (a == "--connections")
      connections = ParseList(v);
    else if (a == "--mixed-connections")
      mixedConnections = ParseList(v);
    else if (a == "--threads")
      threads = std::stoi(v);
    else if (a == "--mixed-seconds")
      mixedSeconds = std::stod(v);
    else if (a == "--soak-seconds")
      soak = std::stod(v);
    else if (a == "--soak-connections")
      soakConnections = std::stoi(v);
    else if (a == "--slow")
      slow = std::stoi(v);
    else if (a == "--sample")
      sample = std::stoi(v);
    else if (a == "--server")
      serverPath = v;
    else if (a == "--redis")
      redisPath = v;
    else if (a == "--skip")
      skip = v;
    else {
      std::fprintf(stderr, "server_vs_redis: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if ((argc - 1) % 2 != 0) {
    std::fprintf(stderr, "server_vs_redis: every option takes a value\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  // The default run holds 10,000 connections and 2,000 slow ones at once, more than a usual soft
  // limit allows. Child processes inherit the limit, so it has to be raised before the servers are
  // started.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);

  // An array and not a pointer to a literal, because mkdtemp writes the folder's real name over
  // the X's.
  char pattern[] = "/tmp/server-vs-redis-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  std::printf(
      "players %d, sample %d, %.0f s a point (after %.0f s warming), %d rounds, %d client threads, "
      "open files %llu, folder %s\n",
      players, sample, seconds, warm, rounds, threads, static_cast<unsigned long long>(files.rlim_cur),
      dir.c_str());

  auto started = Clock::now();
  const Players p = MakePlayers(players, sample);
  FillOurs("sqlite:" + (dir / "fernhollow.db").string(), p);
  std::printf("filled our store in %.1f s\n", std::chrono::duration<double>(Clock::now() - started).count());

  const int oursPort = FreePort();
  std::vector<std::string> serverArgs{serverPath, "--db", "sqlite:" + (dir / "fernhollow.db").string(),
                                      "--listen", "127.0.0.1:" + std::to_string(oursPort), "--rate-per-token",
                                      "0", "--rate-per-address", "0", "--max-connections-per-address", "0",
                                      "--max-connections", "0",
                                      // Uploads as claimed: the comparison is of the board, and
                                      // Redis plays no replay either.
                                      "--verifier", "off"};
  {
    std::stringstream more(serverOptions);
    for (std::string word; more >> word;) serverArgs.push_back(word);
  }
  const pid_t oursPid = Spawn(serverArgs, (dir / "fernhollow.log").string());
  const int redisPort = FreePort();
  // The empty --save turns snapshots off, leaving the append-only file as the one form of
  // persistence. 15,000 clients leave room for the default 10,000 connections plus 2,000 slow
  // ones. Without daemonizing, the process stays our child, so its pid serves for RssKiB and Stop.
  const pid_t redisPid = Spawn({redisPath, "--port", std::to_string(redisPort), "--bind", "127.0.0.1",
                                "--appendonly", "yes", "--appendfsync", "everysec", "--save", "", "--dir",
                                dir.string(), "--maxclients", "15000", "--daemonize", "no"},
                               (dir / "redis.log").string());
  // Stops both servers but leaves the folder in place, since the message points to the logs in it.
  auto fail = [&](const char* what) {
    std::fprintf(stderr, "server_vs_redis: %s (logs in %s)\n", what, dir.c_str());
    Stop(oursPid);
    Stop(redisPid);
    return 1;
  };
  if (!WaitReady(Kind::kOurs, oursPort, oursPid, 120)) return fail("fernhollow-server did not start");
  if (!WaitReady(Kind::kRedis, redisPort, redisPid, 30)) return fail("redis-server did not start");
  started = Clock::now();
  Target redis{Kind::kRedis, redisPort, &p, {}};
  try {
    redis.scripts = FillRedis(redisPort, p);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  std::printf("filled Redis in %.1f s\n", std::chrono::duration<double>(Clock::now() - started).count());
  Target ours{Kind::kOurs, oursPort, &p, {}};

  // Every sampled player's token seen once, as a running server has them.
  {
    Load warmup(ours, 64, threads);
    warmup.Open();
    warmup.Run(Op::kRank, 0, 3);
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));  // Redis's AOF rewrite after the fill, if any
  const long oursFilled = RssKiB(oursPid), redisFilled = RssKiB(redisPid);
  std::printf("resident after filling: ours %ld MiB, Redis %ld MiB\n\n", oursFilled / 1024,
              redisFilled / 1024);

  // Opens one set of connections and uses it for all the operations in turn, each with its own
  // warming; the results come in the order of ops. The connections close on return, so the two
  // servers are not loaded together when it is called for one after the other.
  auto measure = [&](const Target& t, int c, const std::vector<Op>& ops, double length) {
    std::vector<Result> out;
    Load load(t, c, threads);
    const int open = load.Open();
    if (open < c)
      std::printf("  (%s: only %d of %d connections opened)\n", t.kind == Kind::kOurs ? "ours" : "Redis",
                  open, c);
    for (Op op : ops) out.push_back(load.Run(op, warm, length));
    return out;
  };

  const std::vector<Op> ops{Op::kRank, Op::kTop, Op::kAround, Op::kUpload};
  if (skip.find("ops") == std::string::npos) {
    // Keyed by the number of connections and the operation, with one result added per round for
    // the medians below.
    std::map<std::pair<int, int>, std::vector<Result>> oursAll, redisAll;
    for (int round = 1; round <= rounds; ++round) {
      std::printf("round %d\n", round);
      Header();
      for (int c : connections) {
        std::vector<Op> these = ops;
        if (c == 1) these.push_back(Op::kPing);
        const auto a = measure(ours, c, these, seconds);
        const auto b = measure(redis, c, these, seconds);
        for (std::size_t i = 0; i < these.size(); ++i) {
          Row(OpName(these[i]), c, a[i], b[i]);
          oursAll[{c, static_cast<int>(these[i])}].push_back(a[i]);
          redisAll[{c, static_cast<int>(these[i])}].push_back(b[i]);
        }
      }
      std::printf("\n");
    }
    std::printf("median of %d rounds\n", rounds);
    Header();
    // The test with count passes over pairs that were not measured: the mixed load, and the
    // trivial request at other than one connection. Without it operator[] would create an empty
    // list and Median would read past its end.
    for (int c : connections)
      for (int op = 0; op <= static_cast<int>(Op::kPing); ++op)
        if (oursAll.count({c, op}))
          Row(OpName(static_cast<Op>(op)), c, Median(oursAll[{c, op}]), Median(redisAll[{c, op}]));
    std::printf("\n");
  }

  if (skip.find("mixed") == std::string::npos) {
    std::printf("mixed load, alone and beside %d connections trickling a byte a second\n", slow);
    Header();
    for (int c : mixedConnections) {
      const auto a = measure(ours, c, {Op::kMixed}, mixedSeconds)[0];
      const auto b = measure(redis, c, {Op::kMixed}, mixedSeconds)[0];
      Row("mixed", c, a, b);
      int reopenedOurs = 0, reopenedRedis = 0;
      Result sa, sb;
      {
        Trickle t(Kind::kOurs, oursPort, slow);
        // Gives the slow connections time to open and get going before the measuring starts. The
        // end of the block closes them, so those on our server are gone before Redis is measured.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        sa = measure(ours, c, {Op::kMixed}, mixedSeconds)[0];
        reopenedOurs = t.reopened();
      }
      {
        Trickle t(Kind::kRedis, redisPort, slow);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        sb = measure(redis, c, {Op::kMixed}, mixedSeconds)[0];
        reopenedRedis = t.reopened();
      }
      Row("mixed + " + std::to_string(slow) + " slow", c, sa, sb);
      std::printf(
          "  (slow connections closed by the server and opened again: ours %d, Redis %d; p99 beside them / "
          "alone: ours %.2fx, Redis %.2fx)\n",
          reopenedOurs, reopenedRedis, a.p99 > 0 ? sa.p99 / a.p99 : 0.0, b.p99 > 0 ? sb.p99 / b.p99 : 0.0);
    }
    std::printf("\n");
  }

  if (skip.find("soak") == std::string::npos && soak > 0) {
    std::printf("mixed load on both at once for %.0f s, %d connections each; resident memory (MiB):\n", soak,
                soakConnections);
    std::printf("| after | ours | Redis | load |\n|---|---|---|---|\n| filling | %ld | %ld | %.0f |\n",
                oursFilled / 1024, redisFilled / 1024, LoadAverage());
    Load la(ours, soakConnections, threads), lb(redis, soakConnections, threads);
    la.Open();
    lb.Open();
    // Splits the run into steps of about a minute, at least one: 600 seconds make 10 steps of 60,
    // 90 seconds a single step of 90. The same connections serve all the steps, so memory is read
    // while they stay open.
    const int steps = std::max(1, static_cast<int>(soak / 60));
    const double step = soak / steps;
    for (int i = 1; i <= steps; ++i) {
      Result ra, rb;
      // Each thread writes to its own result, which is read after both joins. No warming is asked
      // for, as one step follows closely on the last.
      std::thread ta([&] { ra = la.Run(Op::kMixed, 0, step); });
      std::thread tb([&] { rb = lb.Run(Op::kMixed, 0, step); });
      ta.join();
      tb.join();
      std::printf(
          "| %.0f s | %ld | %ld | %.0f |   (req/s ours %s, Redis %s; p99 %s / %s; errors %llu / %llu)\n",
          step * i, RssKiB(oursPid) / 1024, RssKiB(redisPid) / 1024, LoadAverage(), Rate(ra.rate).c_str(),
          Rate(rb.rate).c_str(), Ms(ra.p99).c_str(), Ms(rb.p99).c_str(),
          static_cast<unsigned long long>(ra.errors), static_cast<unsigned long long>(rb.errors));
      std::fflush(stdout);
    }
  }

  // Both servers write into the folder, so they have to be gone before it is removed. The error
  // code keeps a failed removal from throwing after the results are out.
  Stop(oursPid);
  Stop(redisPid);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "server_vs_redis: %s\n", e.what());
    return 1;
  }
}
