// Every program's data files as found on disk: the input opened as each file of the four entry
// programs (the files a program writes in the full form, the masters it only reads in the
// master form), every record scanned and every field read as the programs read it: texts
// decoded, numbers through FieldNumber. Reports are expected, each once.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/record_file.h"
#include "apps/customer/data_files.h"
#include "apps/order-entry/data_files.h"
#include "apps/personnel/data_files.h"
#include "apps/video-rental/data_files.h"
#include "fuzz/check.h"
#include "fuzz/temp_file.h"
#include "platform/text/text.h"

using namespace qx::apps;

namespace {

// Offsets count from 0 within a record, since the number fields are cut with substr on the
// record's bytes.
struct Span {
  int offset, width;
};

// One data file as Walk needs it. A field may stand in both lists, as the rental slip's
// kSlipNumber does, and is then read both ways.
struct FileShape {
  RecordLayout layout;
  bool master;  // read only
  std::vector<Span> texts, numbers;
};

// Takes any field constant that has an offset and a width, so the tables below follow the record
// definitions instead of repeating their numbers.
template <class F>
Span S(F f) {
  return {f.offset, f.width};
}

std::vector<FileShape> Shapes() {
  namespace c = qx::customer;
  namespace o = qx::order_entry;
  namespace p = qx::personnel;
  namespace v = qx::video_rental;
  using Slip = v::RentalSlipRecord;
  using Order = o::OrderSlipRecord;
  using Change = p::PersonnelRecord;
  using Cust = c::CustomerRecord;
  std::vector<FileShape> shapes = {
      {Slip::kLayout,
       false,
       {S(Slip::kSlipNumber), S(Slip::kCustomerCode), S(Slip::kRentalDate), S(Slip::kVideoCode),
        S(Slip::kReturnDate)},
       {S(Slip::kSlipNumber), S(Slip::kLineNumber), S(Slip::kPeriod), S(Slip::kDeposit),
        S(Slip::kSettlement), S(Slip::kDepositTotal), S(Slip::kSettlementTotal)}},
      {v::RenterRecord::kLayout, true, {S(v::RenterRecord::kCode), S(v::RenterRecord::kName)}, {}},
      {v::VideoRecord::kLayout,
       true,
       {S(v::VideoRecord::kCode), S(v::VideoRecord::kTitle)},
       {S(v::VideoRecord::kFee1), S(v::VideoRecord::kFee2)}},
      {Order::kLayout,
       false,
       {S(Order::kOrderDate), S(Order::kOrdererCode), S(Order::kProductCode), S(Order::kRemark)},
       {S(Order::kSlipNumber), S(Order::kLineNumber), S(Order::kUnitPrice), S(Order::kQuantity),
        S(Order::kAmount)}},
      {o::OrdererRecord::kLayout,
       true,
       {S(o::OrdererRecord::kCode), S(o::OrdererRecord::kName)},
       {}},
      {o::ProductRecord::kLayout,
       true,
       {S(o::ProductRecord::kCode), S(o::ProductRecord::kName)},
       {S(o::ProductRecord::kUnitPrice)}},
      {Cust::kLayout,
       false,
       {S(Cust::kCode), S(Cust::kName), S(Cust::kReading), S(Cust::kAddress1)},
       {}},
      {Change::kLayout,
       false,
       {S(Change::kSyokuban), S(Change::kSimei), S(Change::kMongonA), S(Change::kMongonB)},
       {S(Change::kSyokunou), S(Change::kHonnin), S(Change::kYakufu)}},
      {p::BranchRecord::kLayout, true, {S(p::BranchRecord::kCode), S(p::BranchRecord::kName)}, {}},
      {p::GradeRecord::kLayout, true, {S(p::GradeRecord::kCode), S(p::GradeRecord::kName)}, {}},
  };
  return shapes;
}

// A template, so that the same checks run on MasterFile and RecordFile. The file must be open and
// still hold exactly `bytes`, because each record is compared with its slice of them.
template <class File>
void Walk(File& file, const FileShape& shape, std::string_view bytes) {
  const int L = shape.layout.length;
  // The division drops a torn tail: 50 bytes at a record length of 24 count as 2 records, and
  // under 24 bytes as none.
  FUZZ_CHECK(file.count() == static_cast<int32_t>(bytes.size() / L));
  int32_t last = 0;
  // ScanRec moves the cursor itself, from 0 to the number of the next record it finds, and makes
  // it negative at the end. Numbers may be skipped but must rise, which also bounds the loop to
  // count() rounds.
  for (int32_t cursor = 0;;) {
    file.ScanRec(cursor);
    if (cursor < 0) break;
    FUZZ_CHECK(cursor > last && cursor <= file.count());
    last = cursor;
    // Record numbers start at 1, so record 3 of length 24 begins at byte 48.
    FUZZ_CHECK(file.record() == bytes.substr(static_cast<size_t>(cursor - 1) * L, L));
    // The results are dropped: the reads only have to get through whatever bytes the field holds.
    for (Span t : shape.texts) qx::text::to_utf8(file.field(t.offset, t.width));
    for (Span n : shape.numbers) FieldNumber(file.record().substr(n.offset, n.width));
  }
  const auto& r = file.reports();
  // A set drops repeats, so the sizes are equal only when no report was given twice.
  FUZZ_CHECK(std::set<std::u16string>(r.begin(), r.end()).size() == r.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const qx::fuzz::TempFile tmp("qx_program_files_fuzz");
  static const std::vector<FileShape> shapes = Shapes();
  const std::string_view bytes = qx::fuzz::Input(data, size);
  for (const FileShape& shape : shapes) {
    // Written anew for each shape, so that every open starts from the input's own bytes, whatever
    // an earlier open did to the file.
    tmp.Write(bytes);
    if (shape.master) {
      MasterFile file(shape.layout);
      file.OpenFile(tmp.Path());
      Walk(file, shape, bytes);
    } else {
      RecordFile file(shape.layout);
      file.OpenFile(tmp.Path());
      Walk(file, shape, bytes);
    }
  }
  return 0;
}
