#!/usr/bin/env python3
"""Times the same calculations in ziffrant-calc, GMP, bc and python3's decimal module, in one run.

Every tool is a process that reads the calculation as text on standard input and prints its
complete result as text: ziffrant-calc (with --all-digits where it has that option), bc
(BC_LINE_LENGTH=0, scale set to the rounding), bench/peers/decimal_peer.py (python3 decimal,
str() of each result, rounded as ziffrant rounds) and, for the single long operations,
bench/peers/gmp_peer (mpz: decimal text in, decimal text out). Start-up is taken out within the
run: each measurement is a batch of K copies of the calculation against a batch of one, and the
time per calculation is (t(K) - t(1)) / (K - 1), in CPU time of the process (user + system).
Five such pairs per tool, interleaved across the tools, and the median is reported. Ratios are
peer time / ziffrant-calc time: above 1 means ziffrant-calc is faster. The load average before
and after and the number of processors are printed with the table. ziffrant-calc's and the
peers' results are compared digit for digit (after normalising the separator and trailing
zeros) and a row whose results differ says so.

    bench/peers/compare.py [--ziffrant build-calc-rel/cli/ziffrant-calc]
                           [--gmp build-calc-rel/bench/peers/gmp_peer] [--budget 0.3] [--only TEXT]
"""
import argparse
import os
import random
import resource
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def digits(rng, n):
    return str(rng.randint(1, 9)) + "".join(str(rng.randint(0, 9)) for _ in range(n - 1))


def rows():
    """(name, rounding, expression with "," as the decimal separator, whether GMP takes it)."""
    rng = random.Random(20261219)
    a4950, b4950 = digits(rng, 4950), digits(rng, 4950)
    a4000, b3000 = digits(rng, 4000), digits(rng, 3000)
    terms = [digits(rng, 12) + "," + digits(rng, 6) for _ in range(100000)]
    factors = [str(rng.randint(2, 99)) for _ in range(1000)]
    a9900, b9900 = digits(rng, 9900), digits(rng, 9900)
    a10, b5 = digits(rng, 10), digits(rng, 5)
    out = [
        ("2^32884", 50, "2^32884", True),
        ("4950-digit × 4950-digit", 50, a4950 + "*" + b4950, True),
        ("1/7, rounding 999", 999, "1/7", False),
        ("123456789^1000", 50, "123456789^1000", False),
        ("4000-digit / 3000-digit, rounding 999", 999, a4000 + "/" + b3000, True),
    ]
    for n in (100, 1000, 10000):
        out.append(("sum of %d terms" % n, 50, "+".join(terms[:n]), False))
    out.append(("product of 1000 short factors", 50, "*".join(factors), False))
    out += [
        ("9900-digit + 9900-digit", 50, a9900 + "+" + b9900, False),
        ("sum of 100000 terms", 50, "+".join(terms), False),
        ("12345*67891", 50, "12345*67891", False),
        ("10-digit / 5-digit, rounding 50", 50, a10 + "/" + b5, False),
        ("1,0001^10000, rounding 50", 50, "1,0001^10000", False),
        ("150000 nested brackets", 50, "(" * 150000 + "2*3" + ")" * 150000, False),
    ]
    return out


class Tool:
    """A process that reads calculations on standard input, one per line."""

    def __init__(self, name, argv, env=None, prefix=""):
        self.name = name
        self.argv = argv
        self.env = env
        self.prefix = prefix

    def run(self, line, count):
        """(CPU seconds of the process, its standard output, its exit status)."""
        data = ((self.prefix + line + "\n") * count).encode()
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        done = subprocess.run(self.argv, input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        return cpu, done.stdout.decode(errors="replace"), done.returncode, done.stderr.decode(errors="replace")


def normalised(text):
    """A result's digits for comparison: "." as the separator, no trailing fraction zeros."""
    t = text.strip().replace("\\\n", "").replace(",", ".")
    if "." in t:
        t = t.rstrip("0").rstrip(".")
    if t.startswith("."):
        t = "0" + t
    return t


def has_all_digits(ziffrant):
    done = subprocess.run([ziffrant, "--help"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return b"--all-digits" in done.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--ziffrant", default=os.path.join(HERE, "..", "..", "build-calc-rel", "cli", "ziffrant-calc"))
    parser.add_argument("--gmp", default=os.path.join(HERE, "..", "..", "build-calc-rel", "bench", "peers", "gmp_peer"))
    parser.add_argument("--budget", type=float, default=0.3, help="CPU seconds per batch of K (default 0.3)")
    parser.add_argument("--repeats", type=int, default=5, help="interleaved pairs per tool (default 5)")
    parser.add_argument("--only", default="", help="run only the rows whose name contains this text")
    args = parser.parse_args()
    bc_env = dict(os.environ, BC_LINE_LENGTH="0")
    all_digits = has_all_digits(args.ziffrant)
    load_before = os.getloadavg()
    started = time.time()

    print("| calculation | ziffrant-calc ms | GMP ms | bc ms | python3 decimal ms | GMP / ziffrant | bc / ziffrant "
          "| decimal / ziffrant | notes |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---|")
    for name, rounding, expression, with_gmp in rows():
        if args.only and args.only not in name:
            continue
        ziffrant = [args.ziffrant, "--rounding", str(rounding), "--visible-digits", "1000"]
        if all_digits:
            ziffrant.append("--all-digits")
        tools = [Tool("ziffrant", ziffrant)]
        if with_gmp:
            tools.append(Tool("gmp", [args.gmp, "--rounding", str(rounding)]))
        tools.append(Tool("bc", ["bc", "-q"], bc_env, "scale=%d; " % rounding))
        tools.append(Tool("decimal", [sys.executable, os.path.join(HERE, "decimal_peer.py"), "--rounding", str(rounding)]))
        times, first, failed = measure(tools, expression, args)
        notes = []
        longest = max((len(normalised(t)) for k, t in first.items() if k not in failed), default=0)
        full_form = "ziffrant" not in failed and ("*10^" in first["ziffrant"] or
                                                  len(normalised(first["ziffrant"])) < longest)
        if full_form and not all_digits:
            notes.append("ziffrant-calc prints its full form (at most 1000 visible digits, then a power of ten): "
                         "no --all-digits yet")
        for tool, why in failed.items():
            overflow = tool == "ziffrant" and "Переполнение" in why
            notes.append("%s %s: %s" % (tool, "overflows" if overflow else "fails", why))
        # Without --all-digits ziffrant's long results are shortened: GMP is then held against
        # decimal instead.
        judge = "ziffrant" if all_digits else "decimal"
        if judge not in failed and judge in first:
            reference = normalised(first[judge])
            for tool in ("ziffrant", "gmp", "decimal"):
                if tool != judge and tool in first and tool not in failed and normalised(first[tool]) != reference:
                    if tool == "ziffrant" and full_form:
                        continue  # the full form, noted above
                    notes.append("%s's result differs from %s's" % (tool, judge))

        def ms(tool):
            return "%.3f" % (times[tool] * 1000.0) if tool in times else ("—" if tool in failed else "")

        def ratio(tool):
            if tool in times and "ziffrant" in times:
                return "%.2f" % (times[tool] / times["ziffrant"])
            return ""

        print("| %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            name, ms("ziffrant"), ms("gmp"), ms("bc"), ms("decimal"), ratio("gmp"), ratio("bc"), ratio("decimal"),
            "; ".join(notes)))
        sys.stdout.flush()
    load_after = os.getloadavg()
    print()
    print("Load average (1, 5, 15 min) before: %.2f %.2f %.2f; after: %.2f %.2f %.2f; %d processors; %.0f s." % (
        load_before + load_after + (os.cpu_count(), time.time() - started)))
    print("CPU time per calculation, median of %d pairs (batch of K against a batch of one) per tool." % args.repeats)


def measure(tools, expression, args):
    """Median CPU seconds per calculation for every tool, the first result line of each, and the
    tools that failed (with the last line of their error output)."""
    # bc reads "." as the separator; the other tools read ",".
    for tool in tools:
        tool.line = expression.replace(",", ".") if tool.name == "bc" else expression
    first = {}
    failed = {}
    counts = {}
    for tool in tools:
        cpu, out, status, err = tool.run(tool.line, 1)
        first[tool.name] = out.split("\n", 1)[0]
        if status != 0 or not first[tool.name].strip():
            lines = [l for l in err.strip().splitlines() if l.strip()]
            failed[tool.name] = (lines or ["exit status %d" % status])[-1][:80]
            continue
        # Size the batch so that K calculations take about the budget: probes of growing size
        # until one stands well above the start-up time's jitter.
        most = getattr(args, "max_batch", 100000)
        probe = 2
        while True:
            extra = tool.run(tool.line, probe)[0] - cpu
            if extra >= args.budget / 4 or probe >= most:
                break
            probe = min(most, probe * 4)
        per = max(extra / (probe - 1), 1e-9)
        # The batch's own work at least the budget and twice the start-up with one calculation,
        # so that the start-up's jitter stays small beside it.
        counts[tool.name] = int(max(2, min(most, max(args.budget, 2 * cpu) / per + 1)))
    samples = {name: [] for name in counts}
    for _ in range(args.repeats):
        for tool in tools:
            if tool.name not in counts:
                continue
            k = counts[tool.name]
            one = tool.run(tool.line, 1)[0]
            many = tool.run(tool.line, k)[0]
            samples[tool.name].append(max((many - one) / (k - 1), 1e-9))
    return {name: statistics.median(s) for name, s in samples.items()}, first, failed


if __name__ == "__main__":
    main()
