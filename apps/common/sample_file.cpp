/*
 * Fills a new file with sample records and reports failures as text in `problems`, never by return
 * value from WriteSampleFile. `ok` carries the first failed open, append or delete past the
 * remaining records to the shared cleanup at the end.
 */
#include "apps/common/sample_file.h"

#include <string_view>
#include <system_error>

#include "platform/text/text.h"

namespace qx::apps {

namespace {

namespace fs = std::filesystem;

std::u16string u16(const fs::path& p) { return qx::text::from_host(p.native()); }

}  // namespace

bool MakeSampleFolder(const fs::path& folder, std::vector<std::u16string>& problems) {
  std::error_code ec;
  // Its return value is false for a folder that already exists, so only `ec` tells failure.
  fs::create_directories(folder, ec);
  if (!ec) return true;
  problems.push_back(
      std::u16string(u"フォルダ「").append(u16(folder)).append(u"」を作成できません。"));
  return false;
}

void WriteSampleFile(const fs::path& folder, std::u16string_view name, const RecordLayout& layout,
                     const std::vector<SampleRecord>& records,
                     std::vector<std::u16string>& problems) {
  const fs::path target = folder / qx::text::to_host(name);
  const std::u16string cannot =
      std::u16string(u"「").append(u16(target)).append(u"」を作成できません。");
  std::error_code ec;
  // A link counts as there, wherever it points: renaming over it would drop it.
  const fs::file_status there = fs::symlink_status(target, ec);
  if (fs::exists(there)) return;
  // Neither there nor not_found means the status could not be read, so nothing is written.
  if (there.type() != fs::file_type::not_found) {
    problems.push_back(cannot);
    return;
  }
  const fs::path part = folder / (qx::text::to_host(name) + ".part");
  // A part file left by an interrupted run would put its old records before these.
  fs::remove(part, ec);
  RecordFile file(layout);
  file.on_report = [&problems](const std::u16string& m) { problems.push_back(m); };
  file.OpenFile(u16(part));
  bool ok = file.is_open();
  for (const SampleRecord& r : records) {
    if (!ok) break;
    for (const SampleField& f : r.fields) {
      // Too wide is only reported: `ok` stays true and the file is still put in place.
      if (qx::text::byte_width(f.text) > f.width)
        problems.push_back(u"見本データ「" + f.text + u"」が欄の幅を超えています。");
      file.set_field(f.offset, f.width, f.text, f.right_aligned);
    }
    // A deleted sample is appended live first, then marked.
    ok = file.AppendRec() == rfDone && (!r.deleted || file.DeleteRec() == rfDone);
  }
  file.CloseFile();
  // The rename sets `ec` afresh, so errors from the calls above don't count below.
  if (ok) fs::rename(part, target, ec);
  if (!ok || ec) {
    problems.push_back(cannot);
    std::error_code ignored;
    fs::remove(part, ignored);
  }
}

}  // namespace qx::apps
