// How the core's fallible functions report: a value, or an error of a kind
// and a reason that the front ends show as it is. Source errors of the
// compiler go to its diagnostics instead, where there can be many.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quorvel {

enum class ErrorKind : uint8_t {
  Missing,     // no file of that name
  Folder,      // a folder where a file was wanted
  NotRegular,  // a FIFO, a device or a socket, which are never read
  Unreadable,  // the system would not read it
  Unwritable,  // the system would not write it
  Invalid,     // a text that is not what it should be (a setting, a value)
  Usage,       // a command line that cannot run
};

struct Error {
  ErrorKind kind = ErrorKind::Invalid;
  std::string reason;
};

inline Error Fail(ErrorKind kind, std::string reason) { return Error{kind, std::move(reason)}; }

// A value, or why there is none. Reading the value of a failure, or the
// error of a success, is a fault of the caller.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool Ok() const { return state_.index() == 0; }
  explicit operator bool() const { return Ok(); }

  T& Value() & { return std::get<0>(state_); }
  const T& Value() const& { return std::get<0>(state_); }
  T&& Value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return Value(); }
  const T& operator*() const& { return Value(); }
  T&& operator*() && { return std::move(*this).Value(); }
  T* operator->() { return &Value(); }
  const T* operator->() const { return &Value(); }

  const Error& Err() const { return std::get<1>(state_); }
  const std::string& Reason() const { return Err().reason; }
  ErrorKind Kind() const { return Err().kind; }

  // For callers that keep "maybe a value" and need no reason.
  std::optional<T> Optional() const& { return Ok() ? std::optional<T>(Value()) : std::nullopt; }
  std::optional<T> Optional() && { return Ok() ? std::optional<T>(std::move(*this).Value()) : std::nullopt; }

 private:
  std::variant<T, Error> state_;
};

// Done, or why not.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool Ok() const { return !error_; }
  explicit operator bool() const { return Ok(); }
  const Error& Err() const { return *error_; }
  const std::string& Reason() const { return error_->reason; }
  ErrorKind Kind() const { return error_->kind; }

 private:
  std::optional<Error> error_;
};

}  // namespace quorvel
