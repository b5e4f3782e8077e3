// String and numeric functions against the C++ library in one run (ratios are counters):
// LEFT$/MID$/RIGHT$ of a 64-byte temporary against std::string::substr of a 64-byte string
// (goal: at most 0.5, the functions work in place), INSTR over 64 KB against memmem (goal: at
// most 1.5), and RND against a bare loop of the same linear congruential step (goal: at most
// 1.2; both keep the seed in memory between steps, as separate statements do).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "values/numeric_functions.h"
#include "values/string_functions.h"
#include "values/values.h"

using namespace runtime;

namespace {

constexpr int64_t kSelections = 2000000;
constexpr int64_t kSearches = 2000;
constexpr int64_t kRandoms = 50000000;

char source[64];

// Lengths and positions that change every round, most of them beyond the library's short-string
// buffer, so that both sides do what a program's substrings do.
inline int32_t LengthOf(int64_t i) {
  return 8 + static_cast<int32_t>(i % 49);
}

// The selections alone: one 64-byte temporary that each selection shortens in place (the
// benchmark sets its text and length back before each one, which is all the function changed),
// against substr of one 64-byte std::string.
BasicString* temporary = nullptr;
uint8_t* temporaryText = nullptr;

inline BasicString* Fresh() {
  temporary->text = temporaryText;
  temporary->length = 64;
  return temporary;
}

void StoreSelections() {
  for (int64_t i = 0; i < kSelections; ++i) {
    const int32_t n = LengthOf(i);
    const uint8_t a = LeftFunction(Fresh(), n)->text[0];
    const uint8_t b = MidFunction(Fresh(), 65 - n, n, 1)->text[0];
    const uint8_t c = RightFunction(Fresh(), n)->text[n - 1];
    benchmark::DoNotOptimize(a + b + c);
  }
}

void LibrarySelections() {
  const std::string whole(source, 64);
  for (int64_t i = 0; i < kSelections; ++i) {
    const auto n = static_cast<size_t>(LengthOf(i));
    const std::string left = whole.substr(0, n);
    const std::string mid = whole.substr(64 - n, n);
    const std::string right = whole.substr(64 - n, n);
    benchmark::DoNotOptimize(left[0] + mid[0] + right[n - 1]);
  }
}

// The whole statement: the 64-byte temporary made (from a copy) and released on both sides.
void StoreStatements() {
  const uint32_t mark = TemporaryMark();
  for (int64_t i = 0; i < kSelections; ++i) {
    const int32_t n = LengthOf(i);
    BasicString* left = LeftFunction(NewStringCopy(source, 64, true), n);
    BasicString* mid = MidFunction(NewStringCopy(source, 64, true), 65 - n, n, 1);
    BasicString* right = RightFunction(NewStringCopy(source, 64, true), n);
    benchmark::DoNotOptimize(left->text[0] + mid->text[0] + right->text[n - 1]);
    CleanupTemporaries(mark);
  }
}

void LibraryStatements() {
  for (int64_t i = 0; i < kSelections; ++i) {
    const auto n = static_cast<size_t>(LengthOf(i));
    std::string a(source, 64), b(source, 64), c(source, 64);
    std::string left = a.substr(0, n);
    std::string mid = b.substr(64 - n, n);
    std::string right = c.substr(64 - n, n);
    benchmark::DoNotOptimize(left[0] + mid[0] + right[n - 1]);
  }
}

void BM_SelectionsVersusSubstr(benchmark::State& state) {
  StringStoreStartup();
  for (int i = 0; i < 64; ++i) source[i] = static_cast<char>('A' + i % 26);
  temporary = NewStringCopy(source, 64, true);
  temporaryText = temporary->text;
  BestSeconds best;
  BestSeconds statements;
  for (auto _ : state) {
    AlternatingRound(&best, StoreSelections, LibrarySelections);
    AlternatingRound(&statements, StoreStatements, LibraryStatements);
  }
  state.counters["store_ns_per_three"] = best.op / kSelections * 1e9;
  state.counters["substr_ns_per_three"] = best.base / kSelections * 1e9;
  state.counters["ratio"] = best.op / best.base;
  state.counters["statement_ratio"] = statements.op / statements.base;
}
BENCHMARK(BM_SelectionsVersusSubstr)->Unit(benchmark::kMillisecond)->Iterations(5);

// 64 KB of text in which the wanted word appears only at the end; near misses of its first
// bytes are spread through it.
std::vector<char> haystack;
const char needle[] = "influence line";

void StoreSearches(BasicString* s, BasicString* f) {
  int64_t sum = 0;
  for (int64_t i = 0; i < kSearches; ++i)
    sum += InstrFunction(1 + static_cast<int32_t>(i % 7), s, f, 1);
  benchmark::DoNotOptimize(sum);
}

void LibrarySearches() {
  int64_t sum = 0;
  const size_t wanted = sizeof needle - 1;
  for (int64_t i = 0; i < kSearches; ++i) {
    const size_t from = static_cast<size_t>(i % 7);
    const void* found = memmem(haystack.data() + from, haystack.size() - from, needle, wanted);
    sum += found ? static_cast<const char*>(found) - haystack.data() + 1 : 0;
  }
  benchmark::DoNotOptimize(sum);
}

void BM_InstrVersusMemmem(benchmark::State& state) {
  StringStoreStartup();
  haystack.assign(65536, ' ');
  for (size_t i = 0; i < haystack.size(); ++i) haystack[i] = "infl abcdefghij "[i % 16];
  std::memcpy(haystack.data() + haystack.size() - 20, needle, sizeof needle - 1);
  BasicString* s = NewStringCopy(haystack.data(), static_cast<int32_t>(haystack.size()), false);
  BasicString* f = NewLiteralString(needle);
  BestSeconds best;
  for (auto _ : state) {
    AlternatingRound(
        &best, [&] { StoreSearches(s, f); }, LibrarySearches);
  }
  state.counters["instr_us_per_search"] = best.op / kSearches * 1e6;
  state.counters["memmem_us_per_search"] = best.base / kSearches * 1e6;
  state.counters["ratio"] = best.op / best.base;
}
BENCHMARK(BM_InstrVersusMemmem)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every RND is a statement of its own: between statements the seed lives in memory. Both loops
// therefore clobber memory after each step; the register-only step is reported beside them.
uint32_t bareSeed = initialRandomSeed;

float StoreRandoms() {
  float sum = 0;
  for (int64_t i = 0; i < kRandoms; ++i) {
    sum += RndFunction(1, 0);
    benchmark::ClobberMemory();
  }
  return sum;
}

float BareRandoms() {
  float sum = 0;
  for (int64_t i = 0; i < kRandoms; ++i) {
    bareSeed = (bareSeed * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    sum += static_cast<float>(bareSeed) * (1.0f / 16777216.0f);
    benchmark::ClobberMemory();
  }
  return sum;
}

float RegisterRandoms() {
  uint32_t seed = initialRandomSeed;
  float sum = 0;
  for (int64_t i = 0; i < kRandoms; ++i) {
    seed = (seed * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    benchmark::DoNotOptimize(seed);
    sum += static_cast<float>(seed) * (1.0f / 16777216.0f);
  }
  return sum;
}

void BM_RndVersusBareStep(benchmark::State& state) {
  BestSeconds best;
  BestSeconds registers;
  for (auto _ : state) {
    AlternatingRound(&best, StoreRandoms, BareRandoms);
    AlternatingRound(&registers, StoreRandoms, RegisterRandoms);
  }
  state.counters["rnd_ns"] = best.op / kRandoms * 1e9;
  state.counters["bare_ns"] = best.base / kRandoms * 1e9;
  state.counters["ratio"] = best.op / best.base;
  state.counters["register_step_ns"] = registers.base / kRandoms * 1e9;
  state.counters["register_ratio"] = registers.op / registers.base;
}
BENCHMARK(BM_RndVersusBareStep)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
