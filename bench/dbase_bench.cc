// Speed of the database kit on logbooks of 10,000, 100,000 and 1,000,000
// contacts with their two indexes, so that a change in how a cost grows with
// the log shows in one run. Goals at 1,000,000 contacts: start-up open under
// 20 ms; FIND of a callsign under 5 us once warm; Pack with 10% marked under
// 1 s; Index_On within 2x std::sort of the same keys; 10,000 Appends in one
// batch under 0.5 s. The summary at the end prints each figure by size, its
// growth per tenfold, and the ratios.
//
//   bench_dbase [benchmark flags]
//   bench_dbase --make-logbook FOLDER N   (a station folder for the RSS script)
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "databases/station_databases.h"
#include "fakes/fake_clock.h"
#include "fakes/throwing_halt.h"
#include "platform/dbase/workspace.h"
#include "platform/file_system.h"

namespace {

namespace fs = std::filesystem;
using namespace zol;

constexpr int kSizes[] = {10000, 100000, 1000000};
constexpr int kContactsPerDay = 100;

std::string RandomCall(std::mt19937& rng) {
  static const char* kPrefixes[] = {"DL", "W", "K", "G", "F", "VK", "JA", "OH", "SM", "PA"};
  std::string c = kPrefixes[rng() % 10];
  c += static_cast<char>('0' + rng() % 10);
  for (int i = 0; i < 3; ++i) c += static_cast<char>('A' + rng() % 26);
  c.resize(9, ' ');
  return c;
}

// Writes a logbook of `n` contacts in date/time order straight to the file.
void WriteLogbook(const fs::path& file, int n, std::vector<std::string>* calls) {
  std::mt19937 rng(7);
  databases::LogRecord rec;
  dbase::RecordVar var = databases::LogRecordVar(rec);
  std::vector<dbase::FieldDef> fields = databases::LogbookFields();
  dbase::NormaliseFieldTable(fields, nullptr);
  dbase::DbfHeader h;
  h.last_update = {2026, 3, 15};
  h.record_count = static_cast<uint32_t>(n);
  std::vector<uint8_t> out = dbase::EncodeDbfHeaderBlock(h, fields);
  std::vector<int> offsets;
  int off = 1;
  for (const auto& f : fields) {
    offsets.push_back(off);
    off += f.width;
  }
  std::vector<uint8_t> raw(static_cast<size_t>(off));
  platform::PosixFileSystem files;
  auto opened = files.Open(file, platform::OpenMode::kCreateOrEmpty);
  if (!opened.Ok()) std::abort();
  platform::File& f = **opened;
  int64_t written = 0;
  auto write = [&] {
    if (!f.WriteAt(written, out.data(), out.size()).Ok()) std::abort();
    written += static_cast<int64_t>(out.size());
    out.clear();
  };
  for (int i = 0; i < n; ++i) {
    rec.CALLSIGN = RandomCall(rng);
    if (calls) calls->push_back(rec.CALLSIGN);
    const int day = i / kContactsPerDay;
    const int minute = (i % kContactsPerDay) * 14;
    char date[16], time[8];
    std::snprintf(date, sizeof date, "%02d/%02d/%02d", 1 + day / 28 % 12, 1 + day % 28,
                  (90 + day / 336) % 100);
    std::snprintf(time, sizeof time, "%02d:%02d", minute / 60, minute % 60);
    rec.DATE = date;
    rec.TIME = time;
    rec.FREQ = 14.07;
    rec.POWER = 100;
    raw[0] = ' ';
    for (size_t k = 0; k < fields.size(); ++k) {
      dbase::StoreField(fields[k], var.fields()[k], {1995, 1, 1}, raw.data() + offsets[k]);
    }
    out.insert(out.end(), raw.begin(), raw.end());
    if (out.size() > (8u << 20)) write();
  }
  out.push_back(0x1A);
  write();
  if (!f.Close().Ok()) std::abort();
}

// The services a workspace needs, kept together for one open.
struct Kit {
  platform::PosixFileSystem files;
  testing::FakeClock clock{{2026, 3, 15, 14, 5, 0, 0}};
  testing::ThrowingHalt halt;
  databases::StationDatabases db;  // outlives the workspace, which points into it
  dbase::Workspace ws{files, clock, halt};
  explicit Kit(bool sync) { ws.SetSyncWrites(sync); }
  // ZOL's start-up step on ZUDADA in the current folder.
  void OpenLikeStartUp() {
    platform::TextScreen screen;
    databases::OpenStationDatabases(ws, db, "ZUDADA", screen);
    ws.Select(databases::kLogbookArea);
  }
  // The logbook `base` in work area 1 with both indexes, date/time in control.
  void OpenLog(const std::string& base) {
    db.log_base = base;
    ws.Select(databases::kLogbookArea);
    ws.USE(base + ".DBF", databases::LogRecordVar(db.log));
    databases::OpenLogIndexes(ws, db);
  }
};

// A station folder with a logbook of `n` contacts, its indexes built by the
// start-up step, and the callsigns in record order.
struct Logbook {
  fs::path dir;
  int n = 0;
  std::vector<std::string> calls;
  explicit Logbook(int size) : n(size) {
    char tmpl[] = "/tmp/zol-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    Enter();
    WriteLogbook("ZUDADA.DBF", n, &calls);
    Kit(false).OpenLikeStartUp();
  }
  ~Logbook() { fs::remove_all(dir); }
  void Enter() const { fs::current_path(dir); }
  // A fresh copy of the logbook and its indexes under the name COPY.
  void Copy() const {
    for (const char* ext : {".DBF", ".DTM", ".CLL"}) {
      fs::copy_file(std::string("ZUDADA") + ext, std::string("COPY") + ext,
                    fs::copy_options::overwrite_existing);
    }
  }
};

Logbook& TheLogbook(int n) {
  static std::map<int, std::unique_ptr<Logbook>> books;
  auto& b = books[n];
  if (!b) b = std::make_unique<Logbook>(n);
  b->Enter();
  return *b;
}

void BM_StartUpOpen(benchmark::State& state) {
  TheLogbook(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Kit kit(false);
    kit.OpenLikeStartUp();
    benchmark::DoNotOptimize(kit.ws.RecCount());
  }
}

// FIND of five-character callsign prefixes in random order, timed after a
// first pass over the same prefixes. Warm: 10,000 different callsigns, the
// nodes their searches need fit the index's node cache. Spread: prefixes
// from all over the log, more than a bounded cache holds at 1,000,000.
void FindCallsigns(benchmark::State& state, size_t distinct) {
  const Logbook& book = TheLogbook(static_cast<int>(state.range(0)));
  std::mt19937 rng(11);
  std::vector<std::string> pool, probes;
  for (size_t i = 0; i < distinct; ++i) {
    pool.push_back(book.calls[rng() % book.calls.size()].substr(0, 5));
  }
  for (int i = 0; i < 200000; ++i) probes.push_back(pool[rng() % pool.size()]);
  Kit kit(false);
  kit.OpenLikeStartUp();
  kit.ws.SET_ORDER_TO(2);
  for (const std::string& p : probes) kit.ws.FIND(p);
  size_t i = 0;
  for (auto _ : state) {
    kit.ws.FIND(probes[i++ % probes.size()]);
    benchmark::DoNotOptimize(kit.ws.RecNo());
  }
}

// The peer of the FIND figures, for how they grow: std::lower_bound of the
// same prefixes in a sorted vector of the log's callsigns, in memory.
void BM_LowerBoundCallsign(benchmark::State& state) {
  const Logbook& book = TheLogbook(static_cast<int>(state.range(0)));
  std::vector<std::string> sorted = book.calls;
  std::sort(sorted.begin(), sorted.end());
  std::mt19937 rng(11);
  std::vector<std::string> probes;
  for (int i = 0; i < 200000; ++i)
    probes.push_back(book.calls[rng() % book.calls.size()].substr(0, 5));
  size_t i = 0;
  for (auto _ : state) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), probes[i++ % probes.size()]);
    benchmark::DoNotOptimize(it);
  }
}

void BM_FindCallsign(benchmark::State& state) { FindCallsigns(state, 10000); }
void BM_FindCallsignSpread(benchmark::State& state) { FindCallsigns(state, 200000); }

void BM_Pack10PercentMarked(benchmark::State& state) {
  const Logbook& book = TheLogbook(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    book.Copy();
    {
      // Every tenth record marked, straight in the file.
      platform::PosixFileSystem files;
      auto opened = files.Open("COPY.DBF", platform::OpenMode::kReadWrite);
      if (!opened.Ok()) std::abort();
      for (int r = 0; r < book.n; r += 10) {
        const int64_t at = 417 + static_cast<int64_t>(r) * databases::kLogRecordLength;
        if (!(*opened)->WriteAt(at, "*", 1).Ok()) std::abort();
      }
      if (!(*opened)->Close().Ok()) std::abort();
    }
    Kit kit(true);
    kit.OpenLog("COPY");
    state.ResumeTiming();
    kit.ws.Pack();  // rebuilds both open indexes with the file
    benchmark::DoNotOptimize(kit.ws.RecCount());
  }
}

void BM_IndexOnCallsign(benchmark::State& state) {
  TheLogbook(static_cast<int>(state.range(0)));
  Kit kit(false);
  kit.ws.USE("ZUDADA.DBF", databases::LogRecordVar(kit.db.log));
  for (auto _ : state) kit.ws.Index_On("BUILT.CLL", databases::CallsignKeyMaker(kit.db));
}

// The peer of BM_IndexOnCallsign: std::sort of the same keys as strings.
void BM_StdSortCallsignKeys(benchmark::State& state) {
  const Logbook& book = TheLogbook(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> keys = book.calls;
    state.ResumeTiming();
    std::sort(keys.begin(), keys.end());
    benchmark::DoNotOptimize(keys.data());
  }
}

// 10,000 Appends of contacts in date/time order onto the 100,000-contact
// log, one by one (each on the disk when it returns; with sync, flushed),
// or in one batch.
void AppendContacts(benchmark::State& state, bool batch) {
  const Logbook& book = TheLogbook(100000);
  const bool sync = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    book.Copy();
    Kit kit(sync);
    kit.OpenLog("COPY");
    std::mt19937 rng(3);
    state.ResumeTiming();
    if (batch) kit.ws.BeginBatch();
    for (int i = 0; i < 10000; ++i) {
      kit.ws.ClearRecord();
      kit.db.log.CALLSIGN = RandomCall(rng);
      // Later than every contact of the log, one a minute, as new contacts
      // and imports of newer ones come.
      char date[16], time[8];
      std::snprintf(date, sizeof date, "01/%02d/99", 1 + i / 1440);
      std::snprintf(time, sizeof time, "%02d:%02d", i / 60 % 24, i % 60);
      kit.db.log.DATE = date;
      kit.db.log.TIME = time;
      kit.ws.Append();
    }
    if (batch) kit.ws.CommitBatch();
  }
}

void BM_Append10000(benchmark::State& state) { AppendContacts(state, false); }

// The same 10,000 Appends in one batch (goal: under 0.5 s with sync).
void BM_BatchAppend10000(benchmark::State& state) { AppendContacts(state, true); }

void SizeArgs(benchmark::internal::Benchmark* b) {
  for (int n : kSizes) b->Arg(n);
  b->ArgName("contacts");
}

BENCHMARK(BM_StartUpOpen)->Apply(SizeArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindCallsign)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindCallsignSpread)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LowerBoundCallsign)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pack10PercentMarked)->Apply(SizeArgs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IndexOnCallsign)->Apply(SizeArgs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StdSortCallsignKeys)->Apply(SizeArgs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Append10000)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("sync")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_BatchAppend10000)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("sync")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void PrintSummary(const bench::SummaryReporter& rep) {
  struct Row {
    const char* title;
    const char* bench;
    double scale;  // to the unit shown
    const char* unit;
    double goal_at_1m;  // in the unit shown; 0: none
  };
  const Row rows[] = {
      {"start-up open", "BM_StartUpOpen", 1e3, "ms", 20},
      {"FIND callsign, warm", "BM_FindCallsign", 1e6, "us", 5},
      {"FIND, spread over log", "BM_FindCallsignSpread", 1e6, "us", 0},
      {"peer: std::lower_bound", "BM_LowerBoundCallsign", 1e6, "us", 0},
      {"Pack, 10% marked", "BM_Pack10PercentMarked", 1e3, "ms", 1000},
      {"Index_On callsign", "BM_IndexOnCallsign", 1e3, "ms", 0},
      {"std::sort of its keys", "BM_StdSortCallsignKeys", 1e3, "ms", 0},
  };
  auto at = [&](const char* bench, int n) {
    return rep.Seconds(std::string(bench) + "/contacts:" + std::to_string(n));
  };
  std::printf("\nlogbook figures by size (growth per tenfold in brackets)\n");
  std::printf("%-24s %12s %20s %20s  %s\n", "", "10k", "100k", "1M", "goal at 1M");
  for (const Row& r : rows) {
    const double t[3] = {at(r.bench, 10000), at(r.bench, 100000), at(r.bench, 1000000)};
    if (t[0] < 0 && t[1] < 0 && t[2] < 0) continue;
    char cells[3][40];
    for (int i = 0; i < 3; ++i) {
      if (t[i] < 0) {
        std::snprintf(cells[i], sizeof cells[i], "-");
      } else if (i == 0 || t[i - 1] <= 0) {
        std::snprintf(cells[i], sizeof cells[i], "%.3f %s", t[i] * r.scale, r.unit);
      } else {
        std::snprintf(cells[i], sizeof cells[i], "%.3f %s (x%.1f)", t[i] * r.scale, r.unit,
                      t[i] / t[i - 1]);
      }
    }
    char goal[48] = "";
    if (r.goal_at_1m > 0 && t[2] >= 0) {
      std::snprintf(goal, sizeof goal, "under %g %s: %s", r.goal_at_1m, r.unit,
                    t[2] * r.scale < r.goal_at_1m ? "met" : "NOT MET");
    }
    std::printf("%-24s %12s %20s %20s  %s\n", r.title, cells[0], cells[1], cells[2], goal);
  }
  std::printf("%-24s", "Index_On / std::sort");
  for (int n : kSizes) {
    const double a = at("BM_IndexOnCallsign", n), b = at("BM_StdSortCallsignKeys", n);
    if (a > 0 && b > 0) {
      std::printf(" %12.2fx", a / b);
    } else {
      std::printf(" %12s", "-");
    }
  }
  const double build = at("BM_IndexOnCallsign", 1000000);
  const double sort = at("BM_StdSortCallsignKeys", 1000000);
  if (build > 0 && sort > 0) {
    std::printf("   within 2x at 1M: %s", build / sort <= 2 ? "met" : "NOT MET");
  }
  std::printf("\n");
  std::printf("\n10,000 Appends onto 100,000 contacts      no sync      sync\n");
  for (const char* name : {"BM_Append10000", "BM_BatchAppend10000"}) {
    const double a = rep.Seconds(std::string(name) + "/sync:0");
    const double b = rep.Seconds(std::string(name) + "/sync:1");
    if (a < 0 && b < 0) continue;
    std::printf("%-40s %9.1f ms %9.1f ms",
                std::strcmp(name, "BM_Append10000") == 0 ? "one by one"
                                                         : "in one batch (goal with sync: 500 ms)",
                a * 1e3, b * 1e3);
    if (std::strcmp(name, "BM_BatchAppend10000") == 0 && b >= 0) {
      std::printf("  %s", b < 0.5 ? "met" : "NOT MET");
    }
    std::printf("\n");
  }
}

// A station folder for scripts/bench_logbook_rss.sh: ZUDADA.DBF with `n`
// contacts and both indexes.
int MakeLogbook(const char* folder, int n) {
  fs::create_directories(folder);
  fs::current_path(folder);
  WriteLogbook("ZUDADA.DBF", n, nullptr);
  Kit(true).OpenLikeStartUp();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--make-logbook") == 0) {
    return MakeLogbook(argv[2], std::atoi(argv[3]));
  }
  return bench::RunWithSummary(argc, argv, PrintSummary);
}
