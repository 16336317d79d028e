// fernhollow-save: looks into and makes the game's save files, for debugging a player's
// save and for test fixtures; also times a save round trip.
//
//   fernhollow-save dump FILE             the record FILE holds, as one JSON object on stdout
//   fernhollow-save write KIND FILE       a KIND record from the JSON object on stdin into FILE
//   fernhollow-save roundtrip FILE N      N times: write FILE's record to memory and read it back
//
// Exit status: 0 done; 1 a file could not be read or written; 2 bad command line or input.

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "RecordJson.h"
#include "engine/platform/Files.h"
#include "game/persistence/SaveRecordCodec.h"

namespace {

using game::SaveRecord;
using game::savetool::RecordKind;

constexpr int kFileProblem = 1;
constexpr int kBadInput = 2;

// The file's record, or nullopt after one line on stderr saying what is wrong.
std::optional<SaveRecord> LoadRecord(const std::string& file) {
  const std::optional<std::string> bytes = engine::ReadFile(file);
  if (!bytes) {
    std::cerr << "fernhollow-save: cannot read '" << file << "'\n";
    return std::nullopt;
  }
  auto record = game::DecodeAnySaveRecord(*bytes);
  if (!record) {
    std::cerr << "fernhollow-save: '" << file << "' is not a readable save file: " << record.error().message
              << "\n";
    return std::nullopt;
  }
  return *std::move(record);
}

int Dump(const std::string& file) {
  const std::optional<SaveRecord> record = LoadRecord(file);
  if (!record) return kFileProblem;
  // Texts are written as they are in the file; invalid UTF-8 shows as U+FFFD instead of
  // failing the dump.
  std::cout << game::savetool::ToJson(*record).dump(-1, ' ', false,
                                                    nlohmann::ordered_json::error_handler_t::replace)
            << "\n";
  return 0;
}

int Write(RecordKind kind, const std::string& file) {
  const std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  const auto json = nlohmann::ordered_json::parse(input, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    std::cerr << "fernhollow-save: the input is not valid JSON; nothing written\n";
    return kBadInput;
  }
  const game::savetool::RecordFromJson parsed = game::savetool::FromJson(kind, json);
  if (!parsed.record) {
    std::cerr << "fernhollow-save: not a " << game::savetool::RecordKindName(kind)
              << " record: " << parsed.error << "; nothing written\n";
    return kBadInput;
  }
  const auto bytes = game::EncodeSaveRecord(*parsed.record);
  if (!bytes) {
    std::cerr << "fernhollow-save: " << bytes.error().message << "; nothing written\n";
    return kBadInput;
  }
  return engine::WriteFileAtomically(file, *bytes) ? 0 : kFileProblem;  // logs its own failure
}

int RoundTrip(const std::string& file, long long count) {
  const std::optional<SaveRecord> record = LoadRecord(file);
  if (!record) return kFileProblem;
  std::size_t bytesPerTrip = 0;
  bool same = true;
  const auto start = std::chrono::steady_clock::now();
  for (long long i = 0; i < count; ++i) {
    const auto bytes = game::EncodeSaveRecord(*record);
    if (!bytes) {
      std::cerr << "fernhollow-save: writing failed: " << bytes.error().message << "\n";
      return kFileProblem;
    }
    auto back = game::DecodeAnySaveRecord(*bytes);
    if (!back) {
      std::cerr << "fernhollow-save: reading back failed: " << back.error().message << "\n";
      return kFileProblem;
    }
    bytesPerTrip = bytes->size();
    same = same && *back == *record;
  }
  const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
  if (!same) {
    std::cerr << "fernhollow-save: the record read back differs from the one written\n";
    return kFileProblem;
  }
  std::cout << count << " round trips of a "
            << game::savetool::RecordKindName(game::savetool::KindOf(*record)) << " record of "
            << bytesPerTrip << " bytes";
  if (count > 0) std::cout << ", " << elapsed.count() / static_cast<double>(count) << " us each";
  std::cout << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Messages of the library (a failed write) go to stderr, plainly: stdout carries the JSON.
  auto logger = spdlog::stderr_logger_st("fernhollow-save");
  logger->set_pattern("fernhollow-save: %v");
  spdlog::set_default_logger(logger);

  CLI::App app{"Looks into and makes Fernhollow's save files."};
  app.require_subcommand(1);
  std::string file;
  std::string kindName;
  long long count = 0;

  CLI::App* dump = app.add_subcommand("dump", "Print the record a save file holds as JSON");
  dump->add_option("FILE", file, "the save file")->required();

  CLI::App* write = app.add_subcommand("write", "Write a save file from a JSON record read from stdin");
  write->add_option("KIND", kindName, "score, leaderboard, playlater or remoteconfig")
      ->required()
      ->check(CLI::IsMember({"score", "leaderboard", "playlater", "remoteconfig"}));
  write->add_option("FILE", file, "the save file to write")->required();

  CLI::App* roundTrip =
      app.add_subcommand("roundtrip", "Write the file's record to memory and read it back N times");
  roundTrip->add_option("FILE", file, "the save file")->required();
  roundTrip->add_option("N", count, "how many round trips")->required()->check(CLI::NonNegativeNumber);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : kBadInput;
  }
  if (dump->parsed()) return Dump(file);
  if (write->parsed()) return Write(*game::savetool::ParseRecordKind(kindName), file);
  return RoundTrip(file, count);
}
