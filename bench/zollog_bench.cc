// Speed of zollog on a logbook of 100,000 contacts. Goals: export under
// 1 s, import (into an empty station, both indexes built) under 3 s. The
// machine is shared, so each is also measured against a peer in the same
// run, the database kit doing the bare job: for the export a walk through
// every record in date/time order, for the import the same records appended
// in one batch and both indexes built. The summary prints the figures, the
// ratios and whether the goals are met.
//
//   bench_zollog [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "databases/station_databases.h"
#include "fakes/fake_clock.h"
#include "fakes/throwing_halt.h"
#include "platform/dbase/workspace.h"
#include "platform/file_system.h"
#include "platform/screen.h"
#include "zollog/commands.h"

namespace {

namespace fs = std::filesystem;
using namespace zol;

constexpr int kContacts = 100000;

fs::path Root() {
  static const fs::path root = [] {
    fs::path p =
        fs::temp_directory_path() / ("bench_zollog_" + std::to_string(std::random_device{}()));
    fs::create_directories(p);
    return p;
  }();
  return root;
}

// An ADI file of kContacts contacts, a few minutes apart from 1995 on.
const fs::path& AdiFile() {
  static const fs::path file = [] {
    std::mt19937 rng(11);
    static const char* kModes[] = {"CW", "RTTY", "SSB", "FM", "PKT"};
    static const char* kPrefixes[] = {"DL", "W", "K", "G", "F", "VK", "JA", "OH", "SM", "PA"};
    std::string out = "bench\r\n<EOH>\r\n";
    int64_t minute = 0;
    for (int i = 0; i < kContacts; ++i) {
      minute += 1 + rng() % 240;
      const int64_t day = minute / 1440;
      // 1995-01-01 plus `day`, near enough: 28-day months keep it simple.
      char date[32], time[16];
      std::snprintf(date, sizeof date, "%04d%02d%02d", 1995 + static_cast<int>(day / 336),
                    1 + static_cast<int>(day / 28 % 12), 1 + static_cast<int>(day % 28));
      std::snprintf(time, sizeof time, "%02d%02d", static_cast<int>(minute % 1440 / 60),
                    static_cast<int>(minute % 60));
      std::string call = kPrefixes[rng() % 10];
      call += static_cast<char>('0' + rng() % 10);
      for (int k = 0; k < 3; ++k) call += static_cast<char>('A' + rng() % 26);
      const std::string mode = kModes[rng() % 5];
      auto field = [&](const char* name, const std::string& v) {
        out += "<" + std::string(name) + ":" + std::to_string(v.size()) + ">" + v + " ";
      };
      field("CALL", call);
      field("QSO_DATE", date);
      field("TIME_ON", time);
      field("FREQ", "14.070");
      field("MODE", mode);
      field("RST_SENT", "599");
      field("RST_RCVD", "579");
      field("TX_PWR", "100");
      field("NAME", "Op" + std::to_string(i % 977));
      out += "<EOR>\r\n";
    }
    const fs::path p = Root() / "contacts.adi";
    platform::PosixFileSystem files;
    if (!platform::ReplaceWholeFile(files, p, out).Ok()) std::abort();
    return p;
  }();
  return file;
}

int RunZollog(const zollog::Options& o) {
  std::ostringstream out, err;
  testing::FakeClock clock;
  platform::PosixFileSystem files;
  zollog::Environment env{out, err, clock, files, 0};
  const int status = zollog::RunCommand(o, env);
  if (status > zollog::kExitRejected) std::fprintf(stderr, "%s", err.str().c_str());
  return status;
}

fs::path FreshStation(const std::string& name) {
  const fs::path p = Root() / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

zollog::Options ImportOptions() {
  zollog::Options o;
  o.command = zollog::Command::kImport;
  o.input = o.input_shown = AdiFile().string();
  o.time = zollog::TimeKind::kUtc;
  return o;
}

// A station holding the contacts, made once by zollog's import.
const fs::path& FullStation() {
  static const fs::path station = [] {
    const fs::path p = FreshStation("full");
    const fs::path keep = fs::current_path();
    fs::current_path(p);
    RunZollog(ImportOptions());
    fs::current_path(keep);
    return p;
  }();
  return station;
}

void BM_Export(benchmark::State& state) {
  const fs::path station = FullStation();
  const fs::path keep = fs::current_path();
  fs::current_path(station);
  zollog::Options o;
  o.command = zollog::Command::kExport;
  o.output = o.output_shown = (Root() / "export.adi").string();
  o.time = zollog::TimeKind::kUtc;
  for (auto _ : state) {
    if (RunZollog(o) != zollog::kExitDone) state.SkipWithError("export failed");
  }
  fs::current_path(keep);
}

// The peer: the kit reads every record in date/time order.
void BM_KitWalk(benchmark::State& state) {
  const fs::path keep = fs::current_path();
  fs::current_path(FullStation());
  for (auto _ : state) {
    testing::FakeClock clock;
    testing::ThrowingHalt halt;
    platform::PosixFileSystem files;
    dbase::Workspace ws(files, clock, halt);
    databases::StationDatabases db;
    ws.USE("ZUDADA.DBF", databases::LogRecordVar(db.log));
    databases::OpenLogIndexes(ws, db);
    int64_t seen = 0;
    for (ws.GoTop(); !ws.Eof(); ws.SKIP(1)) seen += db.log.CALLSIGN[0];
    benchmark::DoNotOptimize(seen);
  }
  fs::current_path(keep);
}

void BM_Import(benchmark::State& state) {
  AdiFile();
  const fs::path keep = fs::current_path();
  for (auto _ : state) {
    state.PauseTiming();
    fs::current_path(FreshStation("import"));
    state.ResumeTiming();
    if (RunZollog(ImportOptions()) != zollog::kExitDone) state.SkipWithError("import failed");
  }
  fs::current_path(keep);
}

// The peer: the kit appends the same records in one batch and builds both
// indexes.
void BM_KitAppend(benchmark::State& state) {
  std::vector<databases::LogRecord> records;
  {
    testing::FakeClock clock;
    testing::ThrowingHalt halt;
    platform::PosixFileSystem files;
    dbase::Workspace ws(files, clock, halt);
    databases::StationDatabases db;
    const fs::path keep = fs::current_path();
    fs::current_path(FullStation());
    ws.USE("ZUDADA.DBF", databases::LogRecordVar(db.log));
    for (ws.GO(2); !ws.Eof(); ws.SKIP(1)) records.push_back(db.log);
    ws.CloseAll();
    fs::current_path(keep);
  }
  const fs::path keep = fs::current_path();
  for (auto _ : state) {
    state.PauseTiming();
    fs::current_path(FreshStation("append"));
    state.ResumeTiming();
    testing::FakeClock clock;
    testing::ThrowingHalt halt;
    platform::PosixFileSystem files;
    dbase::Workspace ws(files, clock, halt);
    databases::StationDatabases db;
    platform::TextScreen screen;
    databases::CreateLogbook(ws, db);
    ws.BeginBatch();
    for (const databases::LogRecord& r : records) {
      db.log = r;
      ws.Append();
    }
    ws.CommitBatch();
    databases::BuildLogIndexes(ws, db, screen);
    ws.CloseAll();
  }
  fs::current_path(keep);
}

BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KitWalk)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KitAppend)->Unit(benchmark::kMillisecond)->Iterations(3);

void PrintSummary(const bench::SummaryReporter& rep) {
  auto at = [&](const char* n) { return rep.Seconds(n); };
  const double ex = at("BM_Export"), walk = at("BM_KitWalk");
  const double im = at("BM_Import"), append = at("BM_KitAppend");
  std::printf("\nzollog on %d contacts\n", kContacts);
  std::printf("  export   %7.3f s  (goal under 1 s: %s); the kit's walk %7.3f s, ratio %.2f\n", ex,
              ex >= 0 && ex < 1 ? "met" : "NOT MET", walk, walk > 0 ? ex / walk : 0);
  std::printf(
      "  import   %7.3f s  (goal under 3 s: %s); the kit's batch and build %7.3f s, "
      "ratio %.2f\n",
      im, im >= 0 && im < 3 ? "met" : "NOT MET", append, append > 0 ? im / append : 0);
}

}  // namespace

int main(int argc, char** argv) {
  const int code = bench::RunWithSummary(argc, argv, PrintSummary);
  std::error_code ec;
  fs::remove_all(Root(), ec);
  return code;
}
