/*
 * Sorts a command line into a start kind, its flags and an argument by matching a fixed
 * six-character option, then taking "/omitinf " and enclosing quotes off the rest.
 */
#include "generator/analysis/command_line.h"

namespace qx::analysis {

using text::LCase;
using text::Left;
using text::Mid;
using text::Trim;

StartCommand ReadCommandLine(ustring_view command) {
  struct Option {
    ustring_view text;
    StartKind kind;
    bool batch, add_in;
  };
  static constexpr Option kOptions[] = {
      {u"/make ", StartKind::Make, true, false},
      {u"/tool ", StartKind::Tool, false, false},
      {u"/tovb ", StartKind::ToVb, false, false},
      {u"/adin ", StartKind::AddIn, false, true},
  };
  StartCommand start;
  // The blank belongs to the match, so "/make" alone, or an option behind a leading blank, counts
  // as an interactive start with that text as its argument.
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
  // Mid counts from 1: position 7 follows the six-character option, as 10 below follows the nine
  // of "/omitinf ".
  ustring arg = Trim(Mid(command, 7));
  // Replaces the default true, which only a start without an option keeps.
  start.OmitInfo = LCase(Left(arg, 9)) == u"/omitinf ";
  if (start.OmitInfo) arg = Trim(Mid(arg, 10));
  // A lone quote both begins and ends the argument: nothing is left of it.
  if (!arg.empty() && arg.front() == u'"' && arg.back() == u'"')
    arg = arg.size() < 2 ? ustring() : arg.substr(1, arg.size() - 2);
  start.Argument = arg;
  return start;
}

}  // namespace qx::analysis
