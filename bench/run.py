#!/usr/bin/env python3
"""Runs kx5bench and prints a Markdown table of time ratios, the library against each peer.

    bench/run.py [--bench PATH] [--baseline JSON] [--out JSON] [--filter REGEX]
                 [--repetitions N] [--min-time SECONDS] [--doc docs/performance.md]
    bench/run.py --from JSON [--baseline JSON] [--doc ...]     (a table from a saved run)

Benchmarks are named case/side: fill/rect8/kx5 beside fill/rect8/cairo (the case is everything
before the last '/', so limit/fill/kx5 pairs with limit/fill/memset). Each row of the table is
one case and one peer: the library's time, the peer's, the ratio kx5 / peer (below 1 means the
library is faster) with its spread and, given the JSON of a baseline run
(bench/results/baseline.json), the library's time then and the ratio now / before. Times are
CPU times, the median when the run has repetitions. With repetitions the ratio is the median
of the ratios of repetition i of the library and repetition i of the peer, both from the run,
and min–max gives the lowest and highest of those ratios; a saved run that kept only its
aggregates (an older baseline) gives its medians, and no spread. Before the timings the
benchmark prints how many pixels differ between the library's picture and Cairo's for the
drawing cases; those lines are printed first (and kept beside the JSON as JSON.pixels).

--doc rewrites the part of the file between the markers <!-- results begin --> and
<!-- results end --> with the table, the pixel check and a description of the machine.
--self-test checks the table against a made-up run and exits. Only the Python standard
library is used.
"""
import argparse
import json
import os
import platform
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
BEGIN, END = "<!-- results begin -->", "<!-- results end -->"


def run_bench(bench, out, filter_, repetitions, min_time):
    command = [bench, "--benchmark_out=" + out, "--benchmark_out_format=json"]
    if filter_:
        command.append("--benchmark_filter=" + filter_)
    if repetitions > 1:
        # The file keeps every repetition (the ratios' spread needs them); the console shows
        # the aggregates only.
        command += ["--benchmark_repetitions=%d" % repetitions,
                    "--benchmark_display_aggregates_only=true"]
    if min_time:
        command.append("--benchmark_min_time=%g" % min_time)
    print("running " + " ".join(command), file=sys.stderr)
    done = subprocess.run(command, stdout=subprocess.PIPE, universal_newlines=True)
    sys.stderr.write(done.stdout)
    if done.returncode != 0:
        sys.exit("kx5bench failed with status %d" % done.returncode)
    return [line for line in done.stdout.splitlines() if line.startswith("pixels ")]


def load_times(path):
    """{benchmark name: [CPU time in microseconds of each repetition]}, from the saved JSON.

    A run saved with its aggregates only (as older runs were) gives its median alone."""
    with open(path) as f:
        data = json.load(f)
    times, medians = {}, {}
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            continue
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b.get("time_unit", "ns")]
        name = b.get("run_name", b["name"])
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[name] = [b["cpu_time"] * scale]
        else:
            run = (b.get("repetition_index", 0), b["cpu_time"] * scale)
            times.setdefault(name, []).append(run)
    times = {name: [t for _, t in sorted(runs, key=lambda r: r[0])]
             for name, runs in times.items()}
    for name, median in medians.items():
        times.setdefault(name, median)
    return data.get("context", {}), times


def median(values):
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def pairs(times):
    """(case, peer), the cases in the order they first ran, each with all its peers."""
    cases = {}
    for name in times:
        case, _, side = name.rpartition("/")
        if side != "kx5" and case + "/kx5" in times:
            cases.setdefault(case, []).append(side)
    return [(case, peer) for case, peers in cases.items() for peer in peers]


def ratios(ours, theirs):
    """The median and the lowest and highest of the ratios of repetition i of each side; the
    ratio of the medians, its own spread, when a side has no single repetitions."""
    if len(ours) == len(theirs) and len(ours) > 1:
        each = [a / b for a, b in zip(ours, theirs)]
        return median(each), min(each), max(each)
    r = median(ours) / median(theirs)
    return r, r, r


def ratio(r):
    return "%.2f" % r if r >= 0.1 else "%.2g" % r


def show(us):
    if us >= 1e6:
        return "%.2f s" % (us / 1e6)
    if us >= 1e3:
        return "%.2f ms" % (us / 1e3)
    return "%.1f µs" % us


def spread(low, high):
    return "%s–%s" % (ratio(low), ratio(high)) if low != high else "–"


def table(times, before):
    head = "| case | peer | kx5 | peer time | kx5 ÷ peer | min–max |"
    rule = "|---|---|---:|---:|---:|---:|"
    if before is not None:
        head += " kx5 before | now ÷ before |"
        rule += "---:|---:|"
    lines = [head, rule]
    for case, peer in pairs(times):
        ours, theirs = times[case + "/kx5"], times[case + "/" + peer]
        middle, low, high = ratios(ours, theirs)
        row = "| %s | %s | %s | %s | %s | %s |" % (case, peer, show(median(ours)),
                                                   show(median(theirs)), ratio(middle),
                                                   spread(low, high))
        if before is not None:
            then = before.get(case + "/kx5")
            row += (" %s | %s |" % (show(median(then)), ratio(median(ours) / median(then)))
                    if then else " – | – |")
        lines.append(row)
    return "\n".join(lines)


def command_output(command):
    try:
        return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              universal_newlines=True).stdout.strip()
    except OSError:
        return ""


def cache_value(build, key):
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith(key + ":"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return ""


def machine(bench, context):
    cpu = ""
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    build = os.path.dirname(os.path.dirname(os.path.abspath(bench)))
    if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
        build = os.path.dirname(os.path.abspath(bench))
    compiler = cache_value(build, "CMAKE_CXX_COMPILER")
    version = command_output([compiler, "--version"]).splitlines() if compiler else []
    build_type = cache_value(build, "CMAKE_BUILD_TYPE")
    flags = " ".join(filter(None, [cache_value(build, "CMAKE_CXX_FLAGS"), cache_value(
        build, "CMAKE_CXX_FLAGS_" + build_type.upper())])) if build_type else ""
    peers = ", ".join("%s %s" % (p, command_output(["pkg-config", "--modversion", p]))
                      for p in ("cairo", "pixman-1", "freetype2", "benchmark"))
    return "\n".join([
        "- CPU: %s, %s cores (%s MHz as reported)" % (cpu or "unknown",
                                                       context.get("num_cpus", os.cpu_count()),
                                                       context.get("mhz_per_cpu", "?")),
        "- System: %s %s; load average at the start %s" % (
            platform.system(), platform.release(),
            ", ".join("%.1f" % v for v in context.get("load_avg", [])) or "unknown"),
        "- Compiler: %s, %s build, flags `%s`" % (version[0] if version else "unknown",
                                                   build_type or "unknown", flags.strip()),
        "- Peers: %s" % peers,
        "- Run: %s" % context.get("date", "unknown"),
    ])


def write_doc(path, text):
    with open(path) as f:
        doc = f.read()
    start, end = doc.find(BEGIN), doc.find(END)
    if start < 0 or end < start:
        sys.exit("%s has no %s ... %s markers" % (path, BEGIN, END))
    with open(path, "w") as f:
        f.write(doc[:start + len(BEGIN)] + "\n" + text + "\n" + doc[end:])


def self_test():
    """Checks the pairing, the per-repetition ratios and the baseline column on made-up runs:
    one saved with every repetition and its aggregates, one with its aggregates only."""
    import tempfile

    def entry(name, us, index=None, aggregate=None):
        b = {"name": name + ("_" + aggregate if aggregate else ""), "run_name": name,
             "run_type": "aggregate" if aggregate else "iteration", "cpu_time": us * 1e3,
             "time_unit": "ns"}
        if aggregate:
            b["aggregate_name"] = aggregate
        if index is not None:
            b["repetition_index"] = index
        return b

    run = {"context": {}, "benchmarks": [
        # Repetitions out of order: repetition i pairs with repetition i, not by rank.
        entry("limit/fill/kx5", 10, 0), entry("limit/fill/kx5", 30, 2),
        entry("limit/fill/kx5", 20, 1), entry("limit/fill/kx5", 20, aggregate="median"),
        entry("limit/fill/memset", 5, 0), entry("limit/fill/memset", 20, 1),
        entry("limit/fill/memset", 10, 2), entry("limit/fill/memset", 10, aggregate="median"),
        entry("scale/polygon-8/kx5", 4), entry("scale/polygon-8/cairo", 8),
        entry("scale/polygon-8/pixman", 2),
        {"name": "text/x/kx5", "run_name": "text/x/kx5", "error_occurred": True},
        entry("text/x/ft-mono", 1), entry("solo/kx5", 1)]}
    baseline = {"context": {}, "benchmarks": [
        entry("limit/fill/kx5", 40, aggregate="mean"),
        entry("limit/fill/kx5", 50, aggregate="median")]}
    expected = "\n".join([
        "| case | peer | kx5 | peer time | kx5 ÷ peer | min–max | kx5 before | now ÷ before |",
        "|---|---|---:|---:|---:|---:|---:|---:|",
        "| limit/fill | memset | 20.0 µs | 10.0 µs | 2.00 | 1.00–3.00 | 50.0 µs | 0.40 |",
        "| scale/polygon-8 | cairo | 4.0 µs | 8.0 µs | 0.50 | – | – | – |",
        "| scale/polygon-8 | pixman | 4.0 µs | 2.0 µs | 2.00 | – | – | – |"])
    with tempfile.TemporaryDirectory() as folder:
        paths = []
        for name, data in (("run.json", run), ("baseline.json", baseline)):
            paths.append(os.path.join(folder, name))
            with open(paths[-1], "w") as f:
                json.dump(data, f)
        _, times = load_times(paths[0])
        _, before = load_times(paths[1])
    got = table(times, before)
    if got != expected:
        sys.exit("run.py self-test failed:\n%s\nexpected:\n%s" % (got, expected))
    alone = "\n".join("|".join(line.split("|")[:7]) + "|" for line in expected.splitlines())
    if table(times, None) != alone:
        sys.exit("run.py self-test failed without a baseline:\n%s" % table(times, None))
    print("run.py self-test passed")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bench", default=os.path.join(ROOT, "build-rel", "bench", "kx5bench"))
    parser.add_argument("--from", dest="source", help="table from this saved JSON run")
    parser.add_argument("--out", help="keep the run's JSON here")
    parser.add_argument("--baseline", help="JSON of the run to compare the library with")
    parser.add_argument("--filter", help="only benchmarks matching this regular expression")
    parser.add_argument("--repetitions", type=int, default=1)
    parser.add_argument("--min-time", type=float, help="seconds per benchmark (default 0.5)")
    parser.add_argument("--doc", help="write the results into this Markdown file")
    parser.add_argument("--self-test", action="store_true", help="check the table and exit")
    args = parser.parse_args()
    if args.self_test:
        return self_test()

    checks = []
    if args.source:
        out = args.source
    else:
        out = args.out or os.path.join(os.path.dirname(os.path.abspath(args.bench)),
                                       "kx5bench.json")
        checks = run_bench(args.bench, out, args.filter, args.repetitions, args.min_time)
        with open(out + ".pixels", "w") as f:
            f.write("".join(c + "\n" for c in checks))
    if not checks and os.path.exists(out + ".pixels"):
        with open(out + ".pixels") as f:
            checks = f.read().splitlines()
    context, times = load_times(out)
    before = load_times(args.baseline)[1] if args.baseline else None

    result = table(times, before)
    print("\n".join(checks))
    print()
    print(result)
    if args.doc:
        text = result
        if checks:
            text += "\n\nPixels that differ between the library's picture and Cairo's:\n\n```\n"
            text += "\n".join(re.sub(r"^pixels ", "", c) for c in checks) + "\n```"
        text += "\n\n" + machine(args.bench, context)
        write_doc(args.doc, text)


if __name__ == "__main__":
    main()
