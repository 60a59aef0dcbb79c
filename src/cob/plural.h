// Counts in messages: "1 error", "2 errors".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

// The count and its noun, which takes an s unless the count is one.
inline std::string Counted(int64_t count, std::string_view noun) {
  std::string text = std::to_string(count);
  text += ' ';
  text += noun;
  if (count != 1) text += 's';
  return text;
}

}  // namespace quorvel
