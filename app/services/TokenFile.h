#pragma once
// The player's bearer tokens, one per service (the embedded one and each server
// address), in one file of the data folder that only the user may read (mode 0600). A
// token is the player's whole identity on a service, so the file is never followed
// through a symbolic link, never logged, and replaced whole (a temporary file renamed
// over it) so a crash leaves the old tokens or the new ones.
//
// Format: one line per service, "SERVICE<TAB>TOKEN".

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace app {

class TokenFile {
 public:
  static constexpr const char* kFileName = "service-tokens";

  explicit TokenFile(std::filesystem::path file) : file(std::move(file)) {}

  // A token the client may send: 1 to 1024 visible ASCII characters. Anything else (a
  // line break, a blank, a control character) would let the service that handed it out
  // write headers of its own into every later request, or forge lines of this file.
  [[nodiscard]] static bool IsUsableToken(std::string_view token) noexcept;

  // The token stored for service, or nothing (no file, no entry, a link or a file others
  // may read in its place: such a file is not trusted; a token that is not usable).
  [[nodiscard]] std::optional<std::string> Load(const std::string& service) const;
  // False when the file could not be written (the token then lasts this run only) or
  // the token is not usable.
  bool Store(const std::string& service, const std::string& token);
  bool Forget(const std::string& service);

  [[nodiscard]] const std::filesystem::path& Path() const noexcept { return file; }

 private:
  [[nodiscard]] std::map<std::string, std::string> ReadAll() const;
  bool WriteAll(const std::map<std::string, std::string>& tokens);

  std::filesystem::path file;
};

}  // namespace app
