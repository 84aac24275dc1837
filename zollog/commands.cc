/*
 * Turns a parsed command line into Options and runs the one command they name against the station
 * in the current directory. ReadOptions checks the words first; RunCommand then hands over to an
 * export, import, check or reindex function, each of which loads the configuration, reads or locks
 * the logbook and returns an exit status. Export and import also need a time basis before they
 * touch any contact. Only import and reindex write to the logbook, and both hold the station lock
 * while they do; export and check work from a snapshot without it.
 */
#include "zollog/commands.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "config/clamp_config.h"
#include "config/config_file.h"
#include "databases/station_databases.h"
#include "platform/dbase/workspace.h"
#include "platform/dos_path.h"
#include "platform/station_lock.h"
#include "platform/time_zone.h"
#include "zollog/adif.h"
#include "zollog/contact_mapping.h"
#include "zollog/logbook_check.h"
#include "zollog/logbook_snapshot.h"
#include "zollog/logbook_write.h"
#include "zollog/time_basis.h"

#ifndef ZOL_VERSION
// Stands in when the build defines no version; the value ends up as PROGRAMVERSION in exported
// headers.
#define ZOL_VERSION "0"
#endif

namespace zol::zollog {
namespace {

namespace fs = std::filesystem;

// Serves as the prefix of messages, the PROGRAMID of exported files and the name given when taking
// the station lock.
constexpr const char* kProgram = "zollog";
constexpr const char* kAdifVersion = "3.1.4";

constexpr const char* kUsageHead =
    "Usage: zollog [--station DIR] COMMAND [OPTION]...\n"
    "The logbook of a ZOL station folder, in and out as ADIF, checked and mended.\n"
    "\n"
    "Commands:\n"
    "  export [-o FILE] [--adx] [--include-deleted] TIME\n"
    "         the logbook in date/time order as ADIF (ADI, or ADX with --adx), to\n"
    "         standard output or FILE; deleted records only with --include-deleted\n"
    "  import FILE [--dry-run] [--keep-duplicates] TIME\n"
    "         the contacts of an ADIF file (ADI or ADX) into the logbook; with\n"
    "         --dry-run only checked and reported; duplicates are skipped unless\n"
    "         --keep-duplicates\n"
    "  check  the logbook and both its indexes looked over; exit status 1 when\n"
    "         something is wrong\n"
    "  reindex\n"
    "         both index files built afresh from the data file (the way out of\n"
    "         ZOL's errors 222 and 223), the data file's record count mended\n"
    "\n"
    "TIME tells how the logbook's DATE and TIME relate to UTC. ZOL stamps a contact\n"
    "with the host's local time (UTC when run as zol --utc) plus ZOL.CFG's Time\n"
    "Zone hours: --stored-utc, --utc-offset=+-H (UTC is the logbook's time less H\n"
    "hours) or --stored-local=ZONE (such as Europe/Berlin). Without one, export and\n"
    "import tell which fits.\n"
    "\n"
    "Options:\n";
constexpr const char* kUsageTail =
    "\n"
    "Exit status: 0 done, 1 records rejected or a check failed, 2 usage or\n"
    "input/output error, 3 the station is in use (ZOL runs in it). See zollog(1).\n";

constexpr platform::OptionSpec kOutputOption{"output", 'o', "FILE",
                                             "export: write to FILE, not to standard output"};
constexpr platform::OptionSpec kAdxOption{"adx", 0, "", "export: ADX (XML) instead of ADI"};
constexpr platform::OptionSpec kIncludeDeletedOption{"include-deleted", 0, "",
                                                     "export: the records marked deleted too"};
constexpr platform::OptionSpec kDryRunOption{"dry-run", 0, "",
                                             "import: check and report, write nothing"};
constexpr platform::OptionSpec kKeepDuplicatesOption{"keep-duplicates", 0, "",
                                                     "import: add duplicates too"};
constexpr platform::OptionSpec kStoredUtcOption{"stored-utc", 0, "", "the logbook holds UTC"};
constexpr platform::OptionSpec kUtcOffsetOption{"utc-offset", 0, "+-H",
                                                "UTC is the logbook's time less H hours"};
constexpr platform::OptionSpec kStoredLocalOption{
    "stored-local", 0, "ZONE", "the logbook holds ZONE's local time plus the Time Zone hours"};
// The one list behind both the parser's options and the help text. An option added here also has
// to be read in ReadOptions and, if it suits only some commands, given a row in the rules there.
constexpr platform::OptionSpec kOptions[] = {
    platform::kHelpOption,
    platform::kVersionOption,
    platform::kStationOption,
    platform::kCreateOption,
    kOutputOption,
    kAdxOption,
    kIncludeDeletedOption,
    kDryRunOption,
    kKeepDuplicatesOption,
    kStoredUtcOption,
    kUtcOffsetOption,
    kStoredLocalOption,
};

// Takes an optional sign and one or two digits, up to 23: "+2" gives 2, "-05" gives -5. Anything
// else, such as "24", "2h" or a blank, gives nothing.
std::optional<int> ParseHours(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int sign = 1;
  if (s[0] == '+' || s[0] == '-') {
    sign = s[0] == '-' ? -1 : 1;
    s.remove_prefix(1);
  }
  // Tested again because a lone sign leaves nothing behind it. The limit of two digits also keeps
  // the sum below far from overflow.
  if (s.empty() || s.size() > 2) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > 23) return std::nullopt;
  return sign * v;
}

// The words match those ReadOptions accepts. There is no default label, so a compiler that warns
// about unhandled enumerators can point here when a command is added.
const char* CommandName(Command c) {
  switch (c) {
    case Command::kExport:
      return "export";
    case Command::kImport:
      return "import";
    case Command::kCheck:
      return "check";
    case Command::kReindex:
      return "reindex";
    case Command::kNone:
      break;
  }
  return "";
}

// The plural is a plain "s" for every count but 1, zero included, so the noun has to be a regular
// one.
std::string Count(size_t n, const char* thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// The station as a command finds it: the configuration, the logbook's names.
struct Station {
  config::StationConfig cfg;
  // Kept apart from cfg because defaults look like real settings; BasisOf uses it to say where the
  // Time Zone came from.
  bool has_config = false;  // false: no ZOL.CFG, every setting at its default
  LogbookNames names;
};

// Has no failing outcome: settings that cannot be read stay at their defaults, and clamped values
// are only noted. Notes go to env.err because env.out may be carrying the exported file.
Station LoadStation(Environment& env) {
  Station s;
  s.has_config = platform::DosFileExists(env.files, config::kConfigFileName);
  // No ZOL.CFG: the settings' defaults, as ZOL itself takes them.
  config::ReadConfigFile(env.files, s.cfg, config::kConfigFileName).IgnoreError();
  for (const std::string& note : config::ClampConfig(s.cfg)) {
    env.err << kProgram << ": ZOL.CFG: " << note << "\n";
  }
  // Taken after the clamp, so the names follow the settings as they are actually used.
  s.names = NamesOf(s.cfg.LogPathFile);
  return s;
}

// The time basis the options name, or the exit status after telling the
// user which option fits.
std::optional<TimeBasis> BasisOf(const Options& o, const Station& s, Environment& env,
                                 int* status) {
  // StoredLocal alone takes in ZOL.CFG's Time Zone. For UtcOffset the user's hours already stand
  // for the whole difference, so adding the setting would count it twice.
  switch (o.time) {
    case TimeKind::kUtc:
      return TimeBasis::StoredUtc();
    case TimeKind::kOffset:
      return TimeBasis::UtcOffset(o.offset_hours);
    case TimeKind::kLocal: {
      std::string why;
      std::optional<platform::ZoneRules> zone = platform::ZoneRules::Load(o.zone, &why);
      if (!zone) {
        env.err << kProgram << ": --stored-local: " << why << "\n";
        *status = kExitUsage;
        return std::nullopt;
      }
      return TimeBasis::StoredLocal(std::move(*zone), s.cfg.TimeZone);
    }
    case TimeKind::kNone:
      break;
  }
  // No time option was given. Nothing is guessed, since a wrong basis would shift every contact;
  // instead both likely answers are spelled out with this station's values. A Time Zone of 2 means
  // a zol --utc logbook runs 2 hours ahead of UTC, so the offset to suggest is the setting itself.
  const std::string host = platform::HostZoneName();
  const std::string tz = SignedHours(s.cfg.TimeZone);
  env.err << kProgram << ": " << CommandName(o.command)
          << " needs to know how the logbook's times relate to UTC.\n"
          << kProgram << ": "
          << (s.has_config ? "ZOL.CFG's Time Zone is " : "without a ZOL.CFG the Time Zone is ")
          << tz << " hours; this host's zone is "
          << (host.empty() ? std::string("not known") : host) << ".\n"
          << kProgram << ": contacts logged by zol (host time plus Time Zone): --stored-local="
          << (host.empty() ? std::string("ZONE") : host) << "\n"
          << kProgram << ": contacts logged by zol --utc (UTC plus Time Zone): --utc-offset=" << tz
          << (s.cfg.TimeZone == 0 ? " (or --stored-utc)" : "") << "\n";
  *status = kExitUsage;
  return std::nullopt;
}

// The call sign field is padded with blanks, which are cut so that record 12 reads "record 12
// (W1AW)". A blank call leaves out the parentheses.
std::string RecordTag(const Contact& c) {
  std::string call(c.log.CALLSIGN);
  while (!call.empty() && call.back() == ' ') call.pop_back();
  return "record " + std::to_string(c.record) + (call.empty() ? "" : " (" + call + ")");
}

std::string FileRecordTag(const AdifRecord& r) {
  return "record " + std::to_string(r.number) + " (byte " + std::to_string(r.offset) + ")";
}

std::string CreatedTimestamp(int64_t utc) {
  // Division in C++ rounds toward zero, so times before 1970 are lowered by 59 first to round
  // down. For -1 this gives minute -1 and, with the remainder brought into 0 to 59, second 59; for
  // 125 it gives minute 2 and second 5.
  const Minute m = MinuteAt(utc >= 0 ? utc / 60 : (utc - 59) / 60);
  const int sec = static_cast<int>(((utc % 60) + 60) % 60);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s %02d%02d%02d", FormatDate8(m).c_str(), m.hour, m.minute, sec);
  return buf;
}

// On failure the message is already written and *status set, so callers just return it; on success
// *status is left alone. With must_exist false, a missing logbook is an empty one, which gives an
// import nothing to compare against.
std::optional<DecodedLogbook> ReadLogbook(const Station& s, Environment& env, bool must_exist,
                                          int* status) {
  std::string why;
  std::optional<LogbookSnapshot> snap = ReadSnapshot(s.names, false, env.files, env.clock, &why);
  if (!snap) {
    env.err << kProgram << ": " << why << "\n";
    *status = kExitUsage;
    return std::nullopt;
  }
  if (!snap->dbf.exists) {
    if (!must_exist) return DecodedLogbook{};
    env.err << kProgram << ": there is no logbook " << s.names.dbf << " in "
            << fs::current_path().string() << "\n";
    *status = kExitUsage;
    return std::nullopt;
  }
  std::optional<DecodedLogbook> d = DecodeLogbook(snap->dbf.bytes, &why);
  if (!d) {
    env.err << kProgram << ": " << s.names.dbf << ": " << why << "\n";
    *status = kExitUsage;
    return std::nullopt;
  }
  // A warning only: the command goes on with the records that are there. The count is widened to
  // 64 bits so that the comparison is not made in a narrower or mixed type.
  if (static_cast<int64_t>(d->layout.header.record_count) > d->held_records) {
    env.err << kProgram << ": " << s.names.dbf << " holds only " << d->held_records << " of the "
            << d->layout.header.record_count
            << " records its header counts (zollog check tells more)\n";
  }
  return d;
}

// Takes the station lock, or tells why not.
std::optional<platform::StationLock> TakeLock(Environment& env, int* status) {
  // The lock passes to the caller inside the optional and is held for as long as that lives, so
  // callers must keep it in a variable until their last write.
  platform::StationLockAttempt a = platform::StationLock::TryTake(".", kProgram);
  if (a.lock) return std::move(a.lock);
  if (a.in_use) {
    for (const std::string& line : platform::StationInUseMessage(".", a.holder)) {
      env.err << kProgram << ": " << line << "\n";
    }
    *status = kExitInUse;
  } else {
    env.err << kProgram << ": " << a.error << "\n";
    *status = kExitUsage;
  }
  return std::nullopt;
}

// The kit for the writing commands; every failure comes back as a result.
class KitHalt final : public dbase::FatalErrorHandler {
 public:
  // Never called: halt-on-error is off in every workspace made here.
  [[noreturn]] void Halt(int error_number, const std::vector<std::string>&) override {
    std::exit(error_number);
  }
};

// Contacts are gathered before any text is made, because they have to be sorted and the ADI title
// states how many there are.
int RunExport(const Options& o, Environment& env) {
  const Station s = LoadStation(env);
  int status = kExitDone;
  std::optional<TimeBasis> basis = BasisOf(o, s, env, &status);
  if (!basis) return status;
  std::optional<DecodedLogbook> d = ReadLogbook(s, env, true, &status);
  if (!d) return status;

  struct Out {
    int64_t when;
    int32_t record;
    std::vector<AdifField> fields;
  };
  std::vector<Out> outs;
  outs.reserve(d->contacts.size());
  int refused = 0;
  for (const Contact& c : d->contacts) {
    // Skipped before conversion, so a deleted record brings neither notes nor a refusal that would
    // change the exit status.
    if (c.log.Deleted && !o.include_deleted) continue;
    ExportedContact e = ExportContact(c, *basis, o.adx);
    for (const std::string& n : e.notes)
      env.err << kProgram << ": " << RecordTag(c) << ": " << n << "\n";
    // A blank record is passed over quietly, while a refused one is named, counted and turns the
    // exit status to 1. Both have to leave the loop here, because the code below reads the parsed
    // date and time without testing them.
    if (e.blank) continue;
    if (e.refused) {
      env.err << kProgram << ": " << RecordTag(c) << ": not exported\n";
      ++refused;
      continue;
    }
    // The logbook's date/time order, by the stored date and time.
    Minute stored = *ParseDate8(c.date);
    // ParseStoredTime counts minutes from midnight: 845 splits into hour 14 and minute 5.
    const int t = *ParseStoredTime(c.log.TIME);
    stored.hour = t / 60;
    stored.minute = t % 60;
    outs.push_back({MinutesOf(stored), c.record, std::move(e.fields)});
  }
  // Stable, so contacts of the same minute keep the order they had in the decoded logbook.
  std::stable_sort(outs.begin(), outs.end(),
                   [](const Out& a, const Out& b) { return a.when < b.when; });

  // CREATED_TIMESTAMP comes from env.utc_now and not from the clock, so a given environment always
  // yields the same header.
  const std::vector<AdifField> header = {{"ADIF_VER", kAdifVersion},
                                         {"PROGRAMID", kProgram},
                                         {"PROGRAMVERSION", ZOL_VERSION},
                                         {"CREATED_TIMESTAMP", CreatedTimestamp(env.utc_now)}};
  std::string text;
  // A rough estimate that spares regrowth, not a limit: ten ADI contacts reserve 10 * 160 + 512 =
  // 2112 bytes.
  text.reserve(outs.size() * (o.adx ? 400 : 160) + 512);
  if (o.adx) {
    text = FormatAdxStart(header);
    for (const Out& x : outs) AppendAdxRecord(text, x.fields);
    text += FormatAdxEnd();
  } else {
    text = FormatAdiHeader("ZOL logbook " + s.names.dbf + ", " + Count(outs.size(), "contact") +
                               "; times from " + basis->Describe(),
                           header);
    for (const Out& x : outs) AppendAdiRecord(text, x.fields);
  }
  if (o.output.empty()) {
    env.out << text;
    // Output is buffered, so a full disk or closed pipe may show only at the flush; testing the
    // stream before it could report success for lost data.
    env.out.flush();
    if (!env.out) {
      env.err << kProgram << ": cannot write to standard output\n";
      return kExitUsage;
    }
  } else {
    // Written beside and renamed into place: a failure leaves what was there.
    if (const platform::Status st = platform::ReplaceWholeFile(env.files, o.output, text);
        !st.Ok()) {
      env.err << kProgram << ": cannot write " << o.output_shown << ": " << st.Text() << "\n";
      return kExitUsage;
    }
  }
  // The summary goes to env.err even on success, so that standard output holds nothing but ADIF.
  env.err << kProgram << ": " << Count(outs.size(), "contact") << " exported"
          << (o.output.empty() ? std::string() : " to " + o.output_shown)
          << (refused > 0 ? ", " + Count(refused, "record") + " not exported" : "") << "\n";
  return refused > 0 ? kExitRejected : kExitDone;
}

// Runs in two stages: every file record is first judged and reported, then the accepted ones are
// written in one call. A dry run stops between the two, so its report and exit status come from
// the same code as a real import's.
int RunImport(const Options& o, Environment& env) {
  const Station s = LoadStation(env);
  int status = kExitDone;
  std::optional<TimeBasis> basis = BasisOf(o, s, env, &status);
  if (!basis) return status;

  platform::Result<std::string> read = platform::ReadWholeFile(env.files, o.input);
  if (!read.Ok()) {
    env.err << kProgram << ": cannot read " << o.input_shown << ": " << read.GetStatus().Text()
            << "\n";
    return kExitUsage;
  }
  const std::string text = std::move(*read);
  AdifFile file;
  // The content decides the form, not the file's name. Text that does not start like XML is read
  // as ADI, where faults belong to single records; a malformed ADX file is refused as a whole.
  if (LooksLikeAdx(text)) {
    std::string why;
    std::optional<AdifFile> adx = ReadAdx(text, &why);
    if (!adx) {
      env.err << kProgram << ": " << o.input_shown << " is not a well-formed ADX file: " << why
              << "\n";
      return kExitUsage;
    }
    file = std::move(*adx);
  } else {
    file = ReadAdi(text);
  }

  // A real import holds the lock from before the duplicate check to the
  // last write, so that the logbook cannot change in between.
  std::optional<platform::StationLock> lock;
  if (!o.dry_run) {
    // Declared outside the block so that it lasts to the end of the function. Being older than the
    // workspace below, it is also destroyed after it, so the workspace is gone before the station
    // is free.
    lock = TakeLock(env, &status);
    if (!lock) return status;
  }
  std::optional<DecodedLogbook> d = ReadLogbook(s, env, false, &status);
  if (!d) return status;

  std::unordered_map<std::string, int32_t> seen;  // key to logbook record (>0) or file record (<0)
  seen.reserve(d->contacts.size() + file.records.size());
  for (const Contact& c : d->contacts) {
    // Deleted records do not count as duplicates, so a contact deleted from the logbook can be
    // imported again.
    if (c.log.Deleted) continue;
    // emplace keeps the first entry for a key, so later messages name the earliest logbook record
    // that has it. Contacts that yield no key are left out of the comparison.
    if (std::optional<std::string> k = DuplicateKeyOf(c)) seen.emplace(*k, c.record);
  }
  std::vector<databases::LogRecord> add;
  int rejected = 0, duplicates = 0, warnings = 0;
  std::map<std::string, int> not_kept;
  // A rejected record does not stop the import: the others are still added, and the exit status
  // tells of it. Warnings and fields not kept are counted before the duplicate test, so skipped
  // duplicates are included in those totals.
  for (const AdifRecord& r : file.records) {
    ImportedContact c = ImportContact(r, *basis);
    const std::string tag = FileRecordTag(r);
    if (!c.accepted) {
      env.out << tag << ": rejected: " << c.reason << "\n";
      ++rejected;
      continue;
    }
    for (const std::string& w : c.warnings) env.out << tag << ": " << w << "\n";
    warnings += static_cast<int>(c.warnings.size());
    for (const std::string& n : c.not_kept) ++not_kept[n];
    if (!o.keep_duplicates) {
      const std::string key = DuplicateKeyOf(c);
      // Looks up and enters the key in one step. File numbers start at 1, so the sign tells the
      // source: a stored 7 is reported as logbook record 7, a stored -3 as record 3 of the file.
      // Contacts repeated within the file are thus caught as well.
      auto [it, fresh] = seen.emplace(key, -r.number);
      if (!fresh) {
        env.out << tag << ": duplicate of "
                << (it->second > 0 ? "logbook record " + std::to_string(it->second)
                                   : "record " + std::to_string(-it->second) + " of the file")
                << ": skipped\n";
        ++duplicates;
        continue;
      }
    }
    add.push_back(std::move(c.log));
  }
  if (!not_kept.empty()) {
    env.out << "fields not kept:";
    const char* sep = " ";
    // The map is ordered by name, so the list comes out the same on each run.
    for (const auto& [name, n] : not_kept) {
      env.out << sep << name << " (" << n << ")";
      sep = ", ";
    }
    env.out << "\n";
  }
  env.out << o.input_shown << ": " << Count(file.records.size(), "record") << ": " << add.size()
          << " to add, " << rejected << " rejected, " << Count(duplicates, "duplicate")
          << " skipped, " << Count(warnings, "warning") << "\n";
  if (o.dry_run) {
    env.out << "dry run: the logbook is left as it was\n";
    return rejected > 0 ? kExitRejected : kExitDone;
  }
  // Declared before the workspace that refers to it, so that it outlives it. Halting is switched
  // off before any database work, so errors come back through AppendContacts and not as an exit of
  // the process.
  KitHalt halt;
  dbase::Workspace ws(env.files, env.clock, halt);
  ws.SetHaltOnError(false);
  databases::StationDatabases db;
  // Points the database set at the logbook ZOL.CFG names, the same one the duplicate check read.
  db.log_base = s.names.base;
  std::string error;
  if (!AppendContacts(ws, env.files, db, add, &error)) {
    env.err << kProgram << ": " << s.names.dbf << ": " << error << "\n";
    return kExitUsage;
  }
  env.out << s.names.dbf << ": " << Count(add.size(), "contact") << " added\n";
  return rejected > 0 ? kExitRejected : kExitDone;
}

int RunCheck(const Options&, Environment& env) {
  const Station s = LoadStation(env);
  std::string why;
  // Takes the snapshot directly, not through ReadLogbook, so a data file that cannot be decoded
  // still reaches CheckLogbook and does not end the command early.
  std::optional<LogbookSnapshot> snap = ReadSnapshot(s.names, true, env.files, env.clock, &why);
  if (!snap) {
    env.err << kProgram << ": " << why << "\n";
    return kExitUsage;
  }
  if (!snap->dbf.exists) {
    env.err << kProgram << ": there is no logbook " << s.names.dbf << " in "
            << fs::current_path().string() << "\n";
    return kExitUsage;
  }
  // No lock, not even for a moment: a ZOL starting now must not be turned
  // away by a reader.
  const CheckReport report = CheckLogbook(s.names, *snap);
  for (const std::string& line : report.lines) env.out << line << "\n";
  if (report.faults == 0) {
    env.out << "no faults found\n";
    return kExitDone;
  }
  env.out << report.faults << (report.faults == 1 ? " fault" : " faults")
          << " found; \"zollog reindex\" builds both indexes afresh from the data file and "
             "mends its record count\n";
  // Faults share the exit status of rejected records, so a script can tell them from a check that
  // could not run.
  return kExitRejected;
}

int RunReindex(const Options&, Environment& env) {
  const Station s = LoadStation(env);
  // Looked for before the lock, so that a folder without a logbook does
  // not get a lock file; Reindex reports one that goes in between.
  if (!platform::DosFileExists(env.files, s.names.dbf)) {
    env.err << kProgram << ": there is no logbook " << s.names.dbf << " in "
            << fs::current_path().string() << "\n";
    return kExitUsage;
  }
  int status = kExitDone;
  std::optional<platform::StationLock> lock = TakeLock(env, &status);
  if (!lock) return status;
  KitHalt halt;
  dbase::Workspace ws(env.files, env.clock, halt);
  ws.SetHaltOnError(false);
  databases::StationDatabases db;
  db.log_base = s.names.base;
  std::vector<std::string> done;
  std::string error;
  const bool ok = Reindex(ws, env.files, env.clock, db, &done, &error);
  // Printed before the result is looked at, so after a failure the user still sees the lines
  // Reindex had gathered.
  for (const std::string& line : done) env.out << line << "\n";
  if (!ok) {
    env.err << kProgram << ": " << error << "\n";
    return kExitUsage;
  }
  return kExitDone;
}

}  // namespace

std::span<const platform::OptionSpec> CommandLineOptions() { return kOptions; }

std::string HelpText() {
  return std::string(kUsageHead) + platform::OptionsHelp(kOptions) + kUsageTail;
}

// Returns an empty string when the line is good, else the message for the user. *o is filled along
// the way, so after a message it may be half set and must not be run. It should come in with its
// defaults, since absent options leave time, output and zone untouched.
std::string ReadOptions(const platform::ParsedCommandLine& line, Options* o) {
  const std::vector<std::string>& operands = line.Operands();
  if (operands.empty()) return "no command given (export, import, check or reindex)";
  const std::string& cmd = operands[0];
  if (cmd == "export") {
    o->command = Command::kExport;
  } else if (cmd == "import") {
    o->command = Command::kImport;
  } else if (cmd == "check") {
    o->command = Command::kCheck;
  } else if (cmd == "reindex") {
    o->command = Command::kReindex;
  } else {
    return "unknown command '" + cmd + "'";
  }
  const std::string name = CommandName(o->command);
  const size_t want = o->command == Command::kImport ? 2 : 1;
  // Only import can fall short here: operands is known not to be empty, so the other commands
  // already have the one they want.
  if (operands.size() < want) return "import needs the file to read";
  if (operands.size() > want) return name + " takes no '" + operands[want] + "'";
  std::error_code ec;
  if (o->command == Command::kImport) {
    o->input_shown = operands[1];
    // Resolved against the working directory of this moment, so a later change of directory still
    // leaves it naming the same file. The spelling the user typed is kept separately for messages.
    o->input = fs::absolute(o->input_shown, ec).string();
  }
  if (const std::optional<std::string> out = line.Value(kOutputOption.long_name)) {
    o->output_shown = *out;
    o->output = fs::absolute(*out, ec).string();
  }
  o->adx = line.Has(kAdxOption.long_name);
  o->include_deleted = line.Has(kIncludeDeletedOption.long_name);
  o->dry_run = line.Has(kDryRunOption.long_name);
  o->keep_duplicates = line.Has(kKeepDuplicatesOption.long_name);
  const int times = (line.Has(kStoredUtcOption.long_name) ? 1 : 0) +
                    (line.Has(kUtcOffsetOption.long_name) ? 1 : 0) +
                    (line.Has(kStoredLocalOption.long_name) ? 1 : 0);
  // Tested before any of them is stored; otherwise the last one read would silently win.
  if (times > 1) return "give only one of --stored-utc, --utc-offset and --stored-local";
  if (line.Has(kStoredUtcOption.long_name)) o->time = TimeKind::kUtc;
  if (const std::optional<std::string> h = line.Value(kUtcOffsetOption.long_name)) {
    const std::optional<int> hours = ParseHours(*h);
    if (!hours) return "--utc-offset takes whole hours from -23 to +23, as --utc-offset=+2";
    o->time = TimeKind::kOffset;
    o->offset_hours = *hours;
  }
  if (const std::optional<std::string> z = line.Value(kStoredLocalOption.long_name)) {
    o->time = TimeKind::kLocal;
    o->zone = *z;
  }
  const bool exports = o->command == Command::kExport;
  const bool imports = o->command == Command::kImport;
  // Built from the fields set above, so it has to come after them. For "check --adx" the second
  // row is given but not allowed, and the answer is "check takes no '--adx'"; with several
  // misplaced options the first row that matches is reported.
  const struct {
    bool given, allowed;
    const char* what;
  } rules[] = {
      {!o->output.empty(), exports, "'--output'"},
      {o->adx, exports, "'--adx'"},
      {o->include_deleted, exports, "'--include-deleted'"},
      {o->dry_run, imports, "'--dry-run'"},
      {o->keep_duplicates, imports, "'--keep-duplicates'"},
      {o->time != TimeKind::kNone, exports || imports, "time option"},
  };
  for (const auto& r : rules) {
    if (r.given && !r.allowed) return name + " takes no " + r.what;
  }
  return "";
}

// Expects Options that ReadOptions accepted. With no command set it writes nothing and returns the
// usage status.
int RunCommand(const Options& o, Environment& env) {
  switch (o.command) {
    case Command::kExport:
      return RunExport(o, env);
    case Command::kImport:
      return RunImport(o, env);
    case Command::kCheck:
      return RunCheck(o, env);
    case Command::kReindex:
      return RunReindex(o, env);
    case Command::kNone:
      break;
  }
  return kExitUsage;
}

}  // namespace zol::zollog
