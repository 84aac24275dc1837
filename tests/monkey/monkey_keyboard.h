// The key monkey's keyboard: seeded random keys, the same ones from the same
// seed on every machine, compiler and library, typed one at a time at the
// pace of a person (a key arrives each time the program waits for one). After
// its random keys it types a tool's way out over and over; a tool that is
// still running after that many keys, or that spins on the keyboard or the
// clock without taking a key, is reported hung (the Hung exception ends the
// run). A check of the screen may run before each key. The last keys typed
// are kept for the report of a fault.
//
// Tests only; one test thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/key_input.h"

namespace zol::testing {

// splitmix64: a small generator whose sequence is fixed by its seed alone
// (std::uniform_int_distribution is not the same on every library).
class MonkeyRandom {
 public:
  explicit MonkeyRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1; REQUIRES: n > 0.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }

 private:
  uint64_t state_;
};

// One key as the PC keyboard gives it: a byte, or (byte 0) an extended key
// with its scan code.
struct MonkeyKey {
  uint8_t byte = 0;
  uint8_t scan = 0;
};
inline MonkeyKey Byte(uint8_t b) { return {b, 0}; }
inline MonkeyKey Ext(uint8_t scan) { return {0, scan}; }

// A readable name for reports: "q", "<Enter>", "<Ctrl-W>", "<0;72>".
inline std::string KeyName(const MonkeyKey& k) {
  if (k.byte == 0) return "<0;" + std::to_string(k.scan) + ">";
  switch (k.byte) {
    case 8:
      return "<BS>";
    case 9:
      return "<Tab>";
    case 13:
      return "<Enter>";
    case 27:
      return "<Esc>";
    case 32:
      return "<Space>";
    case 127:
      return "<Del>";
    default:
      break;
  }
  if (k.byte < 32) return "<Ctrl-" + std::string(1, static_cast<char>('@' + k.byte)) + ">";
  if (k.byte > 127) return "<" + std::to_string(k.byte) + ">";
  return std::string(1, static_cast<char>(k.byte));
}

// Keys random typing must never give: "?" opens the file picker, which
// walks out of the test's folder (to "..", and from there anywhere), and
// "/" and "\\" make a typed name a path into another folder. A tool that
// writes the file named in a prompt would then write over files anywhere
// on the machine. Without them every name typed stays in the current folder.
inline bool ForbiddenKey(const MonkeyKey& k) {
  return k.byte == '?' || k.byte == '/' || k.byte == '\\';
}

// Keys with weights: a group of weight w is picked w times as often as a
// group of weight 1, then one key of it evenly.
class KeyAlphabet {
 public:
  KeyAlphabet& Add(uint32_t weight, std::vector<MonkeyKey> keys) {
    for (const MonkeyKey& k : keys) {
      if (ForbiddenKey(k)) {
        std::fprintf(stderr, "KeyAlphabet: the key %s must never be typed at random\n",
                     KeyName(k).c_str());
        std::abort();
      }
    }
    if (weight > 0 && !keys.empty()) {
      total_ += weight;
      groups_.emplace_back(weight, std::move(keys));
    }
    return *this;
  }
  KeyAlphabet& AddText(uint32_t weight, const std::string& bytes) {
    std::vector<MonkeyKey> keys;
    for (char c : bytes) keys.push_back(Byte(static_cast<uint8_t>(c)));
    return Add(weight, std::move(keys));
  }
  MonkeyKey Pick(MonkeyRandom& random) const {
    uint32_t r = random.Below(total_);
    for (const auto& [weight, keys] : groups_) {
      if (r < weight) return keys[random.Below(static_cast<uint32_t>(keys.size()))];
      r -= weight;
    }
    return groups_.back().second.back();
  }

 private:
  uint32_t total_ = 0;
  std::vector<std::pair<uint32_t, std::vector<MonkeyKey>>> groups_;
};

struct Hung {
  std::string why;
};

// What a check run before each key found wrong on the screen.
struct ScreenFault {
  std::string what;
};

class MonkeyKeyboard final : public platform::KeyInput {
 public:
  // Looks at the keyboard this often in a row, without a wait or a key
  // taken, before the program counts as spinning.
  static constexpr int kSpinLimit = 1000000;
  // Waits this often in a row without a key taken.
  static constexpr int kIdleWaitLimit = 10000;

  // A run: `count` keys from `alphabet` (kept by the caller) drawn with
  // `seed`, then `closing` round and round, at most `closing_budget` keys.
  void Start(uint64_t seed, int count, const KeyAlphabet& alphabet, std::vector<MonkeyKey> closing,
             int closing_budget) {
    random_ = MonkeyRandom(seed);
    count_ = count;
    typed_ = 0;
    alphabet_ = &alphabet;
    closing_ = std::move(closing);
    closing_budget_ = closing_budget;
    closing_typed_ = 0;
    recent_.clear();
    arrived_ = true;
    scan_pending_ = false;
    spins_ = idle_waits_ = 0;
  }

  // Run before each key is handed out (the screen then shows what the
  // program waits with); a text it returns ends the run as a ScreenFault.
  void SetCheck(std::function<std::string()> check) { check_ = std::move(check); }

  // True while random keys remain: a tool that returned is started again.
  bool RandomLeft() const { return typed_ < count_; }
  int Typed() const { return typed_ + closing_typed_; }
  // The last keys typed, oldest first.
  std::string Recent() const {
    std::string out;
    for (const MonkeyKey& k : recent_) out += KeyName(k);
    return out;
  }

  bool KeyPressed() override {
    if (scan_pending_ || arrived_) return true;
    if (++spins_ > kSpinLimit) throw Hung{"looks at the keyboard without waiting for a key"};
    return false;
  }
  uint8_t ReadKey() override {
    if (scan_pending_) {
      scan_pending_ = false;
      return current_.scan;
    }
    arrived_ = false;
    spins_ = idle_waits_ = 0;
    if (check_) {
      std::string fault = check_();
      if (!fault.empty()) throw ScreenFault{std::move(fault)};
    }
    current_ = NextKey();
    recent_.push_back(current_);
    if (recent_.size() > kRecentKeys) recent_.pop_front();
    scan_pending_ = current_.byte == 0;
    return current_.byte;
  }
  // The program waited: the next key is there.
  void TimePassed() override {
    if (++idle_waits_ > kIdleWaitLimit) throw Hung{"waits again and again without taking a key"};
    arrived_ = true;
  }

 private:
  static constexpr size_t kRecentKeys = 40;

  MonkeyKey NextKey() {
    if (typed_ < count_) {
      ++typed_;
      MonkeyKey k = alphabet_->Pick(random_);
      // Nor "..", the parent folder's name, whole or as the start of one.
      while (k.byte == '.' && current_.byte == '.') k = alphabet_->Pick(random_);
      return k;
    }
    if (closing_typed_ >= closing_budget_ || closing_.empty()) {
      throw Hung{"still running after " + std::to_string(closing_typed_) + " keys of its way out"};
    }
    return closing_[static_cast<size_t>(closing_typed_++) % closing_.size()];
  }

  MonkeyRandom random_{0};
  int count_ = 0;
  int typed_ = 0;
  const KeyAlphabet* alphabet_ = nullptr;
  std::vector<MonkeyKey> closing_;
  int closing_budget_ = 0;
  int closing_typed_ = 0;
  std::deque<MonkeyKey> recent_;
  std::function<std::string()> check_;
  MonkeyKey current_;
  bool arrived_ = true;
  bool scan_pending_ = false;
  int spins_ = 0;
  int idle_waits_ = 0;
};

}  // namespace zol::testing
