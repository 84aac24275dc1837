// ScrollBack: the last 1000 received lines of up to 80 characters each. The
// current line index wraps after 1000. Main loop's thread only.
#pragma once

#include <array>
#include <string>

namespace zol::terminal {

class ScrollBack {
 public:
  static constexpr int kLines = 1000;
  static constexpr size_t kLineMax = 80;

  // Empties every line; line 1 (index 0) becomes current with length 0.
  void Create() {
    for (auto& l : lines_) l.clear();
    current_ = 0;
  }
  int CurrentIndex() const { return current_; }
  std::string& Current() { return lines_[current_]; }
  // Line i (0-based), any integer: wraps modulo 1000.
  const std::string& Line(int i) const { return lines_[((i % kLines) + kLines) % kLines]; }
  std::string& Line(int i) { return lines_[((i % kLines) + kLines) % kLines]; }
  // Makes the next line current and empties it.
  void NextLine() {
    current_ = (current_ + 1) % kLines;
    lines_[current_].clear();
  }

 private:
  std::array<std::string, kLines> lines_;
  int current_ = 0;
};

}  // namespace zol::terminal
