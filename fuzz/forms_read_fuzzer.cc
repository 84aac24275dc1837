// Feeds arbitrary key bytes to the forms' editing pass (text fields with
// templates, numbers with a range, a date, a function-key handler) and then
// to a pick list. Every field must stay at its width and every variable
// hold what its field allows; nothing may read or write outside the screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/null_display.h"
#include "platform/console.h"
#include "platform/forms/form_kit.h"
#include "platform/forms/pick_list.h"
#include "platform/key_input.h"

namespace {

// The fuzz input, then one byte for ever (the key that ends the dialogue).
class TapeKeys final : public zol::platform::KeyInput {
 public:
  TapeKeys(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool KeyPressed() override { return true; }
  uint8_t ReadKey() override {
    if (++reads_ > 1'000'000) std::abort();  // the dialogue does not end
    return pos_ < size_ ? data_[pos_++] : tail;
  }
  uint8_t tail = 17;  // Ctrl-Q

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  long reads_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zol;
  platform::TextScreen screen;
  testing::NullDisplay display;
  TapeKeys keys(data, size);
  testing::FakeClock clock;
  platform::Console console(screen, display, keys, clock);
  forms::FormKit kit(console);

  std::string call = "K1ABC", phone, time, date, text(80, 'x');
  int16_t small = 5;
  int32_t big = 1;
  double freq = 14.07;
  kit.SayGet(1, 1, "Call ", call, 9).SetPicture("@!");
  kit.SayGet(1, 2, "Phone ", phone, 13).SetPicture("(999)999-9999");
  kit.SayGet(1, 3, "Time ", time, 5).SetPicture("99:99");
  kit.SayGetDate(1, 4, "Date ", date);
  kit.SayGet(1, 5, "", small, 3).SetRange(1, 25);
  kit.SayGet(1, 6, "", big, 6);
  kit.SayGet(1, 7, "", freq, 10, 5);
  kit.SayGet(1, 8, "", text, 80, forms::TextStore::Trimmed);
  kit.SetKeyHandler(platform::scan::kF10,
                    [](forms::KeyContext& ctx) { ctx.text += "TOO LONG TEXT"; });
  kit.Read({.exit_keys = "?", .repaint_at_end = true});
  if ((call.size() != 9 && call != "K1ABC") || phone.size() > 13 || time.size() > 5 ||
      text.size() > 80)
    std::abort();
  if (small < 1 || small > 25) {
    if (small != 5) std::abort();
  }
  if (!date.empty() && date != "  /  /  " && !forms::IsValidDateText(date)) std::abort();

  keys.tail = 27;  // Esc ends the pick list
  forms::PickList(kit, {3, 3, 20, 8, forms::Frame::Double, "Title"},
                  {"Alabama", "  Alaska", "", "Nevada", "New York", "Ohio", "Oregon"}, 2);
  return 0;
}
