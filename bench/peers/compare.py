#!/usr/bin/env python3
"""Times the same calculations in ziffrant-calc, bc and python3's decimal module, in one run.

Each tool gets a batch of the same calculation repeated K times (one process for
ziffrant-calc and bc, a loop for decimal); the time of a batch holding one trivial
calculation is taken off, so start-up does not count. Prints a Markdown table of the time per
calculation and the ratios (peer time / ziffrant-calc time: above 1 means ziffrant-calc is
faster).

    bench/peers/compare.py [--ziffrant build-calc-rel/cli/ziffrant-calc] [--budget 0.5]
"""
import argparse
import decimal
import os
import random
import subprocess
import sys
import time


def digits(rng, n):
    return str(rng.randint(1, 9)) + "".join(str(rng.randint(0, 9)) for _ in range(n - 1))


def rows():
    """(name, rounding, expression with "," as the decimal separator, decimal function)."""
    rng = random.Random(20261219)
    a4950, b4950 = digits(rng, 4950), digits(rng, 4950)
    a4000, b3000 = digits(rng, 4000), digits(rng, 3000)
    terms = [digits(rng, 12) + "," + digits(rng, 6) for _ in range(10000)]
    factors = [str(rng.randint(2, 99)) for _ in range(1000)]
    D = decimal.Decimal

    def quantized(rounding):
        return D(1).scaleb(-rounding)

    def pow2():
        with decimal.localcontext() as c:
            c.prec = 20000
            return D(2) ** 32884

    def product():
        with decimal.localcontext() as c:
            c.prec = 20000
            return D(a4950) * D(b4950)

    def seventh():
        with decimal.localcontext() as c:
            c.prec = 1010
            return (D(1) / D(7)).quantize(quantized(999), rounding=decimal.ROUND_HALF_UP)

    def power1000():
        with decimal.localcontext() as c:
            c.prec = 10000
            return D(123456789) ** 1000

    def quotient():
        with decimal.localcontext() as c:
            c.prec = 2100
            return (D(a4000) / D(b3000)).quantize(quantized(999), rounding=decimal.ROUND_HALF_UP)

    def summation(n):
        def run():
            q = quantized(50)
            with decimal.localcontext() as c:
                c.prec = 100
                acc = D(terms[0].replace(",", "."))
                for t in terms[1:n]:
                    acc = (acc + D(t.replace(",", "."))).quantize(q, rounding=decimal.ROUND_HALF_UP)
                return acc
        return run

    def chain():
        with decimal.localcontext() as c:
            c.prec = 5000
            acc = D(factors[0])
            for f in factors[1:]:
                acc *= D(f)
            return acc

    out = [
        ("2^32884", 50, "2^32884", pow2),
        ("4950-digit × 4950-digit", 50, a4950 + "*" + b4950, product),
        ("1/7, rounding 999", 999, "1/7", seventh),
        ("123456789^1000", 50, "123456789^1000", power1000),
        ("4000-digit / 3000-digit, rounding 999", 999, a4000 + "/" + b3000, quotient),
    ]
    for n in (100, 1000, 10000):
        out.append(("sum of %d terms" % n, 50, "+".join(terms[:n]), summation(n)))
    out.append(("product of 1000 short factors", 50, "*".join(factors), chain))
    return out


def run_batch(argv, line, count, env=None):
    data = (line + "\n") * count
    start = time.perf_counter()
    done = subprocess.run(argv, input=data.encode(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        raise RuntimeError("%s failed: %s" % (argv[0], done.stderr.decode(errors="replace")[:200]))
    return elapsed


def per_calculation(argv, line, trivial, budget, env=None):
    """Seconds per calculation, start-up taken off."""
    base = min(run_batch(argv, trivial, 1, env) for _ in range(5))
    once = run_batch(argv, line, 1, env) - base
    if once > budget:
        return max(once, 1e-9)
    # A first batch to size the measured one, so that short calculations repeat often enough
    # to stand well above the start-up time's jitter.
    probe = 20
    per = max((run_batch(argv, line, probe, env) - base) / probe, 1e-7)
    count = max(probe, min(100000, int(budget / per)))
    total = min(run_batch(argv, line, count, env) for _ in range(3)) - base
    return max(total / count, 1e-9)


def in_process(function, budget):
    start = time.perf_counter()
    function()
    once = time.perf_counter() - start
    count = max(1, min(100000, int(budget / max(once, 1e-7))))
    best = None
    for _ in range(3):
        start = time.perf_counter()
        for _ in range(count):
            function()
        elapsed = (time.perf_counter() - start) / count
        best = elapsed if best is None else min(best, elapsed)
    return best


def milliseconds(seconds):
    return "%.3f" % (seconds * 1000.0)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--ziffrant", default=os.path.join(here, "..", "..", "build-calc-rel", "cli", "ziffrant-calc"))
    parser.add_argument("--budget", type=float, default=0.5, help="seconds per batch (default 0.5)")
    args = parser.parse_args()
    bc_env = dict(os.environ, BC_LINE_LENGTH="0")

    print("| calculation | ziffrant-calc ms | bc ms | python3 decimal ms | bc / ziffrant | decimal / ziffrant |")
    print("|---|---:|---:|---:|---:|---:|")
    for name, rounding, expression, function in rows():
        visible = "1000"
        z = per_calculation([args.ziffrant, "--rounding", str(rounding), "--visible-digits", visible],
                            expression, "1+1", args.budget)
        bc_line = "scale=%d; %s" % (rounding, expression.replace(",", "."))
        b = per_calculation(["bc", "-q"], bc_line, "scale=%d; 1+1" % rounding, args.budget, bc_env)
        p = in_process(function, args.budget)
        print("| %s | %s | %s | %s | %.2f | %.2f |" % (name, milliseconds(z), milliseconds(b), milliseconds(p), b / z, p / z))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
