/*
 * Turns constant tables into the sample files of the personnel-change program: four code files and
 * one change file. The rows of kChanges stay short by pointing into the other tables, by index for
 * operators, rounds and career levels and by code for branches and kinds. ChangeRecord resolves
 * these and looks up the names. WriteSampleData makes the folder first, then writes the files, and
 * gathers the problems of all steps in one list.
 */
#include "apps/personnel/sample_data.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/sample_file.h"
#include "apps/personnel/data_files.h"
#include "platform/text/text.h"

namespace qx::personnel {

namespace {

namespace fs = std::filesystem;
using qx::apps::SampleRecord;
using qx::apps::WriteSampleFile;

struct SampleCode {
  std::u16string_view code, name;
  // A deleted code is still written to its file, marked as deleted, but NameOf passes over it.
  bool deleted = false;
};

// The branches of the map's labels but 高知 ("201"), which a clerk can pick on the map and then
// see refused; two branches the map does not show, and one closed branch.
constexpr SampleCode kBranches[] = {
    {u"001", u"本店"}, {u"002", u"大津"},   {u"003", u"京都"},       {u"004", u"大阪"},
    {u"005", u"神戸"}, {u"006", u"名古屋"}, {u"007", u"奈良"},       {u"100", u"広島"},
    {u"101", u"岡山"}, {u"102", u"福山"},   {u"103", u"倉敷", true}, {u"200", u"徳島"},
    {u"202", u"愛媛"},
};

// Qualifications from the lowest; the tens digit chooses the grades and posts that go with it.
constexpr SampleCode kQualifications[] = {
    {u"11", u"事務三級"}, {u"12", u"事務二級"}, {u"13", u"事務一級"}, {u"18", u"見習", true},
    {u"21", u"主事補"},   {u"22", u"主事"},     {u"31", u"副参事"},   {u"32", u"参事"},
    {u"41", u"副参与"},   {u"42", u"参与"},     {u"45", u"理事"},
};

constexpr SampleCode kGrades[] = {
    {u"10", u"一般"}, {u"11", u"事務"}, {u"12", u"窓口"}, {u"19", u"臨時", true},
    {u"20", u"中堅"}, {u"21", u"営業"}, {u"22", u"融資"}, {u"30", u"管理"},
    {u"31", u"企画"}, {u"40", u"上級"}, {u"41", u"経営"},
};

// "250" and "500" belong to no qualification: an after-change post of theirs is always refused.
constexpr SampleCode kPosts[] = {
    {u"100", u"係員"}, {u"110", u"主任"},   {u"120", u"係長"},   {u"130", u"書記", true},
    {u"250", u"嘱託"}, {u"300", u"代理"},   {u"310", u"調査役"}, {u"400", u"課長"},
    {u"410", u"次長"}, {u"500", u"検査役"}, {u"600", u"支店長"}, {u"610", u"部長"},
};

// The kinds of change, typed by the clerk (there is no code file for them).
constexpr SampleCode kKinds[] = {{u"01", u"昇格"}, {u"02", u"昇進"}, {u"03", u"転勤"}};

// A rung of the career ladder: qualification, grade and post that go together.
struct Level {
  // Each must be an active code of its table; otherwise the change record would get an empty name
  // beside the code.
  std::u16string_view qualification, grade, post;
};

// The tens digit of the qualification sets the rest: 1 goes with grades 1x and posts 1xx, 2 with
// 2x and 3xx, 3 with 3x and 4xx, 4 with 4x and 6xx. Changes refer to a rung by its index, 0 to 11,
// so a new rung belongs at the end; one put in between would move the people above it to other
// codes.
constexpr Level kLevels[] = {
    {u"11", u"10", u"100"}, {u"12", u"11", u"100"}, {u"13", u"12", u"110"}, {u"13", u"11", u"120"},
    {u"21", u"20", u"300"}, {u"22", u"21", u"300"}, {u"22", u"22", u"310"}, {u"31", u"30", u"400"},
    {u"32", u"31", u"410"}, {u"41", u"40", u"600"}, {u"42", u"41", u"610"}, {u"45", u"41", u"610"},
};

constexpr std::u16string_view kOperators[] = {u"人事部　山本一郎", u"人事部　高橋",
                                              u"人事課　森田"};

// A day of entry and the day the changes of that round take effect.
struct Round {
  // Text in the form in which it goes into the record; nothing converts or checks it on the way.
  std::u16string_view entered, effective;
};

// Rounds 1 and 2 were entered on successive days but take effect on the same day, so the entry
// date alone tells them apart.
constexpr Round kRounds[] = {{u"2025/09/12", u"2025/10/01"},
                             {u"2026/03/16", u"2026/04/01"},
                             {u"2026/03/17", u"2026/04/01"},
                             {u"2026/09/14", u"2026/10/01"}};

struct SampleChange {
  std::u16string_view staff, name;
  // Indexes into kOperators (0 to 2) and kRounds (0 to 3), used without a range check.
  int op, round;
  std::u16string_view branch_before;
  // Index into kLevels. When it equals level_after, the person keeps qualification, grade and post
  // and only the branch changes, as in the first row.
  int level_before;
  std::u16string_view kind, branch_after;
  int level_after;
  // Whole amounts without grouping. The screen's record fields for them hold 7 digits, so 9999999
  // is the upper limit.
  std::int32_t ability, personal, allowance;
  bool deleted = false;
};

// In the order they were entered, round by round.
constexpr SampleChange kChanges[] = {
    {u"1020034", u"井上　さくら", 2, 0, u"102", 3, u"03", u"100", 3, 152000, 128000, 106000},
    {u"1034417", u"木村　哲也", 2, 0, u"100", 4, u"01", u"100", 5, 168000, 137000, 112000},
    {u"1045290", u"林　美穂", 2, 0, u"101", 5, u"02", u"001", 6, 181000, 144000, 119000},
    {u"1102368", u"清水　修", 0, 0, u"006", 6, u"03", u"002", 6, 189000, 148000, 125000},
    {u"1115840", u"山崎　香織", 0, 0, u"005", 7, u"03", u"006", 7, 205000, 156000, 138000},
    {u"0012034", u"佐藤　健一", 0, 1, u"003", 0, u"01", u"003", 1, 128000, 112000, 100000},
    {u"0012187", u"鈴木　美咲", 0, 1, u"001", 1, u"01", u"002", 2, 136000, 118000, 100000},
    {u"0023456", u"高橋　大輔", 0, 1, u"004", 2, u"02", u"004", 3, 148000, 126000, 105000},
    {u"0104512", u"田中　裕子", 1, 1, u"005", 3, u"01", u"001", 4, 162000, 134000, 110000},
    {u"0119876", u"伊藤　誠", 1, 1, u"006", 4, u"01", u"006", 5, 171000, 139000, 115000},
    {u"0125003", u"渡辺　直樹", 1, 1, u"100", 5, u"02", u"101", 6, 183000, 145000, 120000},
    {u"0201447", u"山本　恵美", 2, 1, u"101", 5, u"03", u"200", 5, 178000, 142000, 118000, true},
    {u"0213390", u"中村　拓也", 2, 1, u"002", 6, u"01", u"003", 7, 196000, 152000, 130000},
    {u"0307812", u"小林　由美子", 2, 1, u"003", 7, u"01", u"004", 8, 214000, 161000, 145000},
    {u"0321055", u"加藤　浩二", 0, 1, u"004", 8, u"01", u"005", 9, 238000, 173000, 160000},
    {u"0400128", u"吉田　真理", 0, 1, u"001", 9, u"01", u"001", 10, 262000, 186000, 180000},
    {u"0412560", u"山田　隆", 0, 1, u"001", 10, u"01", u"001", 11, 289000, 198000, 200000},
    {u"1002345", u"佐々木　翔太", 1, 1, u"200", 0, u"03", u"202", 0, 118000, 105000, 100000},
    {u"1003981", u"山口　愛", 1, 1, u"202", 1, u"01", u"202", 2, 134000, 117000, 100000},
    {u"1015672", u"松本　健太郎", 1, 1, u"007", 2, u"03", u"004", 2, 141000, 121000, 102000, true},
    {u"1120007", u"森　大樹", 0, 2, u"003", 8, u"01", u"001", 9, 236000, 171000, 158000},
    {u"1203314", u"池田　彩", 1, 2, u"004", 0, u"01", u"004", 1, 126000, 111000, 100000},
    {u"1210985", u"橋本　剛", 1, 2, u"001", 1, u"03", u"007", 1, 131000, 114000, 100000},
    {u"1228806", u"阿部　千尋", 1, 2, u"002", 2, u"02", u"002", 3, 147000, 125000, 104000},
    {u"1302219", u"石川　雄一", 2, 2, u"200", 3, u"01", u"101", 4, 159000, 133000, 109000},
    {u"1315504", u"山下　瞳", 2, 2, u"202", 4, u"03", u"200", 4, 165000, 135000, 111000, true},
    {u"1329931", u"中島　勇気", 2, 2, u"100", 6, u"01", u"102", 7, 199000, 153000, 132000},
    {u"1404470", u"石井　奈々", 0, 2, u"102", 7, u"01", u"003", 8, 216000, 162000, 147000},
    {u"1411126", u"小川　浩", 0, 2, u"007", 8, u"03", u"006", 8, 221000, 165000, 150000},
    {u"1500653", u"前田　明日香", 0, 2, u"006", 9, u"03", u"004", 9, 255000, 183000, 175000},
    {u"1516208", u"岡田　和也", 1, 2, u"101", 9, u"01", u"001", 10, 274000, 191000, 190000},
    {u"1603377", u"長谷川　彩花", 1, 2, u"003", 0, u"03", u"005", 0, 116000, 104000, 100000},
    {u"1618842", u"藤田　俊介", 1, 2, u"005", 1, u"01", u"005", 2, 137000, 119000, 100000, true},
    {u"1700519", u"後藤　陽子", 2, 2, u"004", 2, u"03", u"003", 2, 143000, 122000, 103000},
    {u"1712064", u"近藤　健", 2, 3, u"001", 10, u"03", u"004", 10, 283000, 195000, 198000},
    {u"0099012", u"村上　涼子", 2, 3, u"002", 3, u"03", u"001", 3, 155000, 130000, 107000},
};

// Answers the name of the first active entry with this code, or an empty string when there is
// none. In kBranches, "103" gives an empty string because it is deleted, and so does "201" because
// it is not in the table.
template <size_t N>
std::u16string NameOf(const SampleCode (&codes)[N], std::u16string_view code) {
  for (const SampleCode& c : codes)
    if (c.code == code && !c.deleted) return std::u16string(c.name);
  return {};
}

std::u16string Digits(std::int64_t n) { return qx::text::from_utf8(std::to_string(n)); }

// R supplies the file name, the layout and the code and name fields, so one function serves all
// four code files. Callers name R, and N follows from the table.
template <class R, size_t N>
void WriteCodeFile(const fs::path& folder, const SampleCode (&codes)[N],
                   std::vector<std::u16string>& problems) {
  std::vector<SampleRecord> records;
  // The records keep the order of the table, and deleted entries go in too, so that the files also
  // hold records a reader has to skip.
  for (const SampleCode& c : codes)
    records.push_back(
        {{{R::kCode, std::u16string(c.code)}, {R::kName, std::u16string(c.name)}}, c.deleted});
  WriteSampleFile(folder, R::kFile, R::kLayout, records, problems);
}

// Where the change sends the person, as the appointment's first line says it.
std::u16string Place(std::u16string_view branch) {
  const std::u16string name = NameOf(kBranches, branch);
  // The head office keeps its bare name and every other branch gets a suffix: "001" gives 本店,
  // "002" gives 大津支店. The code must be an active branch, or the suffix would stand alone.
  return branch == u"001" ? name : name + u"支店";
}

// Spells a table row out into a full record, with the names looked up for both sides of the
// change. The first row has level 3 before and after, so both sides get 13, 11 and 120. Its branch
// after the change is "100" and its kind "03", so the appointment reads 広島支店勤務を命ずる and then
// 係長を命ずる.
SampleRecord ChangeRecord(const SampleChange& c) {
  using R = PersonnelRecord;
  const Level& a = kLevels[c.level_before];
  const Level& b = kLevels[c.level_after];
  const std::u16string post = NameOf(kPosts, b.post);
  std::u16string second_line = post + u"を命ずる";
  // Kind "01" replaces the line about the post with one about the new qualification: level 5 has
  // qualification "22", which gives 主事に昇格させる. The other kinds keep the post.
  if (c.kind == u"01") second_line = NameOf(kQualifications, b.qualification) + u"に昇格させる";
  return {{{R::kOprname, std::u16string(kOperators[c.op])},
           {R::kSysday, std::u16string(kRounds[c.round].entered)},
           {R::kIdouday, std::u16string(kRounds[c.round].effective)},
           {R::kSyokuban, std::u16string(c.staff)},
           {R::kSimei, std::u16string(c.name)},
           {R::kButencA, std::u16string(c.branch_before)},
           {R::kButennA, NameOf(kBranches, c.branch_before)},
           {R::kSikakucA, std::u16string(a.qualification)},
           {R::kSikakunA, NameOf(kQualifications, a.qualification)},
           {R::kSyokucA, std::u16string(a.grade)},
           {R::kSyokunA, NameOf(kGrades, a.grade)},
           {R::kYakucA, std::u16string(a.post)},
           {R::kYakunA, NameOf(kPosts, a.post)},
           {R::kIdoucB, std::u16string(c.kind)},
           {R::kIdounB, NameOf(kKinds, c.kind)},
           {R::kButencB, std::u16string(c.branch_after)},
           {R::kButennB, NameOf(kBranches, c.branch_after)},
           {R::kSikakucB, std::u16string(b.qualification)},
           {R::kSikakunB, NameOf(kQualifications, b.qualification)},
           {R::kSyokucB, std::u16string(b.grade)},
           {R::kSyokunB, NameOf(kGrades, b.grade)},
           {R::kYakucB, std::u16string(b.post)},
           {R::kYakunB, post},
           {R::kSyokunou, Digits(c.ability)},
           {R::kHonnin, Digits(c.personal)},
           {R::kYakufu, Digits(c.allowance)},
           {R::kMongonA, Place(c.branch_after) + u"勤務を命ずる"},
           {R::kMongonB, second_line}},
          c.deleted};
}

}  // namespace

std::vector<std::u16string> WriteSampleData(const fs::path& folder) {
  std::vector<std::u16string> problems;
  // Without the folder no file could be written, so the problems found so far go back at once.
  if (!qx::apps::MakeSampleFolder(folder, problems)) return problems;

  // No result is checked between the calls, so a problem with one file does not keep the next from
  // being tried. Their order is free, since the change records take their names from the tables
  // and not from the files written here.
  WriteCodeFile<BranchRecord>(folder, kBranches, problems);
  WriteCodeFile<QualificationRecord>(folder, kQualifications, problems);
  WriteCodeFile<GradeRecord>(folder, kGrades, problems);
  WriteCodeFile<PostRecord>(folder, kPosts, problems);

  std::vector<SampleRecord> changes;
  // The table is in order of entry, and the change file keeps that order.
  for (const SampleChange& c : kChanges) changes.push_back(ChangeRecord(c));
  WriteSampleFile(folder, PersonnelRecord::kFile, PersonnelRecord::kLayout, changes, problems);
  return problems;
}

}  // namespace qx::personnel
