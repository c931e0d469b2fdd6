// Benchmarks only: the shapes a list's column takes in the files users have, a row of a list
// benchmark each.
#pragma once

#include <benchmark/benchmark.h>

#include <initializer_list>

namespace qx::bench {

// Codes or names in ascending order (the natural file), descending, scattered, sharing a long
// prefix, and kanji names drawn in no order (some repeat, as in a real town).
enum class Shape { kAscending, kDescending, kScattered, kPrefix, kKanji };
constexpr const char* kShapeNames[] = {"ascending", "descending", "scattered", "prefix", "kanji"};

// A row for each of `shapes` at 10,000, 100,000 and 1,000,000 records (ranges 0 and 1);
// `--benchmark_filter` picks one (`.../records:1000000/shape:2`, numbered as `Shape` lists them).
inline void OverShapes(benchmark::internal::Benchmark* b, std::initializer_list<Shape> shapes) {
  b->ArgNames({"records", "shape"});
  for (const Shape shape : shapes)
    for (const long records : {10000L, 100000L, 1000000L})
      b->Args({records, static_cast<long>(shape)});
}
inline void NumberShapes(benchmark::internal::Benchmark* b) {
  OverShapes(b, {Shape::kAscending, Shape::kDescending, Shape::kScattered});
}
inline void NameShapes(benchmark::internal::Benchmark* b) {
  OverShapes(
      b, {Shape::kAscending, Shape::kDescending, Shape::kScattered, Shape::kPrefix, Shape::kKanji});
}

}  // namespace qx::bench
