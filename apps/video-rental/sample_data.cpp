/*
 * Fills a folder with the three data files the rental-slip program works on: made-up customers and
 * videos, and a slip file with no records. Two constant tables hold the rows as text;
 * WriteSampleData turns each row into a list of field and value pairs with a deleted flag, then
 * hands the lists to WriteSampleFile one file at a time. File names and layouts come from the same
 * record types the program itself uses, so both sides agree on them. One list of problems is
 * passed through every step and returned to the caller.
 */
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/sample_file.h"
#include "apps/video-rental/data_files.h"
#include "platform/text/text.h"

namespace qx::video_rental {

namespace {

namespace fs = std::filesystem;
using qx::apps::SampleRecord;
using qx::apps::WriteSampleFile;

// One customer row, filled by position: the first four members share a type, so a row with two
// values swapped still compiles. Codes are six characters and differ from row to row; were one
// repeated, the slip list would show the name of the first active record with that code.
struct SampleCustomer {
  std::u16string_view code, name, kind, age;
  // Rows that leave this out are active; only 100033 sets it, which gives the file a deleted
  // record for the lists to pass over.
  bool deleted = false;
};

// Kinds: "A" pays the full fee, "S" and "T" pay less on the first day. Some are under 18.
constexpr SampleCustomer kCustomers[] = {
    {u"100001", u"山田　太郎", u"A", u"34"},     {u"100002", u"佐藤　花子", u"A", u"28"},
    {u"100003", u"鈴木　一郎", u"A", u"45"},     {u"100004", u"高橋　美咲", u"S", u"20"},
    {u"100005", u"田中　健太", u"S", u"19"},     {u"100006", u"伊藤　由美", u"A", u"52"},
    {u"100007", u"渡辺　翔", u"T", u"16"},       {u"100008", u"中村　さくら", u"T", u"15"},
    {u"100009", u"小林　誠", u"A", u"61"},       {u"100010", u"加藤　恵子", u"A", u"39"},
    {u"100011", u"吉田　大輔", u"S", u"22"},     {u"100012", u"山口　愛", u"T", u"17"},
    {u"100013", u"松本　隆之", u"A", u"48"},     {u"100014", u"井上　真由美", u"A", u"33"},
    {u"100015", u"木村　拓也", u"S", u"21"},     {u"100016", u"林　陽子", u"A", u"27"},
    {u"100017", u"清水　直人", u"A", u"36"},     {u"100018", u"山崎　彩", u"T", u"14"},
    {u"100019", u"森　和夫", u"A", u"70"},       {u"100020", u"池田　優子", u"A", u"31"},
    {u"100021", u"橋本　亮", u"S", u"18"},       {u"100022", u"阿部　千尋", u"A", u"25"},
    {u"100023", u"石川　浩二", u"A", u"57"},     {u"100024", u"前田　結衣", u"T", u"16"},
    {u"100025", u"藤田　修", u"A", u"44"},       {u"100026", u"小川　奈々", u"S", u"20"},
    {u"100027", u"岡田　健一", u"A", u"38"},     {u"100028", u"後藤　舞", u"A", u"29"},
    {u"100029", u"長谷川　茂", u"A", u"66"},     {u"100030", u"村上　春香", u"T", u"17"},
    {u"100031", u"近藤　悠斗", u"S", u"19"},     {u"100032", u"坂本　明美", u"A", u"42"},
    {u"100033", u"石井　淳", u"A", u"50", true},  // moved away
};

// One video row, also filled by position. Fees are digits kept as text, and an unrestricted video
// holds a single space, not an empty string.
struct SampleVideo {
  std::u16string_view code, title, fee1, fee2, restriction;
  bool deleted = false;
};

// Codes by genre; "A" marks the videos not rented to customers under 18.
constexpr SampleVideo kVideos[] = {
    {u"AC-00001", u"炎の追跡者", u"400", u"200", u" "},
    {u"AC-00002", u"鋼鉄の拳", u"300", u"100", u" "},
    {u"AC-00003", u"疾風ライダー", u"400", u"200", u" "},
    {u"AC-00004", u"夜明けの狙撃手", u"500", u"300", u"A"},
    {u"AC-00005", u"最後の砦", u"300", u"100", u" "},
    {u"AC-00006", u"幻の名作", u"300", u"100", u" ", true},  // withdrawn
    {u"DR-00001", u"海辺の約束", u"300", u"100", u" "},
    {u"DR-00002", u"父の背中", u"300", u"100", u" "},
    {u"DR-00003", u"雪国の春", u"200", u"100", u" "},
    {u"DR-00004", u"ひだまりの家", u"300", u"100", u" "},
    {u"DR-00005", u"遠い汽笛", u"200", u"100", u" "},
    {u"DR-00006", u"茜色の坂道", u"400", u"200", u" "},
    {u"DR-00007", u"北の漁師たち", u"300", u"100", u" "},
    {u"AN-00001", u"星のカケラ", u"300", u"100", u" "},
    {u"AN-00002", u"ぼくらの夏休み", u"300", u"100", u" "},
    {u"AN-00003", u"見習い魔女の店", u"300", u"100", u" "},
    {u"AN-00004", u"空飛ぶ図書館", u"300", u"100", u" "},
    {u"AN-00005", u"ロボ太の冒険", u"200", u"100", u" "},
    {u"CO-00001", u"となりの大騒動", u"300", u"100", u" "},
    {u"CO-00002", u"課長の長い一日", u"300", u"100", u" "},
    {u"CO-00003", u"迷子の婿どの", u"300", u"100", u" "},
    {u"CO-00004", u"おかしな下宿人", u"200", u"100", u" "},
    {u"HR-00001", u"深夜の訪問者", u"400", u"200", u"A"},
    {u"HR-00002", u"呪われた病棟", u"400", u"200", u"A"},
    {u"HR-00003", u"闇に棲むもの", u"400", u"200", u"A"},
    {u"SF-00001", u"火星の庭師", u"400", u"200", u" "},
    {u"SF-00002", u"第三の月", u"300", u"100", u" "},
    {u"SF-00003", u"機械仕掛けの空", u"500", u"300", u" "},
    {u"SF-00004", u"時の迷い子", u"300", u"100", u" "},
    {u"SF-00005", u"ｷﾞｬﾗｸｼｰ･ﾎﾟﾘｽ", u"300", u"100", u" "},
    {u"MU-00001", u"夜風のメロディ", u"300", u"100", u" "},
    {u"MU-00002", u"青空コンサート", u"200", u"100", u" "},
};

}  // namespace

// Returns the problems gathered on the way, in the order the steps ran.
std::vector<std::u16string> WriteSampleData(const fs::path& folder) {
  std::vector<std::u16string> problems;
  // Without the folder no file is tried.
  if (!qx::apps::MakeSampleFolder(folder, problems)) return problems;

  std::vector<SampleRecord> customers;
  for (const SampleCustomer& c : kCustomers) {
    using R = RenterRecord;
    // Pairing values with field constants frees the table from the record's own field order. The
    // last row gives 100033, its name, A and 50, with the flag true.
    customers.push_back(
        {{{R::kCode, c.code}, {R::kName, c.name}, {R::kKind, c.kind}, {R::kAge, c.age}},
         c.deleted});
  }
  // No result is checked here, so the video and slip files are still tried after a problem with
  // this one.
  WriteSampleFile(folder, RenterRecord::kFile, RenterRecord::kLayout, customers, problems);

  std::vector<SampleRecord> videos;
  // Table order matters more here than for customers: the video pick list is not sorted, while the
  // customer list is.
  for (const SampleVideo& v : kVideos) {
    using R = VideoRecord;
    videos.push_back({{{R::kCode, v.code},
                       {R::kTitle, v.title},
                       {R::kFee1, v.fee1},
                       {R::kFee2, v.fee2},
                       {R::kRestriction, v.restriction}},
                      v.deleted});
  }
  WriteSampleFile(folder, VideoRecord::kFile, VideoRecord::kLayout, videos, problems);

  // Slips are the program's own: it starts with none.
  WriteSampleFile(folder, RentalSlipRecord::kFile, RentalSlipRecord::kLayout, {}, problems);
  return problems;
}

}  // namespace qx::video_rental
