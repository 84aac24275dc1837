// The key monkey: seeded random keys through every tool the operator reaches
// from the terminal (logbook viewer, radiogram viewer, call list, country
// list, configuration editor, the file-name prompts), over station files
// that are empty (every record packed away), hold one record, hold only
// records marked for deletion, or hold a normal log. A run passes only if the
// kit never halts ZOL, the tool can always be left (no hang), the viewers
// give the terminal screen back, the frames on the screen stay whole while
// a tool waits for a key, and afterwards every station file reads
// back sound: its header and size, every record, and both logbook indexes
// with every invariant of the index format and one entry per record.
//
// The seeds are fixed, so every run types the same keys. Scale a longer run
// with ZOL_MONKEY_SEEDS (seeds per case, default 4), ZOL_MONKEY_KEYS (keys
// per seed, default 500; each key is a second of the fake clock, which
// stops a run after a fake day, so at most some 80,000) and
// ZOL_MONKEY_FIRST_SEED (default 1), for example
//   ZOL_MONKEY_SEEDS=200 ZOL_MONKEY_KEYS=5000 ctest --test-dir build -R Monkey
// A fault names its tool, files and seed; that seed joins the fixed cases.
//
// Nothing typed at random may reach a file outside the test's folder: the
// alphabets hold no key that opens the file picker or types a path
// (ForbiddenKey), and the kit's files go through a layer that refuses any
// other folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/colours.h"
#include "config/config_file.h"
#include "config/image_file.h"
#include "databases/country_list.h"
#include "databases/database_screen.h"
#include "databases/log_record.h"
#include "databases/radiogram_record.h"
#include "databases/station_databases.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_serial_port.h"
#include "fakes/null_display.h"
#include "fakes/real_files.h"
#include "fakes/temp_folder.h"
#include "fakes/throwing_halt.h"
#include "monkey/monkey_keyboard.h"
#include "platform/console.h"
#include "platform/dbase/dbf_format.h"
#include "platform/dbase/workspace.h"
#include "platform/display.h"
#include "platform/file_system.h"
#include "platform/key_input.h"
#include "platform/screen.h"
#include "terminal/core/zol.h"
#include "terminal/session/tool_hooks.h"
#include "terminal/tools/file_name_prompt.h"
#include "terminal/tools/write_config_file.h"

namespace zol::terminal {
namespace {

namespace fs = std::filesystem;
namespace scan = platform::scan;
using testing::Byte;
using testing::Ext;
using testing::KeyAlphabet;
using testing::MonkeyKey;

enum class Tool { Logbook, Radiograms, CallList, Countries, ConfigEditor, FilePrompts };
enum class Files { Empty, OneRecord, AllDeleted, Normal };

const char* Name(Tool t) {
  switch (t) {
    case Tool::Logbook:
      return "logbook viewer";
    case Tool::Radiograms:
      return "radiogram viewer";
    case Tool::CallList:
      return "call list";
    case Tool::Countries:
      return "country list";
    case Tool::ConfigEditor:
      return "configuration editor";
    case Tool::FilePrompts:
      return "file prompts";
  }
  return "?";
}

const char* Name(Files f) {
  switch (f) {
    case Files::Empty:
      return "empty";
    case Files::OneRecord:
      return "one record";
    case Files::AllDeleted:
      return "all deleted";
    case Files::Normal:
      return "normal";
  }
  return "?";
}

int EnvNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return std::max(1, std::atoi(text));
}

// ------------------------------------------------------------ the keys

std::vector<MonkeyKey> Ctrls(std::initializer_list<uint8_t> bytes) {
  std::vector<MonkeyKey> keys;
  for (uint8_t b : bytes) keys.push_back(Byte(b));
  return keys;
}

std::vector<MonkeyKey> Exts(std::initializer_list<uint8_t> scans) {
  std::vector<MonkeyKey> keys;
  for (uint8_t s : scans) keys.push_back(Ext(s));
  return keys;
}

// What every tool gets besides its own commands: typing, the editing keys
// of the forms, the moving keys of lists and tables, function keys. Never
// "?", "/" or "\\" (ForbiddenKey): the tools write the files named in their
// prompts, and no random name may lead out of the test's folder.
KeyAlphabet CommonKeys() {
  KeyAlphabet a;
  std::string text = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,-+:*()#";
  text += "\x84\x8E\xE1";  // code-page-437 letters from a non-ASCII keyboard
  a.AddText(20, text);
  a.AddText(12, "0123456789");
  a.Add(6, Ctrls({13}));
  a.Add(3, Ctrls({27}));
  a.Add(6, Ctrls({8,  9,  127, 3, 4, 5, 7,  17, 18, 19, 20, 21, 22,
                  23, 24, 25,  1, 2, 6, 11, 12, 14, 15, 16, 26}));
  a.Add(10, Exts({scan::kUp, scan::kDown, scan::kLeft, scan::kRight, scan::kPgUp, scan::kPgDn,
                  scan::kHome, scan::kEnd, scan::kIns, scan::kDel, scan::kShiftTab}));
  a.Add(4, Exts({scan::kF1, scan::kF2, scan::kF3, scan::kF4, scan::kF5, scan::kF6, scan::kF7,
                 scan::kF8, scan::kF9, scan::kF10, scan::kShiftF5, scan::kAltF5, scan::kAltN,
                 scan::kAltL, scan::kAltX, scan::kCtrlPgDn}));
  return a;
}

// The tool's command letters, both cases, often; its way out seldom, so a
// visit goes deep before it ends.
KeyAlphabet ToolKeys(Tool tool) {
  KeyAlphabet a = CommonKeys();
  switch (tool) {
    case Tool::Logbook:
      a.AddText(40, "NPTOGFEADHBCInptogfeadhbci");
      a.AddText(1, "Qq");
      break;
    case Tool::Radiograms:
      a.AddText(40, "NPTOGSEADHBCWnptogseadhbcw");
      a.AddText(1, "Qq");
      break;
    case Tool::CallList:
      a.Add(30, Exts({scan::kF2, scan::kF3, scan::kF4, scan::kF5, scan::kF6, scan::kF7}));
      a.Add(10, Ctrls({21}));
      a.Add(10, Exts({scan::kUp, scan::kDown, scan::kPgDn, scan::kEnd}));
      a.AddText(6, "GOTO 3\rTOPBOTTOMCOUNTLOCATE FOR NAME = ");
      break;
    case Tool::Countries:
      a.Add(20, Exts({scan::kUp, scan::kDown, scan::kPgUp, scan::kPgDn, scan::kHome, scan::kEnd}));
      break;
    case Tool::ConfigEditor:
      a.AddText(30, "ABCDEFGHIJKLMNOPQRSTabcdefghijklmnopqrst");
      a.AddText(10, "-+0123456789\r");
      a.AddText(2, "YyNn");
      break;
    case Tool::FilePrompts:
      a.AddText(6, "ZOL.CFGMSG.TXT");
      break;
  }
  return a;
}

// A polite operator leaving the tool from wherever it stands: Esc out of a
// form, a pick list or a table, "n" to the Pack question, a number that
// every prompt of the configuration editor takes, then the quit key.
std::vector<MonkeyKey> WayOut(Tool tool) {
  switch (tool) {
    case Tool::Logbook:
    case Tool::Radiograms:
      return {Byte(27), Byte('n'), Byte('Q')};
    case Tool::CallList:
    case Tool::Countries:
    case Tool::FilePrompts:
      return {Byte(27), Byte('n')};
    case Tool::ConfigEditor:
      return {Byte(27),  Byte('5'),  Byte('\r'), Byte(27), Byte('2'),
              Byte('4'), Byte('\r'), Byte(27),   Byte('n')};
  }
  return {};
}

constexpr int kWayOutBudget = 300;

// ------------------------------------------------------------ the sandbox

// True when `path` names something inside `folder` (both made absolute and
// free of "..", symbolic links followed).
bool InsideFolder(const fs::path& folder, const fs::path& path) {
  std::error_code ec;
  const fs::path full = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return false;
  const fs::path root = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  const auto [r, f] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
  return r == root.end();
}

// The kit's file layer for the monkey: the real files, but only inside the
// test's folder. Anything else is refused as a denied access and noted; the
// run then fails with it.
class SandboxFileSystem final : public platform::FileSystem {
 public:
  explicit SandboxFileSystem(fs::path folder) : folder_(std::move(folder)) {}

  platform::Result<std::unique_ptr<platform::File>> Open(const fs::path& path,
                                                         platform::OpenMode mode) override {
    if (!Allowed(path)) return platform::Status::Errno(EACCES);
    return real_.Open(path, mode);
  }
  platform::Result<platform::TemporaryFile> CreateTemporary(const fs::path& target) override {
    if (!Allowed(target)) return platform::Status::Errno(EACCES);
    return real_.CreateTemporary(target);
  }
  platform::Status Rename(const fs::path& from, const fs::path& to) override {
    if (!Allowed(from) || !Allowed(to)) return platform::Status::Errno(EACCES);
    return real_.Rename(from, to);
  }
  platform::Status Remove(const fs::path& path) override {
    if (!Allowed(path)) return platform::Status::Errno(EACCES);
    return real_.Remove(path);
  }
  platform::FileKind Kind(const fs::path& path) override { return real_.Kind(path); }
  platform::Result<std::vector<std::string>> List(const fs::path& folder) override {
    return real_.List(folder);
  }
  platform::Status SyncFolder(const fs::path& folder) override {
    if (!Allowed(folder.empty() ? fs::path(".") : folder)) {
      return platform::Status::Errno(EACCES);
    }
    return real_.SyncFolder(folder);
  }
  fs::path WriteTarget(const fs::path& path) override { return real_.WriteTarget(path); }

  // The paths refused so far.
  const std::vector<std::string>& Refused() const { return refused_; }

 private:
  bool Allowed(const fs::path& path) {
    if (InsideFolder(folder_, path)) return true;
    refused_.push_back(path.string());
    return false;
  }

  fs::path folder_;
  platform::PosixFileSystem real_;
  std::vector<std::string> refused_;
};

// Empties the test's folder for the next seed. It must be the current
// folder and a fresh one of the temporary folder's own: anything else
// stops the test program before a single file is removed.
void EmptyTestFolder(const fs::path& folder) {
  std::error_code ec;
  const fs::path here = fs::canonical(fs::current_path(), ec);
  const fs::path mine = fs::canonical(folder, ec);
  const fs::path temp = fs::canonical(fs::temp_directory_path(), ec);
  if (ec || here != mine || mine.parent_path() != temp ||
      mine.filename().string().rfind("zol_", 0) != 0) {
    std::fprintf(stderr, "monkey: %s is not the test's own temporary folder; nothing removed\n",
                 here.c_str());
    std::abort();
  }
  for (const auto& entry : fs::directory_iterator(mine)) fs::remove_all(entry.path());
}

// ------------------------------------------------------------ the station

std::string Pad(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

// A ZOL over fakes with its station files in the current folder, opened as
// the start-up opens them.
struct Station {
  explicit Station(const fs::path& folder) : files(folder) { SetUp(); }

  testing::FakeClock clock;
  testing::MonkeyKeyboard keys;
  testing::NullDisplay display;
  platform::TextScreen screen;
  platform::Console console{screen, display, keys, clock};
  testing::FakeSerialPort serial;
  SandboxFileSystem files;
  testing::ThrowingHalt halt;
  dbase::Workspace ws{files, clock, halt};
  Zol z{console, serial, files, ws};

  void SetUp() {
    serial.is_open = true;
    z.ts.Mode = OperatingMode::Packet;
    z.ts.Tr = TrState::Duplex;
    z.ts.Port = PacketPort::Vhf;
    z.ts.CwXmtSpeedText = std::to_string(z.cfg.CwXmtWpm);
    z.ts.LastShownTime = "     ";
    z.ts.ReceiveCursor = {1, z.cfg.RcvStartLine};
    z.message_file = z.cfg.InitialMsgFile;
    z.scrollback.Create();
    ws.SetSyncWrites(false);
  }

  void OpenDatabases() {
    z.kit.SetEscapeEndsRead(true);
    databases::SetDatabaseColours(z.kit);
    ASSERT_TRUE(databases::OpenStationDatabases(ws, z.station, z.cfg.LogPathFile, screen));
    ASSERT_TRUE(
        databases::OpenRadiogramFile(ws, z.radiograms, z.cfg.NtsDatabaseFile, screen, z.kit));
  }

  void Fill(Files files_kind) {
    const int count = files_kind == Files::OneRecord ? 1 : files_kind == Files::Normal ? 25 : 4;
    const auto deleted = [&](int i) {
      return files_kind == Files::Empty || files_kind == Files::AllDeleted ||
             (files_kind == Files::Normal && i % 4 == 3);
    };
    static const char* kCalls[] = {"W1AW",   "K2XYZ",  "dl1abc", "G3ABC",
                                   "JA1XYZ", "VE3ABC", "",       "W1AW"};
    // Logbook: the first (blank) record is written over, the rest appended.
    ASSERT_TRUE(ws.Select(databases::kLogbookArea));
    databases::LogRecord& log = z.station.log;
    for (int i = 0; i < count; ++i) {
      if (i > 0) {
        ASSERT_TRUE(ws.ClearRecord());
      }
      log.CALLSIGN = Pad(kCalls[i % 8], 9);
      log.NAME = Pad("Op " + std::to_string(i + 1), 10);
      log.DATE = i % 5 == 4 ? "  /  /  "
                            : "0" + std::to_string(1 + i % 9) + "/1" + std::to_string(i % 10) +
                                  "/2" + std::to_string(i % 7);
      log.TIME = i % 6 == 5 ? "     " : "1" + std::to_string(i % 10) + ":0" + std::to_string(i % 6);
      log.FREQ = 14.07 + i;
      log.POWER = 5 * i;
      log.MODE = Pad(i % 2 ? "CW" : "SSB", 3);
      log.RST_OUT = Pad("599", 3);
      log.RST_IN = Pad("57", 3);
      log.COMMENT = Pad("contact " + std::to_string(i + 1), 30);
      log.QSL_SENT = i % 3 ? "  /  /  " : "12/31/99";
      log.QSL_RCVD = "  /  /  ";
      ASSERT_TRUE(i == 0 ? ws.Replace() : ws.Append());
      if (deleted(i)) {
        ASSERT_TRUE(ws.DeleteRec());
      }
    }
    // Call list.
    ASSERT_TRUE(ws.Select(databases::kCallListArea));
    databases::CallListRecord& calls = z.station.calls;
    for (int i = 0; i < count; ++i) {
      if (i > 0) {
        ASSERT_TRUE(ws.ClearRecord());
      }
      calls.NAME = Pad(kCalls[i % 8], 10);
      calls.ROUTING = Pad(std::string(kCalls[i % 8]) + " V W1XX-2", 30);
      calls.COMMENT = Pad("node " + std::to_string(i), 30);
      ASSERT_TRUE(i == 0 ? ws.Replace() : ws.Append());
      if (deleted(i)) {
        ASSERT_TRUE(ws.DeleteRec());
      }
    }
    // Radiograms.
    ASSERT_TRUE(ws.Select(databases::kRadiogramArea));
    databases::RadiogramRecord& r = z.radiograms.rec;
    for (int i = 0; i < count; ++i) {
      if (i > 0) {
        ASSERT_TRUE(ws.ClearRecord());
      }
      r.MSG_NBR = Pad(std::to_string(i % 7 + 1), 4);
      r.PRECEDENCE = i % 2 ? "P" : "R";
      r.HANDLING = i % 3 ? " " : "C";
      r.STATION = Pad("W1AW", 10);
      r.ADDRESSEE = Pad("To " + std::to_string(i), 25);
      r.TEXT_1 = Pad("QSL 73 line " + std::to_string(i), 65);
      r.SIGN = Pad("From " + std::to_string(i), 25);
      ASSERT_TRUE(i == 0 ? ws.Replace() : ws.Append());
      if (deleted(i)) {
        ASSERT_TRUE(ws.DeleteRec());
      }
    }
    if (files_kind != Files::Empty) return;
    // Every record packed away, as the tools' Pack leaves the files.
    ASSERT_TRUE(ws.Select(databases::kLogbookArea));
    ASSERT_TRUE(ws.Pack());
    ASSERT_TRUE(databases::BuildLogIndexes(ws, z.station, screen));
    ASSERT_TRUE(databases::OpenLogIndexes(ws, z.station));
    for (int area : {databases::kCallListArea, databases::kRadiogramArea}) {
      ASSERT_TRUE(ws.Select(area));
      ASSERT_TRUE(ws.Pack());
    }
  }
};

// The country lists: none, one line, and a long one with blank lines, long
// lines and entries that start alike.
void WriteCountryList(Files kind) {
  if (kind == Files::Empty || kind == Files::AllDeleted) return;
  if (kind == Files::OneRecord) {
    zol::testing::PutFile(std::string(databases::kCountryListFile), "Andorra\r\n");
    return;
  }
  std::ostringstream out;
  for (int i = 0; i < 120; ++i) {
    out << (i % 9 == 0 ? "  " : "") << static_cast<char>('A' + i % 26) << "land number " << i
        << (i % 17 == 0 ? " with a name far longer than thirty-six characters" : "") << "\r\n";
    if (i % 40 == 0) out << "\r\n";
  }
  zol::testing::PutFile(std::string(databases::kCountryListFile), out.str());
}

// ------------------------------------------------------------ the checks

std::vector<uint8_t> ReadBytes(const fs::path& p) {
  const std::string text = zol::testing::FileText(p).value_or("");
  return {text.begin(), text.end()};
}

// The data file's header and size as the kit's reader sees them.
void ExpectDbfSound(const std::string& name, const std::string& context) {
  const std::vector<uint8_t> bytes = ReadBytes(name);
  std::string why;
  const std::optional<dbase::DbfLayout> layout =
      dbase::DecodeDbfLayout(bytes.data(), bytes.size(), &why);
  ASSERT_TRUE(layout.has_value()) << context << ": " << name << ": " << why;
  const int64_t records_end =
      static_cast<int64_t>(layout->header.header_length) +
      static_cast<int64_t>(layout->header.record_count) * layout->header.record_length;
  const auto size = static_cast<int64_t>(bytes.size());
  EXPECT_TRUE(size == records_end || size == records_end + 1)
      << context << ": " << name << " holds " << size << " bytes for "
      << layout->header.record_count << " records ending at " << records_end;
}

// Every record read, and the open indexes checked against the records.
void ExpectAreaSound(dbase::Workspace& ws, const std::string& name, const std::string& context,
                     const std::vector<std::pair<std::string, dbase::KeyMaker>>& indexes) {
  ExpectDbfSound(name, context);
  const int32_t count = ws.RecCount();
  std::vector<std::vector<dbase::IndexEntry>> expected(indexes.size());
  for (int32_t n = 1; n <= count; ++n) {
    ASSERT_TRUE(ws.GO(n)) << context << ": " << name << " record " << n << ": "
                          << ws.LastError().detail;
    for (size_t i = 0; i < indexes.size(); ++i) expected[i].push_back({indexes[i].second(), n});
  }
  for (size_t i = 0; i < indexes.size(); ++i) {
    const int order = static_cast<int>(i) + 1;
    ASSERT_TRUE(ws.SET_INDEX_TO(order, indexes[i].first, indexes[i].second))
        << context << ": " << indexes[i].first << ": " << ws.LastError().detail;
    dbase::IndexFile* index = ws.IndexOf(order);
    ASSERT_NE(index, nullptr);
    std::string why;
    EXPECT_TRUE(index->CheckInvariants(count, &why))
        << context << ": " << indexes[i].first << ": " << why;
    std::vector<dbase::IndexEntry> got = index->Entries();
    const auto by_key = [](const dbase::IndexEntry& a, const dbase::IndexEntry& b) {
      return a.key != b.key ? a.key < b.key : a.record < b.record;
    };
    std::sort(got.begin(), got.end(), by_key);
    std::sort(expected[i].begin(), expected[i].end(), by_key);
    ASSERT_EQ(got.size(), expected[i].size()) << context << ": " << indexes[i].first;
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].key, expected[i][k].key) << context << ": " << indexes[i].first;
      EXPECT_EQ(got[k].record, expected[i][k].record) << context << ": " << indexes[i].first;
    }
  }
}

// After the tools: the files closed as at the end of ZOL, then opened again
// in a workspace of their own that reports instead of halting.
void ExpectStationFilesSound(Station& st, const std::string& context) {
  st.ws.CloseAll();
  SandboxFileSystem files(fs::current_path());
  testing::ThrowingHalt halt;
  dbase::Workspace ws(files, st.clock, halt);
  ws.SetHaltOnError(false);
  ws.SetSyncWrites(false);
  databases::StationDatabases db;
  db.log_base = st.z.station.log_base;
  ASSERT_TRUE(ws.Select(databases::kLogbookArea));
  const std::string log_name = db.log_base + ".DBF";
  ASSERT_TRUE(ws.USE(log_name, databases::LogRecordVar(db.log))) << ws.LastError().detail;
  ExpectAreaSound(ws, log_name, context,
                  {{db.log_base + ".DTM", databases::DateTimeKeyMaker(db)},
                   {db.log_base + ".CLL", databases::CallsignKeyMaker(db)}});
  ASSERT_TRUE(ws.Select(databases::kCallListArea));
  ASSERT_TRUE(ws.USE(databases::kCallListFile, databases::CallListRecordVar(db.calls)));
  ExpectAreaSound(ws, std::string(databases::kCallListFile), context, {});
  ASSERT_TRUE(ws.Select(databases::kRadiogramArea));
  databases::RadiogramRecord rec;
  const std::string nts = databases::RadiogramFileName(st.z.cfg.NtsDatabaseFile);
  ASSERT_TRUE(ws.USE(nts, databases::RadiogramRecordVar(rec))) << ws.LastError().detail;
  ExpectAreaSound(ws, nts, context, {});
}

// What the screen must show whenever the tool waits for a key: the frames
// of its windows whole (nothing written over a corner or a border), the
// dates and names on them not cut off, nothing left behind on a cleared
// prompt row. Empty when all is well.
std::string Cell(const platform::TextScreen& s, int col, int row) {
  return std::string(1, static_cast<char>(s.CharAt(platform::CellIndex(col, row))));
}

std::string ExpectCells(const platform::TextScreen& s, int row, int col, std::string_view want,
                        const char* what) {
  for (size_t i = 0; i < want.size(); ++i) {
    const int c = col + static_cast<int>(i);
    if (s.CharAt(platform::CellIndex(c, row)) != static_cast<uint8_t>(want[i])) {
      return std::string(what) + ": column " + std::to_string(c) + " of row " +
             std::to_string(row) + " shows \"" + Cell(s, c, row) + "\"; the row reads \"" +
             s.RowText(row) + "\"";
    }
  }
  return {};
}

std::string CheckScreen(Station& st, Tool tool) {
  const platform::TextScreen& s = st.screen;
  const auto text_at = [&](int row, int col, size_t n) {
    return s.RowText(row).substr(static_cast<size_t>(col - 1), n);
  };
  std::string fault;
  const auto expect = [&](int row, int col, std::string_view want, const char* what) {
    if (fault.empty()) fault = ExpectCells(s, row, col, want, what);
  };
  switch (tool) {
    case Tool::Logbook:
      if (text_at(24, 2, 15) != "Next  Prev  Top") break;  // the panel is up
      expect(15, 1, "\xC9", "panel corner");
      expect(15, 80, "\xBB", "panel corner");
      expect(16, 1, "\xBA", "panel side");
      expect(16, 80, "\xBA", "panel side");
      expect(25, 1, "\xC8", "panel corner");
      expect(25, 80, "\xBC", "panel corner");
      break;
    case Tool::Radiograms: {
      if (text_at(23, 3, 11) != "N)ext P)rev") break;  // the form waits for a command
      expect(2, 6, "\xC9", "form corner");
      expect(2, 74, "\xBB", "form corner");
      expect(22, 6, "\xC8", "form corner");
      expect(22, 74, "\xBC", "form corner");
      // The position line ends with the file's date of last update.
      const std::string date = "\xB9" + st.ws.LastUpdateText() + "\xCC";
      if (fault.empty() && s.RowText(2).find(date) == std::string::npos) {
        fault = "the form's title lost its date: " + s.RowText(2);
      }
      break;
    }
    case Tool::ConfigEditor: {
      // The menu waits for a letter, the cursor after its prompt.
      if (text_at(21, 5, 34) != "<ESC> done ... Select Parameter..." || s.CursorCol() != 39 ||
          s.CursorRow() != 21) {
        break;
      }
      // The prompt row is the form's again, but for the prompt.
      const platform::ScreenImage& form = st.z.images.ConfigForm;
      std::string want;
      for (int col = 76; col <= 80; ++col) {
        want.push_back(static_cast<char>(form[2 * platform::CellIndex(col, 21)]));
      }
      expect(21, 39, std::string(37, ' '), "the cleared prompt row");
      expect(21, 76, want, "the form beside the prompt row");
      break;
    }
    case Tool::CallList:
      expect(1, 1, "\xC9", "table corner");
      expect(1, 80, "\xBB", "table corner");
      expect(15, 1, "\xC8", "table corner");
      expect(15, 80, "\xBC", "table corner");
      break;
    case Tool::Countries:
      expect(2, 21, "\xC9", "list corner");
      expect(2, 58, "\xBB", "list corner");
      expect(22, 21, "\xC8", "list corner");
      expect(22, 58, "\xBC", "list corner");
      break;
    case Tool::FilePrompts:
      break;
  }
  return fault;
}

// ------------------------------------------------------------ the runs

struct RunResult {
  bool ok = true;
  std::string fault;
};

// Starts the tool once and checks what it promises on its way back.
void RunToolOnce(Station& st, Tool tool, int visit, const std::string& context) {
  Zol& z = st.z;
  platform::ScreenImage before;
  z.screen.Save(before);
  const bool gives_screen_back = tool != Tool::ConfigEditor && tool != Tool::FilePrompts;
  switch (tool) {
    case Tool::Logbook:
      OpenLogbook(z);
      break;
    case Tool::Radiograms:
      OpenRadiogramViewer(z);
      break;
    case Tool::CallList:
      OpenCallList(z);
      break;
    case Tool::Countries:
      OpenCountryList(z);
      break;
    case Tool::ConfigEditor:
      OpenConfigEditor(z);
      break;
    case Tool::FilePrompts: {
      // The terminal's prompt on the rows it is given (a hand-edited row off
      // the screen among them), and the configuration's.
      static const int kRows[] = {24, 17, 99, 0, 1, 25};
      const int row = kRows[visit % 6];
      if (visit % 2 == 0) {
        const FileNameAnswer a = FileNamePrompt(z, 20, row, "Text File (or ?) ", "MESSAGE.");
        EXPECT_LE(a.Name.size(), forms::kFileNameField) << context;
      } else {
        const WriteConfigResult w = WriteConfigFile(z.kit, z.files, z.cfg, row, 0x07);
        // Typed without a path character, a name can only be the folder's.
        EXPECT_TRUE(w.Name.empty() || InsideFolder(fs::current_path(), w.Name))
            << context << ": wrote " << w.Name;
        if (w.Written) {
          config::StationConfig back;
          ASSERT_TRUE(config::ReadConfigFile(z.files, back, w.Name).Ok())
              << context << ": " << w.Name;
          EXPECT_EQ(config::FormatConfigText(back), config::FormatConfigText(z.cfg))
              << context << ": " << w.Name;
        }
      }
      break;
    }
  }
  if (gives_screen_back) {
    EXPECT_TRUE(z.screen.Image() == before)
        << context << ": the terminal screen was not given back";
  }
}

// One seed: a fresh station in the current folder, the files prepared, the
// tool started again and again until the random keys are used up, then left.
RunResult RunSeed(const fs::path& folder, Tool tool, Files files, uint64_t seed, int keys) {
  EmptyTestFolder(folder);
  RunResult result;
  std::ostringstream context;
  context << Name(tool) << " over " << Name(files) << " files, seed " << seed << ", " << keys
          << " keys";
  Station st(folder);
  const bool databases =
      tool != Tool::Countries && tool != Tool::ConfigEditor && tool != Tool::FilePrompts;
  if (databases) {
    st.OpenDatabases();
    st.Fill(files);
    if (::testing::Test::HasFatalFailure()) return {false, context.str() + ": set-up failed"};
  }
  if (tool == Tool::Countries) {
    WriteCountryList(files);
    static_cast<void>(databases::LoadCountryList(st.z.files, st.z.countries));
  }
  if (tool == Tool::ConfigEditor) {
    const char* data = std::getenv("ZOL_DATA_DIR");
    if (data == nullptr) return {false, "run through ctest: ZOL_DATA_DIR names the ZOL.IMG folder"};
    platform::PosixFileSystem installed;  // the build's data folder, outside the sandbox
    if (!config::LoadImageFile(installed, st.z.images, fs::path(data) / config::kImageFileName)
             .Ok()) {
      return {false, "no ZOL.IMG in " + std::string(data)};
    }
    // The longest names the file may hold, and values at the ends of their ranges.
    if (files == Files::Normal || files == Files::OneRecord) {
      st.z.cfg.NtsDatabaseFile = std::string(64, 'N');
      st.z.cfg.LogPathFile = std::string(24, 'L');
      st.z.cfg.InitialMsgFile = std::string(24, 'M');
      st.z.cfg.TimeZone = -23;
      st.z.cfg.XmtStartLine = st.z.cfg.XmtEndLine = 24;
    }
    config::ApplyColours(st.z.cfg, st.z.derived, st.z.images, st.z.saves.Terminal);
  }
  if (tool == Tool::FilePrompts && files != Files::Empty) {
    zol::testing::PutFile(std::string(config::kConfigFileName), "x");
    fs::create_directory("logs");
    zol::testing::PutFile("logs/MESSAGE.", "x");
  }

  const KeyAlphabet alphabet = ToolKeys(tool);
  st.keys.Start(seed, keys, alphabet, WayOut(tool), kWayOutBudget);
  st.keys.SetCheck([&st, tool] { return CheckScreen(st, tool); });
  int visit = 0;
  try {
    do {
      RunToolOnce(st, tool, visit++, context.str());
    } while (st.keys.RandomLeft());
  } catch (const testing::KitHalted& h) {
    result = {false, "halted: " + h.Text()};
  } catch (const testing::Hung& h) {
    result = {false, "hung: the tool " + h.why};
  } catch (const testing::ScreenFault& f) {
    result = {false, "the screen is wrong: " + f.what};
  }
  if (result.ok && !st.files.Refused().empty()) {
    result = {false, "the kit was asked for a file outside the test's folder: " +
                         st.files.Refused().front()};
  }
  if (!result.ok) {
    result.fault = context.str() + ", after key " + std::to_string(st.keys.Typed()) + ": " +
                   result.fault + "\n  last keys: " + st.keys.Recent();
    return result;
  }
  if (databases) {
    try {
      ExpectStationFilesSound(st, context.str());
    } catch (const testing::KitHalted& h) {
      return {false, context.str() + ": the files do not read back: " + h.Text()};
    }
  }
  return result;
}

class ToolMonkeyFixedCasesTest : public testing::InTempFolderTest {};

class ToolMonkeyTest : public testing::InTempFolderTest,
                       public ::testing::WithParamInterface<std::tuple<Tool, Files>> {};

TEST_P(ToolMonkeyTest, NoKeySequenceHaltsHangsOrDamagesAFile) {
  const auto [tool, files] = GetParam();
  const int seeds = EnvNumber("ZOL_MONKEY_SEEDS", 4);
  const int keys = EnvNumber("ZOL_MONKEY_KEYS", 500);
  const int first = EnvNumber("ZOL_MONKEY_FIRST_SEED", 1);
  for (int seed = first; seed < first + seeds; ++seed) {
    const RunResult r = RunSeed(dir_, tool, files, static_cast<uint64_t>(seed), keys);
    if (!r.ok) ADD_FAILURE() << r.fault;
    if (::testing::Test::HasFailure()) break;  // one fault at a time is enough to read
  }
}

// The seeds that found faults, run on every test run whatever the sweep's
// settings. Each fault has its own test beside its code as well; a change
// of the alphabets above makes these seeds type other keys.
TEST_F(ToolMonkeyFixedCasesTest, SeedsThatFoundFaults) {
  struct Case {
    Tool tool;
    Files files;
    uint64_t seed;
    int keys;
    const char* found;
  };
  const Case cases[] = {
      {Tool::Radiograms, Files::Empty, 3, 500,
       "Search after every record was packed away: Error # 218 (Record out of range)"},
      {Tool::Radiograms, Files::AllDeleted, 3, 500, "the same, after Pack emptied the file"},
      {Tool::Radiograms, Files::OneRecord, 1, 500, "the same, after Del and Pack"},
      {Tool::Radiograms, Files::Normal, 1, 500,
       "the title's long path ran over the frame's corner and cut the date"},
      {Tool::ConfigEditor, Files::Empty, 4, 500,
       "a long answer left its last characters in columns 76-80 of the prompt row"},
  };
  for (const Case& c : cases) {
    const RunResult r = RunSeed(dir_, c.tool, c.files, c.seed, c.keys);
    EXPECT_TRUE(r.ok) << "found before: " << c.found << "\n" << r.fault;
  }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Tool, Files>>& info) {
  std::string name =
      std::string(Name(std::get<0>(info.param))) + "_" + Name(std::get<1>(info.param));
  for (char& c : name) {
    if (c == ' ') c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolMonkeyTest,
    ::testing::Combine(::testing::Values(Tool::Logbook, Tool::Radiograms, Tool::CallList,
                                         Tool::Countries, Tool::ConfigEditor, Tool::FilePrompts),
                       ::testing::Values(Files::Empty, Files::OneRecord, Files::AllDeleted,
                                         Files::Normal)),
    CaseName);

}  // namespace
}  // namespace zol::terminal
