#!/usr/bin/env python3
"""The peer table of whole calculations: ziffrant-calc beside gmp_eval (the calculator's
expressions evaluated on GMP), python3 decimal and bc, in one run.

Every tool is a process pinned to one processor (taskset) that reads the same lines on standard
input and prints every digit of each result: ziffrant-calc --all-digits, gmp_eval, decimal_peer.py
and bc (BC_LINE_LENGTH=0, scale set to the rounding). The figure is the CPU time of a batch of K
lines less a batch of one, divided by K - 1 (start-up taken out), the median of five pairs
interleaved across the tools (compare.py's method). The ratios: ziffrant / GMP (below 1 means
ziffrant-calc is faster than the GMP evaluator) and the faster of bc and decimal / ziffrant (above
1 means ziffrant-calc is faster). ziffrant-calc's first result must equal gmp_eval's byte for
byte, and decimal's digit for digit (separator and trailing zeros normalised); a row says so
where it does not. bc truncates where the others round and is not compared.

Three parts, each chosen with --part (default: all):
- short: the rows of short numbers and the long rows of compare.py, at the default capacity;
- line: the 100 MB line 1+1+...+1, one calculation per run, its CPU time and peak memory
  (/usr/bin/time -v), the median of --line-repeats interleaved runs;
- capacity: the rows at a capacity of a million digits (ziffrant-calc's part needs its
  --capacity option and is skipped with a note where --help does not list it), and the curve of
  the product n digits x n digits against GMP from 10 to 10^6 digits (ziffrant-calc up to the
  largest product its capacity takes).

With --before PATH an earlier build of ziffrant-calc runs beside it in the short rows and the long
line, interleaved with the others, with the ratio ziffrant / before and a note where its result
is not the same byte for byte.

    bench/peers/table.py --ziffrant build-calc-rel/cli/ziffrant-calc --gmp build-calc-rel/bench/peers/gmp_eval
                         [--before OLD/ziffrant-calc] [--part short|line|capacity] [--core N] [--budget 0.3]
                         [--only TEXT]
"""
import argparse
import os
import random
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import compare  # noqa: E402  (Tool, measure, normalised, digits)


def short_rows():
    """(name, rounding, expression, tools): the rows of short numbers, then compare.py's."""
    rng = random.Random(20261222)
    d = compare.digits
    big8000 = d(rng, 8000)
    # The sum of 1000 short terms is compare.py's, whose row it replaces.
    sum1000 = [e for n, _, e, _ in compare.rows() if n == "sum of 1000 terms"][0]
    two_digit = [str(rng.randint(10, 99)) for _ in range(1000)]

    def short(n_int, n_frac):
        text = d(rng, n_int)
        return text + "," + d(rng, n_frac) if n_frac else text

    groups = "+".join("(%s+%s)*(%s-%s)" % (short(2, 2), short(1, 1), short(2, 2), short(1, 2)) for _ in range(250))
    out = [
        ("0,5^10", 50, "0,5^10"),
        ("1,5^17", 50, "1,5^17"),
        ("1,05^30, rounding 2", 2, "1,05^30"),
        ("1,5^3+2,5^3+…+100,5^3", 50, "+".join("%d,5^3" % i for i in range(1, 101))),
        ("an 8000-digit number +1 a thousand times", 50, big8000 + "+1" * 1000),
        ("12345*67891", 50, "12345*67891"),
        ("(12,5+7,25)*3/4", 50, "(12,5+7,25)*3/4"),
        ("sum of 1000 short terms", 50, sum1000),
        ("product of 1000 two-digit integers", 50, "*".join(two_digit)),
        ("(a+b)*(c-d)+… 250 groups", 50, groups),
        ("1/3+1/5+… 1000 quotients", 50, "+".join("1/%d" % (2 * i + 1) for i in range(1, 1001))),
        ("150000 nested brackets around 2*3", 50, "(" * 150000 + "2*3" + ")" * 150000),
    ]
    seen = {e for _, _, e in out}
    for name, rounding, expression, _ in compare.rows():
        if expression not in seen:
            out.append((name, rounding, expression))
    return out


def capacity_rows():
    rng = random.Random(20261220)
    d = compare.digits
    a5, b5 = d(rng, 100000), d(rng, 100000)
    a499, b499 = d(rng, 499000), d(rng, 499000)
    a999, b500 = d(rng, 999000), d(rng, 500000)
    return [
        ("10^5-digit × 10^5-digit", 50, a5 + "*" + b5, True),
        ("499000-digit × 499000-digit", 50, a499 + "*" + b499, False),
        ("2^3321500", 50, "2^3321500", False),
        ("3^2000000*7", 50, "3^2000000*7", False),
        ("999000-digit / 500000-digit, rounding 1", 1, a999 + "/" + b500, False),
        ("1/7 to 10^5 fraction digits", 100000, "1/7", True),
    ]


def option_listed(ziffrant, option):
    done = subprocess.run([ziffrant, "--help"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return option.encode() in done.stdout


class Row:
    """Measures one row with the given tools and prints its line of the table."""

    def __init__(self, args):
        self.args = args
        self.pin = ["taskset", "-c", str(args.core)]
        self.bc_env = dict(os.environ, BC_LINE_LENGTH="0")

    def tools(self, rounding, capacity=None, with_ziffrant=True, with_bc=True, with_decimal=True):
        a = self.args
        tools = []
        if with_ziffrant:
            z = self.pin + [a.ziffrant, "--all-digits", "--rounding", str(rounding), "--visible-digits",
                            str(max(1000, rounding + 1))]
            if capacity:
                z += ["--capacity", str(capacity)]
            tools.append(compare.Tool("ziffrant", z))
            if a.before and not capacity:
                tools.append(compare.Tool("before", self.pin + [a.before] + z[len(self.pin) + 1:]))
        g = self.pin + [a.gmp, "--rounding", str(rounding)]
        if capacity:
            g += ["--capacity", str(capacity)]
        tools.append(compare.Tool("gmp", g))
        if with_decimal:
            tools.append(compare.Tool("decimal", self.pin + [sys.executable, os.path.join(HERE, "decimal_peer.py"),
                                                             "--rounding", str(rounding)]))
        if with_bc:
            tools.append(compare.Tool("bc", self.pin + ["bc", "-q"], self.bc_env, "scale=%d; " % rounding))
        return tools

    def measure(self, name, expression, tools, notes):
        times, first, failed = compare.measure(tools, expression, self.args)
        for tool, why in failed.items():
            notes.append("%s fails: %s" % (tool, why))
        if "ziffrant" in first and "ziffrant" not in failed:
            if "before" in first and first["before"] != first["ziffrant"]:
                notes.append("the build before gives another result")
            if "gmp" in first and "gmp" not in failed and first["gmp"] != first["ziffrant"]:
                notes.append("GMP's result differs from ziffrant's")
            if "decimal" in first and "decimal" not in failed and \
                    compare.normalised(first["decimal"]) != compare.normalised(first["ziffrant"]):
                notes.append("decimal's result differs from ziffrant's")
        elif "gmp" in first and "gmp" not in failed and "decimal" in first and "decimal" not in failed and \
                compare.normalised(first["decimal"]) != compare.normalised(first["gmp"]):
            notes.append("decimal's result differs from GMP's")
        return times

    @staticmethod
    def us(times, tool):
        return "%.3f" % (times[tool] * 1e6) if tool in times else "—"


def part_short(args, row):
    before = "before µs | ziffrant / before | " if args.before else ""
    print("| row | ziffrant µs | %sGMP evaluator µs | decimal µs | bc µs | ziffrant / GMP | faster of bc, decimal / "
          "ziffrant | notes |" % before)
    print("|---|---:|%s---:|---:|---:|---:|---:|---|" % ("---:|---:|" if args.before else ""))
    for name, rounding, expression in short_rows():
        if args.only and args.only not in name:
            continue
        notes = []
        times = row.measure(name, expression, row.tools(rounding), notes)
        z = times.get("ziffrant")
        peers = [times[t] for t in ("bc", "decimal") if t in times]
        ratio_gmp = "%.2f" % (z / times["gmp"]) if z and "gmp" in times else ""
        ratio_peer = "%.2f" % (min(peers) / z) if z and peers else ""
        if args.before:
            ratio_before = "%.2f" % (z / times["before"]) if z and "before" in times else ""
            before = "%s | %s | " % (row.us(times, "before"), ratio_before)
        print("| %s | %s | %s%s | %s | %s | %s | %s | %s |" % (
            name, row.us(times, "ziffrant"), before, row.us(times, "gmp"), row.us(times, "decimal"),
            row.us(times, "bc"), ratio_gmp, ratio_peer, "; ".join(notes)))
        sys.stdout.flush()


def time_v(argv, stdin_path, env=None):
    """CPU seconds (user + system) and peak resident memory in MiB of one run, its output."""
    with open(stdin_path, "rb") as stdin:
        done = subprocess.run(["/usr/bin/time", "-v"] + argv, stdin=stdin, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=env)
    err = done.stderr.decode(errors="replace")
    user = float(re.search(r"User time \(seconds\): ([\d.]+)", err).group(1))
    system = float(re.search(r"System time \(seconds\): ([\d.]+)", err).group(1))
    rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", err).group(1))
    return user + system, rss / 1024.0, done.stdout.decode(errors="replace").strip(), done.returncode


def part_line(args, row):
    megabytes = args.line_megabytes
    ones = megabytes * 1000000 // 2
    with tempfile.TemporaryDirectory() as workdir:
        path = os.path.join(workdir, "line.txt")
        with open(path, "wb") as f:
            chunk = b"1+" * 1000000
            for _ in range(ones // 1000000 - 1):
                f.write(chunk)
            f.write(b"1+" * (ones % 1000000 + 1000000 - 1) + b"1\n")
        bc_path = os.path.join(workdir, "line.bc")
        with open(bc_path, "wb") as f:
            f.write(b"scale=50; ")
            with open(path, "rb") as g:
                while True:
                    block = g.read(1 << 20)
                    if not block:
                        break
                    f.write(block)
        size = os.path.getsize(path)
        tools = [
            ("ziffrant", row.pin + [args.ziffrant, "--all-digits", "--rounding", "50", "--visible-digits", "1000"],
             path, None),
        ] + ([("before", row.pin + [args.before, "--all-digits", "--rounding", "50", "--visible-digits", "1000"],
               path, None)] if args.before else []) + [
            ("gmp", row.pin + [args.gmp, "--rounding", "50"], path, None),
            ("decimal", row.pin + [sys.executable, os.path.join(HERE, "decimal_peer.py"), "--rounding", "50"], path,
             None),
            ("bc", row.pin + ["bc", "-q"], bc_path, row.bc_env),
        ]
        runs = {t[0]: [] for t in tools}
        results = {}
        for _ in range(args.line_repeats):
            for name, argv, stdin_path, env in tools:
                cpu, mib, out, status = time_v(argv, stdin_path, env)
                runs[name].append((cpu, mib))
                results[name] = out if status == 0 else "(failed)"
        print("The line «1+1+…+1» of %d characters (%.1f MB), %d ones; one calculation per run, median of %d "
              "interleaved runs per tool:" % (size, size / 1e6, ones, args.line_repeats))
        print()
        print("| tool | CPU s | peak memory MiB | bytes per input character | result |")
        print("|---|---:|---:|---:|---|")
        for name, _, _, _ in tools:
            cpu = statistics.median(c for c, _ in runs[name])
            mib = statistics.median(m for _, m in runs[name])
            print("| %s | %.2f | %.0f | %.2f | %s |" % (name, cpu, mib, mib * 1048576 / size, results[name][:40]))
        z = statistics.median(c for c, _ in runs["ziffrant"])
        g = statistics.median(c for c, _ in runs["gmp"])
        peers = min(statistics.median(c for c, _ in runs[n]) for n in ("bc", "decimal"))
        print()
        print("ziffrant / GMP %.2f; faster of bc, decimal / ziffrant %.2f." % (z / g, peers / z))
        if args.before:
            b = statistics.median(c for c, _ in runs["before"])
            print("ziffrant / before %.2f%s." % (z / b, "" if results["before"] == results["ziffrant"] else
                                                 "; the build before gives another result"))
        sys.stdout.flush()


def part_capacity(args, row):
    has_capacity = option_listed(args.ziffrant, "--capacity")
    if not has_capacity:
        print("ziffrant-calc has no --capacity option yet: its column is skipped; the peers run at a capacity of "
              "10^6 digits (gmp_eval --capacity 1000000).")
        print()
    print("| row (capacity 10^6) | ziffrant ms | GMP evaluator ms | decimal ms | bc ms | ziffrant / fastest peer | "
          "notes |")
    print("|---|---:|---:|---:|---:|---:|---|")
    for name, rounding, expression, with_bc in capacity_rows():
        if args.only and args.only not in name:
            continue
        notes = []
        if not with_bc:
            notes.append("bc not run (quadratic: minutes)")
        tools = row.tools(rounding, capacity=1000000, with_ziffrant=has_capacity, with_bc=with_bc)
        times = row.measure(name, expression, tools, notes)

        def ms(tool):
            return "%.2f" % (times[tool] * 1e3) if tool in times else "—"

        peers = [times[t] for t in ("gmp", "decimal", "bc") if t in times]
        ratio = "%.2f" % (times["ziffrant"] / min(peers)) if "ziffrant" in times and peers else ""
        print("| %s | %s | %s | %s | %s | %s | %s |" % (name, ms("ziffrant"), ms("gmp"), ms("decimal"), ms("bc"),
                                                     ratio, "; ".join(notes)))
        sys.stdout.flush()
    # The product curve: n digits x n digits, text in and every digit out.
    print()
    print("| digits per operand | ziffrant µs | GMP evaluator µs | ziffrant / GMP | notes |")
    print("|---:|---:|---:|---:|---|")
    rng = random.Random(20261221)
    limit = 1000000 - 100 if has_capacity else 9900
    for n in (10, 30, 100, 300, 1000, 3000, 4950, 10000, 30000, 100000, 300000, 499950, 1000000):
        if args.only and args.only != "curve":
            continue
        expression = compare.digits(rng, n) + "*" + compare.digits(rng, n)
        notes = []
        with_z = 2 * n <= limit
        if not with_z:
            notes.append("beyond ziffrant-calc's capacity" + ("" if has_capacity else " (no --capacity yet)"))
        capacity = 1000000 if has_capacity and n > 4950 else None
        tools = row.tools(50, capacity=capacity, with_ziffrant=with_z, with_bc=False, with_decimal=False)
        if not with_z:
            tools = [t for t in tools if t.name == "gmp"]
            tools[0].argv += ["--capacity", str(2 * n + 200)]
        times = row.measure("product", expression, tools, notes)
        ratio = "%.2f" % (times["ziffrant"] / times["gmp"]) if "ziffrant" in times and "gmp" in times else ""
        print("| %d | %s | %s | %s | %s |" % (n, row.us(times, "ziffrant"), row.us(times, "gmp"), ratio,
                                              "; ".join(notes)))
        sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--ziffrant", default=os.path.join(HERE, "..", "..", "build-calc-rel", "cli", "ziffrant-calc"))
    parser.add_argument("--gmp", default=os.path.join(HERE, "..", "..", "build-calc-rel", "bench", "peers", "gmp_eval"))
    parser.add_argument("--before", help="an earlier build of ziffrant-calc, measured beside it in the short "
                        "rows and the long line (its results must be the same byte for byte)")
    parser.add_argument("--part", choices=["short", "line", "capacity", "all"], default="all")
    parser.add_argument("--core", type=int, default=(os.cpu_count() or 1) - 1, help="processor to pin every tool to")
    parser.add_argument("--budget", type=float, default=0.3, help="CPU seconds per batch of K (default 0.3)")
    parser.add_argument("--repeats", type=int, default=5, help="interleaved pairs per tool (default 5)")
    parser.add_argument("--max-batch", type=int, default=1000000, help="largest K (default 10^6)")
    parser.add_argument("--line-megabytes", type=int, default=100, help="length of the long line (default 100)")
    parser.add_argument("--line-repeats", type=int, default=3, help="runs per tool of the long line (default 3)")
    parser.add_argument("--only", default="", help="run only the rows whose name contains this text")
    args = parser.parse_args()
    row = Row(args)
    load_before = os.getloadavg()
    started = time.time()
    print("ziffrant-calc: %s; GMP evaluator: %s; every tool pinned to processor %d." % (
        os.path.realpath(args.ziffrant), os.path.realpath(args.gmp), args.core))
    print()
    for part, run in (("short", part_short), ("line", part_line), ("capacity", part_capacity)):
        if args.part in (part, "all"):
            run(args, row)
            print()
    load_after = os.getloadavg()
    print("Load average (1, 5, 15 min) before: %.2f %.2f %.2f; after: %.2f %.2f %.2f; %d processors; %.0f s." % (
        load_before + load_after + (os.cpu_count(), time.time() - started)))
    print("CPU time per calculation, median of %d pairs (batch of K against a batch of one) per tool." % args.repeats)


if __name__ == "__main__":
    main()
