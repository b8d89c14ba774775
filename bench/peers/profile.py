#!/usr/bin/env python3
"""Where the instructions of a short calculation go in ziffrant-calc: callgrind counts per
calculation, by stage.

For each expression, ziffrant-calc --all-digits runs under callgrind twice, on a batch of one
line and on a batch of K + 1 lines; the difference divided by K is the cost of one calculation
without the start-up. Prints, per expression, the inclusive instructions of the stages of a
calculation (what each function costs with everything it calls) and the functions with the
most instructions of their own. Instruction counts do not depend on the load of the machine,
so they show what timings of a few hundred nanoseconds cannot. Needs valgrind; best on a
build with debug information (RelWithDebInfo), so that the inlined code is named.

With --gmp, it prints instead the total instructions per calculation of each tool of the peer
table (ziffrant-calc, gmp_eval, decimal_peer.py, bc), the same batches under callgrind.

    bench/peers/profile.py --ziffrant build/cli/ziffrant-calc [--count 10000] [EXPRESSION...]
    bench/peers/profile.py --ziffrant build/cli/ziffrant-calc --gmp build/bench/peers/gmp_eval [EXPRESSION...]
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

# (label, pattern of the function names whose inclusive cost it is). Each row is one function;
# the indentation shows what calls what.
STAGES = [
    ("one calculation, all told", r"^PROGRAM TOTALS$"),
    ("  reading the line", r"CInput::ReadLine"),
    ("  the calculation of one line (cli Calculate or CalculateLine)",
     r"^\(anonymous namespace\)::(Calculate\(CCalculation|CalculateLine\()"),
    ("    message presenter swaps (std::function)", r"^SetMessageBoxPresenter\("),
    ("    the line into a CString (FromUtf8)", r"^CString::FromUtf8"),
    ("    the \"=\" command (OnCalculate, or the function Calculate)",
     r"^(CCalculation::OnCalculate\(\)|Calculate\(std::basic_string_view)"),
    ("      syntax check", r"^(CCalculation::CheckSyntax\(\)|SyntaxCheck::Check\()"),
    ("      evaluation (EvaluateChecked, or CEvaluation::Run with its set-up and end)",
     r"^(CCalculation::EvaluateChecked|CEvaluation::Run\(|CEvaluation::CEvaluation\(|CEvaluation::~CEvaluation)"),
    ("        CEvaluation set-up", r"^CEvaluation::CEvaluation\("),
    ("        parse", r"^Parse::ParseExpression"),
    ("        groups and operations (EvaluateGroup)", r"^CEvaluation::EvaluateGroup"),
    ("          operands read (Resolve)", r"^CEvaluation::Resolve\("),
    ("          arithmetic (Compute)", r"^CEvaluation::Compute\("),
    ("          result into the pool (Store)", r"^CEvaluation::Store\("),
    ("        result text (AppendText)", r"^(Decimal|LargeValue)::AppendText"),
    ("        CEvaluation freed", r"^CEvaluation::~CEvaluation"),
    ("      short form", r"^(CCalculation::)?FormatShortResult"),
    ("      full form", r"^(CCalculation::)?FormatFullResult"),
    ("      input box (TransferData)", r"^\(anonymous namespace\)::CCommandLineCalculation::TransferData"),
    ("      selection and clipboard copy", r"^CEdit::(Copy|SetSel)\("),
    ("    result text out of the box (ToUtf8)", r"^CString::ToUtf8"),
    ("  memory: malloc, realloc and free (all callers)", r"^(malloc|realloc|free)$"),
]


def load(path, inclusive):
    out = subprocess.run(["callgrind_annotate", "--inclusive=" + ("yes" if inclusive else "no"), "--threshold=100",
                          path], stdout=subprocess.PIPE, text=True, check=True).stdout
    costs = {}
    for line in out.splitlines():
        if "=>" in line:
            continue
        m = re.match(r"\s*([\d,]+)\s+(?:\([^)]*\)\s+)?(.*)$", line)
        if not m:
            continue
        name = m.group(2).strip()
        if name == "PROGRAM TOTALS":
            costs[name] = int(m.group(1).replace(",", ""))
            continue
        # Whole functions only (their object in brackets), not the inlined pieces of a file.
        if not name.endswith("]"):
            continue
        name = re.sub(r"\s*\[[^\]]*\]$", "", name)
        name = name.split(":", 1)[1] if ":" in name else name
        costs[name] = costs.get(name, 0) + int(m.group(1).replace(",", ""))
    return costs


def profile(ziffrant, expression, count, workdir):
    result = []
    for k in (1, count + 1):
        text = os.path.join(workdir, "in.txt")
        with open(text, "w") as f:
            f.write((expression + "\n") * k)
        out = os.path.join(workdir, "cg.%d.out" % k)
        with open(text) as stdin:
            subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, ziffrant, "--all-digits",
                            "--rounding", "50", "--visible-digits", "1000"], stdin=stdin, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=True)
        result.append((load(out, True), load(out, False)))
    (inc1, self1), (incK, selfK) = result
    per_inc = {name: (incK.get(name, 0) - inc1.get(name, 0)) / count for name in incK}
    per_self = {name: (selfK.get(name, 0) - self1.get(name, 0)) / count for name in selfK}
    return per_inc, per_self


def totals(argv, expression, count, workdir, prefix="", env=None):
    """Instructions per calculation of a tool: a batch of count + 1 lines less a batch of one."""
    counts = []
    for k in (1, count + 1):
        out = os.path.join(workdir, "total.%d.out" % k)
        data = ((prefix + expression + "\n") * k).encode()
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + argv, input=data,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, env=env)
        with open(out) as f:
            counts.append(int(re.search(r"^(?:summary|totals): (\d+)", f.read(), re.M).group(1)))
    return (counts[1] - counts[0]) / count


def peer_totals(args, workdir):
    print("| calculation | ziffrant-calc | gmp_eval | ziffrant / GMP | decimal | bc | faster of bc, decimal / "
          "ziffrant |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    bc_env = dict(os.environ, BC_LINE_LENGTH="0")
    here = os.path.dirname(os.path.abspath(__file__))
    for expression in args.expressions:
        z = totals([args.ziffrant, "--all-digits", "--rounding", "50", "--visible-digits", "1000"], expression,
                   args.count, workdir)
        g = totals([args.gmp, "--rounding", "50"], expression, args.count, workdir)
        d = totals([sys.executable, os.path.join(here, "decimal_peer.py"), "--rounding", "50"], expression,
                   args.count, workdir)
        b = totals(["bc", "-q"], expression.replace(",", "."), args.count, workdir, "scale=50; ", bc_env)
        print("| %s | %.0f | %.0f | %.2f | %.0f | %.0f | %.2f |" % (expression, z, g, z / g, d, b, min(b, d) / z))
        sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--ziffrant", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                                         "build", "cli", "ziffrant-calc"))
    parser.add_argument("--count", type=int, default=10000, help="K, the lines of the long batch (default 10000)")
    parser.add_argument("--gmp", help="gmp_eval: print the totals of every peer instead of the stages")
    parser.add_argument("--top", type=int, default=12, help="functions listed by their own cost (default 12)")
    parser.add_argument("expressions", nargs="*", default=["0,5^10", "12345*67891", "(12,5+7,25)*3/4"])
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as workdir:
        if args.gmp:
            peer_totals(args, workdir)
            return
        for expression in args.expressions:
            inc, own = profile(args.ziffrant, expression, args.count, workdir)
            total = inc.get("PROGRAM TOTALS", 0) or 1
            print("%s: instructions per calculation (callgrind, batch of %d + 1 less a batch of 1)" % (
                expression, args.count))
            print("| stage | instructions | share |")
            print("|---|---:|---:|")
            for label, pattern in STAGES:
                value = sum(v for name, v in inc.items() if re.search(pattern, name))
                print("| %s | %.0f | %.1f %% |" % (label.replace("  ", "&nbsp;&nbsp;"), value, 100.0 * value / total))
            print()
            print("Most instructions of their own:")
            for name, value in sorted(((n, v) for n, v in own.items() if n != "PROGRAM TOTALS"),
                                      key=lambda kv: -kv[1])[:args.top]:
                print("  %7.0f  %4.1f %%  %s" % (value, 100.0 * value / total, name[:110]))
            print()
            sys.stdout.flush()


if __name__ == "__main__":
    main()
