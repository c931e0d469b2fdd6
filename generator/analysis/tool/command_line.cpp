#include "generator/analysis/tool/command_line.h"

#include "platform/forms/forms.h"

namespace qx::analysis {

using text::LCase;
using text::Left;
using text::Mid;
using text::Trim;

namespace {

struct Option {
  ustring_view text;  // the option word and its blank
  StartKind kind;
  bool batch, add_in;
};
constexpr Option kOptions[] = {
    {u"/make ", StartKind::Make, true, false},
    {u"/tool ", StartKind::Tool, false, false},
    {u"/tovb ", StartKind::ToVb, false, false},
    {u"/adin ", StartKind::AddIn, false, true},
};

}  // namespace

StartCommand ReadCommandLine(ustring_view command) {
  StartCommand start;
  const ustring head = LCase(Left(command, 6));
  const Option* option = nullptr;
  for (const Option& o : kOptions)
    if (head == o.text) option = &o;
  if (!option) {
    start.Argument = Trim(command);
    return start;
  }
  start.Kind = option->kind;
  start.BatchMode = option->batch;
  start.ExternalStart = true;
  start.AddInStart = option->add_in;
  ustring arg = Trim(Mid(command, 7));
  start.OmitInfo = LCase(Left(arg, 9)) == u"/omitinf ";
  if (start.OmitInfo) arg = Trim(Mid(arg, 10));
  // A lone quote both begins and ends the argument: nothing is left of it.
  if (!arg.empty() && arg.front() == u'"' && arg.back() == u'"')
    arg = arg.size() < 2 ? ustring() : arg.substr(1, arg.size() - 2);
  start.Argument = arg;
  return start;
}

ustring CommandFromArguments(const std::vector<ustring>& args) {
  if (args.empty()) return {};
  const std::vector<ustring> rest(args.begin() + 1, args.end());
  const ustring first = Trim(args[0]);
  const size_t blank = first.find(u' ');
  const ustring word = LCase(first.substr(0, blank));
  bool option = word == u"/omitinf";
  for (const Option& o : kOptions) option = option || word + u" " == o.text;
  if (option && blank != ustring::npos)
    return rest.empty() ? first : first + u" " + forms::JoinCommand(rest);
  // "/make" with nothing after it is still a run without a window: it reports the missing project.
  if (word == u"/make") return u"/make " + forms::JoinCommand(rest);
  return forms::JoinCommand(args);
}

}  // namespace qx::analysis
