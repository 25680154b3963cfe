#!/usr/bin/env python3
"""Runs the benchmark programs, each case interleaved with its reference, and writes build/bench.tsv.

A benchmark program registers every case twice, as NAME/ours and NAME/reference; benchmarks/targets.tsv gives the
ratio (ours / reference) that NAME should stay under. The targets are reported, never enforced."""
import argparse
import json
import pathlib
import statistics
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    build = pathlib.Path(args.build)
    here = pathlib.Path(__file__).resolve().parent
    targets = {}
    for line in (here / "targets.tsv").read_text().splitlines():
        if line and not line.startswith("#"):
            name, target = line.split("\t")[:2]
            targets[name] = float(target)
    unknown = [n for n in args.names if n not in targets]
    if unknown:
        sys.exit(f"[dev] error: unknown benchmark {', '.join(unknown)}; known: {', '.join(sorted(targets))}")
    wanted = args.names or sorted(targets)
    times = {}
    for program in sorted((build / "bin").glob("*Bench.exe")):
        selection = "^(" + "|".join(wanted) + ")/"
        out = subprocess.run(["wine", str(program), f"--benchmark_filter={selection}", "--benchmark_format=json",
                              "--benchmark_repetitions=7", "--benchmark_enable_random_interleaving=true"],
                             capture_output=True, text=True)
        if out.returncode != 0:
            sys.exit(f"[dev] error: {program.name} failed:\n{out.stderr[-2000:]}")
        if not out.stdout.strip():
            continue  # none of its cases was asked for
        for run in json.loads(out.stdout)["benchmarks"]:
            if run.get("run_type") != "iteration":
                continue
            name, _, side = run["run_name"].partition("/")
            times.setdefault((name, side.split("/")[0]), []).append(run["real_time"] * _scale(run["time_unit"]))
    rows = []
    for name in wanted:
        ours, reference = times.get((name, "ours")), times.get((name, "reference"))
        if not ours or not reference:
            sys.exit(f"[dev] error: benchmark {name} did not run both sides")
        ours_s, reference_s = statistics.median(ours), statistics.median(reference)
        rows.append((name, ours_s, reference_s, ours_s / reference_s, targets[name]))
    with open(build / "bench.tsv", "w") as tsv:
        tsv.write("name\tours\treference\tratio\ttarget\n")
        for row in rows:
            tsv.write("%s\t%.9f\t%.9f\t%.3f\t%.2f\n" % row)
    print("%-24s %14s %14s %8s %8s" % ("name", "ours", "reference", "ratio", "target"))
    for name, ours_s, reference_s, ratio, target in rows:
        mark = "" if ratio <= target else "  over target"
        print("%-24s %12.3f us %12.3f us %8.3f %8.2f%s" % (name, ours_s * 1e6, reference_s * 1e6, ratio, target, mark))


def _scale(unit):
    return {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[unit]


if __name__ == "__main__":
    main()
