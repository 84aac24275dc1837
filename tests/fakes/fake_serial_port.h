// A scripted serial port for tests. It records every byte sent, can refuse
// to open, can lose its device and get it back, and lets a test play the TNC: bytes to receive now,
// and a responder called for each byte sent (to echo it, answer with a prompt...).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/receive_ring.h"
#include "platform/serial_port.h"

namespace zol::testing {

class FakeSerialPort final : public platform::SerialPort {
 public:
  bool OpenPort(int port, int baud, char parity, int data_bits, int stop_bits) override {
    opened_port = port;
    opened_baud = baud;
    opened_parity = parity;
    opened_data_bits = data_bits;
    opened_stop_bits = stop_bits;
    is_open = !refuse_open;
    return is_open;
  }
  std::string OpenFailureReason() const override { return refuse_open ? failure_reason : ""; }
  void ClosePort() override {
    if (is_open) ++close_count;
    is_open = false;
  }
  bool SendByte(uint8_t b) override {
    if (goes_at_next_send) gone = true;  // unplugged just before this byte
    goes_at_next_send = false;
    if (gone) return false;  // a device that is not there takes nothing
    sent.push_back(static_cast<char>(b));
    if (responder) responder(b);
    return send_ok;
  }
  bool ReceiveAvailable() override { return ring.Available(); }
  uint8_t ReceiveByte() override { return ring.Take(); }
  std::span<const uint8_t> ReceivedWaiting() override { return ring.Waiting(); }
  void TakeReceived(size_t n) override { ring.Consume(n); }

  bool DeviceGone() const override { return gone; }
  void CheckDevice() override { ++device_checks; }
  bool CanComeBack() const override { return can_come_back; }
  bool Reopen() override {
    ++reopen_attempts;
    if (gone && comes_back) gone = false;
    return !gone;
  }

  // Puts bytes into the receive ring as if they had arrived.
  void Receive(std::string_view bytes) {
    for (char c : bytes) ring.Store(static_cast<uint8_t>(c));
  }

  // Everything sent so far, and then forgets it.
  std::string TakeSent() { return std::exchange(sent, {}); }

  platform::ReceiveRing ring;
  std::string sent;
  std::function<void(uint8_t)> responder;
  bool refuse_open = false;
  bool send_ok = true;
  std::string failure_reason = "No such device: /dev/ttyS0";
  bool is_open = false;
  int close_count = 0;
  // The device gone (SendByte then refuses everything), and whether the next
  // Reopen finds it back.
  bool gone = false;
  bool goes_at_next_send = false;  // the next SendByte finds the device gone
  bool comes_back = false;
  bool can_come_back = true;  // false: a pseudo-terminal named by its own number
  int reopen_attempts = 0;
  int device_checks = 0;
  int opened_port = 0, opened_baud = 0, opened_data_bits = 0, opened_stop_bits = 0;
  char opened_parity = 0;
};

}  // namespace zol::testing
