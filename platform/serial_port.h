// The serial link to the TNC: open, close, send one byte, and take received
// bytes out of the ReceiveRing that the port's receive side fills.
//
// The program uses the termios port (termios_serial_port.h); tests use a
// scripted fake (tests/fakes/fake_serial_port.h). All calls are made from the
// main loop's thread; the termios port's receive thread fills the ring
// concurrently and touches nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zol::platform {

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Opens COM2 when port is 2, COM1 otherwise, at `baud` (a speed the port
  // does not know opens at 9600), with the given parity ('N', 'E', 'O'),
  // data bits (7 or 8) and stop bits (1 or 2). Returns false when the port
  // cannot be opened; OpenFailureReason() then says why.
  virtual bool OpenPort(int port, int baud, char parity, int data_bits, int stop_bits) = 0;
  // Why the last OpenPort failed, in words a user can act on; empty otherwise.
  virtual std::string OpenFailureReason() const = 0;
  // Undoes OpenPort (the device's settings are put back); nothing when closed.
  virtual void ClosePort() = 0;
  // Sends one byte. Returns false when the line did not take it within the
  // port's time limit (TNC off, cable missing); the byte is then lost.
  virtual bool SendByte(uint8_t b) = 0;
  // True when the receive ring holds at least one byte.
  virtual bool ReceiveAvailable() = 0;
  // The oldest received byte. REQUIRES: ReceiveAvailable() returned true.
  virtual uint8_t ReceiveByte() = 0;
  // The oldest received bytes, left in the ring: as many as wait without the
  // ring wrapping (the rest come once these are taken); empty when none
  // waits. Valid until the next TakeReceived or ReceiveByte. The receive
  // window deals with a whole run and then takes what it dealt with, so a
  // flood costs one hand-over per run instead of one per byte. A port that
  // does not offer its ring this way returns nothing here; its bytes are
  // then taken one by one with ReceiveByte.
  virtual std::span<const uint8_t> ReceivedWaiting() { return {}; }
  // Takes the first n bytes of ReceivedWaiting() out of the ring.
  // REQUIRES: n <= ReceivedWaiting().size().
  virtual void TakeReceived(size_t n) { (void)n; }
  // True once the device has gone: the line hung up (a USB adapter pulled,
  // the other end of a pseudo-terminal closed), a read or write met EIO, or
  // CheckDevice found the device node gone. Stays true until Reopen brings
  // the line back; meanwhile sends fail and nothing is received.
  virtual bool DeviceGone() const { return false; }
  // Looks whether the path the port was opened by still leads to the device
  // it opened (a stat or two: call it about once a second, not on every
  // pass). The path gone (a node or a link removed), or leading to another
  // device now, makes DeviceGone() true.
  virtual void CheckDevice() {}
  // REQUIRES: DeviceGone(). Gives up the lost device and its locks (the
  // first time), then tries once to open the same path again, links followed
  // afresh, with the settings of the last OpenPort. True when the line is
  // back: DeviceGone() is then false and the port works as after OpenPort.
  virtual bool Reopen() { return false; }
  // False when the lost device can never come back as the same device, so
  // that Reopen does not try: a pseudo-terminal named by its own path
  // (/dev/pts/N), whose number the system hands to the next program that
  // asks for one, a terminal window's shell as like as not. Through a link
  // (the other end's, made again when it returns) it can come back.
  virtual bool CanComeBack() const { return true; }
  // A descriptor that becomes readable when received bytes wait, for the
  // event wait; -1 when there is none.
  virtual int WakeFd() const { return -1; }
  // The receive side consumed the wake-up; called by the event wait.
  virtual void ClearWake() {}
};

}  // namespace zol::platform
