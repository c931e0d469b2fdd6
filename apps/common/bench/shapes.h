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

// A row for each of `shapes` at each of `counts` records (ranges 0 and 1); `--benchmark_filter`
// picks one (`.../records:1000000/shape:2`, numbered as `Shape` lists them).
inline void OverShapes(benchmark::internal::Benchmark* b, std::initializer_list<Shape> shapes,
                       std::initializer_list<long> counts) {
  b->ArgNames({"records", "shape"});
  for (const Shape shape : shapes)
    for (const long records : counts) b->Args({records, static_cast<long>(shape)});
}
constexpr std::initializer_list<Shape> kNumberShapes = {Shape::kAscending, Shape::kDescending,
                                                        Shape::kScattered};
constexpr std::initializer_list<Shape> kNameShapes = {
    Shape::kAscending, Shape::kDescending, Shape::kScattered, Shape::kPrefix, Shape::kKanji};

// A list benchmark's rows at 10,000 and 100,000 records, and at a million, each with its pairs:
// a list of a few milliseconds moves by a whole turn of a busy process each time the window's
// thread waits for one, so the smaller files take more pairs for a median that holds run again.
inline void ShorterRows(benchmark::internal::Benchmark* b, std::initializer_list<Shape> shapes) {
  OverShapes(b, shapes, {10000L, 100000L});
  b->Iterations(11);
}
inline void MillionRows(benchmark::internal::Benchmark* b, std::initializer_list<Shape> shapes) {
  OverShapes(b, shapes, {1000000L});
  b->Iterations(5);
}
inline void ShorterNumberRows(benchmark::internal::Benchmark* b) { ShorterRows(b, kNumberShapes); }
inline void MillionNumberRows(benchmark::internal::Benchmark* b) { MillionRows(b, kNumberShapes); }
inline void ShorterNameRows(benchmark::internal::Benchmark* b) { ShorterRows(b, kNameShapes); }
inline void MillionNameRows(benchmark::internal::Benchmark* b) { MillionRows(b, kNameShapes); }

}  // namespace qx::bench
