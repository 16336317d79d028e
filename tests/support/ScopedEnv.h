#pragma once
// Sets an environment variable (or, with null, removes it) for the life of the object and
// puts the old value back at the end, so one test's setting never reaches the next.

#include <stdlib.h>

#include <optional>
#include <string>

namespace test_support {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name(name) {
    if (const char* old = ::getenv(name)) saved = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() { saved ? ::setenv(name, saved->c_str(), 1) : ::unsetenv(name); }

 private:
  const char* name;
  std::optional<std::string> saved;
};

}  // namespace test_support
