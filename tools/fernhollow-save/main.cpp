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
#include "engine/platform/Log.h"
#include "game/persistence/SaveRecordCodec.h"

namespace {

using game::SaveRecord;
using game::savetool::RecordKind;

constexpr int kFileProblem = 1;
constexpr int kBadInput = 2;

// One line on stderr. File names and the texts in a record come from outside: their
// control characters are written out, so they cannot forge lines or drive the terminal.
void Say(const std::string& message) {
  std::cerr << "fernhollow-save: " << engine::EscapeControlCharacters(message) << "\n";
}

// The file's record, or nullopt after one line on stderr saying what is wrong.
std::optional<SaveRecord> LoadRecord(const std::string& file) {
  const engine::FileBytes read = engine::ReadWholeFile(file);
  if (!read.bytes) {
    Say("cannot read '" + file + "' (" + read.problem + ")");
    return std::nullopt;
  }
  auto record = game::DecodeAnySaveRecord(*read.bytes);
  if (!record) {
    Say("'" + file + "' is not a readable save file: " + record.error().message);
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
  // No record needs more than a save file may hold; endless input is refused, not read.
  std::string input;
  char buffer[16 * 1024];
  while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
    input.append(buffer, static_cast<std::size_t>(std::cin.gcount()));
    if (input.size() > engine::kMaxFileBytes) {
      Say("the input is larger than the " + std::to_string(engine::kMaxFileBytes) +
          " bytes a record may take; nothing written");
      return kBadInput;
    }
  }
  const auto json = game::savetool::ParseOrdered(input);
  if (json.is_discarded()) {
    Say("the input is not valid JSON; nothing written");
    return kBadInput;
  }
  const game::savetool::RecordFromJson parsed = game::savetool::FromJson(kind, json);
  if (!parsed.record) {
    Say("not a " + std::string(game::savetool::RecordKindName(kind)) + " record: " + parsed.error +
        "; nothing written");
    return kBadInput;
  }
  const auto bytes = game::EncodeSaveRecord(*parsed.record);
  if (!bytes) {
    Say(bytes.error().message + "; nothing written");
    return kBadInput;
  }
  // A file the game would set aside at its next start is no use to anyone: the JSON of
  // a large table is far smaller than the table's save.
  if (bytes->size() > engine::kMaxFileBytes) {
    Say("the record takes " + std::to_string(bytes->size()) + " bytes, more than the " +
        std::to_string(engine::kMaxFileBytes) + " a save file may hold; nothing written");
    return kBadInput;
  }
  if (const auto back = game::DecodeAnySaveRecord(*bytes); !back) {
    Say("the game could not read the record back (" + back.error().message + "); nothing written");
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
      Say("writing failed: " + bytes.error().message);
      return kFileProblem;
    }
    auto back = game::DecodeAnySaveRecord(*bytes);
    if (!back) {
      Say("reading back failed: " + back.error().message);
      return kFileProblem;
    }
    bytesPerTrip = bytes->size();
    same = same && *back == *record;
  }
  const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
  if (!same) {
    Say("the record read back differs from the one written");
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
  logger->set_formatter(engine::MakeEscapingFormatter("fernhollow-save: %*"));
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
  try {
    if (dump->parsed()) return Dump(file);
    if (write->parsed()) return Write(*game::savetool::ParseRecordKind(kindName), file);
    return RoundTrip(file, count);
  } catch (const std::exception& e) {
    // Out of memory, say: one line and a failure status, never an abort.
    Say(std::string("stopped: ") + e.what());
    return kFileProblem;
  }
}
