/*
 * Copies files for the analysis: one routine takes over a whole file with its permission bits,
 * another writes a form reduced to its header, its attribute lines and its hand-made procedures.
 * The form copy opens its input by file number through FileOpenMode, builds the result in memory
 * and puts it in place in one step at the end. Failures to open or write there go through
 * OpenFailureReport, which keeps the wish for no further notices in the project in hand. The plain
 * file copy reports nothing itself and leaves an error number and text in the project.
 */
#include "generator/analysis/write/form_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/write/menu_replace.h"
#include "platform/winapi/paths.h"
#include "platform/winapi/posix_io.h"
#include "runtime/runtime.h"

namespace qx::analysis {

namespace fs = std::filesystem;
using winapi::set_reason;
using winapi::system_reason;

namespace {

constexpr int kExclamation = 48;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Gives the size of the text when only blanks remain, which is still a valid position for compare
// and substr.
size_t SkipBlanks(const ustring& s, size_t at) {
  while (at < s.size() && IsBlank(s[at])) ++at;
  return at;
}

// The Basic error number for a failed file operation.
int BasicError(int err) {
  // Every other error counts as an access error, including the EISDIR that the file copy uses for
  // a source that is no regular file.
  switch (err) {
    case ENOENT: return OpenFiles::kFileNotFound;
    case ENOTDIR: return OpenFiles::kPathNotFound;
    default: return OpenFiles::kPathFileAccess;
  }
}

// The end line of a procedure of `kind`: "END " kind, alone or followed by a blank.
bool IsProcEnd(std::string_view line, const std::string& kind) {
  // Blanks at both ends are ignored, and a remark may follow: for SUB, "End Sub ' done" ends the
  // procedure but "End Subs" does not.
  std::string_view t = LeadTrim(line);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  const std::string end = "END " + kind;
  return EqualsNoCase(t, end) || StartsNoCase(t, end + " ");
}

bool IsHandMadeMarked(std::string_view line) {
  // Each apostrophe is tried in turn, since an earlier one may stand inside a string or open a
  // remark that holds the mark further on.
  for (size_t at = line.find('\''); at != std::string_view::npos; at = line.find('\'', at + 1))
    if (StartsNoCase(line.substr(at), "'HANDMADE") || StartsNoCase(line.substr(at), "'HAND MADE"))
      return true;
  return false;
}

}  // namespace

// ---- file routines ------------------------------------------------------------------------------

bool SameFile(const fs::path& a, const fs::path& b) {
  // Compares device and inode after following links, so different spellings and hard links of one
  // file count as the same. A path that does not exist is the same as nothing, not even itself.
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

int OpenFailureReport(RunLog& log, ProjectInHand& project, const ustring& path, ustring_view kind,
                      ustring_view reason, bool offer) {
  // Answers -1 only when the person cancels; in every other case the result is 0 and the caller
  // goes on with its own error.
  const ustring text = ustring(kind) + u" \"" + ShownPath(log.Settings, path) +
                       u"\" がオープンできません。\r\n   (" + ustring(reason) + u")";
  // This kind is always boxed directly, past the reporter, so neither offer nor the silenced flag
  // affects it.
  if (kind == u"ﾚﾎﾟｰﾄ ﾌｧｲﾙ") {
    runtime::QX_MsgBox(text, forms::vbCritical, log.Settings.ProductTitle);
    return 0;
  }
  if (!offer) {
    MsgReport(log, text, kExclamation);
    return 0;
  }
  if (project.OpenNoticeSilenced) {
    // Silencing takes away only the box; the line still goes to the log.
    MsgReport(log, text, kExclamation, true);
    return 0;
  }
  // When the reporter shows no box it answers Yes, so a batch run neither cancels nor silences
  // later notices.
  const int answer =
      MsgReport(log, text + u"\r\n\r\nところで、この種のエラーを引き続きご通知しますか？",
                forms::vbYesNoCancel + kExclamation);
  if (answer == forms::vbCancel) return -1;
  if (answer == forms::vbNo) project.OpenNoticeSilenced = true;
  return 0;
}

int FileOpenMode(RunLog& log, ProjectInHand& project, OpenFiles& files, const ustring& path,
                 ustring_view mode, int& number, ustring_view kind,
                 std::optional<int> record_length) {
  // The result is 0 for an open file, -1 when the person cancelled at the notice, and otherwise
  // the Basic error number.
  number = files.FreeFile();
  ustring reason;
  int err = 0;
  if (number == 0) {
    err = OpenFiles::kTooManyFiles;
    reason = u"空いているファイル番号がありません。";
  } else if (mode != u"Input" && mode != u"Output" && mode != u"Random") {
    err = 54;  // bad file mode
    reason = u"ファイルモード " + ustring(mode) + u" は使えません。";
  } else if (const auto host = winapi::HostPath(path, log.Settings.Paths, &reason)) {
    const OpenFiles::Mode m = mode == u"Input"    ? OpenFiles::Mode::Input
                              : mode == u"Output" ? OpenFiles::Mode::Output
                                                  : OpenFiles::Mode::Random;
    err = files.Open(*host, m, number, &reason);
  } else {
    err = OpenFiles::kPathNotFound;
  }
  if (err == 0) return 0;
  // Whatever went wrong, the caller is left with 0 and not with a number that has no file behind
  // it.
  number = 0;
  // The mere presence of a record length, not its value, turns on the offer to silence further
  // notices.
  if (OpenFailureReport(log, project, path, kind, reason, record_length.has_value()) < 0) return -1;
  return err;
}

void FileCopyKeepAttr(const StartSettings& settings, ProjectInHand& project, const ustring& source,
                      const ustring& target) {
  // Cleared first, so that after the call 0 means this copy succeeded and no earlier failure shows
  // through.
  project.FileCopyError = 0;
  project.FileCopyErrorText.clear();
  const auto fail = [&project](int number, ustring reason) {
    project.FileCopyError = number;
    project.FileCopyErrorText = std::move(reason);
  };
  ustring reason;
  const auto from = winapi::HostPath(source, settings.Paths, &reason);
  if (!from) return fail(OpenFiles::kPathNotFound, reason);
  const auto to = winapi::HostPath(target, settings.Paths, &reason);
  if (!to) return fail(OpenFiles::kPathNotFound, reason);

  // Not blocking: a pipe in the source's place is refused below rather than waited on.
  const int fd = ::open(from->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Saved before any further call can overwrite errno.
    const int err = errno;
    return fail(BasicError(err), system_reason(err));
  }
  struct stat st;
  const bool stated = ::fstat(fd, &st) == 0;
  if (!stated || !S_ISREG(st.st_mode)) {
    // A source that opened but is no regular file has no errno of its own, so the folder error
    // stands for folders, pipes and devices alike.
    const int err = stated ? EISDIR : errno;
    ::close(fd);
    return fail(BasicError(err), system_reason(err));
  }
  // The source is read to its end before the target is touched, so a read error leaves the old
  // target as it was.
  const auto bytes = ReadAllBytes(fd, &reason);
  ::close(fd);
  if (!bytes) return fail(OpenFiles::kPathFileAccess, reason);
  if (!ReplaceFile(*to, *bytes, &reason)) return fail(OpenFiles::kPathFileAccess, reason);
  // Through a descriptor that never follows a link, so the bits land on the new file only.
  const int out = ::open(to->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  // The mask drops the file type and keeps the permission, set-id and sticky bits. The new
  // contents are already in place here, so a failure at this step reports an error beside a
  // written target.
  if (out < 0 || ::fchmod(out, st.st_mode & 07777) != 0) {
    const int err = errno;
    if (out >= 0) ::close(out);
    return fail(BasicError(err), system_reason(err));
  }
  ::close(out);
}

// ---- the copy -----------------------------------------------------------------------------------

ustring ProcKindGet(ustring& header) {
  // Cuts the header in place to what follows the keywords: "Private Static Function Foo()" answers
  // FUNCTION and leaves "Foo()". Without a match the answer is empty and the header is unchanged.
  const ustring upper = text::UCase(header);
  // Positions found in the upper-case text are used to cut the original, which only works while
  // both have the same length.
  if (upper.size() != header.size()) return {};
  size_t at = SkipBlanks(upper, 0);
  // Moves on only when the word matches. Each word includes its blank, so a name that merely
  // begins with a keyword is not taken for one.
  const auto take = [&](ustring_view word) {
    if (upper.compare(at, word.size(), word) != 0) return false;
    at = SkipBlanks(upper, at + word.size());
    return true;
  };
  // At most one scope word is taken, and STATIC may follow it or stand alone.
  for (ustring_view scope : {u"PUBLIC ", u"FRIEND ", u"GLOBAL ", u"PRIVATE "})
    if (take(scope)) break;
  take(u"STATIC ");
  // The three property forms share one kind because all of them close with End Property.
  static constexpr struct {
    ustring_view words, kind;
  } kKinds[] = {{u"SUB ", u"SUB"},
                {u"FUNCTION ", u"FUNCTION"},
                {u"PROPERTY GET ", u"PROPERTY"},
                {u"PROPERTY LET ", u"PROPERTY"},
                {u"PROPERTY SET ", u"PROPERTY"}};
  for (const auto& k : kKinds)
    if (upper.compare(at, k.words.size(), k.words) == 0) {
      header = header.substr(at + k.words.size());
      return ustring(k.kind);
    }
  return {};
}

void FormCopyHandMade(RunLog& log, ProjectInHand& project, OpenFiles& files, const ustring& path) {
  const ustring form_kind = log.Settings.ProductName + u" ﾌｫｰﾑ";
  int in = 0;
  if (FileOpenMode(log, project, files, path, u"Input", in, form_kind) != 0) return;
  ustring reason;
  const auto lines = ReadByteLines(files.Descriptor(in), &reason);
  // Taken while the number is still open, for the later check that the output is not the input.
  const auto in_host = files.PathOf(in);
  files.Close(in);
  if (!lines) {
    OpenFailureReport(log, project, path, form_kind, reason, false);
    return;
  }
  // An empty file is refused here as well, and the test for it has to come first because front
  // needs a line.
  if (lines->empty() || !(StartsNoCase(lines->front(), "VERSION 4.00") ||
                          StartsNoCase(lines->front(), "VERSION 5.00"))) {
    MsgReport(log,
              form_kind + u" " + ShownPath(log.Settings, path) +
                  u" が Visual Basic 5.0 の形式に合っていません｡ ",
              kExclamation);
    return;
  }

  // The output only ever lands below the DocVbpPath folder, and never on the form itself.
  const ustring out_kind = u"ﾄﾞｷｭﾒﾝﾀ向け " + form_kind;
  const ustring& folder = project.DocVbpFolder;
  const ustring out_path = folder + FileNameGet(path);
  ustring refusal;
  std::optional<fs::path> out_host;
  // A lone backslash counts as no folder; joined with the file name it would point to the root of
  // a drive.
  if (folder.empty() || folder == u"\\") {
    refusal = u"INI ファイルに DocVbpPath の指定がありません。";
  } else if (const auto folder_host = winapi::HostPath(folder, log.Settings.Paths, &refusal)) {
    out_host = winapi::HostPath(out_path, log.Settings.Paths, &refusal);
    if (!out_host) {
    } else if (text::UCase(out_path) == text::UCase(path) ||
               (in_host && SameFile(*in_host, *out_host))) {
      // The names are compared as text without regard to case, then by inode, which also catches a
      // link or another spelling that leads back to the form.
      refusal = u"コピー元のフォームそのものです。";
    } else if (!InsideFolders(*out_host, {*folder_host})) {
      refusal = u"DocVbpPath のフォルダの外を指しています。";
    }
  }
  // Both are tested because the host path can be valid and the place still refused.
  if (!out_host || !refusal.empty()) {
    OpenFailureReport(log, project, out_path, out_kind, refusal, false);
    return;
  }

  // The version line was checked above and is copied here, so the loop starts at the second line.
  std::string out = lines->front() + "\r\n";
  const auto write = [&out](std::string_view line) {
    out += line;
    out += "\r\n";
  };
  // Depth of the nested blocks in the form's header. A form with one control runs 1, 2, 1, 0, and
  // the code begins after the line that brings it back to 0.
  int level = 0;
  bool in_form = true, in_proc = false, faulty = false;
  std::string kind;
  for (size_t i = 1; i < lines->size() && !faulty; ++i) {
    const std::string& line = (*lines)[i];
    const std::string_view t = LeadTrim(line);
    if (in_form) {
      if (IsBlockStart(t)) {
        ++level;
        write(line);
      } else if (IsBlockEnd(t)) {
        write(line);
        if (--level == 0) in_form = false;
        // An end line without an open block makes the depth -1, and the loop stops after this
        // line.
        if (level < 0) faulty = true;
      } else {
        write(line);
      }
    } else if (StartsNoCase(line, "ATTRIBUTE ")) {
      // Tested ahead of the procedure state, so attribute lines are kept everywhere after the
      // header, also those inside procedures that are left out.
      write(line);
    } else if (in_proc) {
      write(line);
      if (IsProcEnd(line, kind)) {
        write("");
        in_proc = false;
      }
    } else if (IsHandMadeMarked(line)) {
      // A mark alone does not start a copy; the line must also be a procedure header. Lines
      // outside a marked procedure reach no write and are dropped.
      ustring header = text::from_cp932(line);
      const ustring k = ProcKindGet(header);
      if (!k.empty()) {
        write(line);
        // Remembered so that only the end line of the same kind closes the copy.
        kind = text::to_utf8(k);
        in_proc = true;
      }
    }
  }
  // Written even when the form turned out malformed, so the message below is about a copy that
  // already holds what was read up to then.
  if (!ReplaceFile(*out_host, out, &reason)) {
    OpenFailureReport(log, project, out_path, out_kind, reason, false);
    return;
  }
  // Malformed means an end line too many, a header that never closed, or a marked procedure still
  // open at the end of the file.
  if (faulty || in_form || in_proc)
    MsgReport(log,
              form_kind + u" " + ShownPath(log.Settings, path) + u" の内容が正しくありません。",
              kExclamation);
}

}  // namespace qx::analysis
