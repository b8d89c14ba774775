#!/usr/bin/env python3
"""python's decimal module on the long rows of bench_fast_kernels, with the same work: the
operands read from decimal text, the operation exact or rounded half away from zero, every
digit of the result written as text. The digits come from the same generator as the benchmark.

Usage: peer_decimal.py [repeats]   (prints the median of the repeats per row: processor time in
milliseconds, as the benchmark reports it beside the wall time, since the machine may be shared)
Pin it to a core as the benchmark is, e.g. taskset -c 3 python3 bench/number/peer_decimal.py 5
"""
import decimal
import statistics
import sys
import time

MASK = (1 << 64) - 1


def digits(count, seed):
    """The benchmark's pseudo-random digits, the first one non-zero."""
    x = (seed * 0x9E3779B97F4A7C15 + 1) & MASK
    out = []
    for _ in range(count):
        x = (x * 6364136223846793005 + 1442695040888963407) & MASK
        out.append(chr(48 + (x >> 33) % 10))
    if count and out[0] == '0':
        out[0] = '7'
    return ''.join(out)


def context():
    # Precision for every digit of every row (the longest result has 2 * 10^6 digits).
    c = decimal.Context(prec=2100000, Emax=decimal.MAX_EMAX, Emin=decimal.MIN_EMIN,
                        rounding=decimal.ROUND_HALF_UP)
    c.traps[decimal.Inexact] = False
    return c


def product(a, b):
    c = context()
    x = decimal.Decimal(a)
    y = decimal.Decimal(b)
    return str(c.multiply(x, y))


def power(base, exponent, factor):
    c = context()
    p = c.power(decimal.Decimal(base), decimal.Decimal(exponent))
    return str(c.multiply(p, decimal.Decimal(factor)))


def quotient(a, b, r):
    # The integer quotient of a * 10^r by b and its remainder, rounded half away from zero by
    # the remainder, then the comma: what the GMP row does.
    c = context()
    x = c.scaleb(decimal.Decimal(a), r)
    y = decimal.Decimal(b)
    q, rem = c.divmod(x, y)
    if c.compare(c.multiply(rem, 2), y) >= 0:
        q = c.add(q, 1)
    text = str(q)
    if r:
        text = text.rjust(r + 1, '0')
        text = text[:-r] + ',' + text[-r:]
    return text


def rows():
    yield 'product 10^5 x 10^5 digits', product, (digits(100000, 13), digits(100000, 14))
    yield 'product 499000 x 499000 digits', product, (digits(499000, 13), digits(499000, 14))
    yield 'product 10^6 x 10^6 digits', product, (digits(1000000, 13), digits(1000000, 14))
    yield '2^3321500', power, ('2', '3321500', '1')
    yield '3^2000000*7', power, ('3', '2000000', '7')
    yield '999000 / 500000 digits, rounding 1', quotient, (digits(999000, 16), digits(500000, 17), 1)
    yield '1/7 to 10^5 fraction digits', quotient, ('1', '7', 100000)


def main():
    repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    for name, fn, args in rows():
        times = []
        for _ in range(repeats):
            start = time.process_time()
            fn(*args)
            times.append((time.process_time() - start) * 1000)
        print(f'{name:40s} {statistics.median(times):10.3f} ms')


if __name__ == '__main__':
    main()
