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

// Customers in the order of their readings, then names, then codes: upper-cased and compared by
// CP932 bytes, the order of the file's own code page; equal lines stay in file order. A run of
// records of one code is one customer rewritten in a row, listed once. Each line shows the name,
// a blank and the code.
qx::text::Lines CustomerLines(qx::apps::RecordFile& file, std::vector<std::int32_t>& places) {
  using R = CustomerRecord;
  // The pass only gathers the active records' bytes and places; the lines and their keys are made
  // aside in parts side by side, each part looking at the code of the record before its first.
  std::string bytes;
  size_t width = 0;
  std::vector<std::int32_t> in_file_order;
  const size_t records = static_cast<size_t>(std::max(file.count(), 0));
  qx::apps::ForEachActive(file, [&](std::int32_t place) {
    const std::string_view record = file.record();
    if (width == 0) {
      width = std::max<size_t>(record.size(), 1);
      // Room for every record at once: a buffer of tens of megabytes doubled in the pass would
      // copy itself there, with the windows waiting.
      qx::apps::FillPauses::Aside([&] {
        bytes.reserve(records * width);
        qx::text::PreferHugePages(bytes.data(), records * width);
        in_file_order.reserve(records);
      });
    }
    bytes.append(record.substr(0, width));
    bytes.resize(bytes.size() + width - std::min(width, record.size()), ' ');
    in_file_order.push_back(place);
  });
  if (qx::apps::FillPauses::Pause() || width == 0) return {};
  // The lines, the sort and the lines laid out in its order: steps of a million lines each.
  return qx::apps::FillPauses::Aside([&] {
    const size_t n = in_file_order.size(), parts = qx::text::PartsFor(n);
    const auto record = [&](size_t k) {
      return qx::apps::StoredRecord{std::string_view(bytes).substr(k * width, width)};
    };
    const auto code = [&](size_t k) {
      return qx::text::from_cp932(record(k).bytes.substr(R::kCode.offset, R::kCode.width));
    };
    std::vector<qx::text::Lines> made(parts);
    // Each line's upper-cased reading, name and code in CP932, in a row, a buffer a part.
    std::vector<std::string> key_bytes(parts);
    std::vector<std::vector<size_t>> key_ends(parts);
    std::vector<std::vector<std::int32_t>> kept(parts);
    qx::text::SideBySide(n, parts, [&](size_t part, size_t from, size_t to) {
      // A key's conversion asks room for two bytes a character before it takes its bytes.
      constexpr size_t kKeyBytes = R::kReading.width + R::kName.width + 1 + R::kCode.width;
      key_bytes[part].reserve((to - from) * kKeyBytes + 2 * kKeyBytes);
      key_ends[part].reserve(to - from);
      kept[part].reserve(to - from);
      qx::text::Lines& lines = made[part];
      ustring line, key, last_code;
      if (from > 0) last_code = code(from - 1);
      for (size_t k = from; k < to; ++k) {
        // A run of records of one code is one customer rewritten in a row, listed once.
        ustring this_code = code(k);
        if (k > 0 && this_code == last_code) continue;
        last_code = std::move(this_code);
        kept[part].push_back(in_file_order[k]);
        line.clear();
        AppendColumn(line, record(k), R::kName);
        line += u" ";
        AppendColumn(line, record(k), R::kCode);
        key.clear();
        AppendColumn(key, record(k), R::kReading);
        key += line;
        qx::text::UCaseFrom(key);
        qx::text::append_cp932_lossy(key_bytes[part], key);
        key_ends[part].push_back(key_bytes[part].size());
        if (lines.empty()) lines.reserve(to - from, (to - from) * (line.size() + 1));
        lines.push_back(line);
      }
    });
    const qx::text::Lines lines = parts == 1 ? std::move(made[0]) : qx::text::Lines::Joined(made);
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
    return lines.reordered(order);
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
