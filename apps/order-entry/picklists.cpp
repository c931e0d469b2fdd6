#include "apps/order-entry/picklists.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "apps/common/slip_number.h"
#include "apps/order-entry/data_files.h"
#include "apps/order-entry/mefra.h"
#include "platform/text/text.h"

namespace qx::order_entry {

namespace fm = qx::forms;
using qx::apps::AfterChoice;
using qx::apps::AppendColumn;
using qx::apps::PickList;
using qx::apps::PickListLayout;
using qx::apps::PickListRules;
using qx::text::ustring;

namespace {

// Control indexes of the entry screen that own a list.
constexpr int kOrdererCodeCtl = 2;  // HD_発注元コード
constexpr int kProductCodeCtl = 5;  // BD_商品コード, row 0

std::string_view Bytes(std::string_view record, Field f) {
  return record.substr(f.offset, f.width);
}

bool PlainAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

// Whether two fields read as one text; other bytes than plain ASCII may read alike.
bool SameText(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (PlainAscii(a) && PlainAscii(b)) return false;
  return qx::text::from_cp932(a) == qx::text::from_cp932(b);
}

// A slip number field as the messages show it, at the field's width. Digits with blanks around,
// as numbers are stored, need no conversion.
void AppendSlipNumber(ustring& line, std::string_view bytes) {
  using S = OrderSlipRecord;
  static_assert(S::kSlipNumber.width == 6, "the six digits fill the field");
  const size_t first = bytes.find_first_not_of(' ');
  const size_t end = bytes.find_last_not_of(' ') + 1;
  if (first != std::string_view::npos && std::all_of(bytes.begin() + first, bytes.begin() + end,
                                                     [](char c) { return c >= '0' && c <= '9'; })) {
    line.append(6 - (end - first), u'0');
    line.append(bytes.begin() + first, bytes.begin() + end);
    return;
  }
  line += qx::text::fit_bytes(
      qx::apps::SlipNumberText(qx::runtime::ItemValue(qx::text::from_cp932(bytes))),
      S::kSlipNumber.width);
}

// An orderer code as the orderer file compares it: its text without trailing blanks and letter
// case. Codes are plain ASCII, and such a text is packed into a number; any other text is left in
// `folded`.
std::optional<std::uint64_t> PackedOrdererCode(std::string_view bytes, ustring& folded) {
  static_assert(OrdererRecord::kCode.width <= 8);
  char text[8];
  size_t length = 0;
  if (PlainAscii(bytes)) {                     // the bytes are the text
    length = bytes.find_last_not_of(' ') + 1;  // npos + 1: all blank
    for (size_t i = 0; i < length; ++i)
      text[i] = static_cast<char>(bytes[i] >= 'A' && bytes[i] <= 'Z' ? bytes[i] + 0x20 : bytes[i]);
  } else {
    folded = qx::text::LCase(qx::text::RTrim(qx::text::from_cp932(bytes)));
    if (folded.size() > sizeof text || !std::all_of(folded.begin(), folded.end(), [](char16_t c) {
          return c >= 0x20 && c <= 0x7e;
        }))
      return std::nullopt;
    length = folded.size();
    std::copy(folded.begin(), folded.end(), text);
  }
  std::uint64_t packed = 0;
  std::memcpy(&packed, text, length);
  return packed;
}

// Each orderer's name by its code, the first active record of a code winning as a key search
// would: one pass instead of a search per slip.
class OrdererNames {
  using O = OrdererRecord;
  static constexpr size_t kPair = O::kCode.width + O::kName.width;

 public:
  // The pass only gathers each active orderer's code and name, in its record's place; the table
  // is made by Index.
  explicit OrdererNames(qx::apps::MasterFile& orderers)
      : records_(static_cast<size_t>(std::max(orderers.count(), 0))),
        live_(records_),
        packed_(O::kName.width) {
    qx::apps::FillPauses::Aside(records_, [&] { pairs_.resize(records_ * kPair); });
    qx::apps::EachActiveInAnyOrder(
        orderers, records_,
        [&](std::int32_t place, const char* record) {
          const auto k = static_cast<size_t>(place - 1);
          live_[k] = 1;
          std::memcpy(&pairs_[k * kPair], record + O::kCode.offset, O::kCode.width);
          std::memcpy(&pairs_[k * kPair + O::kCode.width], record + O::kName.offset,
                      O::kName.width);
        },
        [&] { std::fill(live_.begin(), live_.end(), 0); });
  }

  // How many records the pass looked at, until Index.
  size_t gathered() const { return records_; }
  // Makes the table the look-ups read, on any one thread (the pass's bytes are not read after);
  // after it, Find and Prefetch change nothing, and several threads may look up at once, each
  // with its own `folded`. A fill cancelled meanwhile leaves the table unmade, to be let go.
  void Index() {
    packed_.Reserve(records_);
    ustring folded;
    for (size_t k = 0; k < records_; ++k) {
      if (qx::apps::FillPauses::Pause()) return;
      if (!live_[k]) continue;
      const std::string_view pair = std::string_view(pairs_).substr(k * kPair, kPair);
      const std::string_view code = pair.substr(0, O::kCode.width),
                             name = pair.substr(O::kCode.width);
      if (auto packed = PackedOrdererCode(code, folded))
        packed_.Add(*packed, name);
      else
        others_.try_emplace(folded, name);
    }
    packed_.Index();
    std::string().swap(pairs_);
    std::vector<char>().swap(live_);
  }
  // The stored name of the orderer of `code`'s bytes; none when no active orderer has it.
  // `folded` is room for a code that is not plain ASCII.
  std::optional<std::string_view> Find(std::string_view code, ustring& folded) const {
    if (auto packed = PackedOrdererCode(code, folded)) return packed_.Find(*packed);
    const auto found = others_.find(folded);
    if (found == others_.end()) return std::nullopt;
    return found->second;
  }
  void Prefetch(std::string_view code, ustring& folded) const {
    if (auto packed = PackedOrdererCode(code, folded)) packed_.Prefetch(*packed);
  }

 private:
  size_t records_;
  std::string pairs_;       // each active orderer's code and name, as stored, in its place
  std::vector<char> live_;  // whether the record in that place is an active one
  qx::apps::ColumnByKey packed_;
  std::unordered_map<ustring, std::string> others_;
};

// A field shown in a list's column of `columns` bytes (the field's own width when 0).
struct Shown {
  Field field;
  long columns = 0;
  long width() const { return columns > 0 ? columns : long{field.width}; }
};

// A line an active record: three columns, two blanks between, no line longer than its columns.
qx::text::Lines ColumnLines(qx::apps::MasterFile& file, Shown a, Shown b, Shown c) {
  const auto most_units = static_cast<size_t>(a.width() + 2 + b.width() + 2 + c.width());
  return qx::apps::ActiveLinesAside(file, most_units, [&](ustring& line, const auto& r) {
    AppendColumn(line, r, a.field, a.width());
    line += u"  ";
    AppendColumn(line, r, b.field, b.width());
    line += u"  ";
    AppendColumn(line, r, c.field, c.width());
    return true;
  });
}

}  // namespace

std::unique_ptr<PickList> MakeSlipList(Mefra& m) {
  PickListLayout layout{
      .name = u"frm受注コード",
      .caption = u"受注伝票の一覧",
      .area = {1260, 1995, 6120, 2715},
      .back_color = 0x00E0FFFF,
      .font_size = 12,
      .list = {240, 420, 5652, 1710},
      .sorted = true,
      .filled_height = 1704,
      .select = {720, 2220, 1995, 375},
      .cancel = {3360, 2220, 1995, 375},
      .headings = {{u"コード", 240}, {u"日付", 1560}, {u"発注元名", 3720}},
      .code_start = 1,
      .code_bytes = 6,
  };
  PickListRules rules{
      .write_count = [&m] { return m.slips.write_count(); },
      .seen = [&m] { return m.slips.CountAppended(); },
      .placed_lines =
          [&m](std::vector<std::int32_t>& places) {
            using S = OrderSlipRecord;
            using O = OrdererRecord;
            OrdererNames names(m.orderers);
            // The names' table is indexed on a thread of its own while the slips are read.
            const size_t orderers = names.gathered();
            auto indexed = qx::apps::FillPauses::Beside([&names] { names.Index(); });
            const ustring unknown = qx::text::fit_bytes(u"（不明）", O::kName.width);
            // The pass only gathers the number, date and orderer code of each active record, in
            // its place (a slip is a run of records with one number); the lines are made aside,
            // in parts side by side, each of a slip's first active record, each name looked up
            // ahead of its line.
            constexpr Field kKept[] = {S::kSlipNumber, S::kOrderDate, S::kOrdererCode};
            constexpr size_t kWidth =
                S::kSlipNumber.width + S::kOrderDate.width + S::kOrdererCode.width;
            const size_t records = static_cast<size_t>(std::max(m.slips.count(), 0));
            std::vector<char> live(records);
            std::string kept;
            qx::apps::FillPauses::Aside(records, [&] { kept.resize(records * kWidth); });
            qx::apps::EachActiveInAnyOrder(
                m.slips, records,
                [&](std::int32_t place, const char* record) {
                  const auto k = static_cast<size_t>(place - 1);
                  live[k] = 1;
                  size_t at = k * kWidth;
                  for (const Field f : kKept) {
                    std::memcpy(&kept[at], record + f.offset, f.width);
                    at += f.width;
                  }
                },
                [&] { std::fill(live.begin(), live.end(), 0); });
            // Waited for even after a cancel: the index is made in the table kept here.
            qx::apps::FillPauses::Aside(orderers, [&] { indexed.get(); });
            if (qx::apps::FillPauses::Pause()) return qx::text::Lines();
            const size_t n = records;
            return qx::apps::FillPauses::Aside(n, [&] {
              // A column takes at most a character a byte: each part's lines go straight into
              // their room in the list's one buffer.
              constexpr size_t kMostUnits = kWidth + 4 + O::kName.width;
              const size_t parts = qx::text::LinePartsFor(n);
              std::vector<std::vector<std::int32_t>> placed(parts);
              qx::text::Lines made = qx::text::Lines::InParts(
                  n, parts, kMostUnits,
                  [&](size_t part, size_t from, size_t to, qx::text::Lines::Part& lines) {
                    const auto field = [&](size_t k, size_t at, size_t width) {
                      return std::string_view(kept).substr(k * kWidth + at, width);
                    };
                    const auto number = [&](size_t k) { return field(k, 0, S::kSlipNumber.width); };
                    const auto code = [&](size_t k) {
                      return field(k, S::kSlipNumber.width + S::kOrderDate.width,
                                   S::kOrdererCode.width);
                    };
                    std::vector<std::int32_t> first_records;
                    // One past the active record before this part's first: a slip may begin there.
                    size_t before =
                        qx::apps::PastActiveBefore(from, [&](size_t k) { return live[k] != 0; });
                    constexpr size_t kAhead = 16;
                    ustring line, folded;
                    for (size_t k = from; k < to; ++k) {
                      if (k + kAhead < to && live[k + kAhead])
                        names.Prefetch(code(k + kAhead), folded);
                      if (!live[k]) continue;
                      const bool same = before > 0 && SameText(number(k), number(before - 1));
                      before = k + 1;
                      if (same) continue;
                      first_records.push_back(static_cast<std::int32_t>(k + 1));
                      line.clear();
                      // Zero-filled, the sorted list keeps the slips in number order, numbered as
                      // the messages number them.
                      AppendSlipNumber(line, number(k));
                      line += u"  ";
                      const size_t date = line.size();
                      AppendColumn(line, field(k, S::kSlipNumber.width, S::kOrderDate.width),
                                   long{S::kOrderDate.width});
                      std::replace(line.begin() + static_cast<std::ptrdiff_t>(date), line.end(),
                                   u'/', u'-');
                      line += u"  ";
                      if (auto name = names.Find(code(k), folded))
                        AppendColumn(line, *name, long{O::kName.width});
                      else
                        line += unknown;
                      lines.push_back(line);
                    }
                    placed[part] = std::move(first_records);
                  });
              for (const std::vector<std::int32_t>& part : placed)
                places.insert(places.end(), part.begin(), part.end());
              return made;
            });
          },
      .valid = {},
      .after = AfterChoice::HideAndClear,
  };
  return std::make_unique<PickList>(m.session, m.screen->pp, m.form, layout, std::move(rules));
}

std::unique_ptr<PickList> MakeOrdererList(Mefra& m) {
  PickListLayout layout{
      .name = u"frm発注元コード",
      .caption = u"発注元の一覧",
      .area = {2550, 1830, 5040, 2955},
      .back_color = 0x00C0C0C0,
      .font_size = 12,
      .list = {240, 420, 4572, 1950},
      .sorted = true,
      .filled_height = 1944,
      .select = {240, 2460, 2115, 375},
      .cancel = {2700, 2460, 2115, 375},
      .headings = {{u"発注元名", 240}, {u"発注元ｺｰﾄﾞ", 3600}},
      .code_start = 30,
      .code_bytes = 6,
  };
  PickListRules rules{
      .write_count = [&m] { return m.orderers.write_count(); },
      .seen = [&m] { return m.orderers.CountAppended(); },
      .lines =
          [&m] {
            using O = OrdererRecord;
            return ColumnLines(m.orderers, {O::kName, 24}, {O::kMark}, {O::kCode});
          },
      .valid = qx::apps::CursorOn(kOrdererCodeCtl),
      .after = AfterChoice::Hide,
      .buttons_off_while_clicked = true,
  };
  return std::make_unique<PickList>(m.session, m.screen->pp, m.form, layout, std::move(rules));
}

std::unique_ptr<PickList> MakeProductList(Mefra& m) {
  PickListLayout layout{
      .name = u"frm商品コード",
      .caption = u"商品名の一覧",
      .area = {540, 1830, 5400, 2445},
      .back_color = 0x00FFFFC0,
      .font_size = 12,
      .list = {240, 420, 4932, 1470},
      .sorted = false,
      .filled_height = 1464,
      .select = {480, 1980, 1995, 375},
      .cancel = {2940, 1980, 1995, 375},
      .headings = {{u"商品名", 360}, {u"単価", 3000}, {u"商品ｺｰﾄﾞ", 3960}},
      .code_start = 31,
      .code_bytes = 8,
  };
  PickListRules rules{
      .write_count = [&m] { return m.products.write_count(); },
      .seen = [&m] { return m.products.CountAppended(); },
      .lines =
          [&m] {
            using P = ProductRecord;
            return ColumnLines(m.products, {P::kName, 20}, {P::kUnitPrice}, {P::kCode});
          },
      // Any shown row's product code, not only the first row's.
      .valid = qx::apps::CursorInColumn(kProductCodeCtl),
      .after = AfterChoice::BackToEntry,
  };
  return std::make_unique<PickList>(m.session, m.screen->pp, m.form, layout, std::move(rules));
}

}  // namespace qx::order_entry
