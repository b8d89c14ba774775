#!/usr/bin/env python3
"""Differential run of two ziffrant-calc builds: the same generated expressions, the same
settings, and every byte of standard output, standard error and the exit status compared.

A local command, not part of CI (a full run takes minutes):

    tests/cli/differential_run.py OLD_ZIFFRANT_CALC NEW_ZIFFRANT_CALC [--count N] [--seed S]

The expressions mix valid ones with every kind of fault the syntax check knows: blanks, "%"
anywhere inside numbers, double commas, brackets nested and unbalanced, signs, long numbers,
divisions by zero, powers near the capacity, invalid characters; now and then a long sum of
short numbers broken by other operators, brackets and numbers at the limit. Each is run under three
settings (the defaults; rounding 1 with 12 visible digits; rounding 999 with 1000 visible
digits) in batches through standard input, with --short so that both forms are compared. A
mismatching batch is narrowed down to its first differing line, which is printed with the seed.
"""
import argparse
import random
import subprocess
import sys

# The largest settings the options accept: the rounding must stay below the visible digits.
SETTINGS = [[], ["--rounding", "1", "--visible-digits", "12"], ["--rounding", "999", "--visible-digits", "1000"]]
BATCH = 2000


def number(rng):
    shape = rng.randrange(12)
    if shape == 0:
        digits = "".join(rng.choice("0123456789") for _ in range(rng.randrange(20, 120)))
    else:
        digits = "".join(rng.choice("0123456789") for _ in range(rng.randrange(1, 8)))
    if rng.randrange(3) == 0:
        cut = rng.randrange(len(digits) + 1)
        digits = digits[:cut] + "," + digits[cut:]
    if rng.randrange(12) == 0:
        digits += ","  # a comma at the end, or a second one
    if rng.randrange(10) == 0:
        cut = rng.randrange(1, len(digits) + 1)
        digits = digits[:cut] + "%" + digits[cut:]
    if rng.randrange(6) == 0:
        digits = "0" * rng.randrange(1, 4) + digits
    return digits


def expression(rng, depth=0):
    parts = []
    terms = rng.randrange(1, 6)
    for t in range(terms):
        if t:
            parts.append(rng.choice("+-*/^" if rng.randrange(4) else "+-"))
        if t == 0 and rng.randrange(6) == 0:
            parts.append("-")
        if depth < 4 and rng.randrange(4) == 0:
            parts.append("(" + expression(rng, depth + 1) + ")")
        else:
            parts.append(number(rng))
    text = "".join(parts)
    # Keep powers small: a long exponent is refused or takes long in either build.
    out = []
    i = 0
    while i < len(text):
        out.append(text[i])
        if text[i] == "^":
            j = i + 1
            while j < len(text) and text[j].isdigit():
                j += 1
            if j - (i + 1) > 2:
                out.append(text[i + 1:i + 3])
                i = j
                continue
        i += 1
    return "".join(out)


def damaged(rng, text):
    kind = rng.randrange(10)
    pos = rng.randrange(len(text) + 1)
    if kind == 0:
        return text[:pos] + rng.choice("+-*/^") + text[pos:]
    if kind == 1:
        return text[:pos] + rng.choice("()") + text[pos:]
    if kind == 2:
        return text[:pos] + ",," + text[pos:]
    if kind == 3:
        return text[:pos] + rng.choice("a.x=\t;") + text[pos:]
    if kind == 4 and text:
        return text[:pos] + text[pos + 1:]
    if kind == 5:
        return text + rng.choice("+-*/^,(")
    if kind == 6:
        return rng.choice("+*/^),") + text
    if kind == 7:
        return text[:pos] + "()" + text[pos:]
    if kind == 8:
        return text[:pos] + "/0" + text[pos:]
    return text[:pos] + "%" + text[pos:]


def with_blanks(rng, text):
    if rng.randrange(3):
        return text
    out = []
    for c in text:
        if rng.randrange(8) == 0:
            out.append(" " * rng.randrange(1, 3))
        out.append(c)
    lead = " " * rng.randrange(3)
    return lead + "".join(out) + " " * rng.randrange(3)


def long_run(rng):
    """A long sum of short numbers (a run of terms), broken now and then by a product, a
    quotient, a power, a bracket, a long number or a number at the limit."""
    parts = ["-"] if rng.randrange(6) == 0 else []
    for t in range(rng.randrange(50, 3000)):
        if t:
            parts.append("-" if rng.randrange(3) == 0 else "+")
        shape = rng.randrange(60)
        if shape == 0:
            parts.append(number(rng) + rng.choice("*/^") + str(rng.randrange(4)))
        elif shape == 1:
            parts.append("(" + expression(rng, 3) + ")")
        elif shape == 2:
            parts.append("9" * rng.choice([9999, 10000, 10001]))
        elif shape == 3:
            parts.append("".join(rng.choice("0123456789") for _ in range(rng.randrange(19, 40))))
        else:
            parts.append(number(rng) if rng.randrange(4) == 0 else str(rng.randrange(100)))
    return "".join(parts)


def generate(rng):
    text = long_run(rng) if rng.randrange(200) == 0 else expression(rng)
    if rng.randrange(4) == 0:
        text = damaged(rng, text)
    if rng.randrange(40) == 0:
        text = rng.choice(["2^32884", "2^32885", "10^9899", "1/3*3", "0^0", "0^(0-1)", "(((7)))", "-(5)", "007,50"])
    return with_blanks(rng, text)


def run(binary, options, lines):
    data = ("\n".join(lines) + "\n").encode()
    result = subprocess.run([binary, "--short"] + options, input=data, capture_output=True)
    return result.stdout, result.stderr, result.returncode


def first_difference(old, new, options, lines):
    for line in lines:
        if run(old, options, [line]) != run(new, options, [line]):
            return line
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--count", type=int, default=400000, help="expressions per setting (default 400000)")
    parser.add_argument("--seed", type=int, default=20261219)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    expressions = [generate(rng) for _ in range(args.count)]
    print(f"seed {args.seed}: {len(expressions)} expressions, {len(SETTINGS)} settings", flush=True)
    differences = 0
    for options in SETTINGS:
        tally = [0, 0]  # results, failures
        for start in range(0, len(expressions), BATCH):
            lines = expressions[start:start + BATCH]
            old = run(args.old, options, lines)
            new = run(args.new, options, lines)
            results = old[0].split(b"\n")[:-1]
            tally[0] += sum(1 for r in results if r)
            tally[1] += sum(1 for r in results if not r)
            if old == new:
                continue
            differences += 1
            line = first_difference(args.old, args.new, options, lines)
            print(f"DIFFERENT with {options or 'defaults'} (seed {args.seed}), first: {line!r}")
            if line is not None:
                print("  old:", run(args.old, options, [line]))
                print("  new:", run(args.new, options, [line]))
            if differences >= 5:
                sys.exit(1)
        print(f"  {options or 'defaults'}: {tally[0]} results, {tally[1]} failures"
              + (", outputs identical" if differences == 0 else ""), flush=True)
    print("identical" if differences == 0 else f"{differences} batches differ")
    sys.exit(1 if differences else 0)


if __name__ == "__main__":
    main()
