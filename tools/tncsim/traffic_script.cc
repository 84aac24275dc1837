/*
 * Sorts the text of a traffic file into one list per channel in a single pass. ParseTrafficScript
 * cuts off a line at a time and ReadTag decides whether it has a known tag; if not, AddUntagged
 * copies the whole line to several channels. A warning is independent of that result, since a bad
 * CW speed still counts as a tag. Lines are views into the caller's text until they are copied
 * into the script.
 */
#include "tools/tncsim/traffic_script.h"

#include <cctype>
#include <charconv>

namespace zol::tncsim {
namespace {

constexpr int kMinCwWpm = 5;
constexpr int kMaxCwWpm = 99;

std::string Upper(std::string_view s) {
  std::string out(s);
  // toupper is undefined for negative values, hence the step through unsigned char.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

void AddUntagged(TrafficScript& script, std::string_view text) {
  for (TrafficChannel c :
       {TrafficChannel::Rtty, TrafficChannel::Ascii, TrafficChannel::Cw, TrafficChannel::Amtor}) {
    script.channels[static_cast<int>(c)].push_back({std::string(text), 0});
  }
}

// Reads "[TAG]" or "[CW n]" at the start of `line`. Returns false when the
// line has no tag of ours; `warning` is set when it looked like one.
bool ReadTag(std::string_view line, TrafficChannel& channel, int& wpm, std::string_view& rest,
             std::string& warning) {
  if (line.empty() || line[0] != '[') return false;
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  const std::string tag = Upper(line.substr(1, close - 1));
  // Set before the tag is known, so rest means nothing when the result is false.
  rest = line.substr(close + 1);
  if (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
  wpm = 0;
  if (tag == "RTTY") {
    channel = TrafficChannel::Rtty;
  } else if (tag == "ASCII") {
    channel = TrafficChannel::Ascii;
  } else if (tag == "AMTOR") {
    channel = TrafficChannel::Amtor;
  } else if (tag == "PACKET") {
    channel = TrafficChannel::Packet;
  } else if (tag == "MON") {
    channel = TrafficChannel::Monitor;
  } else if (tag == "CW") {
    channel = TrafficChannel::Cw;
  } else if (tag.size() > 3 && tag.compare(0, 3, "CW ") == 0) {
    channel = TrafficChannel::Cw;
    const char* first = tag.data() + 3;
    const char* last = tag.data() + tag.size();
    int value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // Comparing ptr with last rejects trailing characters, as in "25X". A bad speed leaves wpm at
    // 0, and the line stays in CW.
    if (ec != std::errc() || ptr != last || value < kMinCwWpm || value > kMaxCwWpm) {
      warning = "CW speed must be " + std::to_string(kMinCwWpm) + " to " +
                std::to_string(kMaxCwWpm) + " WPM; using the default";
    } else {
      wpm = value;
    }
  } else {
    // Quotes the tag from the line, not the upper-cased copy.
    warning = "unknown tag [" + std::string(line.substr(1, close - 1)) + "]; sent as plain text";
    return false;
  }
  return true;
}

}  // namespace

bool TrafficScript::Empty() const {
  for (const auto& lines : channels) {
    if (!lines.empty()) return false;
  }
  return true;
}

TrafficScript ParseTrafficScript(std::string_view text) {
  TrafficScript script;
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line end takes all that is left, so the loop ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Counted before comments are skipped, so warnings give the line's place in the file.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line[0] == '#') continue;

    TrafficChannel channel{};
    int wpm = 0;
    std::string_view rest;
    std::string warning;
    if (ReadTag(line, channel, wpm, rest, warning)) {
      // A tag with no text still adds an entry, an empty one.
      script.channels[static_cast<int>(channel)].push_back({std::string(rest), wpm});
    } else if (!line.empty()) {
      AddUntagged(script, line);
    }
    if (!warning.empty())
      script.warnings.push_back("line " + std::to_string(number) + ": " + warning);
  }
  return script;
}

}  // namespace zol::tncsim
