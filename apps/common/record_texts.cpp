/*
 * Builds the Japanese messages shown when a record file cannot be opened, read, written or put
 * back after a broken write. Callers pass in paths, record numbers, owners and reasons and get
 * back a finished string; nothing here changes a file. Small helpers supply sentence fragments,
 * and the message functions join them, so a fragment's ending must fit the words that follow it.
 * The messages about a journal's folder also ask the system for owners and rights, so their advice
 * depends on who runs the program and on the folder's state at that moment.
 */
#include "apps/common/record_texts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "apps/common/undo_journal.h"
#include "platform/text/text.h"
#include "platform/winapi/posix_io.h"

namespace qx::apps {

namespace {

using qx::text::from_utf8;
using qx::winapi::system_reason;
using std::u16string;

}  // namespace

u16string number_text(long long n) { return from_utf8(std::to_string(n)); }

// The reason goes in as given, after a blank line made of two CR LF pairs; the other messages that
// carry a reason set it apart in the same way.
u16string open_failed_text(const u16string& path, const u16string& reason) {
  return u"ファイル " + path + u" がオープンできません。\r\n\r\n" + reason;
}

u16string read_failed_text(const u16string& path, const u16string& reason) {
  return u"ファイル " + path + u" が読めません。\r\n\r\n" + reason;
}

u16string write_failed_text(const u16string& path, const u16string& reason) {
  return u"ファイル " + path + u" に書き込めません。\r\n\r\n" + reason;
}

// `bytes` is the length of the incomplete data after the last whole record. The text promises that
// the next append overwrites it, so it must stay in step with what an append does.
u16string torn_tail_text(const u16string& path, long long bytes) {
  return u"ファイル " + path + u" の末尾に半端なデータ（" + number_text(bytes) +
         u" バイト）があります。レコードとして数えず、次の追加で上書きします。";
}

u16string damaged_field_text(const u16string& path, int32_t n, std::u16string_view field) {
  return u"ファイル " + path + u" の " + number_text(n) + u" 番目のレコードが壊れています（" +
         u16string(field) + u" が数値として読めません）。";
}

namespace {

// `n` is the first record that cannot be read, counted from 1. With n = 1 nothing is readable, n =
// 2 names record 1 alone instead of a range "1～1", and n = 5 gives "1～4".
u16string readable_before(int32_t n) {
  return n <= 1   ? u16string(u"読めるレコードはありません")
         : n == 2 ? u"1 番目のレコードは読めます"
                  : u"1～" + number_text(n - 1) + u" 番目のレコードは読めます";
}

// The phrase is placed in brackets in the middle of a sentence, so it has no full stop.
u16string what_is_wrong(NotWhole why) {
  switch (why) {
    case NotWhole::LineEnd: return u"最後に行末の CR LF がありません";
    case NotWhole::StrayLineEnd: return u"途中に行末（CR または LF）があります";
    case NotWhole::Nul: return u"途中に NUL（0 のバイト）があります";
    case NotWhole::Status: return u"先頭の状態が 1 でも 0 でもありません";
    case NotWhole::Tail: return u"最後のレコードの後に、行末のある半端なデータがあります";
  }
  // Reached only by a value outside the cases above; the message would then show empty brackets.
  return {};
}

}  // namespace

// Records are found by position, so a byte lost or added in record 5 shifts the start of record 6
// and of those after it. That is why the text gives up everything from `n` on and not just one
// record.
u16string not_whole_text(const u16string& path, int32_t n, NotWhole why, bool takes_records) {
  u16string text = u"ファイル " + path + u" は " + number_text(n) +
                   u" 番目のレコードから正しく読めません（" + what_is_wrong(why) +
                   u"）。途中のバイトが欠けたか増えたか、ほかのプログラムが行末を変えたか"
                   u"書き足したため、そこから後はレコードとして読みません。";
  // What stays readable is said of every file; of one that takes records, once, before anything
  // is typed that could not be stored.
  if (takes_records)
    text += u"ファイルを直すまで、レコードの追加も書き換えも削除もできません（" +
            readable_before(n) + u"）。ファイルの直し方は管理者にお尋ねください。";
  else
    text += u"（" + readable_before(n) + u"）";
  return text;
}

// For a write refused before it starts: the text says the file is unchanged, which would be untrue
// once a byte had been written.
u16string not_whole_write_text(const u16string& path, int32_t n) {
  return u"ファイル " + path + u" は " + number_text(n) +
         u" 番目のレコードから正しく読めないため、書き込みません（ファイルはそのままです）。ファイ"
         u"ルを直すまで、レコードの追加も書き換えも削除もできません（" +
         readable_before(n) + u"）。";
}

// Makes no promise of a later repair and warns that half-written records may remain, unlike
// undo_pending_text, which says the next open restores the file.
u16string undo_failed_text(const u16string& path, const u16string& reason) {
  return u"ファイル " + path +
         u" を書き込みの前の状態に戻せませんでした。途中まで書かれたレコードが残っている可能性があ"
         u"ります。\r\n\r\n" +
         reason;
}

u16string undo_pending_text(const u16string& path, const u16string& reason) {
  return u"ファイル " + path +
         u" に書き込めず、書き込みの前の状態にもまだ戻せていません。次にこのファイルを開くときに、"
         u"書き込みの前の状態に戻します。\r\n\r\n" +
         reason;
}

// `undone`: the records the roll-back took out of the file, named.
u16string rolled_back_text(const u16string& path, const u16string& undone) {
  return u"ファイル " + path +
         u" への前回の書き込みは途中で止まっていました（プログラムの強制終了や電源断など）。その書"
         u"き込みの前の状態に戻しました。" +
         (undone.empty() ? u"" : u"\r\n\r\n" + undone);
}

// Who a journal that holds the file up belongs to, and so who can settle it.
u16string journal_and_owner(const u16string& journal, uid_t owner) {
  // Ends at the closing bracket without a particle, so callers add the one their sentence needs.
  return u"書き込みの控え " + journal + u"（所有者 " + qx::winapi::user_name(owner) + u"）";
}

// Who can take the journal at `journal` of `owner` out of its folder: this user where he may, else
// those who may (in a folder with the sticky bit, its owner, the folder's owner and root).
u16string who_removes(const std::string& journal, uid_t owner) {
  // The returned phrase ends in "after ...", so the caller must go on with what to do next; both
  // callers add the request to restart the program.
  const std::filesystem::path folder = std::filesystem::path(journal).parent_path();
  struct stat dir {};
  // When stat fails, `dir` stays zeroed, so its mode and owner are looked at only where `known`
  // holds.
  const bool known = ::stat(folder.c_str(), &dir) == 0;
  // Removing a file takes write and search rights on its folder, not on the file. AT_EACCESS asks
  // for the effective user, the one an actual removal is judged by.
  const bool writable = ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
  const uid_t me = ::geteuid();
  // For example, in a root-owned folder of mode 1777, user 1000 may write but cannot remove a
  // journal of user 1001, and so is sent to that owner or an administrator. A folder whose mode is
  // unknown is treated as having no sticky bit.
  if (writable &&
      (!known || !(dir.st_mode & S_ISVTX) || owner == me || dir.st_uid == me || me == 0))
    return u"控えを確かめて消してから";
  if (writable)
    return u"控えの所有者 " + qx::winapi::user_name(owner) + u" か管理者に控えを消してもらってから";
  return u"フォルダ " + qx::text::from_host(folder.native()) + u" に書き込める利用者" +
         (known ? u"（フォルダの所有者 " + qx::winapi::user_name(dir.st_uid) + u"）" : u"") +
         u"か管理者に控えを消してもらってから";
}

u16string journal_unreadable_text(const u16string& path, const u16string& journal, uid_t owner,
                                  const u16string& reason) {
  // A file's owner can change its mode himself, so he is told to do that and restart. Anyone else
  // needs the owner to run the program or an administrator to open up the rights.
  const u16string settle =
      owner == ::geteuid()
          ? u" を読めません。控えを読み書きできるようにしてから、プログラムを起動し直してください。"
          : u" を読めません。所有者がこのプログラムを起動するか、"
            u"管理者が控えをこのフォルダの利用者に読み書きできるようにすると、戻せます。";
  // The journal sentence travels as part of the reason, so the warning about half-written records
  // comes first and the system's reason last.
  return undo_failed_text(path, journal_and_owner(journal, owner) + settle + u"\r\n\r\n" + reason);
}

// `told`: the records the roll-back took out, named; `err`: why the journal stays. A journal that
// stays for want of rights is for whoever may remove it; one a failing disk kept, for the next try.
u16string journal_stuck_text(const u16string& path, const std::string& journal, uid_t owner,
                             bool restored, const u16string& told, int err) {
  // Both branches must lead into the journal's name: one ends in "restored, but", the other in a
  // bare possessive after the path.
  u16string text = u"ファイル " + path;
  if (restored)
    text +=
        u" への前回の書き込みは途中で止まっていました（プログラムの強制終了や電源断など）。その書き"
        u"込みの前の状態に戻しましたが、";
  else
    text += u" の";
  text += journal_and_owner(qx::text::from_utf8(journal), owner) +
          u" を片付けられないため、このファイルには書き込めません（読むことはできます）。";
  if (err == EACCES || err == EPERM)
    text += who_removes(journal, owner) + u"、プログラムを起動し直してください。";
  else
    text +=
        u"ディスクを確かめてから、プログラムを起動し直してください（起動し直すと、もう一度片付けま"
        u"す）。";
  // `err` comes from the caller and not from errno, which the system calls in who_removes may have
  // overwritten by now.
  return text + (told.empty() ? u"" : u"\r\n\r\n" + told) + u"\r\n\r\n" +
         qx::winapi::system_reason(err);
}

u16string journal_unproved_text(const u16string& path, const std::string& journal, uid_t owner,
                                bool by_access) {
  // `by_access` picks the ground for not using the journal: someone without write access to the
  // data file wrote it or could alter it, or else the data file bears no mark of that write.
  // Either way the text says the journal stays and blocks writing, whereas journal_foreign_text
  // and journal_former_text report it deleted.
  return u"ファイル " + path + u" の" + journal_and_owner(qx::text::from_utf8(journal), owner) +
         (by_access ? u" は、このファイルに書き込めない利用者が書いたか書き換えられるものなので"
                    : u" は、このファイル自身にその書き込みの印がなく、このファイルに書き込める"
                      u"利用者が書いたものと確かめられないため") +
         u"、使っていません（ファイルには手を加えていません）。"
         u"この控えがある間は、このファイルには書き込めません（読むことはできます）。" +
         who_removes(journal, owner) + u"、プログラムを起動し直してください。";
}

u16string journal_former_text(const u16string& path, const u16string& journal) {
  return u"ファイル " + path + u" の書き込みの控え " + journal +
         u" は前の版のプログラムが残したもので、書き込んだ内容を持たないため、元に戻せません。使"
         u"わずに消しました（ファイルには手を加えていません）。前回の書き込みが途中で止まってい"
         u"たなら、そのレコードは書きかけのまま残っています。";
}

// `left` lists the records that may be half-written and closes the message, so nothing is added
// after it.
u16string overtaken_text(const u16string& path, const u16string& left) {
  return u"ファイル " + path +
         u" への前回の書き込みは途中で止まっていましたが、その後ほかのプログラムがファイルを書き"
         u"換えたか詰めたため、元に戻せませんでした（ファイルには手を加えていません）。書きかけの"
         u"まま残っているかもしれないレコード: " +
         left;
}

u16string journal_unreachable_text(const u16string& path, const std::string& journal,
                                   const u16string& reason) {
  const std::filesystem::path folder = std::filesystem::path(journal).parent_path();
  struct stat dir {};
  // Looking up a folder's owner needs search rights on the folders above it, not on the folder
  // itself, so the owner can often be named even though this user cannot enter. If the lookup
  // fails, the brackets are left out.
  const u16string owner =
      ::stat(folder.c_str(), &dir) == 0 ? u"（" + qx::winapi::user_name(dir.st_uid) + u"）" : u"";
  const u16string name = qx::text::from_host(folder.native());
  return u"ファイル " + path + u" には、この利用者が入れないフォルダ " + name +
         u" にある別の名前からも書き込まれています。そこでの書き込みが途中で止まっていないか確かめ"
         u"られないため、"
         u"このファイルには書き込めません（読むことはできます）。フォルダの所有者" +
         owner + u"か管理者に確かめてもらってください。\r\n\r\n" + reason;
}

// The folder a data file's journal goes into takes no new file: no unit can keep its slip whole.
namespace {

// Empty `holders` means the programs could not be named; the phrase then stands without brackets.
u16string other_program(const u16string& holders) {
  return u"ほかのプログラム" + (holders.empty() ? u"" : u"（" + holders + u"）");
}

}  // namespace

u16string held_by_other_text(const u16string& path, const u16string& holders) {
  return u"ファイル " + path + u" は" + other_program(holders) +
         u"が使っているため、書き込めませんでした。何も書き込んでいません。画面の内容はそのままで"
         u"すので、しばらくしてからもう一度書き込んでください。";
}

// At open the user is told that the restore follows once the other program is done with the file;
// otherwise he is asked to try again later. Both forms say that no record can be added until then.
u16string roll_back_waits_text(const u16string& path, const u16string& holders, bool at_open) {
  const u16string head = u"ファイル " + path + u" への前回の書き込みは途中で止まっていますが、" +
                         other_program(holders) +
                         u"がこのファイルを使っているため、まだ元に戻せません。";
  return at_open ? head +
                       u"そのプログラムがファイルを使い終わると元に戻します。それまで新しいレコ"
                       u"ードは追加できません。"
                 : head +
                       u"元に戻すまで、新しいレコードは追加できません。しばらくしてからもう一度"
                       u"試してください。";
}

u16string journal_folder_text(const u16string& path, const std::string& journal,
                              const u16string& reason) {
  const std::filesystem::path folder = std::filesystem::path(journal).parent_path();
  struct stat dir {};
  const bool mine = ::stat(folder.c_str(), &dir) == 0 && dir.st_uid == ::geteuid();
  const u16string name = qx::text::from_host(folder.native());
  return u"ファイル " + path + u" を書き込むときの控えを置くフォルダ " + name +
         u" にファイルを作れないため、このファイルには書き込めません（読むことはできます）。" +
         (mine ? u"フォルダに書き込めるようにしてから"
               : u"フォルダの所有者（" + qx::winapi::user_name(dir.st_uid) +
                     u"）か管理者にフォルダに書き込めるようにしてもらってから") +
         u"、プログラムを起動し直してください。\r\n\r\n" + reason;
}

// Differs from rolled_back_text in the cause: a disk error, not a program that was stopped, so the
// reason is always given, after any records taken out.
u16string rolled_back_after_error_text(const u16string& path, const u16string& undone,
                                       const u16string& reason) {
  return u"ファイル " + path +
         u" への前回の書き込みはディスクのエラーで失敗し、その場では元に戻せませんでした。その書き"
         u"込みの前の状態に戻しました。\r\n\r\n" +
         (undone.empty() ? u"" : undone + u"\r\n\r\n") + reason;
}

// The unit is in the file, but the disk failed to confirm that its journal is gone: should the
// journal come back, the next open takes the unit out again (and says so).
u16string unit_unsure_text(const u16string& path, const u16string& names, const u16string& reason) {
  return u"ファイル " + path + u" への書き込み" + (names.empty() ? u"" : u"（" + names + u"）") +
         u"はファイルに入りましたが、ディスクのエラーで書き込みを確定できませんでした。次にこのファ"
         u"イルを開くときに、この書き込みが取り消されている可能性があります（そのときはお知らせしま"
         u"す）。\r\n\r\n" +
         reason;
}

// The limit is printed from kUnitRecords, so the message follows a change of that constant.
u16string unit_too_large_text(long long records) {
  return u"一度に書き換えるレコードが多すぎます（" + number_text(records) + u" 件。" +
         number_text(kUnitRecords) + u" 件まで）。";
}

// `what` names the thing found at the journal's place and must be a bare noun phrase, since the
// particle follows it directly.
u16string journal_not_a_file_text(const u16string& path, const u16string& journal,
                                  const u16string& what) {
  return u"ファイル " + path + u" を書き込むときの控え " + journal + u" の場所に" + what +
         u"があるため、このファイルには書き込めません（読むことはできます）。" + journal +
         u" を消すか別の場所へ移してから、プログラムを起動し直してください。";
}

u16string journal_foreign_text(const u16string& path, const u16string& journal) {
  return u"ファイル " + path + u" の書き込みの控え " + journal +
         u" はこのファイルに合わないため、使わずに消しました。ファイルには手を加えていません。";
}

// Only record `n` is refused: the text says other records can still be written, so it does not
// suit a file that is closed to writing as a whole.
u16string cut_record_text(const u16string& path, int32_t n) {
  return u"ファイル " + path + u" はこのプログラムが開いた後でほかのプログラムに短くされ、" +
         number_text(n) +
         u" 番目のレコードはもう最後まで残っていません。そのため書き込みをやめました（ファイルはそ"
         u"のままです）。"
         u"ほかのレコードはこれまでどおり書き込めます。このレコードを残すには、ファイルを短くしたプ"
         u"ログラムを確かめ、"
         u"ファイルを元に戻してから、もう一度表示して書き込んでください。";
}

// `bytes` is how much of the last record `n` is left: with records of 100 bytes and a file cut to
// 1250, n is 13 and bytes is 50. The text warns that a repeated append writes over that remainder,
// so the user can restore the file first.
u16string cut_tail_text(const u16string& path, int32_t n, long long bytes) {
  return u"ファイル " + path + u" はこのプログラムが開いた後でほかのプログラムに短くされ、最後の " +
         number_text(n) + u" 番目のレコードは途中（" + number_text(bytes) +
         u" バイト）までしか残っていません。そのため追加をやめました（ファイルはそのままです）。"
         u"もう一度追加すると、途中までのレコードの上に書きます。残すときは、先にファイルを元に戻し"
         u"てください。";
}

}  // namespace qx::apps
