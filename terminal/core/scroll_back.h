// ScrollBack: the last 1000 received lines of up to 80 characters each, kept
// exactly as received (control characters included). The current line is the
// one being received; ending it moves to the next line, after line 1000 back
// to line 1, and empties that line.
//
// Written by the receive window (receive_window.h) as characters arrive; read
// by the scroll-back viewer and by the receive-history save. Main loop's
// thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zol::terminal {

// How a stored character looks when it is drawn again (a word moved by the
// wrap, the viewer): the bell and backspace act only when they arrive, and
// leave a blank, as NUL does.
constexpr uint8_t StoredGlyph(uint8_t c) { return c == 7 || c == 8 || c == 0 ? ' ' : c; }

class ScrollBack {
 public:
  static constexpr int kLines = 1000;
  static constexpr size_t kLineMax = 80;

  // Empties every line; line 1 (index 0) becomes current with length 0. Each
  // line gets its 80 places here, so that receiving never allocates.
  void Create() {
    for (auto& l : lines_) {
      l.clear();
      l.reserve(kLineMax);
    }
    current_ = 0;
    wrapped_ = false;
  }
  // 0-based index of the current line (the line number minus one).
  int CurrentIndex() const { return current_; }
  std::string& Current() { return lines_[current_]; }
  const std::string& Current() const { return lines_[current_]; }
  // Line i (0-based), any integer: wraps modulo 1000.
  const std::string& Line(int i) const { return lines_[Wrap(i)]; }
  std::string& Line(int i) { return lines_[Wrap(i)]; }

  // Adds c to the current line. Returns false, storing nothing, when the line
  // already holds 80 characters (the receive window breaks it first).
  bool Append(uint8_t c) {
    if (lines_[current_].size() >= kLineMax) return false;
    lines_[current_].push_back(static_cast<char>(c));
    return true;
  }
  // Makes the next line current and empties it.
  void NextLine() {
    if (current_ == kLines - 1) wrapped_ = true;
    current_ = (current_ + 1) % kLines;
    lines_[current_].clear();
  }

  // The history in the order it was received, oldest first, as the viewer
  // and the history save see it: lines 1 to Count(), the last being the
  // current line. Before the first wrap these are lines 1 to the current
  // line; once line 1000 has been ended, all 1000 lines, starting with the
  // one after the current line.
  int Count() const { return wrapped_ ? kLines : current_ + 1; }
  // REQUIRES: 1 <= n <= Count().
  const std::string& Ordinal(int n) const {
    const int first = wrapped_ ? current_ + 1 : 0;
    return Line(first + n - 1);
  }
  bool Wrapped() const { return wrapped_; }

 private:
  static int Wrap(int i) { return ((i % kLines) + kLines) % kLines; }

  std::array<std::string, kLines> lines_;
  int current_ = 0;
  bool wrapped_ = false;
};

}  // namespace zol::terminal
