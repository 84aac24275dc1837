// Status and Result: what an operation that can fail gives back. A Status is
// success or the errno value that says why the operation failed; a Result<T>
// is a value or a failed Status. The file service (file_system.h) returns
// them; callers turn them into their own error texts. Plain values, safe to
// copy between threads.
#pragma once

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace zol::platform {

class [[nodiscard]] Status {
 public:
  Status() = default;  // success

  // A failure with an errno value; 0 (no reason known) is taken as EIO, so
  // that a failure can never read as success.
  static Status Errno(int code) { return Status(code == 0 ? EIO : code); }

  bool Ok() const { return code_ == 0; }
  // The errno value; 0 on success.
  int Code() const { return code_; }
  // The system's text for the reason ("No space left on device"); "OK" on success.
  std::string Text() const {
    return code_ == 0 ? std::string("OK") : std::generic_category().message(code_);
  }

  // Says in the code that a failure here changes nothing for the caller
  // (the removal of a temporary after the failure being reported).
  void IgnoreError() const {}

  bool operator==(const Status&) const = default;

 private:
  explicit Status(int code) : code_(code) {}
  int code_ = 0;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: a value converts implicitly
  // REQUIRES: !status.Ok().
  Result(Status status) : status_(status.Ok() ? Status::Errno(EIO) : status) {}  // NOLINT

  bool Ok() const { return status_.Ok(); }
  const Status& GetStatus() const { return status_; }
  void IgnoreError() const {}

  // REQUIRES: Ok().
  T& operator*() & { return value_; }
  const T& operator*() const& { return value_; }
  T&& operator*() && { return std::move(value_); }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }

 private:
  Status status_;
  T value_{};
};

}  // namespace zol::platform
