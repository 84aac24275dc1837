#include "tools/tncsim/tnc_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace zol::tncsim {
namespace {

constexpr char kCtrlC = '\x03';

// A model with the host's side of the line: bytes sent at the current time,
// and a clock that stops at every event the model has scheduled.
class Tnc {
 public:
  explicit Tnc(TncOptions options = {}) : model(std::move(options)) { model.HostOpened(now); }

  void Send(std::string_view bytes) {
    model.Receive(bytes, now);
    model.Tick(now);
  }
  void Wait(int64_t ms) {
    const int64_t end = now + ms;
    for (int64_t next = model.NextEventMs(); next <= end; next = model.NextEventMs()) {
      if (next <= now) {
        ADD_FAILURE() << "event scheduled at " << next << " is not after " << now;
        break;
      }
      now = next;
      model.Tick(now);
    }
    now = end;
    model.Tick(now);
  }
  std::string Out() { return model.TakeOutput(); }
  // One command line as SendCommandAwaitPrompt sends it; returns the answer.
  std::string Command(std::string_view line) {
    Out();
    Send(line);
    Send("\r");
    Wait(10);
    return Out();
  }
  // The host's EnterCommandMode from a converse mode other than packet.
  void CtrlCX() {
    Send(std::string{kCtrlC, 'X'});
    Wait(10);
    Out();
  }

  TncModel model;
  int64_t now = 5000;
};

TncOptions WithTraffic(std::string_view text, int speedup = 1) {
  TncOptions o;
  o.traffic = ParseTrafficScript(text);
  o.speedup = speedup;
  return o;
}

TEST(TncModelCommandTest, EveryCommandLineIsAnsweredWithOnePrompt) {
  struct Case {
    const char* line;
    const char* answer;  // what follows the echo of the line and its CR LF
  };
  const Case cases[] = {
      {"BK OFF", "BKONDEL was ON\r\ncmd:"},
      {"FLOW OFF", "FLOW was ON\r\ncmd:"},
      {"XFLOW OFF", "XFLOW was ON\r\ncmd:"},
      {"STREAMSW $5D/$5B", "STREAMSW was $5D/$5B\r\ncmd:"},
      {"XM ON", "XMITECHO was OFF\r\ncmd:"},
      {"MARK 2100", "MARK was 2125\r\ncmd:"},
      {"SPACE 2300", "SPACE was 2295\r\ncmd:"},
      {"SH 425", "SHIFT was 170\r\ncmd:"},
      {"SH MODEM", "SHIFT was 425\r\ncmd:"},
      {"INVERT OFF", "INVERT was OFF\r\ncmd:"},
      {"CRAdd ON", "CRADD was ON\r\ncmd:"},
      {"LF ON", "LFADD was ON\r\ncmd:"},
      {"DIDdle ON", "DIDDLE was ON\r\ncmd:"},
      {"RB 45", "RBAUD was 45\r\ncmd:"},
      {"ASCB 110", "ASCBAUD was 110\r\ncmd:"},
      {"8BITCONV ON", "8BITCONV was OFF\r\ncmd:"},
      {"MARK", "MARK 2100\r\ncmd:"},
      {"[A", "cmd:"},
      {"I", "cmd:"},
      {"D", "Not connected\r\ncmd:"},
      {"MARK LOUD", "?bad\r\ncmd:"},
      {"CW 3", "?bad\r\ncmd:"},
      {"HELLO THERE", "?bad\r\ncmd:"},
      {"ECHO OFF", "ECHO was ON\r\ncmd:"},  // from here on the line is not echoed
      {"E ON", "ECHO was OFF\r\ncmd:"},
  };
  Tnc tnc;
  bool echo = true;
  for (const Case& c : cases) {
    const std::string expected = (echo ? std::string(c.line) : "") + "\r\n" + c.answer;
    EXPECT_EQ(tnc.Command(c.line), expected) << c.line;
    EXPECT_TRUE(tnc.model.command_mode()) << c.line;
    echo = std::string(c.line) != "ECHO OFF";
  }
  EXPECT_EQ(tnc.model.Parameter("MARK"), "2100");
  EXPECT_EQ(tnc.model.Parameter("SHIFT"), "MODEM");
  // An empty line, a lone LF and a backspace that edits the line.
  EXPECT_EQ(tnc.Command(""), "\r\ncmd:");
  tnc.Send("\n");
  EXPECT_EQ(tnc.Out(), "");
  EXPECT_EQ(tnc.Command("MARX\bK 1275"), "MARX\bK 1275\r\nMARK was 2100\r\ncmd:");
  EXPECT_EQ(tnc.model.Parameter("MARK"), "1275");
}

TEST(TncModelCommandTest, ModeCommandsEnterConverseWithoutAPrompt) {
  struct Case {
    const char* line;
    RadioMode mode;
    bool keyed;
  };
  const Case cases[] = {
      {"R", RadioMode::Rtty, false},
      {"A", RadioMode::Ascii, false},
      {"CW 18", RadioMode::Cw, false},
      {"AM", RadioMode::AmtorArq, false},
      {"AM N1CALL", RadioMode::AmtorArq, true},
      {"L", RadioMode::AmtorListen, false},
      {"FEC", RadioMode::AmtorFec, false},
      {"K", RadioMode::Packet, false},
      {"CONV", RadioMode::Packet, false},
  };
  for (const Case& c : cases) {
    Tnc tnc;
    const std::string answer = tnc.Command(c.line);
    EXPECT_EQ(answer.find(':'), std::string::npos) << c.line << ": " << answer;
    EXPECT_FALSE(tnc.model.command_mode()) << c.line;
    EXPECT_EQ(tnc.model.mode(), c.mode) << c.line;
    EXPECT_EQ(tnc.model.keyed(), c.keyed) << c.line;
  }
}

TEST(TncModelCommandTest, PortSwitchCharactersFollowStreamsw) {
  Tnc tnc;
  EXPECT_EQ(tnc.Command("]A"), "]A\r\ncmd:");
  EXPECT_EQ(tnc.model.port(), RadioPort::Hf);
  EXPECT_EQ(tnc.Command("[A"), "[A\r\ncmd:");
  EXPECT_EQ(tnc.model.port(), RadioPort::Vhf);
  tnc.Command("STREAMSW $7C/$7E");
  EXPECT_EQ(tnc.Command("]A"), "]A\r\n?bad\r\ncmd:");
  EXPECT_EQ(tnc.Command("|A"), "|A\r\ncmd:");
  EXPECT_EQ(tnc.model.port(), RadioPort::Hf);
  EXPECT_EQ(tnc.Command("STREAMSW 5D"), "STREAMSW 5D\r\n?bad\r\ncmd:");
}

// What the host sends at start-up, with its Ctrl-C pause, leaves the TNC at
// its command prompt in packet on the VHF port with both echoes off.
TEST(TncModelCommandTest, StartUpSequenceEndsAtThePacketPrompt) {
  Tnc tnc;
  tnc.Command("R");  // left in RTTY by an earlier run
  tnc.Send("BK OFF\rFLOW OFF\rXFLOW OFF\rSTREAMSW $5D/$5B\r");
  tnc.Send(std::string{kCtrlC});
  tnc.Wait(200);
  tnc.Send("XM OFF\rE OFF\rMARK 1200\rSPACE 2200\rSH 170\r[A\r");
  tnc.Wait(60);
  tnc.Out();
  tnc.Send("\r");
  EXPECT_EQ(tnc.Out(), "\r\ncmd:");
  EXPECT_TRUE(tnc.model.command_mode());
  EXPECT_EQ(tnc.model.mode(), RadioMode::Packet);
  EXPECT_EQ(tnc.model.port(), RadioPort::Vhf);
  EXPECT_EQ(tnc.model.Parameter("ECHO"), "OFF");
  EXPECT_EQ(tnc.model.Parameter("XMITECHO"), "OFF");
  EXPECT_EQ(tnc.model.Parameter("MARK"), "1200");
}

TEST(TncModelImmediateTest, TwoCharacterCommandsInAConverseMode) {
  Tnc tnc;
  tnc.Command("R");
  tnc.Send(std::string{kCtrlC, 'T'});
  EXPECT_TRUE(tnc.model.keyed());
  tnc.Send(std::string{kCtrlC, 'R'});
  EXPECT_FALSE(tnc.model.keyed());
  tnc.Send(std::string{kCtrlC, 'I'});
  EXPECT_EQ(tnc.model.Parameter("INVERT"), "ON");
  tnc.Send(std::string{kCtrlC, 'I'});
  EXPECT_EQ(tnc.model.Parameter("INVERT"), "OFF");
  std::vector<std::string> shifts;
  for (int i = 0; i < 4; ++i) {
    tnc.Send(std::string{kCtrlC, 'S'});
    shifts.push_back(tnc.model.Parameter("SHIFT"));
  }
  EXPECT_EQ(shifts, (std::vector<std::string>{"425", "850", "MODEM", "170"}));
  EXPECT_EQ(tnc.Out(), "");  // none of these answers anything
  EXPECT_FALSE(tnc.model.command_mode());
  tnc.Send(std::string{kCtrlC, 'X'});
  EXPECT_EQ(tnc.Out(), "\r\ncmd:");
  EXPECT_TRUE(tnc.model.command_mode());
  // Ctrl-C X also answers with the prompt when the TNC is already in command
  // mode; the other letters are command text there.
  tnc.Send(std::string{kCtrlC, 'X'});
  EXPECT_EQ(tnc.Out(), "\r\ncmd:");
  tnc.Send(std::string{kCtrlC, 'I', '\r'});
  EXPECT_EQ(tnc.Out(), "I\r\ncmd:");
  EXPECT_EQ(tnc.model.Parameter("INVERT"), "OFF");
}

TEST(TncModelImmediateTest, ALoneCtrlCInAnHfModeGoesToCommandModeAfterItsWindow) {
  Tnc tnc;
  tnc.Command("R");
  tnc.Send(std::string{kCtrlC});
  EXPECT_FALSE(tnc.model.command_mode());
  tnc.Wait(99);
  EXPECT_FALSE(tnc.model.command_mode());
  tnc.Wait(1);
  EXPECT_TRUE(tnc.model.command_mode());
  EXPECT_EQ(tnc.Out(), "\r\ncmd:");
  // A late letter is a command letter, not an immediate command.
  tnc.Send(std::string{kCtrlC});
  tnc.Wait(200);
  EXPECT_EQ(tnc.Command("I"), "I\r\ncmd:");
  EXPECT_EQ(tnc.model.Parameter("INVERT"), "OFF");
}

TEST(TncModelImmediateTest, PacketCtrlCGoesToCommandModeAtOnce) {
  Tnc tnc;
  tnc.Command("E OFF");
  tnc.Command("K");
  tnc.Send(std::string{kCtrlC});
  EXPECT_TRUE(tnc.model.command_mode());
  EXPECT_EQ(tnc.Out(), "\r\ncmd:");
  tnc.Wait(200);
  tnc.Send("\r");
  EXPECT_EQ(tnc.Out(), "\r\ncmd:");
}

TEST(TncModelEchoTest, CharactersAreEchoedOnlyWhileKeyedAtTheirOnAirTime) {
  Tnc tnc;
  tnc.Command("XM ON");
  tnc.Command("R");  // RTTY, 45 baud: 166 ms per character
  tnc.Send("abc");
  tnc.Wait(5000);
  EXPECT_EQ(tnc.Out(), "");  // receiving: nothing goes out
  tnc.Send(std::string{kCtrlC, 'T'});
  tnc.Send("a");
  tnc.Wait(165);
  EXPECT_EQ(tnc.Out(), "");
  tnc.Wait(1);
  EXPECT_EQ(tnc.Out(), "A");  // Baudot has capitals only
  tnc.Send("\r");
  tnc.Wait(200);
  EXPECT_EQ(tnc.Out(), "\r");
  tnc.Send(std::string{kCtrlC, 'R'});
  tnc.Send("x");
  tnc.Wait(1000);
  EXPECT_EQ(tnc.Out(), "");
}

TEST(TncModelEchoTest, EchoFollowsTheModeAndTheEchoSettings) {
  struct Case {
    const char* setup[3];
    char sent;
    std::string echo;
  };
  const Case cases[] = {
      {{"XM ON", "A", nullptr}, 'b', "b"},  // ASCII keeps lower case
      {{"XM ON", "CW 20", nullptr}, 'q', "Q"},
      {{"E ON", "XM OFF", "AM N1CALL"}, 'k', "K"},  // AMTOR calling: keyed, local echo
      {{"E OFF", "XM OFF", "A"}, 'b', ""},          // both echoes off
      {{"XM ON", "L", nullptr}, 'b', ""},           // listening cannot transmit
  };
  for (const Case& c : cases) {
    Tnc tnc;
    for (const char* line : c.setup) {
      if (line != nullptr) tnc.Command(line);
    }
    tnc.Send(std::string{kCtrlC, 'T'});
    tnc.Send(std::string(1, c.sent));
    tnc.Wait(2000);
    EXPECT_EQ(tnc.Out(), c.echo) << c.setup[0] << " " << c.setup[1];
  }
}

TEST(TncModelCwTest, SpeedReportAfterCtrlCRInCw) {
  Tnc tnc(WithTraffic("[CW 25] CQ DE N2CALL"));
  tnc.Command("CW 18");
  tnc.Send(std::string{kCtrlC, 'R'});
  const std::string report = tnc.Out();
  ASSERT_EQ(report, "-WPM18-");
  // The form the host reads: "-", three characters, two digits, "-".
  EXPECT_EQ(report[0], '-');
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(report[4])));
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(report[5])));
  EXPECT_EQ(report[6], '-');
  // Hearing the 25 WPM station changes the report; keyed or not, R answers.
  tnc.Wait(2000 + 400 * 3);  // start gap and "CQ "
  EXPECT_EQ(tnc.Out(), "CQ ");
  tnc.Send(std::string{kCtrlC, 'R'});
  EXPECT_EQ(tnc.Out(), "-WPM25-");
  tnc.Send(std::string{kCtrlC, 'T'});
  tnc.Wait(10);
  tnc.Send(std::string{kCtrlC, 'R'});
  EXPECT_EQ(tnc.Out(), "-WPM25-");
  // Other modes report nothing.
  tnc.CtrlCX();
  tnc.Command("R");
  tnc.Send(std::string{kCtrlC, 'R'});
  EXPECT_EQ(tnc.Out(), "");
}

// After each blank it shows in CW the host asks for the speed; the next
// word waits for that exchange so none of it is lost in the report window.
TEST(TncModelCwTest, TrafficWaitsForTheSpeedReportAfterABlank) {
  TncOptions options = WithTraffic("[CW] AB CD EF", 100);
  options.loop_traffic = false;
  Tnc tnc(std::move(options));
  tnc.Command("CW 18");
  tnc.Wait(100);
  EXPECT_EQ(tnc.Out(), "AB ");
  tnc.Wait(900);
  EXPECT_EQ(tnc.Out(), "");
  tnc.Send(std::string{kCtrlC, 'R'});
  tnc.Wait(30);
  EXPECT_EQ(tnc.Out(), "-WPM18-CD ");
  // A host that does not ask gets the rest after a second.
  tnc.Wait(950);
  EXPECT_EQ(tnc.Out(), "");
  tnc.Wait(100);
  EXPECT_EQ(tnc.Out(), "EF ");
}

TEST(TncModelAmtorTest, PlusQuestionFromTheHostHandsTheLinkOver) {
  Tnc tnc;
  tnc.Command("XM ON");
  tnc.Command("AM");
  tnc.Send(std::string{kCtrlC, 'T'});
  tnc.Send("+");
  tnc.Wait(150);
  tnc.Send("X");
  tnc.Wait(150);
  tnc.Send("?");
  tnc.Wait(150);
  EXPECT_TRUE(tnc.model.keyed());  // "+" and "?" apart are no over
  tnc.Send("+");
  tnc.Wait(150);
  tnc.Send("?");
  tnc.Wait(149);
  EXPECT_TRUE(tnc.model.keyed());
  tnc.Wait(1);
  EXPECT_FALSE(tnc.model.keyed());
  EXPECT_EQ(tnc.Out(), "+X?+?");
}

TEST(TncModelAmtorTest, TrafficEndingInPlusQuestionWaitsForTheHostsOver) {
  TncOptions options = WithTraffic("[AMTOR] HI BK +?\n[AMTOR] NEXT\n", 10);
  options.loop_traffic = false;
  Tnc tnc(std::move(options));
  tnc.Command("XM ON");
  tnc.Command("AM");
  tnc.Wait(1000);
  EXPECT_EQ(tnc.Out(), "HI BK +?");  // no line end after the over
  tnc.Wait(2000);
  EXPECT_EQ(tnc.Out(), "");
  tnc.Send(std::string{kCtrlC, 'T'});
  tnc.Send("OK +?");
  tnc.Wait(75);  // five characters at 15 ms
  EXPECT_FALSE(tnc.model.keyed());
  EXPECT_EQ(tnc.Out(), "OK +?");
  tnc.Send(std::string{kCtrlC, 'R'});  // the host's own turn to receive changes nothing
  tnc.Wait(1000);
  EXPECT_EQ(tnc.Out(), "NEXT\r\n");
}

TEST(TncModelTrafficTest, HeardOnlyWhileReceivingInTheModeInForce) {
  Tnc tnc(WithTraffic("[RTTY] ABCDEFGHIJ\n[ASCII] ascii\n", 10));
  tnc.Command("R");
  tnc.Wait(230);  // after the start gap of 200 ms, 16 ms a character
  EXPECT_EQ(tnc.Out(), "ABC");
  tnc.Send(std::string{kCtrlC, 'T'});
  tnc.Wait(1000);
  EXPECT_EQ(tnc.Out(), "");  // nothing heard while transmitting
  tnc.Send(std::string{kCtrlC, 'R'});
  tnc.Wait(150 + 16 * 8 + 2);
  EXPECT_EQ(tnc.Out(), "DEFGHIJ\r\n");
  tnc.CtrlCX();
  tnc.Wait(5000);
  EXPECT_EQ(tnc.Out(), "");  // nor in command mode
  tnc.Command("A");
  tnc.Wait(1000);
  EXPECT_EQ(tnc.Out(), "ascii\r\n");
}

TEST(TncModelTrafficTest, MonitoredPacketsWaitForAQuietCommandLine) {
  TncOptions options = WithTraffic("[MON] N2CALL>CQ: one\n", 10);
  options.loop_traffic = false;
  Tnc tnc(std::move(options));
  tnc.Command("E OFF");
  tnc.Send("MAR");
  tnc.Wait(5000);
  EXPECT_EQ(tnc.Out(), "");  // a line is being typed
  tnc.Send("K\r");
  EXPECT_EQ(tnc.Out(), "\r\nMARK 2125\r\ncmd:");
  tnc.Wait(999);
  EXPECT_EQ(tnc.Out(), "");
  tnc.Wait(1);
  EXPECT_EQ(tnc.Out(), "N2CALL>CQ: one\r\n");
  tnc.Wait(60000);
  EXPECT_EQ(tnc.Out(), "");  // --once: no repeat
}

TEST(TncModelPacketTest, ConnectConverseAndDisconnect) {
  Tnc tnc(WithTraffic("[PACKET] Welcome\n[PACKET] BBS >\n", 10));
  tnc.Command("E OFF");
  EXPECT_EQ(tnc.Command("C n0bbs via n1call-1,n2call"), "\r\n");
  EXPECT_EQ(tnc.model.link(), LinkState::Connecting);
  tnc.Wait(100);
  EXPECT_EQ(tnc.Out(), "*** CONNECTED to N0BBS VIA N1CALL-1,N2CALL\r\n");
  EXPECT_FALSE(tnc.model.command_mode());
  tnc.Wait(1000);
  EXPECT_EQ(tnc.Out(), "Welcome\r\nBBS >\r\n");
  EXPECT_EQ(tnc.Command("C N0BBS"), "");  // converse: text for the other station
  tnc.Send(std::string{kCtrlC});
  tnc.Wait(200);
  EXPECT_EQ(tnc.Out(), "\r\ncmd:");
  EXPECT_EQ(tnc.Command("C N0BBS"), "\r\nAlready connected\r\ncmd:");
  tnc.Send(std::string{kCtrlC});
  tnc.Wait(200);
  EXPECT_EQ(tnc.Command("D"), "\r\n*** DISCONNECTED\r\ncmd:");
  EXPECT_EQ(tnc.model.link(), LinkState::Disconnected);
  // A new connection hears the greeting again; "B" makes the station hang up.
  tnc.Command("CONNECT N0BBS");
  tnc.Wait(1000);
  EXPECT_EQ(tnc.Out(), "*** CONNECTED to N0BBS\r\nWelcome\r\nBBS >\r\n");
  EXPECT_EQ(tnc.Command("B"), "\r\n*** DISCONNECTED\r\ncmd:");
  EXPECT_TRUE(tnc.model.command_mode());
}

TEST(TncModelPacketTest, BackspaceIsAnsweredWithOneByte) {
  for (const char* echo : {"E OFF", "E ON"}) {
    Tnc tnc;
    tnc.Command(echo);
    tnc.Command("K");
    tnc.Send("ab");
    tnc.Out();
    tnc.Send("\b");
    EXPECT_EQ(tnc.Out(), "\b") << echo;
    tnc.Send(std::string{kCtrlC});
    tnc.Wait(200);
    tnc.Out();
    tnc.Send("\b");  // in command mode too, even with nothing to erase
    EXPECT_EQ(tnc.Out(), "\b") << echo;
  }
}

TEST(TncModelAbaudTest, FactoryFreshTncAnswersTheBaudRateDialogue) {
  TncOptions options;
  options.abaud = true;
  Tnc tnc(std::move(options));
  EXPECT_TRUE(tnc.model.awaiting_autobaud());
  tnc.Send("BK OFF\r");  // at the wrong speed nothing is understood
  tnc.Wait(999);
  EXPECT_EQ(tnc.Out(), "");
  tnc.Wait(1);
  const std::string text = tnc.Out();
  EXPECT_EQ(text, TncModel::kAutobaudText);
  const size_t pres = text.find("PRES");
  ASSERT_NE(pres, std::string::npos);
  EXPECT_NE(text.find("RATE", pres), std::string::npos);
  EXPECT_EQ(text.find(':'), std::string::npos);

  tnc.Send("*");
  EXPECT_FALSE(tnc.model.awaiting_autobaud());
  EXPECT_EQ(tnc.Out(), std::string(TncModel::kSignOn) + "cmd:");
  EXPECT_EQ(tnc.Command("ABAUD 9600"), "ABAUD 9600\r\nABAUD was 0\r\ncmd:");
  tnc.Command("XFLOW OFF");
  // Without PERM a power cycle forgets the rate.
  tnc.model.PowerCycle(tnc.now);
  EXPECT_EQ(tnc.Out(), TncModel::kAutobaudText);
  tnc.Send("*");
  tnc.Command("ABAUD 9600");
  EXPECT_EQ(tnc.Command("PERM"), "PERM\r\ncmd:");
  tnc.model.PowerCycle(tnc.now);
  EXPECT_FALSE(tnc.model.awaiting_autobaud());
  EXPECT_EQ(tnc.Out(), std::string(TncModel::kSignOn) + "cmd:");
  EXPECT_EQ(tnc.Command("ABAUD 1234"), "ABAUD 1234\r\n?bad\r\ncmd:");
}

TEST(TncModelTest, NothingIsSentToAClosedPort) {
  Tnc tnc(WithTraffic("[MON] N2CALL>CQ: one\n", 10));
  tnc.model.HostClosed(tnc.now);
  tnc.Send("MARK\r");
  tnc.Wait(10000);
  tnc.model.PowerCycle(tnc.now);
  EXPECT_EQ(tnc.Out(), "");
}

// Whatever the host sends, the model never schedules an event in the past
// (the poll loop would spin) and keeps answering command lines.
TEST(TncModelTest, RandomInputNeverStallsTheClock) {
  std::mt19937 rng(42);
  Tnc tnc(WithTraffic("[RTTY] CQ\n[CW] CQ DE\n[AMTOR] BK +?\n[MON] A>B: x\n[PACKET] hi\n", 7));
  const std::string alphabet = std::string("\x03\b\r\nTRISXCDKLAM +?01 ") + "FECW";
  for (int i = 0; i < 20000; ++i) {
    tnc.Send(std::string(1, alphabet[rng() % alphabet.size()]));
    tnc.Wait(rng() % 300);
  }
  tnc.Send(std::string{kCtrlC});
  tnc.Wait(200);
  tnc.Send(std::string{kCtrlC, 'X'});
  tnc.Wait(10);
  const std::string out = tnc.Out();
  EXPECT_EQ(out.substr(out.size() - 4), "cmd:");
}

}  // namespace
}  // namespace zol::tncsim
