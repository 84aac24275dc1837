#include "platform/key_decoder.h"

#include <array>
#include <optional>
#include <vector>

#include "platform/cp437.h"
#include "platform/key_input.h"

namespace zol::platform {

namespace {

constexpr uint8_t kEsc = 0x1B;
// A sequence longer than this is garbage (a terminal report, line noise).
constexpr size_t kMaxSequence = 24;

struct SequenceRow {
  std::string_view sequence;
  uint8_t scan;
};

// The unmodified sequences of the keys. Modified forms (Esc [ 15 ; 2 ~,
// Esc [ 1 ; 5 D, Esc O 2 P) are reduced to these rows first and the
// modifier then picks the Shift, Ctrl or Alt code.
constexpr SequenceRow kSequences[] = {
    // Function keys F1-F4.
    {"\x1bOP", scan::kF1},  // xterm, tmux, screen, VTE, Konsole
    {"\x1bOQ", scan::kF2},
    {"\x1bOR", scan::kF3},
    {"\x1bOS", scan::kF4},
    {"\x1b[11~", scan::kF1},  // rxvt, PuTTY, xterm in VT220 mode
    {"\x1b[12~", scan::kF2},
    {"\x1b[13~", scan::kF3},
    {"\x1b[14~", scan::kF4},
    {"\x1b[[A", scan::kF1},  // Linux console
    {"\x1b[[B", scan::kF2},
    {"\x1b[[C", scan::kF3},
    {"\x1b[[D", scan::kF4},
    {"\x1b[[E", scan::kF5},
    // F5-F12: one form for all of them.
    {"\x1b[15~", scan::kF5},  // xterm, tmux, screen, rxvt, PuTTY
    {"\x1b[17~", scan::kF6},  // ... and the Linux console from F6 on
    {"\x1b[18~", scan::kF7},
    {"\x1b[19~", scan::kF8},
    {"\x1b[20~", scan::kF9},
    {"\x1b[21~", scan::kF10},
    {"\x1b[23~", 133},  // F11: xterm, tmux, screen, Linux console
    {"\x1b[24~", 134},  // F12
    // Shift with F3-F10 sent as F13-F20 (Linux console, rxvt).
    {"\x1b[25~", scan::kShiftF1 + 2},
    {"\x1b[26~", scan::kShiftF1 + 3},
    {"\x1b[28~", scan::kShiftF5},
    {"\x1b[29~", scan::kShiftF1 + 5},
    {"\x1b[31~", scan::kShiftF1 + 6},
    {"\x1b[32~", scan::kShiftF1 + 7},
    {"\x1b[33~", scan::kShiftF1 + 8},
    {"\x1b[34~", scan::kShiftF1 + 9},
    // Cursor keys.
    {"\x1b[A", scan::kUp},  // xterm, tmux, screen, Linux console (normal cursor mode)
    {"\x1b[B", scan::kDown},
    {"\x1b[C", scan::kRight},
    {"\x1b[D", scan::kLeft},
    {"\x1bOA", scan::kUp},  // the same terminals in application cursor mode
    {"\x1bOB", scan::kDown},
    {"\x1bOC", scan::kRight},
    {"\x1bOD", scan::kLeft},
    // Home and End.
    {"\x1b[H", scan::kHome},  // xterm, VTE, Konsole
    {"\x1b[F", scan::kEnd},
    {"\x1bOH", scan::kHome},  // xterm in application cursor mode
    {"\x1bOF", scan::kEnd},
    {"\x1b[1~", scan::kHome},  // Linux console, tmux, screen, PuTTY
    {"\x1b[4~", scan::kEnd},
    {"\x1b[7~", scan::kHome},  // rxvt
    {"\x1b[8~", scan::kEnd},
    // The editing block.
    {"\x1b[2~", scan::kIns},  // all of them
    {"\x1b[3~", scan::kDel},
    {"\x1b[5~", scan::kPgUp},
    {"\x1b[6~", scan::kPgDn},
    // Shift-Tab.
    {"\x1b[Z", scan::kShiftTab},  // xterm, tmux, screen, Linux console, rxvt
};

// Alt with the letters a-z: the scan code of the letter's key.
constexpr std::array<uint8_t, 26> kLetterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                 36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                 31, 20, 22, 47, 17, 45, 21, 44};

std::optional<uint8_t> AltPunctuation(uint8_t b) {
  switch (b) {
    case '-':
      return scan::kAltMinus;
    case '=':
      return scan::kAltEquals;
    case '[':
      return scan::kAltLeftBracket;
    case ']':
      return scan::kAltRightBracket;
    case ';':
      return scan::kAltSemicolon;
    case '\'':
      return scan::kAltQuote;
    case '`':
      return scan::kAltBackquote;
    case '\\':
      return scan::kAltBackslash;
    case ',':
      return scan::kAltComma;
    case '.':
      return scan::kAltPeriod;
    case '/':
      return scan::kAltSlash;
    default:
      return std::nullopt;
  }
}

uint8_t LookUp(std::string_view base) {
  for (const SequenceRow& row : kSequences) {
    if (row.sequence == base) return row.scan;
  }
  return 0;
}

// The key's code with the xterm modifier parameter (1 + Shift 1, Alt 2,
// Ctrl 4, Meta 8). Shift alone leaves the cursor block as it is.
uint8_t ApplyModifier(uint8_t base, int modifier) {
  if (modifier <= 1) return base;
  const int bits = modifier - 1;
  const bool shift = bits & 1, alt = bits & (2 | 8), ctrl = bits & 4;
  if (base >= scan::kF1 && base <= scan::kF10) {
    const int n = base - scan::kF1;
    if (ctrl) return static_cast<uint8_t>(scan::kCtrlF1 + n);
    if (alt) return static_cast<uint8_t>(scan::kAltF1 + n);
    if (shift) return static_cast<uint8_t>(scan::kShiftF1 + n);
    return base;
  }
  struct Block {
    uint8_t key, with_ctrl, with_alt;
  };
  static constexpr Block kBlock[] = {
      {scan::kHome, scan::kCtrlHome, scan::kAltHome},
      {scan::kUp, scan::kCtrlUp, scan::kAltUp},
      {scan::kPgUp, scan::kCtrlPgUp, scan::kAltPgUp},
      {scan::kLeft, scan::kCtrlLeft, scan::kAltLeft},
      {scan::kRight, scan::kCtrlRight, scan::kAltRight},
      {scan::kEnd, scan::kCtrlEnd, scan::kAltEnd},
      {scan::kDown, scan::kCtrlDown, scan::kAltDown},
      {scan::kPgDn, scan::kCtrlPgDn, scan::kAltPgDn},
      {scan::kIns, scan::kCtrlIns, scan::kAltIns},
      {scan::kDel, scan::kCtrlDel, scan::kAltDel},
  };
  for (const Block& b : kBlock) {
    if (b.key == base) return ctrl ? b.with_ctrl : alt ? b.with_alt : base;
  }
  return base;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

OneByteKeys OneByteKeysOf(const std::function<std::optional<char32_t>(uint8_t)>& character_of) {
  OneByteKeys keys;
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::optional<char32_t> cp = character_of(static_cast<uint8_t>(b));
    uint16_t& key = keys.of_high_byte[b - 0x80];
    if (!cp || *cp < 0x20 || (*cp >= 0x7F && *cp < 0xA0)) {
      key = OneByteKeys::kMeta;
      continue;
    }
    // As for a typed UTF-8 character: only the upper half, so that a
    // pilcrow (14h's glyph) never turns into a control key.
    const std::optional<uint8_t> byte = UnicodeToCp437(*cp);
    key = byte && *byte >= 0x80 ? *byte : OneByteKeys::kDropped;
  }
  return keys;
}

uint8_t ScanCodeOfSequence(std::string_view seq) {
  if (seq.size() < 3 || seq[0] != kEsc) return 0;
  if (seq.substr(0, 3) == "\x1b[[") return LookUp(seq);
  const char intro = seq[1];
  const char final = seq.back();
  std::string_view params = seq.substr(2, seq.size() - 3);
  // Split the parameters: "15;2" -> key 15, modifier 2. SS3 puts a bare
  // modifier digit before the final byte (Esc O 2 P).
  std::vector<int> numbers;
  int value = -1;
  for (char c : params) {
    if (IsDigit(c)) {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      if (value > 1000) return 0;
    } else if (c == ';') {
      numbers.push_back(value < 0 ? 1 : value);
      value = -1;
    } else {
      return 0;  // private markers and intermediates: no key of ours
    }
  }
  if (value >= 0) numbers.push_back(value);
  int modifier = 1;
  std::string base;
  base.push_back(kEsc);
  base.push_back(intro);
  if (intro == 'O') {
    if (numbers.size() > 1) return 0;
    if (numbers.size() == 1) modifier = numbers[0];
  } else if (intro == '[') {
    if (numbers.size() > 2) return 0;
    if (numbers.size() == 2) modifier = numbers[1];
    if (modifier > 16) return 0;  // not a modifier: a report such as Esc [ 12 ; 40 R
    const bool letter_final = final != '~';
    // Esc [ 1 ; 5 D: the "1" only carries the modifier.
    if (!numbers.empty() && !(letter_final && numbers[0] == 1 && numbers.size() == 2)) {
      base += std::to_string(numbers[0]);
    }
  } else {
    return 0;
  }
  base.push_back(final);
  uint8_t key = LookUp(base);
  // xterm sends modified F1-F4 as Esc [ 1 ; m P while the plain keys use Esc O P.
  if (key == 0 && intro == '[' && modifier > 1 && numbers[0] == 1) {
    key = LookUp(std::string("\x1bO") + final);
  }
  return key == 0 ? 0 : ApplyModifier(key, modifier);
}

void KeyDecoder::Feed(std::string_view bytes, int64_t now_ms) {
  for (char c : bytes) FeedByte(static_cast<uint8_t>(c), now_ms);
}

void KeyDecoder::FeedByte(uint8_t b, int64_t now_ms) {
  Tick(now_ms);
  const bool was_after_cr = after_cr_;
  after_cr_ = false;
  if (pending_.empty()) {
    if (b == '\n' && was_after_cr) return;  // CR LF is one Enter
    Ground(b);
  } else if (static_cast<uint8_t>(pending_[0]) == kEsc) {
    InEscape(b);
  } else {
    InUtf8(b);
  }
  if (!pending_.empty()) pending_at_ms_ = now_ms;
}

void KeyDecoder::Tick(int64_t now_ms) {
  if (pending_.empty() || now_ms - pending_at_ms_ < kEscDelayMs) return;
  const std::string_view seq = pending_;
  if (seq == "\x1b") {
    Emit(kEsc);
  } else if (seq == "\x1b[") {
    Extended(scan::kAltLeftBracket);
  } else if (seq == "\x1bO") {
    Extended(scan::kAltO);
  } else if (seq.size() == 1) {
    MetaByte(static_cast<uint8_t>(seq[0]));  // a lone byte >= 80h
  }
  // Anything else is a broken sequence: dropped.
  pending_.clear();
  overflow_ = false;
}

int KeyDecoder::PendingTimeoutMs(int64_t now_ms) const {
  if (pending_.empty()) return -1;
  const int64_t left = pending_at_ms_ + kEscDelayMs - now_ms;
  return left > 0 ? static_cast<int>(left) : 0;
}

uint8_t KeyDecoder::TakeKey() {
  const uint8_t b = keys_.front();
  keys_.pop_front();
  return b;
}

std::string KeyDecoder::TakeAll() {
  std::string s(keys_.begin(), keys_.end());
  keys_.clear();
  return s;
}

void KeyDecoder::Extended(uint8_t scan) {
  Emit(0);
  Emit(scan);
}

void KeyDecoder::Ground(uint8_t b) {
  if (b == kEsc) {
    pending_.assign(1, static_cast<char>(b));
  } else if (b == 0) {
    Extended(scan::kNul);
  } else if (b == '\r' || b == '\n') {
    Emit(13);
    after_cr_ = b == '\r';
  } else if (b == 0x7F || b == 8) {
    Emit(8);
  } else if (b < 0x80) {
    Emit(b);
  } else if (one_byte_) {
    OneByteCharacter(b);
  } else if (Utf8SequenceLength(b) > 1) {
    pending_.assign(1, static_cast<char>(b));
  } else {
    MetaByte(b);  // cannot start a UTF-8 character
  }
}

void KeyDecoder::AltKey(uint8_t b) {
  if (b >= 'a' && b <= 'z') {
    Extended(kLetterScan[b - 'a']);
  } else if (b >= 'A' && b <= 'Z') {
    Extended(kLetterScan[b - 'A']);
  } else if (b >= '1' && b <= '9') {
    Extended(static_cast<uint8_t>(scan::kAlt1 + (b - '1')));
  } else if (b == '0') {
    Extended(scan::kAlt0);
  } else if (auto punct = AltPunctuation(b)) {
    Extended(*punct);
  } else if (b == 0x7F || b == 8) {
    Extended(scan::kAltBackspace);
  } else if (b == '\r' || b == '\n') {
    Extended(scan::kAltEnter);
  } else if (b == '\t') {
    Extended(scan::kAltTab);
  } else if (b >= 0x20 && b < 0x7F) {
    // Alt with a shifted symbol has no PC code: nothing.
  } else {
    // Esc followed by another control key or a character: both as typed.
    Emit(kEsc);
    Ground(b);
  }
}

// An eight-bit "meta" byte: the key's byte with the top bit set. Only
// letters and digits are taken, and only where the byte cannot be a
// character (UTF-8, or of the terminal's one-byte set).
void KeyDecoder::MetaByte(uint8_t b) {
  const uint8_t c = b & 0x7F;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) AltKey(c);
}

void KeyDecoder::OneByteCharacter(uint8_t b) {
  const uint16_t key = one_byte_->of_high_byte[b - 0x80];
  if (key == OneByteKeys::kMeta) {
    MetaByte(b);
  } else if (key != OneByteKeys::kDropped) {
    Emit(static_cast<uint8_t>(key));
  }
}

void KeyDecoder::InEscape(uint8_t b) {
  if (pending_.size() == 1) {
    if (b == '[' || b == 'O') {
      pending_.push_back(static_cast<char>(b));
    } else if (b == kEsc) {
      Emit(kEsc);  // Esc pressed twice: the first is a key, the second may start a sequence
    } else {
      pending_.clear();
      AltKey(b);
    }
    return;
  }
  const bool csi = pending_[1] == '[';
  if (csi && pending_ == "\x1b[" && b == '[') {
    pending_.push_back('[');  // the Linux console's function keys
  } else if (csi && pending_ == "\x1b[[") {
    if (b >= 0x40 && b <= 0x7E) {
      pending_.push_back(static_cast<char>(b));
      CompleteSequence();
    } else {
      Abort(b);
    }
  } else if (b >= 0x40 && b <= 0x7E) {
    pending_.push_back(static_cast<char>(b));
    CompleteSequence();
  } else if ((csi && b >= 0x20 && b <= 0x3F) || (!csi && ((b >= '0' && b <= '9') || b == ';'))) {
    // Past the longest key the rest is swallowed up to the final byte.
    if (pending_.size() < kMaxSequence) {
      pending_.push_back(static_cast<char>(b));
    } else {
      overflow_ = true;
    }
  } else {
    Abort(b);
  }
}

void KeyDecoder::CompleteSequence() {
  const uint8_t key = overflow_ ? 0 : ScanCodeOfSequence(pending_);
  pending_.clear();
  overflow_ = false;
  if (key != 0) Extended(key);
}

// A byte that cannot continue the sequence: the sequence is dropped and the
// byte taken on its own.
void KeyDecoder::Abort(uint8_t b) {
  pending_.clear();
  overflow_ = false;
  Ground(b);
}

void KeyDecoder::InUtf8(uint8_t b) {
  if (!IsUtf8Continuation(b)) {
    const bool lone_lead = pending_.size() == 1;
    const uint8_t lead = static_cast<uint8_t>(pending_[0]);
    pending_.clear();
    if (lone_lead) MetaByte(lead);
    Ground(b);
    return;
  }
  pending_.push_back(static_cast<char>(b));
  if (pending_.size() <
      static_cast<size_t>(Utf8SequenceLength(static_cast<uint8_t>(pending_[0])))) {
    return;
  }
  const std::optional<char32_t> cp = Utf8SequenceValue(pending_);
  pending_.clear();
  if (!cp) return;  // an overlong form, a surrogate, a value past 10FFFFh
  // Only characters of the upper half: the glyphs of the control bytes
  // (a typed smiley) must not turn into control keys.
  const auto byte = UnicodeToCp437(*cp);
  if (byte && *byte >= 0x80) Emit(*byte);
}

}  // namespace zol::platform
