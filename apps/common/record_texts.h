// The record files' messages: every text a record file reports, in one place, so that a message is
// changed or checked where its neighbours are. Each takes the file's path as the user named it and
// the facts of the event, and returns the whole text of the box.
//
//   report(write_failed_text(path_, system_reason(errno)));
//   report(not_whole_text(path_, n, NotWhole::LineEnd, true));
//
// Only the record file's own parts include this header.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace qx::apps {

std::u16string number_text(long long n);
std::u16string open_failed_text(const std::u16string& path, const std::u16string& reason);
std::u16string read_failed_text(const std::u16string& path, const std::u16string& reason);
std::u16string write_failed_text(const std::u16string& path, const std::u16string& reason);
std::u16string torn_tail_text(const std::u16string& path, long long bytes);
std::u16string damaged_field_text(const std::u16string& path, int32_t n, std::u16string_view field);
// What keeps a record from being whole.
enum class NotWhole : int {
  LineEnd,       // its CR LF is not at its end
  StrayLineEnd,  // a CR or LF inside it
  Nul,           // a NUL inside it
  Status,        // its status is neither live nor deleted
  Tail,          // the part of a record after the last whole one holds a line end
};
// The first record the file does not hold whole: what is wrong, what can still be read and (for
// a file the program writes) that it takes no write until mended.
std::u16string not_whole_text(const std::u16string& path, int32_t n, NotWhole why,
                              bool takes_records);
// A write refused while the file holds a record not whole from record n on.
std::u16string not_whole_write_text(const std::u16string& path, int32_t n);
std::u16string undo_failed_text(const std::u16string& path, const std::u16string& reason);
std::u16string undo_pending_text(const std::u16string& path, const std::u16string& reason);
// `undone`: the records the roll-back took out of the file, named.
std::u16string rolled_back_text(const std::u16string& path, const std::u16string& undone);
// Who a journal that holds the file up belongs to, and so who can settle it.
std::u16string journal_and_owner(const std::u16string& journal, uid_t owner);
// Who can take the journal at `journal` of `owner` out of its folder: this user where he may, else
// those who may (in a folder with the sticky bit, its owner, the folder's owner and root).
std::u16string who_removes(const std::string& journal, uid_t owner);
std::u16string journal_unreadable_text(const std::u16string& path, const std::u16string& journal,
                                       uid_t owner, const std::u16string& reason);
// `told`: the records the roll-back took out, named; `err`: why the journal stays. A journal that
// stays for want of rights is for whoever may remove it; one a failing disk kept, for the next try.
std::u16string journal_stuck_text(const std::u16string& path, const std::string& journal,
                                  uid_t owner, bool restored, const std::u16string& told, int err);
// A journal the file does not vouch for: its mark names no such unit (`by_access`: the file
// system keeps no marks, and a user who may not write the file could have written it).
std::u16string journal_unproved_text(const std::u16string& path, const std::string& journal,
                                     uid_t owner, bool by_access);
// A journal of an earlier build's form, which holds no bytes of its unit: dropped.
std::u16string journal_former_text(const std::u16string& path, const std::u16string& journal);
// The file's own unit was cut off, and another program has since rewritten or packed every place
// it wrote: nothing is put back. `left`: its records, named.
std::u16string overtaken_text(const std::u16string& path, const std::u16string& left);
std::u16string journal_unreachable_text(const std::u16string& path, const std::string& journal,
                                        const std::u16string& reason);
// The folder a data file's journal goes into takes no new file: no unit can keep its slip whole.
std::u16string journal_folder_text(const std::u16string& path, const std::string& journal,
                                   const std::u16string& reason);
std::u16string rolled_back_after_error_text(const std::u16string& path,
                                            const std::u16string& undone,
                                            const std::u16string& reason);
// The unit is in the file, but the disk failed to confirm that its journal is gone: should the
// journal come back, the next open takes the unit out again (and says so).
std::u16string unit_unsure_text(const std::u16string& path, const std::u16string& names,
                                const std::u16string& reason);
std::u16string unit_too_large_text(long long records);
std::u16string journal_not_a_file_text(const std::u16string& path, const std::u16string& journal,
                                       const std::u16string& what);
std::u16string journal_foreign_text(const std::u16string& path, const std::u16string& journal);
// Another program holds the file's lock past the unit's wait (`holders`: the processes the system
// names, "" when it names none): nothing is written, and the clerk may try again.
std::u16string held_by_other_text(const std::u16string& path, const std::u16string& holders);
// The open found a unit cut off, but another program holds the file: the roll-back waits, and no
// new record is taken until it has run. `at_open`: told by the open, else by a refused append.
std::u16string roll_back_waits_text(const std::u16string& path, const std::u16string& holders,
                                    bool at_open);
std::u16string cut_record_text(const std::u16string& path, int32_t n);
std::u16string cut_tail_text(const std::u16string& path, int32_t n, long long bytes);
inline constexpr const char16_t* const kNotRegular = u"通常のファイルではありません。";

inline constexpr const char16_t* const kNotOpen = u"ファイルが開かれていません。";

inline constexpr const char16_t* const kShrunk =
    u"このプログラムが開いた後で、ほかのプログラムがファイルを短くしました。最後まで残っていないレ"
    u"コードは読むことも書き込むこともできません"
    u"（ほかのレコードはこれまでどおりです）。ファイルを短くしたプログラムを確かめてください。";

inline constexpr const char16_t* const kReplaced =
    u"ファイルが開いた後で削除されたか、別のファイルに置き換えられました。";

}  // namespace qx::apps
