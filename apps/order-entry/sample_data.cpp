/*
 * Turns small constant tables of orderers, products and slips into three record files in one
 * folder. WriteSampleData makes the folder first, then builds a list of SampleRecord for each file
 * and hands it to WriteSampleFile with that file's name and layout. The slip table holds no
 * prices: PriceOf takes them from the product table, so the two files agree. The three writes are
 * given the same list of problems, which is also the result.
 */
#include "apps/order-entry/sample_data.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/sample_file.h"
#include "apps/order-entry/data_files.h"
#include "platform/text/text.h"

namespace qx::order_entry {

namespace {

namespace fs = std::filesystem;
using qx::apps::SampleRecord;
using qx::apps::WriteSampleFile;

// One row of the orderer master. The views point at string literals, which live as long as the
// program, so the table can be constexpr and owns no text.
struct SampleOrderer {
  std::u16string_view code, name, mark;
  // Left out in a row that is active; true has the record written as a deleted one.
  bool deleted = false;
};

// Codes as a clerk types them (lower case, by region); one master spells its code in capitals,
// which the lower-case code typed on a slip still finds. The mark is the orderer's grade.
constexpr SampleOrderer kOrderers[] = {
    {u"tk-001", u"株式会社山田商事", u"A"},
    {u"tk-002", u"佐藤文具店", u"B"},
    {u"tk-003", u"有限会社鈴木事務機", u"A"},
    {u"tk-004", u"高橋印刷株式会社", u"B"},
    {u"tk-005", u"田中オフィス", u"C"},
    {u"ys-001", u"横浜中央商会", u"A"},
    {u"ys-002", u"伊藤紙業株式会社", u"B"},
    {u"cb-001", u"千葉みなと書房", u"C"},
    {u"sd-001", u"みちのく文具センター東北", u"B"},
    {u"NG-001", u"名古屋ビジネス販売", u"A"},
    {u"os-001", u"大阪北浜商店", u"A"},
    {u"os-002", u"株式会社渡辺ﾃﾞｻﾞｲﾝ", u"B"},
    {u"os-003", u"中村学習塾", u"C"},
    {u"kb-001", u"神戸港湾サービス", u"B"},
    {u"fk-001", u"福岡天神事務用品", u"A"},
    {u"fk-002", u"小林歯科医院", u"C"},
    {u"sp-001", u"札幌雪まつり企画", u"C", true},  // no longer orders
};

// One row of the product master. The price is a number here and becomes digits in WriteSampleData;
// the record's price field is six wide, so 128000 just fits.
struct SampleProduct {
  std::u16string_view code, name;
  std::int32_t price = 0;
  bool deleted = false;
};

// Codes by kind of goods, in the order the product list shows them.
constexpr SampleProduct kProducts[] = {
    {u"BP-00001", u"ボールペン　黒", 120},
    {u"BP-00002", u"ボールペン　赤", 120},
    {u"BP-00003", u"ボールペン　青", 120},
    {u"BP-00004", u"多色ボールペン", 480},
    {u"MP-00001", u"シャープペンシル", 350},
    {u"MP-00002", u"シャープ替芯　ＨＢ", 100},
    {u"ER-00001", u"消しゴム", 80},
    {u"ER-00002", u"砂消しゴム", 90, true},  // no longer sold
    {u"NB-00001", u"大学ノート　Ａ罫", 150},
    {u"NB-00002", u"大学ノート　Ｂ罫", 150},
    {u"NB-00003", u"方眼ノート", 220},
    {u"NB-00004", u"ﾙｰｽﾞﾘｰﾌ 100枚", 300},
    {u"PA-00001", u"コピー用紙Ａ４ 500枚", 450},
    {u"PA-00002", u"コピー用紙Ａ３ 500枚", 890},
    {u"PA-00003", u"封筒　長形３号", 680},
    {u"PA-00004", u"付箋　７５ミリ角", 260},
    {u"FL-00001", u"クリアファイル", 40},
    {u"FL-00002", u"フラットファイル", 90},
    {u"FL-00003", u"リングファイル", 420},
    {u"FL-00004", u"ドッチファイル", 780},
    {u"ST-00001", u"ホッチキス", 980},
    {u"ST-00002", u"ホッチキス針", 150},
    {u"ST-00003", u"ハサミ", 550},
    {u"ST-00004", u"カッターナイフ", 380},
    {u"ST-00005", u"セロハンテープ", 210},
    {u"ST-00006", u"スティックのり", 160},
    {u"ST-00007", u"電卓　１２桁", 2480},
    {u"OA-00001", u"インクカートリッジ黒", 3980},
    {u"OA-00002", u"トナーカートリッジ", 12800},
    {u"OA-00003", u"ＵＳＢメモリ32GB", 1580},
    {u"OA-00004", u"シュレッダー", 24800},
    {u"OA-00005", u"ﾚｰｻﾞｰﾌﾟﾘﾝﾀｰ", 128000},
};

// The product must be spelt exactly as in kProducts, capitals included, because PriceOf compares
// it as it stands.
struct SampleLine {
  std::u16string_view product;
  std::int32_t quantity = 0;
};

// A slip with its lines nested, where the file has them flat. The order of the lines decides their
// line numbers.
struct SampleSlip {
  std::u16string_view number, date, orderer, remark;
  std::vector<SampleLine> lines;
};

// Numbered from 1, as the program numbers the first slip of an empty file; each line at the
// product's price. The second orderer code is typed in lower case for a master in capitals.
const std::vector<SampleSlip>& Slips() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<SampleSlip> slips = {
      {u"1",
       u"2026/04/06",
       u"tk-001",
       u"４月分定期納品",
       {{u"PA-00001", 10}, {u"BP-00001", 50}, {u"FL-00001", 100}}},
      {u"2", u"2026/04/13", u"ng-001", u"至急　午前中に納品のこと", {{u"OA-00002", 2}}},
      {u"3", u"2026/05/08", u"os-002", u"", {{u"NB-00001", 30}, {u"ST-00007", 3}}},
  };
  return slips;
}

// Scans from the top for an exact match and does not look at the deleted mark, so ER-00002 would
// give 90. A code that is not in the table gives 0.
std::int32_t PriceOf(std::u16string_view code) {
  for (const SampleProduct& p : kProducts)
    if (p.code == code) return p.price;
  return 0;
}

// Plain decimal digits without commas or padding. It takes 64 bits because the amounts pass
// through it as well.
std::u16string Digits(std::int64_t n) { return qx::text::from_utf8(std::to_string(n)); }

}  // namespace

std::vector<std::u16string> WriteSampleData(const fs::path& folder) {
  std::vector<std::u16string> problems;
  // The files need the folder, so a failure here ends the run with what has been reported so far.
  if (!qx::apps::MakeSampleFolder(folder, problems)) return problems;

  std::vector<SampleRecord> orderers;
  for (const SampleOrderer& o : kOrderers) {
    using R = OrdererRecord;
    orderers.push_back({{{R::kCode, std::u16string(o.code)},
                         {R::kName, std::u16string(o.name)},
                         {R::kMark, std::u16string(o.mark)}},
                        o.deleted});
  }
  // No return stands between the three writes, so trouble with one file still lets the next be
  // tried.
  WriteSampleFile(folder, OrdererRecord::kFile, OrdererRecord::kLayout, orderers, problems);

  std::vector<SampleRecord> products;
  for (const SampleProduct& p : kProducts) {
    using R = ProductRecord;
    products.push_back({{{R::kCode, std::u16string(p.code)},
                         {R::kName, std::u16string(p.name)},
                         {R::kUnitPrice, Digits(p.price)}},
                        p.deleted});
  }
  WriteSampleFile(folder, ProductRecord::kFile, ProductRecord::kLayout, products, problems);

  // One record per line, the head and the remark repeated in each.
  std::vector<SampleRecord> slips;
  for (const SampleSlip& s : Slips()) {
    using R = OrderSlipRecord;
    // Starts again for each slip and is raised before it is used, so the first line gets number 1.
    int line = 0;
    for (const SampleLine& l : s.lines) {
      const std::int32_t price = PriceOf(l.product);
      // The amount is multiplied in 64 bits, so a large price times a large quantity does not
      // overflow. The first line of slip 1 gives 450 x 10 = 4500. With 3, 1 and 2 lines, the slips
      // make 6 records.
      slips.push_back({{{R::kSlipNumber, std::u16string(s.number)},
                        {R::kLineNumber, Digits(++line)},
                        {R::kOrderDate, std::u16string(s.date)},
                        {R::kOrdererCode, std::u16string(s.orderer)},
                        {R::kProductCode, std::u16string(l.product)},
                        {R::kUnitPrice, Digits(price)},
                        {R::kQuantity, Digits(l.quantity)},
                        {R::kAmount, Digits(std::int64_t{price} * l.quantity)},
                        {R::kRemark, std::u16string(s.remark)}}});
    }
  }
  WriteSampleFile(folder, OrderSlipRecord::kFile, OrderSlipRecord::kLayout, slips, problems);
  return problems;
}

}  // namespace qx::order_entry
