// A text that grows at both ends in linear time: the expression reader puts
// most of its pieces in front of what it has, and long chains must not cost
// a copy of the whole text per piece.
#pragma once

#include <string>
#include <vector>

namespace quorvel {

class TextBuilder {
 public:
  void Append(const std::string& text) { back_ += text; }
  void Prepend(std::string text) { front_.push_back(std::move(text)); }
  std::string Str() const {
    std::string out;
    for (auto it = front_.rbegin(); it != front_.rend(); ++it) out += *it;
    return out + back_;
  }

 private:
  std::vector<std::string> front_;  // pieces put in front, last one first
  std::string back_;
};

}  // namespace quorvel
