#include "apps/order-entry/picklists.h"

#include <algorithm>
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
using qx::apps::Column;
using qx::apps::ForEachActive;
using qx::apps::PickList;
using qx::apps::PickListLayout;
using qx::apps::PickListRules;
using qx::text::ustring;

namespace {

// Control indexes of the entry screen that own a list.
constexpr int kOrdererCodeCtl = 2;  // HD_発注元コード
constexpr int kProductCodeCtl = 5;  // BD_商品コード, row 0

// An orderer code as the orderer file compares it: without trailing blanks and letter case.
ustring OrdererKey(std::u16string_view code) { return qx::text::LCase(qx::text::RTrim(code)); }

// Each orderer's name column by its code, the first active record of a code winning as a key
// search would: one pass instead of a search per slip.
std::unordered_map<ustring, ustring> NamesByCode(qx::apps::MasterFile& orderers) {
  using O = OrdererRecord;
  std::unordered_map<ustring, ustring> names;
  names.reserve(orderers.count());
  ForEachActive(orderers, [&] {
    names.try_emplace(OrdererKey(FieldText(orderers, O::kCode)), Column(orderers, O::kName));
  });
  return names;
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
      .lines =
          [&m] {
            using S = OrderSlipRecord;
            using O = OrdererRecord;
            const std::unordered_map<ustring, ustring> names = NamesByCode(m.orderers);
            const ustring unknown = qx::text::fit_bytes(u"（不明）", O::kName.width);
            // A slip is a run of records with one number: only its first active record makes a
            // line.
            std::optional<ustring> last_number;
            return qx::apps::ActiveLines(m.slips, [&](ustring& line) {
              const ustring number = FieldText(m.slips, S::kSlipNumber);
              if (number == last_number) return false;
              last_number = number;
              // Zero-filled, the sorted list keeps the slips in number order, numbered as the
              // messages number them.
              line += qx::text::fit_bytes(
                  qx::apps::SlipNumberText(qx::runtime::ItemValue(number)), S::kSlipNumber.width);
              line += u"  ";
              const size_t date = line.size();
              AppendColumn(line, m.slips, S::kOrderDate);
              std::replace(line.begin() + date, line.end(), u'/', u'-');
              line += u"  ";
              const auto found = names.find(OrdererKey(FieldText(m.slips, S::kOrdererCode)));
              line += found != names.end() ? found->second : unknown;
              return true;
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
      .lines =
          [&m] {
            using O = OrdererRecord;
            return qx::apps::ActiveLines(m.orderers, [&](ustring& line) {
              AppendColumn(line, m.orderers, O::kName, 24);
              line += u"  ";
              AppendColumn(line, m.orderers, O::kMark);
              line += u"  ";
              AppendColumn(line, m.orderers, O::kCode);
              return true;
            });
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
      .lines =
          [&m] {
            using P = ProductRecord;
            return qx::apps::ActiveLines(m.products, [&](ustring& line) {
              AppendColumn(line, m.products, P::kName, 20);
              line += u"  ";
              AppendColumn(line, m.products, P::kUnitPrice);
              line += u"  ";
              AppendColumn(line, m.products, P::kCode);
              return true;
            });
          },
      // Any shown row's product code, not only the first row's.
      .valid = qx::apps::CursorInColumn(kProductCodeCtl),
      .after = AfterChoice::BackToEntry,
  };
  return std::make_unique<PickList>(m.session, m.screen->pp, m.form, layout, std::move(rules));
}

}  // namespace qx::order_entry
