#!/usr/bin/env python3
"""Compares gmp_eval with ziffrant-calc digit for digit on random expressions.

Both read the same lines and print every digit of each result (ziffrant-calc --all-digits); a
line that fails prints an empty line in both. The expressions mix long and short numbers,
fractions, leading zeros, all four operators and powers, brackets of some depth, signs at the
start of a bracket and brackets with negative values in every place (before and after "^",
in products, in sums), at several roundings. The seed is printed; ZIFFRANT_SEED or --seed
sets it. Exits 1 when any line differs, and prints the first differences. With --capacity N both
run at that capacity, and the fixed shapes gain operands at its operand limit (N - 100 digits) in
sums, differences, products, quotients and powers.

    bench/peers/differential.py --ziffrant build/cli/ziffrant-calc --gmp build/bench/peers/gmp_eval
                                [--count 4000] [--seed N] [--capacity N]
"""
import argparse
import os
import random
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def number(rng):
    kind = rng.random()
    if kind < 0.05:
        return rng.choice(["0", "0,0", "00", "1", "10", "007", ",5", "0,000"])
    whole = rng.choice([0, 1, 1, 1, 2, 3, 5, 9, 18, 19, 20, 30, 45])
    frac = rng.choice([0, 0, 0, 1, 2, 3, 6, 17, 19, 25, 60])
    w = "".join(rng.choice("0123456789") for _ in range(whole)).lstrip("0") or "0"
    if whole > 1 and rng.random() < 0.1:
        w = "0" + w  # a leading zero, as typed
    if frac == 0:
        return w
    f = "".join(rng.choice("0123456789") for _ in range(frac))
    if rng.random() < 0.2:
        f += "0" * rng.randint(1, 3)  # zeros at the end of the fraction
    return w + "," + f


def exponent(rng, depth):
    return rng.choice(["0", "1", "2", "3", "4", "5", "7", "2,5", "0,9", "(0-2)", "(-1)", "(-3)", "(1-3)",
                       "(2*(-1))", "(-0)", "(0)", "(3)", "(-(0-2))", "(1+1)", "(4/2)", "(-2)^3"])


def primary(rng, depth):
    if depth > 0 and rng.random() < 0.35:
        inner = expression(rng, depth - 1)
        if rng.random() < 0.4:
            inner = "-" + inner
        return "(" + inner + ")"
    return number(rng)


def factor(rng, depth):
    base = primary(rng, depth)
    if rng.random() < 0.25:
        if len(base) > 12 and not base.startswith("("):
            base = base[:8].rstrip(",")  # keep powers of long numbers short
        chain = [base, exponent(rng, depth)]
        if rng.random() < 0.15:
            chain.append(rng.choice(["2", "(-1)", "(0-2)", "3"]))
        return "^".join(chain)
    return base


def term(rng, depth):
    out = factor(rng, depth)
    for _ in range(rng.choice([0, 0, 0, 1, 1, 2])):
        out += rng.choice("***/") + factor(rng, depth)
    return out


def expression(rng, depth):
    out = term(rng, depth)
    for _ in range(rng.choice([0, 1, 1, 2, 3])):
        out += rng.choice("+-") + term(rng, depth)
    return out


def chain(rng):
    """A long value changed by many short operands: sums and differences across carries and
    borrows (runs of nines and zeros), products by one-limb factors, fractions at every scale."""
    long_digits = rng.choice([40, 41, 60, 100, 300])
    body = rng.choice(["9", "0", "5", "1"]) * rng.randint(0, long_digits)
    first = str(rng.randint(1, 9)) + body + "".join(rng.choice("0123456789") for _ in range(long_digits - len(body)))
    if rng.random() < 0.5:
        cut = rng.randint(1, len(first) - 1)
        first = first[:cut] + "," + first[cut:]
    out = rng.choice(["", "-"]) + first
    for _ in range(rng.randint(1, 30)):
        kind = rng.random()
        if kind < 0.45:
            term = rng.choice(["1", "0", "9", "99999999", "100000000", "0,5", "0,05", "2,5", "12345678,87654321",
                               "0,000000001", "5" * rng.randint(1, 36), number(rng)])
            out += rng.choice("+-") + term
        elif kind < 0.8:
            out += "*" + rng.choice(["2", "5", "10", "99", "12345678", "99999999", "3", "7", str(rng.randint(2, 10 ** 8 - 1))])
        elif kind < 0.9:
            out += rng.choice("+-") + "(" + rng.choice(["-", ""]) + number(rng) + ")"
        else:
            out += rng.choice("+-") + number(rng) + "*" + str(rng.randint(2, 99))
    return out


def line(rng):
    if rng.random() < 0.2:
        return chain(rng)
    text = expression(rng, rng.choice([0, 1, 2, 3]))
    if rng.random() < 0.15:
        text = "-" + text
    return text


def shapes():
    """Fixed lines of shapes the random ones rarely reach: deep brackets with values in flight at
    every depth, long power chains, negative bases and exponents in chains."""
    n = 300
    return [
        "(1,5*2+" * n + "1" + ")" * n,
        "-(" * n + "2*3" + ")" * n,
        "(-(2,5*3)^(-2)*" * 100 + "1" + ")" * 100,
        "2^" * 50 + "1",
        "1^" * 200 + "5",
        "(-2)^(-1)^(-3)^2",
        "-(-(-2))^3*(-(0-1))^(-2)",
        "0^0+0^1+0^(-0)",
        "(0-0)*(-5)-(-0)",
        "9" * 9900 + "+1",
        "9" * 9900 + "*1",
        "9" * 4950 + "*" + "9" * 4950,
        "9" * 4950 + "*" + "9" * 4951,
        "1,1^100000",
        "0,1^1000000",
        "1,0001^10000",
        "0,999^5000",
        "1,0000001^30000000",
        "(-1,001)^12345",
        "2,5^(0-7)^3",
        "0,9999^(-20000)",
        "1,05^30*0,95^30",
        "1,5^300+0,5^300",
        "3,25^2000/7,5^1700",
        "9" * 60 + "+1", "1" + "0" * 60 + "-1", "-" + "1" + "0" * 60 + "+1", "-" + "9" * 60 + "-1",
        "1" + "0" * 60 + ",5-0,5", "1" + "0" * 60 + ",5+0,5", "1" + "0" * 50 + ",25*4", "9" * 50 + ",5*2",
        "1" + "0" * 40 + "-" + "9" * 39, "1" + "0" * 40 + "-" + "9" * 40, "0," + "0" * 45 + "1+5",
        "1" + "0" * 9000 + "+1" * 1000, "9" * 9895 + "+" + "1" * 9895, "9" * 9897 + "+1+1+1",
        "9" * 9890 + "*99999999", "9" * 9892 + "*99999999", "9" * 9000 + "-1" * 500,
        # Long sums of short numbers, whole and with fractions, broken by other operators.
        "+".join("%d,%d" % (i, i % 997) for i in range(20000)),
        "-".join(str(i * 7919 % 10 ** 18) for i in range(20000)),
        "1" + "".join(("+%d*3" if i % 101 == 0 else "-%d/7" if i % 103 == 0 else "+(%d-1)" if i % 107 == 0 else "-%d")
                % i for i in range(20000)),
        # Texts at the edge of the syntax, and some it refuses (both print an empty line).
        "1+5,", ",5*,5", "00,0100+0", "5%+3", "%5+3", "5%", "-0", "-(0)", "(-5)", "0,000",
        "-(-(-(1)))+0", " 1 + 2 ", "2^-1", "(2)(3)", "--5", "+5", "1+", "()", "(1+2",
    ]


def long_shapes(rng, limit):
    """Operands at the operand limit of a large capacity: the two operands of a product have at
    most `limit` digits together, a typed number at most `limit` characters."""
    d = lambda n: str(rng.randint(1, 9)) + "".join(rng.choice("0123456789") for _ in range(n - 1))
    half = limit // 2
    return [
        "9" * limit + "+1",
        d(limit) + "-" + d(limit),
        "-" + d(limit) + "+" + d(limit),
        "9" * half + "*" + "9" * half,
        d(half) + "*" + d(half),
        d(limit - 99) + "*" + d(99),
        d(limit) + "/" + d(half),
        d(99) + "/" + d(limit),
        "0," + d(limit - 2) + "+0," + d(limit - 2),
        "0," + d(half - 1) + "*0," + d(half - 1),
        "2^%d" % int(limit * 3.3219),
        "3^%d*7" % int(limit * 2.0959 - 5),
    ]


def run(argv, lines):
    done = subprocess.run(argv, input=("\n".join(lines) + "\n").encode(), stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE)
    return done.stdout.decode().split("\n")[:len(lines)]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--ziffrant", default=os.path.join(HERE, "..", "..", "build-calc-rel", "cli", "ziffrant-calc"))
    parser.add_argument("--gmp", default=os.path.join(HERE, "..", "..", "build-calc-rel", "bench", "peers", "gmp_eval"))
    parser.add_argument("--count", type=int, default=4000, help="expressions per run (default 4000)")
    parser.add_argument("--seed", type=int, default=int(os.environ.get("ZIFFRANT_SEED", "20261219")))
    parser.add_argument("--limit", type=int, help="the operand limit of a build with another capacity (gmp_eval --limit)")
    parser.add_argument("--capacity", type=int, help="the capacity setting of both (--capacity), with operands at "
                        "its operand limit among the shapes")
    args = parser.parse_args()
    print("seed %d (ZIFFRANT_SEED or --seed to change it)" % args.seed)
    rng = random.Random(args.seed)
    capacity = ["--capacity", str(args.capacity)] if args.capacity else []
    long = long_shapes(random.Random(args.seed + 1), args.capacity - 100) if args.capacity else []
    roundings = [1, 2, 5, 20, 50, 200, 999]
    if args.limit:
        roundings = [r for r in roundings if r < args.limit]
    differ = 0
    failed_both = 0
    total = 0
    for rounding in roundings:
        # The long shapes at three roundings: the shortest, the default and the longest.
        lines = shapes() + (long if rounding in (1, 50, 999) else []) + [line(rng) for _ in range(args.count // len(roundings))]
        z = run([args.ziffrant, "--all-digits", "--rounding", str(rounding), "--visible-digits", "1000"] + capacity,
                lines)
        g = run([args.gmp, "--rounding", str(rounding)] + capacity +
                (["--limit", str(args.limit)] if args.limit else []), lines)
        for text, a, b in zip(lines, z, g):
            total += 1
            if a == b:
                failed_both += a == ""
                continue
            differ += 1
            if differ <= 10:
                print("rounding %d: %s\n  ziffrant-calc: %s\n  gmp_eval:      %s" % (rounding, text, a[:200], b[:200]))
    print("%d expressions%s, %d differ, %d failed in both (division by zero, capacity)" % (
        total, " at a capacity of %d" % args.capacity if args.capacity else "", differ, failed_both))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
