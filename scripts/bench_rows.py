#!/usr/bin/env python3
"""Runs the README's benchmark rows from build/ and prints them as its table (scripts/bench.sh)."""
import argparse
import json
import os
import re
import signal
import subprocess
import sys
import time

# Each row: the program, the benchmark (a regular expression of Google Benchmark's filter: the
# name, optionally with the arguments run), what it times, and its figures. A figure names the
# counters of our median, the peer's median and their ratio (the medians of the pairs), and says
# what the peer is; `{0}`, `{1}` ... in the text stand for the benchmark's arguments (`labels` names
# an argument's values). Whatever
# other counters the benchmark gives go into the last but two column as they come.
PLAIN = "a plain Qt window of its widgets"
# A pick list: its first open (made anew) beside `sort` of the same file by the list's column;
# the longest its window went without taking the window system's events meanwhile, beside a
# plain Qt window's loop as long right after it (the most of the opens), and the same beside a busy
# process a core, which the benchmark starts for one further open.
LONGEST = ("longest_event_ms", "peer_longest_event_ms", "over_peer")
# What a row adds to its own steps (`loaded_...` counters); the run adds its own with --beside-load.
ROWS_OWN_LOAD = "beside a busy process a core"
LOADED_LONGEST = ("loaded_longest_event_ms", "loaded_peer_longest_event_ms", "loaded_over_peer")
EVENTS_PEER = "a plain Qt window's own, as long right after"
# The shapes of a list's column (apps/common/bench/shapes.h).
LIST_SHAPES = {"0": "in ascending order", "1": "in descending order", "2": "scattered",
               "3": "sharing a long prefix", "4": "kanji"}
# Hovak2's dictionaries: the codes' shapes.
SHAPES = {"0": "scattered codes", "1": "codes in ascending order", "2": "in descending order",
          "3": "kanji after the first letter", "4": "codes sharing a 15-byte prefix"}


# The lists at 10,000 and 100,000 records, a row each for all their shapes.
SHORTER_LISTS = [
    ("bench_picklists", "BM_CustomerListBesideSort", "Kobix's customer list, F6"),
    ("bench_picklists", "BM_KobixSlipListBesideSort", "Kobix's slip list, F6"),
    ("bench_mefra", "BM_MefraSlipListBesideSort", "Mefra's slip list, F6"),
    ("bench_mefra", "BM_MefraOrdererListBesideSort", "Mefra's orderer list, F6"),
]


def list_figures(text):
    return [(text + ", first open until drawn", "`sort`", "first_ms", "theirs_ms", "ratio"),
            (text + ": the longest without events", EVENTS_PEER, *LONGEST),
            (text + ": the longest without events " + ROWS_OWN_LOAD, EVENTS_PEER,
             *LOADED_LONGEST)]

ROWS = [
    dict(bin="bench_kobix", bench="BM_KobixStartBesidePlainWindow",
         figs=[("Kobix's start until ready for a slip, {0} slips", PLAIN)]),
    dict(bin="bench_kobix", bench="BM_KobixStartMillionBesideThousand",
         figs=[("Kobix's start over 1,000,000 slips", "its start over 1,000")]),
    dict(bin="bench_kobix_window", bench="BM_KeyUntilPainted",
         figs=[("a key in Kobix until painted", "a QLineEdit in a plain window of its widgets",
                "kobix_us_per_key", "line_edit_us_per_key", "ratio")]),
    dict(bin="bench_picklists", bench="BM_CustomerListBesideSort/records:1000000/",
         labels={1: LIST_SHAPES},
         figs=list_figures("Kobix's customer list, F6, {0} records, names {1}")),
    dict(bin="bench_picklists", bench="BM_KobixSlipListBesideSort/records:1000000/",
         labels={1: LIST_SHAPES},
         figs=list_figures("Kobix's slip list, F6, {0} records, numbers {1}")),
    dict(bin="bench_picklists", bench="BM_VideoListBesideSort/1000000",
         figs=list_figures("Kobix's video list, F6, 1,000,000 videos")),
    *[dict(bin=b, bench=f"{bench}/records:{n}/", collapse=True,
           also_ratios=[("loaded_ratio", ROWS_OWN_LOAD)],
           figs=[(f"{what}, {n:,} records, each shape, first open until drawn", "`sort`",
                  "first_ms", "theirs_ms", "ratio")])
      for b, bench, what in SHORTER_LISTS for n in (10000, 100000)],
    dict(bin="bench_mefra", bench="BM_MefraStartBesidePlainWindow",
         figs=[("Mefra's start until ready, {0} slips", PLAIN)]),
    dict(bin="bench_mefra", bench="BM_MefraFirstOrdererKeyBesideGrep",
         figs=[("Mefra's orderer code typed at once after the start, 1,000,000 orderers, until its"
                " name is drawn", "`grep -F -c`")]),
    dict(bin="bench_mefra", bench="BM_MefraSlipListBesideSort/records:1000000/",
         labels={1: LIST_SHAPES},
         figs=list_figures("Mefra's slip list, F6, {0} records, numbers {1}")),
    dict(bin="bench_mefra", bench="BM_MefraOrdererListBesideSort/records:1000000/",
         labels={1: LIST_SHAPES},
         figs=list_figures("Mefra's orderer list, F6, {0} orderers, names {1}")),
    dict(bin="bench_mefra", bench="BM_MefraProductListBesideSort/1000000",
         figs=list_figures("Mefra's product list, F6, 1,000,000 products")),
    dict(bin="bench_dervalt", bench="BM_DervaltStart",
         figs=[("Dervalt's start until the first change is drawn, {0} changes", PLAIN)]),
    dict(bin="bench_dervalt", bench="BM_DervaltPostListBesideSort/1000000",
         figs=list_figures("Dervalt's post list, F3, 1,000,000 posts")),
    dict(bin="bench_walnu", bench="BM_WalnuStart",
         figs=[("Walnu's start until ready, its live customers counted, {0} customers",
                PLAIN + " + the file's live records counted")]),
    dict(bin="bench_walnu", bench="BM_WalnuMillionList/1000000/0/",
         figs=[("Walnu's customer list, F2, {0} customers, first open until drawn", "`sort`"),
               ("Walnu's customer list, F2, {0} customers: the longest without events",
                EVENTS_PEER, *LONGEST)]),
    dict(bin="bench_recfile", bench="BM_FindKeyProcessBesideGrep",
         figs=[("the one-off key search as a process, {0} records", "`grep -F -c`")]),
    dict(bin="bench_recfile", bench="BM_FindKeyEveryDataFile",
         collapse=True,
         # Processor time counts too: threads may win the wall and lose the processors.
         also_ratios=[("cpu_ratio", "processor time")],
         figs=[("the one-off search as a process over a million records of each data file of the"
                " programs, keys sharing their first byte with the key sought or not, found and"
                " missing", "`grep -F -c`")]),
    dict(bin="bench_hovak", bench="BM_HovakProcessStart/entries:1000000/", labels={1: SHAPES},
         figs=[("Hovak2's first start as a process, {0} entries, {1}, until the first entry"
                " is drawn", "the same over a one-entry dictionary", "first_entry_ms",
                "one_entry_ms", "first_entry_ratio"),
               ("Hovak2's first start as a process, {0} entries, {1}, until the code list is"
                " whole", "`LC_ALL=C sort` of the codes", "list_whole_ms", "sort_ms",
                "whole_over_sort")]),
    dict(bin="bench_hovak", bench="BM_HovakWindowSteps",
         figs=[("Hovak2's window after a start, {0} entries: a new last word until its question is"
                " drawn", "a plain QMessageBox", "question_ms", "plain_box_ms",
                "question_over_plain")]),
    # Of the shapes, the scattered codes and the kanji ones (the largest keys): each shape's five
    # runs of the real program take some 25 s.
    dict(bin="bench_hovak", bench="BM_HovakPeakMemory/entries:1000000/shape:[03]/",
         labels={1: SHAPES},
         figs=[("Hovak2's peak memory on a first start, {0} entries, {1}, MB",
                "the dictionary's size, MB", "peak_first_mb", "file_mb", "first_over_file")]),
    dict(bin="bench_zornikas", bench="BM_ZornikasStart",
         labels={0: {"0": "the first (the summary table built)", "1": "a later one"}},
         figs=[("Zornikas's start on the sample until its lines are drawn, {0}",
                PLAIN + ", the project's files read whole")]),
    dict(bin="bench_zornikas", bench="BM_ZornikasGeneration",
         figs=[("Zornikas's generation (F12) until both files are written",
                "`grep -c` over the sample's files")]),
    dict(bin="bench_analysis", bench="BM_OneFormBesideGrep",
         figs=[("one form's `zornikas_batch /make`, a process", "`grep -c` over its files")]),
    dict(bin="bench_gorvina_window", bench="BM_GorvinaFirstPaintBesidePlain",
         figs=[("Gorvina's window to its first paint", "a plain Qt window of its widgets")]),
]

HEAD = ("| figure | benchmark | ours | peer | ratio | also | load | build, UTC |\n"
        "|---|---|---|---|---|---|---|---|")
# Counters that say nothing a reader of the table needs.
QUIET = {"items_per_second", "bytes_per_second", "pairs"}


def row_name(row):
    return f"{row['bin']} {row['bench']}"


def chosen(rows, patterns):
    if not patterns:
        return [(r, r["bench"]) for r in rows]
    out = []
    for r in rows:
        for p in patterns:
            head = p.split("/")[0]
            if re.search(head, r["bin"]) or re.search(head, r["bench"].split("/")[0]):
                # A pattern naming arguments narrows the row to them.
                out.append((r, p if "/" in p and re.search(head, r["bench"]) else r["bench"]))
                break
    return out


def find_program(name):
    for top, dirs, files in os.walk("build"):
        dirs[:] = [d for d in dirs if not d.startswith(("CMakeFiles", "_deps", "Testing"))]
        if name in files and os.access(os.path.join(top, name), os.X_OK):
            return os.path.join(top, name)
    return None


def load():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def number(v, unit=""):
    if v is None:
        return ""
    if unit == "ms" and v >= 1000:
        return number(v / 1000, "s")
    if unit == "us" and v >= 1000:
        return number(v / 1000, "ms")
    text = f"{v:.3g}" if abs(v) < 1000 else f"{v:,.0f}"
    if "e" in text:
        text = f"{v:.2f}"
    return f"{text} {unit}".strip()


def unit_of(counter):
    for part in reversed(counter.split("_")):
        if part in ("ms", "us", "ns", "s"):
            return part
        if part == "mb":
            return "MB"
    return ""


def args_of(name, row=None):
    """The benchmark's arguments, as the table prints them (thousands apart, values named)."""
    parts = [p for p in name.split("/")[1:]
             if not p.startswith(("iterations:", "repeats:")) and p not in ("manual_time",
                                                                             "real_time")]
    out = []
    for p in parts:
        v = p.split(":")[-1]
        named = ((row or {}).get("labels") or {}).get(len(out), {})
        out.append(named.get(v) or (f"{int(v):,}" if v.isdigit() else v))
    return out


def short_name(name):
    return "/".join(p for p in name.split("/")
                    if not p.startswith("iterations:") and p not in ("manual_time", "real_time"))


def busy_processes():
    procs = []
    for _ in range(os.cpu_count() or 1):
        procs.append(subprocess.Popen(["sh", "-c", "while :; do :; done"]))
    return procs


def stop(procs):
    for p in procs:
        p.send_signal(signal.SIGKILL)
    for p in procs:
        p.wait()


def run_program(name, bench, program, beside_load, log):
    """Runs the benchmarks `bench` matches: each one's results, the load at its start and end."""
    json_path = log.name[:-len(".log")] + f"-{name}.json"
    # No stdbuf: its line buffering passes on to the peers the benchmark starts, and a `sort`
    # writing each line on its own takes twice as long. The benchmark writes each result whole.
    cmd = [program, f"--benchmark_filter={bench}",
           f"--benchmark_out={json_path}", "--benchmark_out_format=json"]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    busy = busy_processes() if beside_load else []
    loads = {}
    try:
        before, started = load(), time.time()
        proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=log, text=True, env=env)
        for line in proc.stdout:
            log.write(line)
            log.flush()
            done = line.split(" ")[0]
            if done.startswith("BM_"):
                now = load()
                loads[done] = (before, now, started)
                before, started = now, time.time()
        proc.wait()
    finally:
        stop(busy)
    try:
        with open(json_path) as f:
            results = json.load(f)
    except (OSError, ValueError):
        results = {"benchmarks": []}
    if proc.returncode != 0:
        print(f"{name} ended with status {proc.returncode} (see {log.name})", file=sys.stderr)
    return [(b, loads.get(b["name"], (None, None, time.time()))) for b in results["benchmarks"]]


def own_load(text, beside_load):
    """A row's own busy processes come on top of the run's with --beside-load: two a core."""
    return text.replace(ROWS_OWN_LOAD, "beside a second busy process a core (the row's own)") \
        if beside_load else text


def table_rows(row, entry, build_type, beside_load):
    bench, (l0, l1, started) = entry
    counters = {k: v for k, v in bench.items() if isinstance(v, (int, float))}
    name = bench["name"]
    when = time.strftime("%Y-%m-%d %H:%M", time.gmtime(started))
    load_text = f"{l0:.1f}-{l1:.1f}" if l0 is not None else ""
    if beside_load:
        load_text += f" + {os.cpu_count()} busy"
    if bench.get("error_occurred"):
        return [f"| {row['figs'][0][0].format(*args_of(name, row))} | {row['bin']} "
                f"`{short_name(name)}` | failed: {bench.get('error_message', '')} | | | | "
                f"{load_text} | {build_type}, {when} |"]
    used = set()
    lines = []
    for fig in row["figs"]:
        text, peer = fig[0], fig[1]
        ours, theirs = (fig[2], fig[3]) if len(fig) > 2 else ("ms", "theirs_ms")
        ratio = fig[4] if len(fig) > 4 else (
            "median_ratio" if "median_ratio" in counters else "ratio")
        used.update((ours, theirs, ratio))
        if len(fig) > 2 and ours not in counters:
            continue  # a figure this benchmark does not give
        ours_v, ours_unit = counters.get(ours), unit_of(ours)
        if ours_v is None and len(fig) <= 2:
            # A benchmark without our median: its mean iteration time.
            ours_v, ours_unit = bench.get("real_time"), bench.get("time_unit", "ms")
        lines.append([own_load(text.format(*args_of(name, row)), beside_load),
                      f"{row['bin']} `{short_name(name)}`",
                      number(ours_v, ours_unit),
                      f"{number(counters.get(theirs), unit_of(theirs))} ({peer})",
                      f"{counters[ratio]:.2f}x" if ratio in counters else ""])
    if not lines:
        lines.append([row["figs"][0][0].format(*args_of(name, row)),
                      f"{row['bin']} `{short_name(name)}`", "none of its counters", "", ""])
    skip = QUIET | used | {"real_time", "cpu_time", "iterations", "repetitions",
                           "repetition_index", "threads", "family_index",
                           "per_family_instance_index"}
    also = ", ".join(f"{k} {number(v)}" for k, v in sorted(counters.items()) if k not in skip)
    pairs = counters.get("pairs") or bench.get("iterations")
    if pairs:
        also = f"{int(pairs)} pairs" + (f", {also}" if also else "")
    return ["| " + " | ".join(cells + [also, load_text, f"{build_type}, {when}"]) + " |"
            for cells in lines]


def collapsed_row(row, entries, build_type, beside_load):
    """One line for a benchmark of many cases: the range of each column, the cases over 1.0x."""
    fig = row["figs"][0]
    text, peer = fig[0], fig[1]
    ours_key, theirs_key, ratio_key = fig[2:5] if len(fig) > 2 else ("ms", "theirs_ms", None)
    # Ratios besides the first that hold a goal of their own: (counter, what it is).
    others = row.get("also_ratios", [])
    cases = []
    for bench, _ in entries:
        c = {k: v for k, v in bench.items() if isinstance(v, (int, float))}
        ratio = c.get(ratio_key) if ratio_key else c.get("median_ratio", c.get("ratio"))
        if bench.get("error_occurred") or ratio is None:
            cases.append((short_name(bench["name"]), None, None, None, {}))
        else:
            cases.append((short_name(bench["name"]), c.get(ours_key), c.get(theirs_key), ratio,
                          {k: c[k] for k, _ in others if k in c}))
    good = [c for c in cases if c[3] is not None]
    if not good:
        return [f"| {text} | {row['bin']} `{row['bench']}` | failed | | | | | {build_type} |"]

    def span(values, unit):
        values = [v for v in values if v is not None]
        return f"{number(min(values), unit)} - {number(max(values), unit)}" if values else ""

    def over_one(named):
        over = sorted((n for n in named if n[1] > 1.0), key=lambda n: -n[1])
        told = f"over 1.0x: {len(over)}"
        if over:
            told += " (" + ", ".join(f"`{n[0].split('/', 1)[1]}` {n[1]:.2f}x" for n in over[:6])
            told += ", ..." if len(over) > 6 else ""
            told += ")"
        return told
    also = f"{len(cases)} cases"
    if len(good) < len(cases):
        also += f", {len(cases) - len(good)} failed"
    also += "; " + over_one([(c[0], c[3]) for c in good])
    for key, what in others:
        named = [(c[0], c[4][key]) for c in good if key in c[4]]
        if named:
            also += (f"; {own_load(what, beside_load)} {min(n[1] for n in named):.2f}-{max(n[1] for n in named):.2f}x, "
                     + over_one(named))
    loads = [e[1] for e in entries if e[1][0] is not None]
    load_text = (f"{min(l[0] for l in loads):.1f}-{max(l[1] for l in loads):.1f}"
                 if loads else "")
    if beside_load:
        load_text += f" + {os.cpu_count()} busy"
    when = time.strftime("%Y-%m-%d %H:%M", time.gmtime(entries[0][1][2]))
    cells = [text, f"{row['bin']} `{row['bench']}`", span([c[1] for c in good], "ms"),
             f"{span([c[2] for c in good], 'ms')} ({peer})",
             f"{min(c[3] for c in good):.2f}-{max(c[3] for c in good):.2f}x", also, load_text,
             f"{build_type}, {when}"]
    return ["| " + " | ".join(cells) + " |"]


def build_type():
    try:
        with open("build/CMakeCache.txt") as f:
            for line in f:
                if line.startswith("CMAKE_BUILD_TYPE:"):
                    return line.split("=", 1)[1].strip() or "no build type"
    except OSError:
        pass
    return "unknown build"


def into_readme(table, beside_load):
    mark = "beside-load" if beside_load else "quiet"
    begin, end = f"<!-- bench.sh {mark} -->", f"<!-- /bench.sh {mark} -->"
    with open("README.md") as f:
        text = f.read()
    if begin not in text or end not in text:
        print(f"README.md has no {begin} ... {end} block to write into", file=sys.stderr)
        return False
    a, b = text.index(begin) + len(begin), text.index(end)
    with open("README.md", "w") as f:
        f.write(text[:a] + "\n" + table + "\n" + text[b:])
    return True


def main():
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # a listing cut short by `head` is no fault
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--beside-load", action="store_true")
    ap.add_argument("--row", action="append", default=[])
    ap.add_argument("--readme", action="store_true")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--targets", action="store_true")
    ap.add_argument("--no-build", action="store_true")
    opts = ap.parse_args()
    rows = chosen(ROWS, opts.row)
    if opts.list:
        for r in ROWS:
            print(row_name(r))
        return 0
    if opts.targets:
        for b in sorted({r["bin"] for r, _ in rows}):
            print(b)
        return 0
    if not rows:
        print("no row matches " + ", ".join(opts.row), file=sys.stderr)
        return 1
    kind = build_type()
    t0 = time.time()
    os.makedirs("build/bench", exist_ok=True)
    log_path = "build/bench/" + time.strftime("%Y%m%d-%H%M%S", time.gmtime(t0)) + ".log"
    printed = [HEAD]
    print(HEAD, flush=True)
    failed = False
    # Each program runs once for all its rows, so that the files it makes serve them all.
    programs = []
    for row, bench in rows:
        if not programs or programs[-1][0] != row["bin"]:
            programs.append((row["bin"], []))
        programs[-1][1].append((row, bench))
    with open(log_path, "w") as log:
        for name, its_rows in programs:
            program = find_program(name)
            if not program:
                print(f"{name} is not built in build/ (run without --no-build)", file=sys.stderr)
                failed = True
                continue
            both = "|".join(bench for _, bench in its_rows)
            began = time.time()
            entries = run_program(name, both, program, opts.beside_load, log)
            print(f"{name}: {time.time() - began:.0f} s", file=sys.stderr)
            for row, bench in its_rows:
                mine = [e for e in entries if re.search(bench, e[0]["name"])]
                entries = [e for e in entries if e not in mine]
                lines = []
                if row.get("collapse") and mine:
                    lines = collapsed_row(row, mine, kind, opts.beside_load)
                else:
                    for entry in mine:
                        lines += table_rows(row, entry, kind, opts.beside_load)
                if not mine:
                    print(f"{name} ran nothing of {bench}", file=sys.stderr)
                failed |= not mine or any(e[0].get("error_occurred") for e in mine)
                for line in lines:
                    printed.append(line)
                    print(line, flush=True)
    took = time.time() - t0
    mode = f"beside {os.cpu_count()} busy processes" if opts.beside_load else "quiet"
    summary = (f"{kind} build, {mode}, {os.cpu_count()} cores, "
               f"{time.strftime('%Y-%m-%d %H:%M', time.gmtime(t0))}-"
               f"{time.strftime('%H:%M', time.gmtime(t0 + took))} UTC, "
               f"{int(took // 60)} min {int(took % 60)} s; the programs' output is in {log_path}")
    print(summary, file=sys.stderr)
    table = "\n".join(printed)
    with open("build/bench/table-" + ("beside-load" if opts.beside_load else "quiet") + ".md",
              "w") as f:
        f.write(table + "\n")
    if opts.readme and not into_readme(table, opts.beside_load):
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
