#pragma once
// A throwaway PostgreSQL 15 cluster for one test: initdb into a fresh folder, a server
// listening only on a unix socket in that folder (no TCP port at all), stopped and
// removed at the end. PostgreSQL refuses to run as root, so under root (CI) the cluster
// belongs to the "postgres" account, or to "nobody" where there is none.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace test_support {

class PostgresCluster {
 public:
  static constexpr const char* kBin = "/usr/lib/postgresql/15/bin";

  // False when PostgreSQL 15 is not installed (scripts/deps installs it).
  static bool Available() { return std::filesystem::exists(std::string(kBin) + "/initdb"); }

  PostgresCluster() {
    dir_ = std::filesystem::temp_directory_path() /
           ("fernhollow-pg-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
    if (::geteuid() == 0) {
      const passwd* account = ::getpwnam("postgres");
      if (!account) account = ::getpwnam("nobody");
      if (account) {
        runAs_ = std::string("runuser -u ") + account->pw_name + " -- ";
        if (::chown(dir_.c_str(), account->pw_uid, account->pw_gid) != 0)
          ADD_FAILURE() << "cannot chown " << dir_;
      }
    }
    ::chmod(dir_.c_str(), 0755);
    Run(std::string(kBin) + "/initdb -D " + Data() + " -U fh -A trust --no-sync -E UTF8 --locale=C >" +
        Log("initdb") + " 2>&1");
    Start();
  }
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;
  ~PostgresCluster() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // The --db text for this cluster.
  [[nodiscard]] std::string Url() const {
    return "postgresql:///postgres?host=" + dir_.string() + "&user=fh";
  }

  void Start() {
    // fsync off: the tests stop the server, never the machine.
    Run(std::string(kBin) + "/pg_ctl -D " + Data() + " -w -l " + Log("server") + " -o \"-k " + dir_.string() +
        " -c listen_addresses='' -F -c max_connections=200\" start >/dev/null 2>&1");
    running_ = true;
  }
  void Stop() {
    if (!running_) return;
    Run(std::string(kBin) + "/pg_ctl -D " + Data() + " -w -m fast stop >/dev/null 2>&1");
    running_ = false;
  }

 private:
  [[nodiscard]] std::string Data() const { return (dir_ / "data").string(); }
  [[nodiscard]] std::string Log(const char* name) const {
    return (dir_ / (std::string(name) + ".log")).string();
  }
  void Run(const std::string& command) const {
    const std::string line = runAs_ + "sh -c '" + Escape(command) + "'";
    if (std::system(line.c_str()) != 0) ADD_FAILURE() << "failed: " << command;
  }
  static std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out;
  }

  std::filesystem::path dir_;
  std::string runAs_;
  bool running_ = false;
};

}  // namespace test_support
