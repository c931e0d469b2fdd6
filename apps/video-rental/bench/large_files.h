// Benchmarks only: Kobix's files made large (customers, slips, videos), in a folder of their own
// for one benchmark run.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "apps/common/bench/shapes.h"
#include "apps/common/record_file.h"
#include "apps/video-rental/data_files.h"
#include "platform/text/text.h"

namespace qx::video_rental::bench {

namespace large {
namespace fs = std::filesystem;
namespace vr = qx::video_rental;
using qx::apps::RecordFile;

constexpr const char16_t* kSurnames[] = {u"山田", u"佐藤", u"鈴木", u"高橋", u"田中", u"伊藤",
                                         u"渡辺", u"中村", u"小林", u"加藤", u"吉田", u"山口",
                                         u"松本", u"井上", u"木村", u"林",   u"清水", u"森"};
constexpr const char16_t* kGivenNames[] = {u"太郎", u"花子",   u"一郎", u"美咲", u"健太", u"由美",
                                           u"翔",   u"さくら", u"誠",   u"恵子", u"大輔", u"愛"};

// The last `width` digits of n, zero-filled (a million records run past six-digit codes).
inline std::u16string Digits(long n, int width) {
  std::string s = std::to_string(n);
  if (static_cast<int>(s.size()) > width) s.erase(0, s.size() - width);
  return qx::text::from_utf8(std::string(width - s.size(), '0') + s);
}

// Writes records whose fields `fill` puts into the module's buffer, all active, without a disk
// flush per record as appending through the module would.
template <class Fill>
void WriteRecords(const fs::path& path, const qx::apps::RecordLayout& layout, long count,
                  Fill fill) {
  RecordFile record(layout);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (long n = 1; n <= count; ++n) {
    fill(record, n);
    std::string bytes(record.record());
    bytes[0] = '1';
    out << bytes;
  }
}

using qx::bench::Shape;

// A customer file of `count` records and a slip file of `slips` (as many unless told): names of
// the shape, each slip one line for a customer drawn in no order, the slips numbered in the
// shape's order (kanji and prefix names: ascending); the program's other files as the sample has
// them.
class Files {
 public:
  explicit Files(long count, long slips = -1, Shape shape = Shape::kKanji) {
    std::string tmpl = (fs::temp_directory_path() / "bench-kobix-files-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir_ = tmpl;
    count_ = count;
    std::uint32_t seed = 12345;
    auto draw = [&seed](std::uint32_t n) {
      seed = seed * 1664525u + 1013904223u;
      return (seed >> 8) % n;
    };
    using R = vr::RenterRecord;
    WriteRecords(customers(), R::kLayout, count, [&](RecordFile& f, long n) {
      std::u16string name = std::u16string(kSurnames[draw(std::size(kSurnames))]) + u"　" +
                            kGivenNames[draw(std::size(kGivenNames))];
      switch (shape) {
        case Shape::kAscending: name = u"name" + Digits(n, 7); break;
        case Shape::kDescending: name = u"name" + Digits(count + 1 - n, 7); break;
        case Shape::kScattered: name = u"name" + Digits(1 + draw(count), 7); break;
        case Shape::kPrefix: name = u"Customer" + Digits(1 + draw(count), 4); break;
        case Shape::kKanji: break;
      }
      f.set_field(R::kCode.offset, R::kCode.width, Digits(n, 6));
      f.set_field(R::kName.offset, R::kName.width, name);
      f.set_field(R::kKind.offset, R::kKind.width, n % 3 ? u"A" : u"S");
      f.set_field(R::kAge.offset, R::kAge.width, Digits(15 + n % 60, 2));
    });
    using S = vr::RentalSlipRecord;
    if (slips < 0) slips = count;
    // Slip n's number: a permutation of 1..slips when scattered (7919 is prime, and no count here
    // is a multiple of it).
    const auto number = [&](long n) {
      switch (shape) {
        case Shape::kDescending: return slips + 1 - n;
        case Shape::kScattered: return 1 + (n * 7919 + 13) % slips;
        default: return n;
      }
    };
    if (slips > 0)
      WriteRecords(this->slips(), S::kLayout, slips, [&](RecordFile& f, long n) {
        auto put = [&f](vr::Field field, std::u16string_view text) {
          f.set_field(field.offset, field.width, text);
        };
        put(S::kSlipNumber, Digits(number(n), 6));
        put(S::kCustomerCode, Digits(1 + draw(count), 6));
        put(S::kCustomerKind, u"A");
        put(S::kRentalDate, u"2024/04/" + Digits(1 + n % 28, 2));
        put(S::kLineNumber, u"1");
        put(S::kVideoCode, u"AC-00001");
        put(S::kPeriod, u"2");
        put(S::kDeposit, u"500");
        put(S::kDepositTotal, u"500");
      });
    vr::WriteSampleData(dir_);
  }
  ~Files() { fs::remove_all(dir_); }
  // The videos, made at their first use: titles drawn as the names are.
  fs::path videos() const {
    const fs::path path = dir_ / qx::text::to_utf8(vr::VideoRecord::kFile);
    if (videos_made_) return path;
    videos_made_ = true;
    using V = vr::VideoRecord;
    constexpr const char16_t* kWords[] = {u"夏の", u"遠い", u"青い", u"最後の", u"空と", u"海の"};
    constexpr const char16_t* kThings[] = {u"約束", u"記憶", u"物語", u"旅人", u"時間", u"扉"};
    std::uint32_t seed = 54321;
    auto draw = [&seed](std::uint32_t n) {
      seed = seed * 1664525u + 1013904223u;
      return (seed >> 8) % n;
    };
    WriteRecords(path, V::kLayout, count_, [&](RecordFile& f, long n) {
      f.set_field(V::kCode.offset, V::kCode.width, u"AC-" + Digits(n, 5));
      f.set_field(
          V::kTitle.offset, V::kTitle.width,
          std::u16string(kWords[draw(std::size(kWords))]) + kThings[draw(std::size(kThings))]);
      f.set_field(V::kFee1.offset, V::kFee1.width, u"300");
      f.set_field(V::kFee2.offset, V::kFee2.width, u"200");
      f.set_field(V::kRestriction.offset, V::kRestriction.width, n % 7 ? u" " : u"A");
    });
    return path;
  }
  fs::path customers() const { return dir_ / qx::text::to_utf8(vr::RenterRecord::kFile); }
  fs::path slips() const { return dir_ / qx::text::to_utf8(vr::RentalSlipRecord::kFile); }

 private:
  fs::path dir_;
  long count_ = 0;
  mutable bool videos_made_ = false;
};

}  // namespace large

using large::Files;

}  // namespace qx::video_rental::bench
