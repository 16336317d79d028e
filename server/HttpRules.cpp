/*
 * Screens a received request header line by line and turns a request target into decoded strings.
 * The two entry points share no state and don't call each other; each answers through its return
 * value, an empty string or true meaning acceptance. Splitting comes before percent-decoding, so
 * an escaped separator stays data.
 */
#include "server/HttpRules.h"

namespace server {

namespace {

// Only text is folded, and only A to Z, whatever the locale; lowerCase must already be in lower
// case.
bool SameLetters(std::string_view text, std::string_view lowerCase) {
  if (text.size() != lowerCase.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lowerCase[i]) return false;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Decode(std::string_view text, bool plusIsSpace, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Both digits must be there: "%4" ends too early, while "%41" gives 4 * 16 + 1 = 65, 'A'. A
      // decoded byte is not looked at again, so "%2541" becomes "%41".
      if (i + 2 >= text.size()) return false;
      const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
      if (high < 0 || low < 0) return false;
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      out.push_back(plusIsSpace && c == '+' ? ' ' : c);
    }
  }
  return true;
}

}  // namespace

std::string RawHeaderFault(std::string_view header) {
  int contentLengths = 0;
  std::size_t start = header.find("\r\n");  // the request line says nothing of the framing
  while (start != std::string_view::npos) {
    start += 2;
    const std::size_t end = header.find("\r\n", start);
    if (end == std::string_view::npos || end == start) break;  // the empty line ends the header
    const std::string_view line = header.substr(start, end - start);
    if (line.front() == ' ' || line.front() == '\t') return "a header field folded over two lines";
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && SameLetters(line.substr(0, colon), "content-length")) {
      std::string_view value = line.substr(colon + 1);
      // One leading blank is dropped; a second one fails the digit test below, as an empty value
      // does.
      if (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      bool digits = !value.empty();
      for (const char c : value) digits = digits && c >= '0' && c <= '9';
      if (!digits || ++contentLengths > 1) return "Content-Length must be one number of plain digits";
    }
    // Stays on the line's own "\r\n", which the += 2 at the top of the loop steps over.
    start = end;
  }
  return {};
}

bool DecodeTarget(std::string_view target, std::string& path,
                  std::multimap<std::string, std::string>& query) {
  if (target.empty() || target.front() != '/') return false;
  const std::size_t mark = target.find('?');
  if (!Decode(target.substr(0, mark), false, path)) return false;
  query.clear();
  if (mark == std::string_view::npos) return true;
  std::string_view rest = target.substr(mark + 1);
  std::string key, value;
  // "a=1%262&&b" gives a = "1&2" and b = "": empty pairs are skipped, a missing '=' means an empty
  // value, and repeated keys are all kept. On a false return, path and query may be partly filled.
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t equals = pair.find('=');
    if (!Decode(pair.substr(0, equals), true, key)) return false;
    if (!Decode(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1), true, value))
      return false;
    query.emplace(key, value);
  }
  return true;
}

}  // namespace server
