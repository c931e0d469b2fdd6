#include "apps/customer/picklists.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/customer/data_files.h"
#include "platform/text/text.h"
#include "screen/picklist.h"

namespace qx::customer {

namespace fm = qx::forms;
using qx::apps::AppendColumn;
using qx::apps::PickList;
using qx::apps::PickListLayout;
using qx::apps::PickListRules;
using qx::text::ustring;

namespace {

constexpr fm::Color kLightYellow = 0x00E0FFFF;

// Bytes that come back as themselves through UTF-16 (qx::text::cp932_kept), their letters a-z and
// full-width ａ-ｚ upper-cased: the key the trip through UTF-16 would make, without the trip.
void AppendKeptUpper(std::string& out, std::string_view kept) {
  const size_t from = out.size();
  out.append(kept);
  for (size_t i = from; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
      // A trail byte may look like a letter: it goes with its lead.
      const auto trail = static_cast<unsigned char>(out[++i]);
      if (b == 0x82 && trail >= 0x81 && trail <= 0x9A) out[i] = static_cast<char>(trail - 0x21);
    } else if (b >= 'a' && b <= 'z') {
      out[i] = static_cast<char>(b - 0x20);
    }
  }
}

// Customers in the order of their readings, then names, then codes: upper-cased and compared by
// CP932 bytes, the order of the file's own code page; equal lines stay in file order. A run of
// records of one code is one customer rewritten in a row, listed once. Each line shows the name,
// a blank and the code.
qx::text::Lines CustomerLines(qx::apps::RecordFile& file, std::vector<std::int32_t>& places) {
  using R = CustomerRecord;
  // The pass only gathers the records' bytes, each in its place (GatherActive); the lines and
  // their keys are made aside in parts side by side, each part looking back at the code of the
  // active record before its first.
  std::string bytes;
  const size_t width = qx::apps::GatherActive(file, bytes);
  if (qx::apps::FillPauses::Pause() || width == 0) return {};
  // The lines, the sort and the lines laid out in its order: steps of a million lines each.
  const size_t n = bytes.size() / width;
  return qx::apps::FillPauses::Aside(n, [&] {
    const size_t parts = qx::text::LinePartsFor(n);
    const auto record = [&](size_t k) {
      return qx::apps::StoredRecord{std::string_view(bytes).substr(k * width, width)};
    };
    const auto active = [&](size_t k) {
      return qx::apps::RecordFile::IsActive(bytes.data() + k * width);
    };
    const auto field = [&](size_t k, const auto& column) {
      return record(k).bytes.substr(column.offset, column.width);
    };
    // Stored codes that differ may still read as the same code (a bad byte reads as "?").
    const auto same_code = [&](size_t a, size_t b) {
      const std::string_view x = field(a, R::kCode), y = field(b, R::kCode);
      if (x == y) return true;
      if (qx::text::cp932_kept(x) && qx::text::cp932_kept(y)) return false;
      return qx::text::from_cp932(x) == qx::text::from_cp932(y);
    };
    // Each line's upper-cased reading, name and code in CP932, in a row, a buffer a part.
    std::vector<std::string> key_bytes(parts);
    std::vector<std::vector<size_t>> key_ends(parts);
    std::vector<std::vector<std::int32_t>> kept(parts);
    // A column takes at most a character a byte: no line is longer, and each part's lines go
    // straight into their room in the list's buffer.
    constexpr size_t kMostUnits = R::kName.width + 1 + R::kCode.width;
    qx::text::Lines lines = qx::text::Lines::InParts(
        n, parts, kMostUnits,
        [&](size_t part, size_t from, size_t to, qx::text::Lines::Part& part_lines) {
          // A key's conversion asks room for two bytes a character before it takes its bytes.
          constexpr size_t kKeyBytes = R::kReading.width + R::kName.width + 1 + R::kCode.width;
          // Filled here and handed over at the end: the parts' vectors side by side share cache
          // lines.
          std::string part_keys;
          std::vector<size_t> part_ends;
          std::vector<std::int32_t> part_kept;
          part_keys.reserve((to - from) * kKeyBytes + 2 * kKeyBytes);
          part_ends.reserve(to - from);
          part_kept.reserve(to - from);
          ustring line, key;
          // One past the active record before this part's first: a run of one code may begin there.
          size_t before = qx::apps::PastActiveBefore(from, active);
          for (size_t k = from; k < to; ++k) {
            if (!active(k)) continue;
            // A run of records of one code is one customer rewritten in a row, listed once.
            const bool same = before > 0 && same_code(before - 1, k);
            before = k + 1;
            if (same) continue;
            part_kept.push_back(static_cast<std::int32_t>(k + 1));
            line.clear();
            AppendColumn(line, record(k), R::kName);
            line += u" ";
            AppendColumn(line, record(k), R::kCode);
            const std::string_view reading = field(k, R::kReading), name = field(k, R::kName),
                                   code = field(k, R::kCode);
            if (qx::text::cp932_kept(reading) && qx::text::cp932_kept(name) &&
                qx::text::cp932_kept(code)) {
              AppendKeptUpper(part_keys, reading);
              AppendKeptUpper(part_keys, name);
              part_keys += ' ';
              AppendKeptUpper(part_keys, code);
            } else {
              key.clear();
              AppendColumn(key, record(k), R::kReading);
              key += line;
              qx::text::UCaseFrom(key);
              qx::text::append_cp932_lossy(part_keys, key);
            }
            part_ends.push_back(part_keys.size());
            part_lines.push_back(line);
          }
          key_bytes[part] = std::move(part_keys);
          key_ends[part] = std::move(part_ends);
          kept[part] = std::move(part_kept);
        });
    std::vector<std::string_view> keys;
    std::vector<std::int32_t> kept_places;
    keys.reserve(lines.size());
    kept_places.reserve(lines.size());
    for (size_t part = 0; part < parts; ++part) {
      for (size_t k = 0, from = 0; k < key_ends[part].size(); from = key_ends[part][k++])
        keys.emplace_back(key_bytes[part].data() + from, key_ends[part][k] - from);
      kept_places.insert(kept_places.end(), kept[part].begin(), kept[part].end());
    }
    const std::vector<size_t> order = qx::text::StableByteOrder(keys);
    places.clear();
    places.reserve(order.size());
    for (size_t at : order) places.push_back(kept_places[at]);
    // Only the lines' places move: their text stays where it was made.
    lines.reorder(order);
    return lines;
  });
}

}  // namespace

std::unique_ptr<PickList> MakeCustomerList(fm::Session& session, qx::runtime::ScreenBlock& screen,
                                           fm::Form& entry, qx::apps::RecordFile& file) {
  // The code stands under "ｺｰﾄﾞ": after the 32-byte name and one blank.
  constexpr long kCodeStart = CustomerRecord::kName.width + 2;
  PickListLayout layout{
      .name = u"frmWalnuCd",
      .caption = u"得意先の一覧",
      .area = {2115, 1710, 5250, 3165},
      .back_color = kLightYellow,
      .font_size = 12,
      .list = {240, 420, 4812, 2184},
      .sorted = false,
      .filled_height = 2184,
      .select = {240, 2700, 852, 372},
      .cancel = {1320, 2700, 852, 372},
      .select_caption = u"選択",
      .cancel_caption = u"ｷｬﾝｾﾙ",
      .headings = {{u"得意先名", 240, u"Label2"}, {u"ｺｰﾄﾞ", 4320, u"Label1"}},
      .code_start = kCodeStart,
      .code_bytes = CustomerRecord::kCode.width,
  };
  PickListRules rules{
      .write_count = [&file] { return file.write_count(); },
      .seen = [&file] { return file.CountAppended(); },
      .placed_lines =
          [&file](std::vector<std::int32_t>& places) { return CustomerLines(file, places); },
      .valid = {},  // any line may be taken, whatever item the cursor is on
      .after = qx::apps::AfterChoice::Hide,
  };
  auto list = std::make_unique<PickList>(session, screen, entry, layout, std::move(rules));
  list->form().get<fm::Label>(u"Label2").Move(240, 120, 1032, 252);
  list->form().get<fm::Label>(u"Label1").Move(4320, 120, 492, 252);
  // The release after a choice, the cancel and the buttons' release: the shared handlers.
  qx::screen::WirePickList(screen, list->form(), list->chosen());
  return list;
}

}  // namespace qx::customer
