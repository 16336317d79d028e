#pragma once
// Helpers shared by the platform tests: a scratch folder that cleans up after itself and
// a capture of what the code logs, so a test can pin "one warning naming the file".

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/LogCapture.h"
#include "../../support/TempFolder.h"

namespace engine::test {

using test_support::LogCapture;
using test_support::TempFolder;

// Names of the entries in a folder, to show that no temporary was left behind.
inline std::vector<std::string> Entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace engine::test
