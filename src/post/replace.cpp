// Case-insensitive find-and-replace over the output lines, in every line or
// in the runs of the scripts whose names begin with a prefix. The passes call
// it dozens of times per file, so a line that cannot hold the search text is
// passed over after one scan.
#include <cstring>

#include "post/passes.h"

namespace quorvel::post {

std::string UpperAZ(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAZ(c);
  return upper;
}

bool StartsFolded(std::string_view text, std::string_view upperKey) {
  if (text.size() < upperKey.size()) return false;
  for (size_t k = 0; k < upperKey.size(); ++k) {
    if (UpperAZ(text[k]) != upperKey[k]) return false;
  }
  return true;
}

size_t FindFolded(std::string_view text, std::string_view upperPattern, size_t from) {
  if (upperPattern.empty()) return from <= text.size() ? from : kNotFound;
  if (text.size() < upperPattern.size()) return kNotFound;
  const size_t last = text.size() - upperPattern.size();
  const char first = upperPattern.front();
  const char firstLower = (first >= 'A' && first <= 'Z') ? static_cast<char>(first + ('a' - 'A')) : first;
  const std::string_view tail = upperPattern.substr(1);
  const char* base = text.data();
  // memchr finds the candidates for the first character; the lines of deep
  // blocks are mostly tabs, which it passes over quickly.
  for (size_t p = from; p <= last;) {
    const void* upper = std::memchr(base + p, first, last + 1 - p);
    size_t candidate = upper == nullptr ? last + 1 : static_cast<size_t>(static_cast<const char*>(upper) - base);
    if (firstLower != first && candidate > p) {
      const void* lower = std::memchr(base + p, firstLower, candidate - p);
      if (lower != nullptr) candidate = static_cast<size_t>(static_cast<const char*>(lower) - base);
    }
    if (candidate > last) return kNotFound;
    if (StartsFolded(text.substr(candidate + 1), tail)) return candidate;
    p = candidate + 1;
  }
  return kNotFound;
}

// Scanning goes on after each inserted replacement, which is the same as
// going on after the match in the old line.
bool ReplaceInLine(std::string& line, std::string_view upperSearch, std::string_view replacement) {
  size_t match = FindFolded(line, upperSearch);
  if (match == kNotFound) return false;
  std::string edited;
  edited.reserve(line.size() + replacement.size());
  size_t copied = 0;
  while (match != kNotFound) {
    edited.append(line, copied, match - copied);
    edited += replacement;
    copied = match + upperSearch.size();
    match = FindFolded(line, upperSearch, copied);
  }
  edited.append(line, copied, std::string::npos);
  line = std::move(edited);
  return true;
}

size_t ReplaceCounting(Translator& t, const std::string& replacement, const std::string& search,
                       const std::string& selector) {
  // An empty search text would match everywhere; no caller makes one.
  if (search.empty()) return 0;
  LineList& lines = t.OutputLines();
  const std::string upperSearch = UpperAZ(search);
  const bool everyLine = selector == "*";
  const std::string prefix = everyLine ? std::string() : UpperAZ(selector);

  size_t edited = 0;
  const size_t count = lines.size();
  size_t i = 0;
  while (i < count) {
    if (!everyLine) {
      while (i < count && !StartsFolded(lines[i], prefix)) ++i;
      if (i == count) break;
    }
    edited += ReplaceInLine(lines[i], upperSearch, replacement);
    ++i;
    while (i < count && BeginsWithTab(lines[i])) {
      edited += ReplaceInLine(lines[i], upperSearch, replacement);
      ++i;
    }
  }
  return edited;
}

}  // namespace quorvel::post

namespace quorvel {

void Translator::ReplaceInScripts(const std::string& replacement, const std::string& search,
                                  const std::string& selector) {
  post::ReplaceCounting(*this, replacement, search, selector);
}

}  // namespace quorvel
