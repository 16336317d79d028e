#pragma once
// The four save records to and from the bytes of their files: one MS-NRBF message each,
// laid out member for member as the game's first versions wrote them, so files move
// both ways between those versions and this one. Pure functions over bytes: DataManager
// adds the files, the save tool and the tests use them directly.
//
// Writing is exact: a file written by the earlier versions, read and written again,
// gives the same bytes. Reading is strict about what the game relies on (the root class,
// every member present with its type, at least four collectable entries of which the
// first four are kept, no repeated keys) and
// tolerant of what it does not (the library's version, extra members, bytes after the
// message, nulls where an empty value means the same).

#include <string>
#include <string_view>
#include <variant>

#include "engine/serialization/NrbfResult.h"
#include "game/persistence/LeaderBoardData.h"
#include "game/persistence/MyAllRemoteConfigData.h"
#include "game/persistence/PlayLaterData.h"
#include "game/persistence/ScoreData.h"

namespace game {

// Any of the records, for code that learns the kind from the file (the save tool).
using SaveRecord = std::variant<ScoreData, LeaderBoardData, PlayLaterData, MyAllRemoteConfigData>;

// The class name each record's file carries for its root object.
template <class Record>
inline constexpr std::string_view kSaveClassName = {};
template <>
inline constexpr std::string_view kSaveClassName<ScoreData> = "ScoreData";
template <>
inline constexpr std::string_view kSaveClassName<LeaderBoardData> = "LeaderBoardData";
template <>
inline constexpr std::string_view kSaveClassName<PlayLaterData> = "PlayLaterData";
template <>
inline constexpr std::string_view kSaveClassName<MyAllRemoteConfigData> =
    "MyRemoteConfigScript+MyAllRemoteConfigData";

// The assembly the records' classes are declared in, as the files name it.
inline constexpr std::string_view kSaveLibraryName =
    "Fernhollow, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// The file's bytes for a record. Fails only for a record the game could not read back
// (a PlayLaterData without exactly four collectable entries); the error says why.
[[nodiscard]] engine::nrbf::Result<std::string> EncodeSaveRecord(const ScoreData& record);
[[nodiscard]] engine::nrbf::Result<std::string> EncodeSaveRecord(const LeaderBoardData& record);
[[nodiscard]] engine::nrbf::Result<std::string> EncodeSaveRecord(const PlayLaterData& record);
[[nodiscard]] engine::nrbf::Result<std::string> EncodeSaveRecord(const MyAllRemoteConfigData& record);
[[nodiscard]] engine::nrbf::Result<std::string> EncodeSaveRecord(const SaveRecord& record);

// The record a file holds, or an error naming what is wrong (damaged bytes with their
// offset, another record's file, a member missing or of another type).
template <class Record>
[[nodiscard]] engine::nrbf::Result<Record> DecodeSaveRecord(std::string_view bytes);
// Whichever of the four records the file holds, told by its root class name.
[[nodiscard]] engine::nrbf::Result<SaveRecord> DecodeAnySaveRecord(std::string_view bytes);

extern template engine::nrbf::Result<ScoreData> DecodeSaveRecord<ScoreData>(std::string_view);
extern template engine::nrbf::Result<LeaderBoardData> DecodeSaveRecord<LeaderBoardData>(std::string_view);
extern template engine::nrbf::Result<PlayLaterData> DecodeSaveRecord<PlayLaterData>(std::string_view);
extern template engine::nrbf::Result<MyAllRemoteConfigData> DecodeSaveRecord<MyAllRemoteConfigData>(
    std::string_view);

}  // namespace game
