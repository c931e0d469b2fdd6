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
  std::string key_bytes;  // each line's upper-cased reading, name and code in CP932, in a row
  std::vector<size_t> key_ends;
  ustring last_code, key;
  bool first = true;
  std::vector<std::int32_t> in_file_order;
  // Room for every record at once: a buffer of tens of megabytes doubled in the pass would copy
  // itself there, with the windows waiting.
  qx::apps::FillPauses::Aside([&, records = static_cast<size_t>(std::max(file.count(), 0))] {
    // A key's conversion asks room for two bytes a character before it takes its bytes.
    constexpr size_t kKeyBytes = R::kReading.width + R::kName.width + 1 + R::kCode.width;
    const size_t bytes = records * kKeyBytes + 2 * kKeyBytes;
    key_bytes.reserve(bytes);
    qx::text::PreferHugePages(key_bytes.data(), bytes);
    key_ends.reserve(records);
    in_file_order.reserve(records);
  });
  const qx::text::Lines lines = qx::apps::ActiveLines(file, [&](ustring& line, std::int32_t place) {
    ustring code = file.field(R::kCode.offset, R::kCode.width);
    if (!first && code == last_code) return false;
    first = false;
    in_file_order.push_back(place);
    last_code = std::move(code);
    AppendColumn(line, file, R::kName);
    line += u" ";
    AppendColumn(line, file, R::kCode);
    key.clear();
    AppendColumn(key, file, R::kReading);
    key += line;
    qx::text::UCaseFrom(key);
    qx::text::append_cp932_lossy(key_bytes, key);
    key_ends.push_back(key_bytes.size());
    return true;
  });
  // The sort and the lines laid out in its order: steps of a million lines each.
  return qx::apps::FillPauses::Aside([&] {
    std::vector<std::string_view> keys;
    keys.reserve(lines.size());
    for (size_t k = 0, from = 0; k < key_ends.size(); from = key_ends[k++])
      keys.emplace_back(key_bytes.data() + from, key_ends[k] - from);
    const std::vector<size_t> order = qx::text::StableByteOrder(keys);
    places.clear();
    places.reserve(order.size());
    for (size_t at : order) places.push_back(in_file_order[at]);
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
