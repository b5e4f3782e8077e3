// PRINT # against the system call it rests on: 100,000 PRINT # items of 8 bytes to a file
// against 100,000 write(2) calls of the same 8 bytes (goal: ratio at most 1.3).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "bench_timing.h"
#include "ground/ground.h"
#include "host/host.h"
#include "values/values.h"

using namespace runtime;

namespace {

// Each pass writes 100,000 items of 8 bytes, 800,000 bytes per side; the per-item and per-call
// counters divide the best pass time by this count.
constexpr int kItems = 100000;

// Set up once by the benchmark before any timed pass, then read by both callbacks, so that the two
// sides write the same 8 bytes.
BasicString* item = nullptr;
int baseFd = -1;

void PrintItems() {
  // Puts file number 1 back at position 1 before each pass, as the lseek in WriteCalls does for
  // the baseline file.
  runtime::SeekStatement(1, 1);
  for (int i = 0; i < kItems; ++i) runtime::PrintFileStatement(1, item, false, false, false);
}

void WriteCalls() {
  lseek(baseFd, 0, SEEK_SET);
  // DoNotOptimize keeps each write's result in use, so that no call can be dropped.
  for (int i = 0; i < kItems; ++i) benchmark::DoNotOptimize(write(baseFd, item->text, 8));
}

void BM_PrintFileVersusWrite(benchmark::State& state) {
  StringStoreStartup();
  char pattern[] = "/tmp/trevana-bench-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  item = NewString(8, false);
  std::memcpy(item->text, "ABCDEFGH", 8);
  // Six extra bytes for "/print"; the copied name has no terminating zero, since its length
  // travels in the record.
  BasicString* name = NewString(static_cast<uint32_t>(folder.size() + 6), false);
  std::memcpy(name->text, (folder + "/print").data(), folder.size() + 6);
  // Opens the file as number 1, the number PrintItems seeks and prints to.
  runtime::OpenStatement(name, 4, 0, 0, 1, 0, 0);
  baseFd = open((folder + "/write").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  BestSeconds best;
  for (auto _ : state) AlternatingRound(&best, PrintItems, WriteCalls);
  state.counters["print_ns_per_item"] = best.op / kItems * 1e9;
  state.counters["write_ns_per_call"] = best.base / kItems * 1e9;
  state.counters["ratio"] = best.op / best.base;
  // The error check comes after the counters are set and before the files are closed and the
  // folder removed.
  if (ErrorPending()) state.SkipWithError("PRINT # raised an error");
  CloseStatement(0, 0);
  close(baseFd);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PrintFileVersusWrite)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
