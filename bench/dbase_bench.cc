// Speed of the database kit on a logbook of 100,000 contacts and its two
// indexes. Goals: start-up open under 50 ms; FIND of a callsign under 20 us;
// Index_On of 1,000,000 records within 3x std::sort of the same keys (compare
// BM_IndexOn1M with BM_StdSortKeys1M); 10,000 Appends in date/time order under
// 2 s in all; Pack of 100,000 records with 10% marked under 1 s.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "databases/station_databases.h"
#include "fakes/fake_clock.h"
#include "fakes/throwing_halt.h"
#include "platform/file_system.h"

namespace {

namespace fs = std::filesystem;
using namespace zol;

std::string RandomCall(std::mt19937& rng) {
  static const char* kPrefixes[] = {"DL", "W", "K", "G", "F", "VK", "JA", "OH", "SM", "PA"};
  std::string c = kPrefixes[rng() % 10];
  c += static_cast<char>('0' + rng() % 10);
  for (int i = 0; i < 3; ++i) c += static_cast<char>('A' + rng() % 26);
  c.resize(9, ' ');
  return c;
}

// Writes a logbook of `n` contacts in date/time order straight to the file.
void WriteLogbook(const std::string& base, int n, std::vector<std::string>* calls) {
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
  for (int i = 0; i < n; ++i) {
    rec.CALLSIGN = RandomCall(rng);
    if (calls) calls->push_back(rec.CALLSIGN);
    const int day = i / 40;  // 40 contacts a day
    char date[16], time[8];
    std::snprintf(date, sizeof date, "%02d/%02d/%02d", 1 + day / 28 % 12, 1 + day % 28,
                  (90 + day / 336) % 100);
    std::snprintf(time, sizeof time, "%02d:%02d", (i % 40) / 2, (i % 2) * 30);
    rec.DATE = date;
    rec.TIME = time;
    rec.FREQ = 14.07;
    rec.POWER = 100;
    raw[0] = ' ';
    for (size_t k = 0; k < fields.size(); ++k) {
      dbase::StoreField(fields[k], var.fields()[k], {1995, 1, 1}, raw.data() + offsets[k]);
    }
    out.insert(out.end(), raw.begin(), raw.end());
  }
  out.push_back(0x1A);
  FILE* f = std::fopen((base + ".DBF").c_str(), "wb");
  std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
}

// A folder with the 100,000-contact logbook, its indexes and a call list.
struct Fixture {
  fs::path dir;
  std::vector<std::string> calls;
  Fixture() {
    char tmpl[] = "/tmp/zol-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    fs::current_path(dir);
    WriteLogbook("ZUDADA", 100000, &calls);
    WithDatabases([](dbase::Workspace&, databases::StationDatabases&) {});
  }
  ~Fixture() { fs::remove_all(dir); }
  template <typename Fn>
  void WithDatabases(Fn fn, bool sync = false) {
    platform::PosixFileSystem files;
    testing::FakeClock clock({2026, 3, 15, 14, 5, 0, 0});
    testing::ThrowingHalt halt;
    dbase::Workspace ws(files, clock, halt);
    ws.SetSyncWrites(sync);
    databases::StationDatabases db;
    platform::TextScreen screen;
    databases::OpenStationDatabases(ws, db, "ZUDADA", screen);
    fn(ws, db);
  }
  // A fresh copy of the logbook and its indexes under the name COPY.
  void Copy() {
    for (const char* ext : {".DBF", ".DTM", ".CLL"}) {
      fs::copy_file(std::string("ZUDADA") + ext, std::string("COPY") + ext,
                    fs::copy_options::overwrite_existing);
    }
  }
};

Fixture& TheFixture() {
  static Fixture f;
  return f;
}

void BM_StartUpOpen(benchmark::State& state) {
  Fixture& fx = TheFixture();
  for (auto _ : state) {
    fx.WithDatabases([](dbase::Workspace& ws, databases::StationDatabases&) {
      benchmark::DoNotOptimize(ws.RecCount());
    });
  }
}
BENCHMARK(BM_StartUpOpen)->Unit(benchmark::kMillisecond);

void BM_FindCallsign(benchmark::State& state) {
  Fixture& fx = TheFixture();
  fx.WithDatabases([&](dbase::Workspace& ws, databases::StationDatabases&) {
    ws.Select(databases::kLogbookArea);
    ws.SET_ORDER_TO(2);
    size_t i = 0;
    for (auto _ : state) {
      const std::string& c = fx.calls[(i++ * 7919) % fx.calls.size()];
      ws.FIND(c.substr(0, 5));
      benchmark::DoNotOptimize(ws.RecNo());
    }
  });
}
BENCHMARK(BM_FindCallsign)->Unit(benchmark::kMicrosecond);

void BM_AppendInDateTimeOrder(benchmark::State& state) {
  Fixture& fx = TheFixture();
  const bool sync = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    fx.Copy();
    platform::PosixFileSystem files;
    testing::FakeClock clock({2026, 3, 15, 14, 5, 0, 0});
    testing::ThrowingHalt halt;
    dbase::Workspace ws(files, clock, halt);
    ws.SetSyncWrites(sync);
    databases::StationDatabases db;
    db.log_base = "COPY";
    ws.Select(1);
    ws.USE("COPY.DBF", databases::LogRecordVar(db.log));
    databases::OpenLogIndexes(ws, db);
    std::mt19937 rng(3);
    state.ResumeTiming();
    for (int i = 0; i < 10000; ++i) {
      ws.ClearRecord();
      db.log.CALLSIGN = RandomCall(rng);
      char time[8];
      std::snprintf(time, sizeof time, "%02d:%02d", i / 60 % 24, i % 60);
      db.log.DATE = "12/31/99";
      db.log.TIME = time;
      ws.Append();
    }
  }
}
BENCHMARK(BM_AppendInDateTimeOrder)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("sync")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_Pack10PercentMarked(benchmark::State& state) {
  Fixture& fx = TheFixture();
  for (auto _ : state) {
    state.PauseTiming();
    fx.Copy();
    {
      // Every tenth record marked, straight in the file.
      FILE* f = std::fopen("COPY.DBF", "r+b");
      for (int r = 0; r < 100000; r += 10) {
        std::fseek(f, 417 + static_cast<long>(r) * 102, SEEK_SET);
        std::fputc('*', f);
      }
      std::fclose(f);
    }
    platform::PosixFileSystem files;
    testing::FakeClock clock({2026, 3, 15, 14, 5, 0, 0});
    testing::ThrowingHalt halt;
    dbase::Workspace ws(files, clock, halt);
    ws.SetSyncWrites(true);
    databases::StationDatabases db;
    db.log_base = "COPY";
    ws.Select(1);
    ws.USE("COPY.DBF", databases::LogRecordVar(db.log));
    databases::OpenLogIndexes(ws, db);
    state.ResumeTiming();
    ws.Pack();  // rebuilds both open indexes with the file
    benchmark::DoNotOptimize(ws.RecCount());
  }
}
BENCHMARK(BM_Pack10PercentMarked)->Unit(benchmark::kMillisecond)->Iterations(3);

// One million contacts for the build; the keys the build sorts, for std::sort.
struct Million {
  std::vector<std::string> keys;
  Million() {
    TheFixture();
    WriteLogbook("MILLION", 1000000, nullptr);
    platform::PosixFileSystem files;
    testing::FakeClock clock;
    testing::ThrowingHalt halt;
    dbase::Workspace ws(files, clock, halt);
    databases::LogRecord rec;
    ws.USE("MILLION.DBF", databases::LogRecordVar(rec));
    keys.reserve(1000000);
    for (ws.GoTop(); !ws.Eof(); ws.SKIP(1)) keys.push_back(databases::LogCallsignKey(rec));
  }
};

Million& TheMillion() {
  static Million m;
  return m;
}

void BM_IndexOn1M(benchmark::State& state) {
  TheMillion();
  platform::PosixFileSystem files;
  testing::FakeClock clock;
  testing::ThrowingHalt halt;
  dbase::Workspace ws(files, clock, halt);
  ws.SetSyncWrites(false);
  databases::LogRecord rec;
  ws.USE("MILLION.DBF", databases::LogRecordVar(rec));
  for (auto _ : state) {
    ws.Index_On("MILLION.CLL", [&] { return databases::LogCallsignKey(rec); });
  }
}
BENCHMARK(BM_IndexOn1M)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StdSortKeys1M(benchmark::State& state) {
  const Million& m = TheMillion();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> keys = m.keys;
    state.ResumeTiming();
    std::sort(keys.begin(), keys.end());
    benchmark::DoNotOptimize(keys.data());
  }
}
BENCHMARK(BM_StdSortKeys1M)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
