#include "apps/video-rental/picklists.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apps/common/entry_program.h"
#include "apps/video-rental/data_files.h"
#include "platform/text/text.h"

namespace qx::video_rental {

namespace fm = qx::forms;
using qx::apps::AfterChoice;
using qx::apps::AppendColumn;
using qx::apps::Column;
using qx::apps::PickList;
using qx::apps::PickListLayout;
using qx::apps::PickListRules;
using qx::runtime::ScreenBlock;
using qx::text::ustring;

namespace {

// Control indexes of the entry screen that own a list.
constexpr int kCustomerCodeCtl = 1;  // HD_顧客コード
constexpr int kVideoCodeCtl = 5;     // BD_ビデオコード, row 0

// A customer key's bytes as one number: hashing and comparing it costs less than a string's.
std::uint64_t PackedKey(std::string_view bytes) {
  static_assert(RenterRecord::kLayout.key.width < 8, "kNoKey is no key's");
  std::uint64_t packed = 0;
  std::memcpy(&packed, bytes.data(), bytes.size());
  return packed;
}

// A slip's stored customer code as the customers' packed key: plain ASCII codes as stored (their
// text gives the same bytes back), others through their text as a key search takes it.
std::optional<std::uint64_t> CustomerKey(std::string_view stored) {
  const bool plain = std::all_of(stored.begin(), stored.end(), [](char c) {
    return c >= 0x20 && c < 0x7F && c != '\\' && c != '~';
  });
  if (plain && static_cast<long>(stored.size()) == RenterRecord::kLayout.key.width)
    return PackedKey(stored);
  const auto key = qx::apps::KeyBytes(RenterRecord::kLayout.key, qx::text::from_cp932(stored));
  if (!key) return std::nullopt;
  return PackedKey(*key);
}

// A slip whose customer code names no key: a packed key's last byte is always 0.
constexpr std::uint64_t kNoKey = ~std::uint64_t{0};

// Each customer's stored name by its key, the first active record of a key winning as FindKey's
// would: one pass instead of a search per slip.
qx::apps::ColumnByKey NamesByKey(qx::apps::MasterFile& customers) {
  using R = RenterRecord;
  static_assert(!R::kLayout.key.ignore_case, "keys are compared as bytes");
  static_assert(kNoKey == qx::apps::ColumnByKey::kNone);
  const size_t records = static_cast<size_t>(std::max(customers.count(), 0));
  // In the records' places, a deleted one's without a key.
  std::vector<std::uint64_t> keys(records, kNoKey);
  std::string names(records * R::kName.width, ' ');
  qx::apps::EachActiveInAnyOrder(
      customers, records,
      [&](std::int32_t place, const char* record) {
        const auto i = static_cast<size_t>(place - 1);
        keys[i] =
            PackedKey({record + R::kLayout.key.offset, static_cast<size_t>(R::kLayout.key.width)});
        std::memcpy(&names[i * R::kName.width], record + R::kName.offset, R::kName.width);
      },
      [&] { std::fill(keys.begin(), keys.end(), kNoKey); });
  qx::apps::ColumnByKey by_key(R::kName.width);
  by_key.AddAll(std::move(keys), std::move(names));
  return by_key;
}

}  // namespace

// ---- the three lists of the rental-slip program ----

std::unique_ptr<PickList> MakeCustomerList(fm::Session& session, ScreenBlock& screen,
                                           fm::Form& entry, qx::apps::MasterFile& customers) {
  PickListLayout layout{
      .name = u"frm顧客コード",
      .caption = u"顧客の一覧",
      .area = {690, 3690, 4020, 2940},
      .back_color = 0x0080FF80,
      .font_size = 9.75,
      .list = {240, 420, 3615, 1950},
      .list_font_size = 12,
      .sorted = true,
      .filled_height = 1944,
      .select = {240, 2460, 1812, 372},
      .cancel = {2160, 2460, 1692, 372},
      .headings = {{u"顧客名", 360}, {u"年令", 2160}, {u"コード", 2820}},
      .code_start = 22,
      .code_bytes = 6,
  };
  PickListRules rules{
      .write_count = [&customers] { return customers.write_count(); },
      .seen = [&customers] { return customers.CountAppended(); },
      .lines =
          [&customers] {
            using R = RenterRecord;
            return qx::apps::ActiveLinesAside(customers, [](ustring& line, const auto& r) {
              AppendColumn(line, r, R::kName);
              line += u"  ";
              AppendColumn(line, r, R::kKind);
              line += u"  ";
              AppendColumn(line, r, R::kAge);
              line += u"  ";
              AppendColumn(line, r, R::kCode);
              return true;
            });
          },
      .valid = qx::apps::CursorOn(kCustomerCodeCtl),
      .after = AfterChoice::Hide,
  };
  return std::make_unique<PickList>(session, screen, entry, layout, std::move(rules));
}

std::unique_ptr<PickList> MakeVideoList(fm::Session& session, ScreenBlock& screen, fm::Form& entry,
                                        qx::apps::MasterFile& videos) {
  PickListLayout layout{
      .name = u"frmビデオコード",
      .caption = u"ビデオの一覧",
      .area = {4410, 4230, 5040, 2490},
      .back_color = 0x00C0C0C0,
      .font_size = 12,
      .list = {180, 420, 4695, 1470},
      .sorted = false,
      .filled_height = 1464,
      .select = {420, 1980, 1812, 372},
      .cancel = {2880, 1980, 1812, 372},
      .headings = {{u"タイトル", 360}, {u"料金", 2640}, {u"ﾋﾞﾃﾞｵｺｰﾄﾞ", 3600}},
      .code_start = 29,
      .code_bytes = 8,
  };
  PickListRules rules{
      .write_count = [&videos] { return videos.write_count(); },
      .seen = [&videos] { return videos.CountAppended(); },
      .lines =
          [&videos] {
            using R = VideoRecord;
            return qx::apps::ActiveLinesAside(videos, [](ustring& line, const auto& r) {
              AppendColumn(line, r, R::kTitle);
              line += u"  ";
              AppendColumn(line, r, R::kRestriction);
              line += u"  ";
              AppendColumn(line, r, R::kFee1);
              line += u" ";
              AppendColumn(line, r, R::kFee2);
              line += u"  ";
              AppendColumn(line, r, R::kCode);
              return true;
            });
          },
      // Any row's video code, not only the first row's.
      .valid = qx::apps::CursorInColumn(kVideoCodeCtl),
      .after = AfterChoice::BackToEntry,
  };
  return std::make_unique<PickList>(session, screen, entry, layout, std::move(rules));
}

std::unique_ptr<PickList> MakeSlipList(fm::Session& session, ScreenBlock& screen, fm::Form& entry,
                                       qx::apps::RecordFile& slips,
                                       qx::apps::MasterFile& customers) {
  PickListLayout layout{
      .name = u"frmビデオ貸出コード",
      .caption = u"貸出し伝票の一覧",
      .area = {2400, 1350, 4560, 3195},
      .back_color = 0x00E0FFFF,
      .font_size = 12,
      .list = {180, 420, 4215, 2190},
      .sorted = true,
      .filled_height = 2184,
      .select = {360, 2700, 1755, 375},
      .cancel = {2460, 2700, 1755, 375},
      .headings = {{u"ｺｰﾄﾞ", 480}, {u"貸出し日", 1320}, {u"顧客名", 2940}},
      .code_start = 1,
      .code_bytes = 6,
  };
  PickListRules rules{
      .write_count = [&slips] { return slips.write_count(); },
      .seen = [&slips] { return slips.CountAppended(); },
      .placed_lines =
          [&slips, &customers](std::vector<std::int32_t>& places) {
            using S = RentalSlipRecord;
            using R = RenterRecord;
            // The customers' names are read and indexed on a thread of their own while the slips
            // are read here. Both files' boxes wait until both passes are done and come as the
            // passes ran one after the other: the customers' first.
            qx::apps::ReportsHeld customers_told(customers.on_report), slips_told(slips.on_report);
            std::optional<qx::apps::ColumnByKey> names;
            const size_t records = static_cast<size_t>(std::max(slips.count(), 0)),
                         renters = static_cast<size_t>(std::max(customers.count(), 0));
            auto indexed = qx::apps::FillPauses::Beside([&names, &customers] {
              names.emplace(NamesByKey(customers));
              if (!qx::apps::FillPauses::Pause()) names->Index();
            });
            // A column takes at most a character a byte: no line is longer, and each part's lines
            // go straight into their room in the list's buffer, made meanwhile for a line a
            // record (tens of megabytes touched page by page).
            constexpr size_t kMostUnits =
                S::kSlipNumber.width + 2 + S::kRentalDate.width + 2 + R::kName.width;
            auto room = qx::apps::FillPauses::Beside([records] {
              return qx::text::Lines::RoomFor(records, kMostUnits, qx::apps::FillPauses::Pause);
            });
            const ustring unknown = qx::text::fit_bytes(u"（不明）", R::kName.width);
            // A slip is a run of records with one number: only its first active record makes a
            // line. The pass keeps each active record's stored bytes from the number to the date
            // (the customer's code among them) in its place; the lines are made in a second, in
            // parts side by side, which drop the records that repeat the number before them and
            // ask for each customer's name some slips ahead: a million look-ups in a table of a
            // million otherwise wait on memory one by one.
            constexpr size_t kFrom = S::kSlipNumber.offset,
                             kHead = S::kRentalDate.offset + S::kRentalDate.width - kFrom;
            static_assert(S::kCustomerCode.offset >= kFrom &&
                          S::kCustomerCode.offset + S::kCustomerCode.width <= kFrom + kHead);
            std::vector<char> live(records);
            const auto heads = std::make_unique_for_overwrite<char[]>(records * kHead);
            qx::apps::FillPauses::Aside(
                records, [&] { qx::text::PreferHugePages(heads.get(), records * kHead); });
            qx::apps::EachActiveInAnyOrder(
                slips, records,
                [&](std::int32_t place, const char* record) {
                  live[static_cast<size_t>(place - 1)] = 1;
                  std::memcpy(&heads[static_cast<size_t>(place - 1) * kHead], record + kFrom,
                              kHead);
                },
                [&] { std::fill(live.begin(), live.end(), 0); });
            // Waited for even after a cancel: the names are read into the table kept here.
            qx::apps::FillPauses::Aside(renters, [&] { indexed.get(); });
            customers_told.Show();
            slips_told.Show();
            if (qx::apps::FillPauses::Pause()) return qx::text::Lines();
            // Record i + 1's field as kept (an active record's).
            const auto field = [&heads](size_t i, Field f) {
              return std::string_view(&heads[i * kHead + (f.offset - kFrom)], f.width);
            };
            const auto number = [&](size_t i, ustring& text) {
              text.clear();
              AppendColumn(text, field(i, S::kSlipNumber), long{S::kSlipNumber.width});
            };
            const size_t n = records;
            return qx::apps::FillPauses::Aside(n, [&] {
              // A long list in eight times as many parts as it is worth threads: they are taken
              // in turn, so that beside a busy machine no thread's share holds the list up.
              const size_t worth = qx::text::LinePartsFor(n), parts = worth > 1 ? 8 * worth : 1;
              std::vector<std::vector<std::int32_t>> placed(parts);
              qx::text::Lines made = qx::text::Lines::InParts(
                  n, parts, kMostUnits,
                  [&](size_t part, size_t from, size_t to, qx::text::Lines::Part& lines) {
                    // Handed over at the end: the parts' vectors side by side share cache lines.
                    std::vector<std::int32_t> kept;
                    kept.reserve(to - from);
                    std::vector<std::uint64_t> keys(to - from);
                    for (size_t i = from; i < to; ++i)
                      keys[i - from] =
                          live[i] ? CustomerKey(field(i, S::kCustomerCode)).value_or(kNoKey)
                                  : kNoKey;
                    const auto key = [&](size_t i) { return keys[i - from]; };
                    // One past the active record before: its number is that of the last line made,
                    // its own or one it repeated.
                    size_t before =
                        qx::apps::PastActiveBefore(from, [&](size_t i) { return live[i] != 0; });
                    ustring line, last_number;
                    if (before > 0) number(before - 1, last_number);
                    constexpr size_t kAhead = 16, kNameAhead = 4;
                    for (size_t i = from; i < to; ++i) {
                      if (i + kAhead < to && key(i + kAhead) != kNoKey)
                        names->Prefetch(key(i + kAhead));
                      if (i + kNameAhead < to && key(i + kNameAhead) != kNoKey)
                        if (const auto ahead = std::as_const(*names).Find(key(i + kNameAhead)))
                          __builtin_prefetch(ahead->data());
                      if (!live[i]) continue;
                      const bool after = before > 0;
                      const bool same_bytes =
                          after && field(i, S::kSlipNumber) == field(before - 1, S::kSlipNumber);
                      before = i + 1;
                      if (same_bytes) continue;
                      number(i, line);
                      // Stored bytes that differ may still read as the same number.
                      if (after && line == last_number) continue;
                      last_number = line;
                      kept.push_back(static_cast<std::int32_t>(i + 1));
                      line += u"  ";
                      const size_t date = line.size();
                      AppendColumn(line, field(i, S::kRentalDate), long{S::kRentalDate.width});
                      std::replace(line.begin() + static_cast<std::ptrdiff_t>(date), line.end(),
                                   u'/', u'-');
                      line += u"  ";
                      const auto name =
                          key(i) != kNoKey ? std::as_const(*names).Find(key(i)) : std::nullopt;
                      if (name)
                        AppendColumn(line, *name, long{R::kName.width});
                      else
                        line += unknown;
                      lines.push_back(line);
                    }
                    placed[part] = std::move(kept);
                  },
                  room.get());
              for (const std::vector<std::int32_t>& part : placed)
                places.insert(places.end(), part.begin(), part.end());
              return made;
            });
          },
      .valid = {},
      .after = AfterChoice::HideAndClear,
  };
  return std::make_unique<PickList>(session, screen, entry, layout, std::move(rules));
}

}  // namespace qx::video_rental
