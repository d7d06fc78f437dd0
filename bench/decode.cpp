// How fast outside documents are read: parsing plus typed reading of a
// status-sized JSON document, and the date rule.
#include <benchmark/benchmark.h>

#include <string>

#include "sys/iso8601.h"
#include "sys/json_read.h"

namespace {

// Builds one document with a version, a platform object whose lastOk carries fractional seconds,
// and a "violations" array of 50 entries, each with "n":3.
std::string sampleDocument() {
    std::string doc = R"({"version":"1.4.2","platform":{"ok":true,"lastOk":"2026-11-20T00:00:00.123Z"},"violations":[)";
    for (int i = 0; i < 50; ++i) {
        // A comma goes before every entry but the first, so the array stays valid JSON.
        if (i) doc += ",";
        doc += R"({"id":"v)" + std::to_string(i) +
               R"(","kind":"lan_tampered","tier":"light","at":"2026-11-20T00:00:00Z","n":3})";
    }
    return doc + "]}";
}

void BM_ParseAndRead(benchmark::State& state) {
    const std::string doc = sampleDocument();
    for (auto _ : state) {
        auto parsed = velbrin::sys::json::parseObject(doc);
        std::int64_t sum = 0;
        // Reads "n" from each of the 50 entries, so sum reaches 150 every iteration; DoNotOptimize
        // keeps the reads from being dropped.
        for (const auto& v : parsed->at("violations")) sum += velbrin::sys::json::requiredInt(v, "n");
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ParseAndRead);

void BM_DateRule(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(velbrin::sys::decodeDate("2026-11-20T00:00:00Z"));
        // The second date has milliseconds and an offset, so both date shapes are timed in each
        // iteration.
        benchmark::DoNotOptimize(velbrin::sys::decodeDate("2026-11-20T00:00:00.250+08:00"));
    }
}
BENCHMARK(BM_DateRule);

}  // namespace

BENCHMARK_MAIN();
