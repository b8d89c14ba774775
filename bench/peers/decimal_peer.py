#!/usr/bin/env python3
"""The python3 decimal side of compare.py: ziffrant-calc's work done with the decimal module.

Reads one calculation per line from standard input (numbers with "," as the decimal
separator, + - * / ^ and brackets; a "-" at the start or after "(" is a sign), evaluates it
with precedence (^ first, taken from the right, then * and /, then + and -, each from the
left) and prints
str() of each result, one line each, written once at the end as ziffrant-calc writes a batch.
Every operation's result is rounded half up (away from zero) to --rounding fraction digits
where it has more, as ziffrant-calc rounds every intermediate result: sums, differences and
products are exact before that rounding; a quotient is computed to its integer digits plus the
rounding plus two guard digits, truncated, then rounded (so the rounding is the exact
quotient's); a power with a fractional base carries 30 guard digits. A sum or product that
needs no rounding at any step is the module's plain loop. The parsing is an explicit stack, so
the depth of brackets is unlimited.

    decimal_peer.py [--rounding N] < calculations
"""
import decimal
import re
import sys

D = decimal.Decimal
TOKEN = re.compile(r"\d+(?:,\d*)?|,\d+|[-+*/^()]")
PRECEDENCE = {"+": 1, "-": 1, "*": 2, "/": 2, "^": 3}


def main():
    rounding = 50
    args = sys.argv[1:]
    if len(args) == 2 and args[0] == "--rounding":
        rounding = int(args[1])
    elif args:
        sys.stderr.write("usage: decimal_peer.py [--rounding N] < calculations\n")
        return 2
    context = decimal.Context(prec=decimal.MAX_PREC, Emax=decimal.MAX_EMAX, Emin=decimal.MIN_EMIN,
                              rounding=decimal.ROUND_HALF_UP, traps=[decimal.InvalidOperation, decimal.DivisionByZero])
    decimal.setcontext(context)
    unit = D(1).scaleb(-rounding)

    # Each value goes with the count of its fraction digits, kept exactly alongside (a sum has
    # the larger count, a product the sum, a quotient the rounding), so deciding whether a
    # result needs rounding costs nothing.
    def rounded(x, places):
        if places > rounding:
            return x.quantize(unit, rounding=decimal.ROUND_HALF_UP), rounding
        return x, places

    def apply(op, a, b):
        (x, fx), (y, fy) = a, b
        if op == "+":
            return rounded(x + y, max(fx, fy))
        if op == "-":
            return rounded(x - y, max(fx, fy))
        if op == "*":
            return rounded(x * y, fx + fy)
        if op == "/":
            with decimal.localcontext() as c:
                c.prec = max(1, x.adjusted() - y.adjusted() + 2) + rounding + 2
                c.rounding = decimal.ROUND_DOWN
                q = x / y
            return q.quantize(unit, rounding=decimal.ROUND_HALF_UP), rounding
        n = int(y)
        if fx == 0:
            return x ** n, 0
        with decimal.localcontext() as c:
            c.prec = max(1, int(n * max(x.adjusted() + 1, 0))) + rounding + 30
            return rounded(x ** n, fx * n)

    def number(tok):
        comma = tok.find(",")
        return D(tok.replace(",", ".")), (0 if comma < 0 else len(tok) - comma - 1)

    out = []
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        # With one operator character only and no brackets or signs (sums, products, single
        # operations) the evaluation is a plain loop from the left over the split text.
        present = [op for op in "+-*/^()" if op in line]
        if len(present) == 1 and not line.startswith(present[0]) and (present[0] != "^" or line.count("^") == 1):
            op = present[0]
            parts = line.split(op)
            if op in "+*":
                # A sum needs no rounding when no term has more fraction digits than the
                # rounding, a product when all factors together have no more: then the plain
                # loop of the decimal module is the whole work.
                # No list beside the split text: a sum of 50 million terms holds the line and
                # one pointer per term (their one-character texts are shared), not a value each.
                places = (len(t) - t.find(",") - 1 if "," in t else 0 for t in parts)
                if (max(places) if op == "+" else sum(places)) <= rounding:
                    if "," in line:
                        terms = (D(t.replace(",", ".")) for t in parts)
                    else:
                        terms = map(D, parts)
                    acc = next(terms)
                    if op == "+":
                        for v in terms:
                            acc += v
                    else:
                        for v in terms:
                            acc *= v
                    out.append(str(acc))
                    continue
            acc = number(parts[0])
            for part in parts[1:]:
                acc = apply(op, acc, number(part))
            out.append(str(acc[0]))
            continue
        tokens = TOKEN.findall(line)
        values = []
        ops = []
        expect_operand = True

        def reduce_top():
            op = ops.pop()
            b = values.pop()
            a = values.pop()
            values.append(apply(op, a, b))

        for tok in tokens:
            if tok == "(":
                ops.append(tok)
                expect_operand = True
            elif tok == ")":
                while ops[-1] != "(":
                    reduce_top()
                ops.pop()
                expect_operand = False
            elif tok in PRECEDENCE:
                if expect_operand:  # a sign: 0 - operand
                    values.append((D(0), 0))
                    ops.append("-")
                    continue
                p = PRECEDENCE[tok]
                while ops and ops[-1] != "(" and (PRECEDENCE[ops[-1]] > p or (PRECEDENCE[ops[-1]] == p and tok != "^")):
                    reduce_top()
                ops.append(tok)
                expect_operand = True
            else:
                values.append(number(tok))
                expect_operand = False
        while ops:
            reduce_top()
        out.append(str(values[0][0]))
    sys.stdout.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
