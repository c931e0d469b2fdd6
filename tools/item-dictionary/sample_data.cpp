/*
 * Fills a folder with a dictionary and a reserved-word file to try the tool on. The two constant
 * tables are turned into SampleRecords, each a list of field and text pairs with a deleted flag,
 * and handed to WriteSampleFile with the layout of their file. Both writes and the making of the
 * folder add to one list of problems, which is the result.
 */
#include "tools/item-dictionary/sample_data.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/sample_file.h"
#include "tools/item-dictionary/dictionary_files.h"

namespace qx::item_dictionary {

namespace {

struct SampleEntry {
  // The views point at string literals, which live as long as the program, so records built from
  // them cannot dangle.
  std::u16string_view code, name, reading;
  // Left out in the table for a live entry. The table holds 50 live entries and then 3 deleted
  // ones, which become records 51 to 53 of a new file.
  bool deleted = false;
};

// Items of the kind business screens are made of, in the order they were entered. Each code name,
// item name and reading is its own: the dictionary's checks refuse a second one in any letter case.
constexpr SampleEntry kEntries[] = {
    {u"SyainCode", u"社員コード", u"ｼｬｲﾝｺｰﾄﾞ"},
    {u"SyainName", u"社員氏名", u"ｼｬｲﾝｼﾒｲ"},
    {u"SyainKana", u"社員氏名カナ", u"ｼｬｲﾝｼﾒｲｶﾅ"},
    {u"BusyoCode", u"部署コード", u"ﾌﾞｼｮｺｰﾄﾞ"},
    {u"BusyoName", u"部署名", u"ﾌﾞｼｮﾒｲ"},
    {u"NyusyaDate", u"入社年月日", u"ﾆｭｳｼｬﾈﾝｶﾞｯﾋﾟ"},
    {u"TaisyokuDate", u"退職年月日", u"ﾀｲｼｮｸﾈﾝｶﾞｯﾋﾟ"},
    {u"SeinenGappi", u"生年月日", u"ｾｲﾈﾝｶﾞｯﾋﾟ"},
    {u"Seibetu", u"性別", u"ｾｲﾍﾞﾂ"},
    {u"YubinBango", u"郵便番号", u"ﾕｳﾋﾞﾝﾊﾞﾝｺﾞｳ"},
    {u"Jusyo1", u"住所１", u"ｼﾞｭｳｼｮｲﾁ"},
    {u"Jusyo2", u"住所２", u"ｼﾞｭｳｼｮﾆ"},
    {u"TelNo", u"電話番号", u"ﾃﾞﾝﾜﾊﾞﾝｺﾞｳ"},
    {u"FaxNo", u"ＦＡＸ番号", u"ﾌｧｯｸｽﾊﾞﾝｺﾞｳ"},
    {u"MailAddress", u"メールアドレス", u"ﾒｰﾙｱﾄﾞﾚｽ"},
    {u"TokuisakiCode", u"得意先コード", u"ﾄｸｲｻｷｺｰﾄﾞ"},
    {u"TokuisakiName", u"得意先名", u"ﾄｸｲｻｷﾒｲ"},
    {u"TokuisakiKana", u"得意先名カナ", u"ﾄｸｲｻｷﾒｲｶﾅ"},
    {u"SiiresakiCode", u"仕入先コード", u"ｼｲﾚｻｷｺｰﾄﾞ"},
    {u"SiiresakiName", u"仕入先名", u"ｼｲﾚｻｷﾒｲ"},
    {u"SyohinCode", u"商品コード", u"ｼｮｳﾋﾝｺｰﾄﾞ"},
    {u"SyohinName", u"商品名", u"ｼｮｳﾋﾝﾒｲ"},
    {u"SyohinKikaku", u"商品規格", u"ｼｮｳﾋﾝｷｶｸ"},
    {u"Tanka", u"単価", u"ﾀﾝｶ"},
    {u"Suryo", u"数量", u"ｽｳﾘｮｳ"},
    {u"Kingaku", u"金額", u"ｷﾝｶﾞｸ"},
    {u"SyohiZei", u"消費税額", u"ｼｮｳﾋｾﾞｲｶﾞｸ"},
    {u"GokeiKingaku", u"合計金額", u"ｺﾞｳｹｲｷﾝｶﾞｸ"},
    {u"JutyuNo", u"受注番号", u"ｼﾞｭﾁｭｳﾊﾞﾝｺﾞｳ"},
    {u"JutyuDate", u"受注日", u"ｼﾞｭﾁｭｳﾋﾞ"},
    {u"NokiDate", u"納期", u"ﾉｳｷ"},
    {u"SyukkaDate", u"出荷日", u"ｼｭｯｶﾋﾞ"},
    {u"SeikyuNo", u"請求書番号", u"ｾｲｷｭｳｼｮﾊﾞﾝｺﾞｳ"},
    {u"SeikyuDate", u"請求日", u"ｾｲｷｭｳﾋﾞ"},
    {u"NyukinDate", u"入金日", u"ﾆｭｳｷﾝﾋﾞ"},
    {u"NyukinGaku", u"入金額", u"ﾆｭｳｷﾝｶﾞｸ"},
    {u"ZaikoSu", u"在庫数", u"ｻﾞｲｺｽｳ"},
    {u"SokoCode", u"倉庫コード", u"ｿｳｺｺｰﾄﾞ"},
    {u"TantosyaCode", u"担当者コード", u"ﾀﾝﾄｳｼｬｺｰﾄﾞ"},
    {u"TantosyaName", u"担当者名", u"ﾀﾝﾄｳｼｬﾒｲ"},
    {u"Kihonkyu", u"基本給", u"ｷﾎﾝｷｭｳ"},
    {u"YakusyokuTeate", u"役職手当", u"ﾔｸｼｮｸﾃｱﾃ"},
    {u"TukinTeate", u"通勤手当", u"ﾂｳｷﾝﾃｱﾃ"},
    {u"ZangyoJikan", u"残業時間", u"ｻﾞﾝｷﾞｮｳｼﾞｶﾝ"},
    {u"Biko", u"備考", u"ﾋﾞｺｳ"},
    {u"TorokuDate", u"登録日", u"ﾄｳﾛｸﾋﾞ"},
    {u"KosinDate", u"更新日", u"ｺｳｼﾝﾋﾞ"},
    {u"KaisyaName", u"会社名", u"ｶｲｼｬﾒｲ"},
    {u"Daihyosya", u"代表者名", u"ﾀﾞｲﾋｮｳｼｬﾒｲ"},
    {u"ShihonKin", u"資本金", u"ｼﾎﾝｷﾝ"},
    {u"Fax", u"ファクシミリ", u"ﾌｧｸｼﾐﾘ", true},
    {u"Nedan", u"値段", u"ﾈﾀﾞﾝ", true},
    {u"KyuyoKubun", u"給与区分", u"ｷｭｳﾖｸﾌﾞﾝ", true},
};

// The words of the programs' language a code name must not be.
constexpr std::u16string_view kKeywords[] = {
    u"And",      u"As",     u"Boolean", u"ByRef",  u"ByVal",  u"Call",    u"Case",     u"Const",
    u"Currency", u"Date",   u"Declare", u"Dim",    u"Do",     u"Double",  u"Each",     u"Else",
    u"ElseIf",   u"End",    u"Error",   u"Exit",   u"False",  u"For",     u"Function", u"Get",
    u"GoTo",     u"If",     u"Integer", u"Is",     u"Let",    u"Like",    u"Long",     u"Loop",
    u"Me",       u"Mod",    u"Name",    u"New",    u"Next",   u"Not",     u"Nothing",  u"Null",
    u"Object",   u"On",     u"Open",    u"Option", u"Or",     u"Private", u"Property", u"Public",
    u"ReDim",    u"Resume", u"Select",  u"Set",    u"Single", u"Static",  u"Step",     u"String",
    u"Sub",      u"Then",   u"To",      u"True",   u"Type",   u"Until",   u"Variant",  u"Wend",
    u"While",    u"With",   u"Xor",
};

}  // namespace

std::vector<std::u16string> WriteSampleData(const std::filesystem::path& folder) {
  std::vector<std::u16string> problems;
  // Without the folder neither file can be written, so only the folder's problems are answered.
  if (!qx::apps::MakeSampleFolder(folder, problems)) return problems;

  std::vector<qx::apps::SampleRecord> entries;
  // The table's sequence becomes the record numbers, SyainCode being record 1. A deleted entry is
  // passed on with its flag and not skipped, so the sample also has records that finds and scans
  // must pass over.
  for (const SampleEntry& e : kEntries)
    entries.push_back(
        {{{DictEntry::kCode, e.code}, {DictEntry::kName, e.name}, {DictEntry::kReading, e.reading}},
         e.deleted});
  // The result is read from `problems` only at the end, so trouble with the dictionary does not
  // keep the reserved words from being written.
  qx::apps::WriteSampleFile(folder, DictEntry::kFile, DictEntry::kLayout, entries, problems);

  // The 67 words are all live. A word added to the table must not equal the code name of a live
  // sample entry in any letter case, or the check in the tests fails.
  std::vector<qx::apps::SampleRecord> keywords;
  for (std::u16string_view k : kKeywords)
    keywords.push_back({{{KeywordRecord::kKeyword, k}}, false});
  qx::apps::WriteSampleFile(folder, KeywordRecord::kFile, KeywordRecord::kLayout, keywords,
                            problems);
  return problems;
}

}  // namespace qx::item_dictionary
