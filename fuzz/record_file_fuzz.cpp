// Record files as found on disk: torn, shifted, damaged or foreign. Reports are expected; the
// walks must agree with one another, every open of the same bytes must give the same verdict, and
// an append (only into a file whole up to a torn tail) must put it back on record boundaries.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/record_file.h"
#include "fuzz/check.h"
#include "fuzz/temp_file.h"
#include "platform/text/text.h"

using namespace qx::apps;

namespace {

struct Field {
  int offset, width;
};

// The three files of the rental program: customers, videos, slip lines.
struct Shape {
  RecordLayout layout;
  std::vector<Field> fields;
  Field name;  // searched without case
};
const Shape kShapes[] = {
    {{24, {1, 6}}, {{1, 6}, {7, 12}, {19, 1}, {20, 2}}, {7, 12}},
    {{32, {1, 8}}, {{1, 8}, {9, 14}, {23, 3}, {26, 3}, {29, 1}}, {9, 14}},
    {{73, {1, 6}}, {{1, 6}, {7, 6}, {24, 3}, {35, 2}, {37, 5}, {53, 6}, {59, 6}, {65, 6}}, {27, 8}},
};

// FieldNumber against the field's own text: an optional sign, then up to 18 digits.
void CheckNumber(std::string_view field) {
  const std::optional<std::int64_t> v = FieldNumber(field);
  if (!v) return;
  const size_t first = field.find_first_not_of(' ');
  std::string_view t = field.substr(first, field.find_last_not_of(' ') - first + 1);
  const bool negative = t[0] == '-';
  if (negative || t[0] == '+') t.remove_prefix(1);
  FUZZ_CHECK(!t.empty() && t.size() <= 18);
  while (t.size() > 1 && t[0] == '0') t.remove_prefix(1);
  FUZZ_CHECK(std::to_string(negative ? -*v : *v) == t);
  FUZZ_CHECK(*v == 0 || (*v < 0) == negative);
}

void CheckReportsOnce(const RecordFile& file) {
  const auto& r = file.reports();
  FUZZ_CHECK(std::set<std::u16string>(r.begin(), r.end()).size() == r.size());
}

int LiveForward(RecordFile& file) {
  int live = 0;
  for (int rc = file.FirstRec(); rc == rfDone; rc = file.NextRec()) {
    FUZZ_CHECK(file.record()[0] == '1');
    FUZZ_CHECK(++live <= file.count());
  }
  FUZZ_CHECK(file.position() == file.count() + 1);
  return live;
}

void Walk(const qx::fuzz::TempFile& tmp, const Shape& shape, std::string_view bytes, bool append) {
  const int L = shape.layout.length;
  RecordFile file(shape.layout);
  const int rc = file.OpenFile(tmp.Path());
  const int32_t whole = static_cast<int32_t>(bytes.size() / L);
  FUZZ_CHECK(file.count() == whole);
  FUZZ_CHECK(rc == (whole > 0 ? rfDone : rfEmpty));

  const int forward = LiveForward(file);
  int backward = 0;
  for (int r = file.LastRec(); r == rfDone; r = file.PrevRec()) ++backward;
  FUZZ_CHECK(file.position() == 0);
  FUZZ_CHECK(backward == forward);

  std::vector<int32_t> found;
  for (int32_t cursor = 0;;) {
    file.ScanRec(cursor);
    if (cursor < 0) break;
    FUZZ_CHECK(found.empty() || cursor > found.back());
    FUZZ_CHECK(file.record() == bytes.substr(static_cast<size_t>(cursor - 1) * L, L));
    found.push_back(cursor);
    for (Field f : shape.fields) CheckNumber(file.record().substr(f.offset, f.width));
  }
  // Every way in ends before the first record not whole: nothing from it on is a record.
  if (const int32_t first = file.shifted_from(); first > 0)
    FUZZ_CHECK(found.empty() || found.back() < first);
  FUZZ_CHECK(static_cast<int>(found.size()) == forward);

  // A key read from a live record finds that record or an earlier one, when its bytes are
  // CP932 the key can spell again.
  const KeyField key = shape.layout.key;
  for (size_t k = 0; k < found.size() && k < 3; ++k) {
    const std::string_view held =
        bytes.substr(static_cast<size_t>(found[k] - 1) * L + key.offset, key.width);
    const std::u16string text = qx::text::RTrim(qx::text::from_cp932(held));
    const std::optional<std::string> spelt = KeyBytes(key, text);
    if (!spelt || *spelt != held) continue;
    FUZZ_CHECK(file.FindKey(text) == rfDone);
    FUZZ_CHECK(file.position() >= 1 && file.position() <= found[k]);
    FUZZ_CHECK(file.record().substr(key.offset, key.width) == held);
  }
  for (std::u16string_view k : {u"", u"000001", u"100001", u"AC-00001", u"ｱｲｳ", u"漢字"}) {
    const int found_key = file.FindKey(k);
    FUZZ_CHECK(found_key == rfDone || found_key == rfNotFound);
  }
  const KeyField name{shape.name.offset, shape.name.width, true};
  FUZZ_CHECK(file.FindField(name, u"ａｂｃ") >= 0);
  for (int32_t n : {0, 1, whole, whole + 1}) file.ReadRec(n);
  CheckReportsOnce(file);
  if (!append) return;

  // Every open of the same bytes gives the same verdict, whatever was read before.
  RecordFile again(shape.layout);
  again.OpenFile(tmp.Path());
  while (!again.CheckLineEnds(4096)) {
  }
  FUZZ_CHECK(again.shifted_from() == file.shifted_from());
  FUZZ_CHECK(again.takes_new_records() == file.takes_new_records());
  again.CloseFile();

  // A file holding a record not whole takes no record, so none can be issued twice.
  file.ReadRec(0);
  file.set_field(key.offset, key.width, u"ZZZZZZ");
  if (!file.takes_new_records()) {
    FUZZ_CHECK(file.shifted_from() > 0);
    FUZZ_CHECK(file.AppendRec() == rfFailed);
    FUZZ_CHECK(tmp.Size() == static_cast<long long>(bytes.size()));
    return;
  }
  // An append writes over a torn tail from the record boundary, and the file is whole again.
  FUZZ_CHECK(file.AppendRec() == rfDone);
  FUZZ_CHECK(file.count() == whole + 1 && file.position() == whole + 1);
  FUZZ_CHECK(tmp.Size() == static_cast<long long>(whole + 1) * L);
  FUZZ_CHECK(file.RewriteRec() == rfDone);
  RecordFile reopened(shape.layout);
  FUZZ_CHECK(reopened.OpenFile(tmp.Path()) == rfDone);
  FUZZ_CHECK(reopened.count() == whole + 1);
  FUZZ_CHECK(reopened.reports().empty());
  FUZZ_CHECK(LiveForward(reopened) == forward + 1);
  CheckReportsOnce(reopened);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const qx::fuzz::TempFile tmp("qx_record_fuzz");
  const std::string_view bytes = qx::fuzz::Input(data, size);
  for (const Shape& shape : kShapes) {
    tmp.Write(bytes);
    Walk(tmp, shape, bytes, &shape == &kShapes[0]);
  }
  return 0;
}
