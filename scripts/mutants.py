#!/usr/bin/env python3
"""Checks that the tests bite: applies hand-made mutants one at a time and runs the tests.

Every scripts/mutants/*.txt holds mutants as blocks separated by blank lines ('#' lines are
comments):

    id: karatsuba-carry-at-base
    file: number/DigitKernels.cpp
    old: literal text that occurs exactly once in the file (one line)
    new: the text that replaces it
    tests: test_large_value test_calculate
    equivalent: (optional) why this mutant cannot change behaviour

For each mutant the script takes a scratch clone of the current commit (HEAD; uncommitted
changes are not seen), applies the mutant, builds only the named test programs (ninja,
incremental, one build folder per clone reused across mutants), runs them, and restores the
file. A mutant is killed when the build fails or any named program fails; it survives when
all of them pass. Mutants marked equivalent are listed but not run (--run-equivalent runs
them). A mutant whose old text is missing or ambiguous is refused.

Exit status: 0 when every non-equivalent mutant was killed, 1 when any survived (or a mutant
marked equivalent was killed), 2 when the setup failed, a mutant list is malformed, or a mutant
was refused.
"""

import argparse
import os
import queue
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FIELDS = ("id", "file", "old", "new", "tests", "equivalent")
REQUIRED = ("id", "file", "old", "new", "tests")


@dataclass
class Mutant:
    id: str
    file: str
    old: str
    new: str
    tests: list
    equivalent: str
    source: str  # list file and line, for messages


@dataclass
class Outcome:
    mutant: Mutant
    status: str  # killed, survived, build-failed, equivalent, refused
    detail: str = ""
    seconds: float = 0.0
    log: str = ""


class ListError(Exception):
    pass


def parse_list(path):
    """The mutants of one list file, in order."""
    mutants = []
    block = {}
    start = 0

    def finish():
        nonlocal block
        if not block:
            return
        where = f"{path}:{start}"
        missing = [k for k in REQUIRED if k not in block]
        if missing:
            raise ListError(f"{where}: mutant without {', '.join(missing)}")
        tests = block["tests"].split()
        if not tests:
            raise ListError(f"{where}: mutant {block['id']} names no test program")
        if block["old"] == "":
            raise ListError(f"{where}: mutant {block['id']} has an empty old text")
        mutants.append(Mutant(block["id"], block["file"], block["old"], block["new"], tests,
                              block.get("equivalent", ""), where))
        block = {}

    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if line.startswith("#"):
                continue
            if line.strip() == "":
                finish()
                continue
            key, sep, value = line.partition(":")
            key = key.strip()
            if not sep or key not in FIELDS:
                raise ListError(f"{path}:{number}: expected 'field: value' with a field among {', '.join(FIELDS)}")
            if not block:
                start = number
            if key in block:
                raise ListError(f"{path}:{number}: field '{key}' given twice in one mutant")
            # One space after the colon separates; the rest of the line is the value as written.
            if value.startswith(" "):
                value = value[1:]
            block[key] = value if key in ("old", "new") else value.strip()
    finish()
    return mutants


def load_mutants(lists):
    mutants = []
    seen = {}
    for path in lists:
        for m in parse_list(path):
            if m.id in seen:
                raise ListError(f"{m.source}: mutant id '{m.id}' already used at {seen[m.id]}")
            seen[m.id] = m.source
            mutants.append(m)
    return mutants


def run(cmd, cwd=None, env=None, log=None, timeout=None):
    """Runs a command; output appended to log (a path) if given. Returns the exit status."""
    out = open(log, "a", encoding="utf-8", errors="replace") if log else subprocess.DEVNULL
    try:
        if log:
            out.write(f"$ {' '.join(str(c) for c in cmd)}\n")
            out.flush()
        p = subprocess.run(cmd, cwd=cwd, env=env, stdout=out, stderr=subprocess.STDOUT, timeout=timeout)
        return p.returncode
    finally:
        if log:
            out.close()


class Clone:
    """A scratch clone of one commit with its own build folder, temporary folder and home."""

    def __init__(self, work, index, commit, args):
        self.dir = work / f"clone{index}"
        self.build = self.dir / "build-mutants"
        self.args = args
        self.commit = commit
        tmp = work / f"tmp{index}"
        home = work / f"home{index}"
        for d in (tmp, home):
            d.mkdir(parents=True, exist_ok=True)
        # The file tests run parts of themselves as the user nobody, in folders below TMPDIR.
        tmp.chmod(0o1777)
        # Each clone's programs get their own temporary folder and home, so parallel runs of the
        # same test never share a path.
        self.env = dict(os.environ, TMPDIR=str(tmp), HOME=str(home), XDG_RUNTIME_DIR=str(tmp),
                        QT_QPA_PLATFORM="offscreen")
        self.env.pop("GTEST_FILTER", None)
        self.targets = set()
        self.programs = {}

    def prepare(self, log, gui):
        if run(["git", "clone", "--quiet", "--shared", "--no-checkout", str(ROOT), str(self.dir)], log=log) != 0:
            raise RuntimeError(f"git clone into {self.dir} failed (see {log})")
        if run(["git", "-C", str(self.dir), "checkout", "--quiet", "--detach", self.commit], log=log) != 0:
            raise RuntimeError(f"checkout of {self.commit} failed (see {log})")
        cmd = ["cmake", "-S", str(self.dir), "-B", str(self.build), "-G", "Ninja",
               f"-DCMAKE_BUILD_TYPE={self.args.build_type}", f"-DZIFFRANT_BUILD_GUI={'ON' if gui else 'OFF'}"]
        cmd += self.args.cmake_arg
        if run(cmd, log=log) != 0:
            raise RuntimeError(f"configure failed (see {log})")
        listing = subprocess.run(["ninja", "-C", str(self.build), "-t", "targets", "all"], capture_output=True,
                                 text=True, check=True).stdout
        for line in listing.splitlines():
            name = line.split(":", 1)[0].strip()
            self.targets.add(name)

    def build_targets(self, targets, log):
        cmd = ["ninja", "-C", str(self.build), f"-j{self.args.build_jobs}"] + list(targets)
        return run(cmd, log=log, env=self.env)

    def program(self, target):
        if target not in self.programs:
            found = [p for p in self.build.rglob(target) if p.is_file() and os.access(p, os.X_OK)]
            if not found:
                raise RuntimeError(f"built target {target} but found no program of that name under {self.build}")
            self.programs[target] = found[0]
        return self.programs[target]

    def run_program(self, target, log):
        """Runs one test program in shards; returns (passed, detail). Stops at the first failure."""
        path = self.program(target)
        shards = self.args.shards
        procs = []
        logs = []
        for index in range(shards):
            env = dict(self.env, GTEST_TOTAL_SHARDS=str(shards), GTEST_SHARD_INDEX=str(index))
            shard_log = Path(f"{log}.{target}.{index}")
            logs.append(shard_log)
            out = open(shard_log, "w", encoding="utf-8", errors="replace")
            procs.append((subprocess.Popen([str(path), "--gtest_fail_fast", "--gtest_brief=1"], cwd=path.parent,
                                           env=env, stdout=out, stderr=subprocess.STDOUT, start_new_session=True),
                          out))
        deadline = time.monotonic() + self.args.timeout
        failed = None
        try:
            while failed is None and any(p.poll() is None for p, _ in procs):
                for index, (p, _) in enumerate(procs):
                    if p.poll() not in (None, 0):
                        failed = f"{target} failed (exit {p.returncode}, shard {index})"
                        break
                if failed is None and time.monotonic() > deadline:
                    failed = f"{target} ran past {self.args.timeout} s"
                time.sleep(0.2)
            if failed is None:
                for index, (p, _) in enumerate(procs):
                    if p.returncode != 0:
                        failed = f"{target} failed (exit {p.returncode}, shard {index})"
                        break
        finally:
            for p, out in procs:
                if p.poll() is None:
                    os.killpg(p.pid, signal.SIGKILL)
                    p.wait()
                out.close()
        with open(log, "a", encoding="utf-8", errors="replace") as whole:
            for shard_log in logs:
                whole.write(f"--- {shard_log.name}\n")
                whole.write(shard_log.read_text(encoding="utf-8", errors="replace")[-20000:])
                shard_log.unlink()
        return failed is None, failed or ""


def check_mutant(clone, m):
    """Why the mutant cannot be applied (empty when it can)."""
    path = clone.dir / m.file
    if "\n" in m.old:
        return "old text spans lines"
    if not path.is_file():
        return f"no file {m.file}"
    count = path.read_text(encoding="utf-8").count(m.old)
    if count != 1:
        return f"old text occurs {count} times in {m.file} (must be exactly once)"
    unknown = [t for t in m.tests if t not in clone.targets]
    if unknown:
        return f"unknown test program(s): {' '.join(unknown)}"
    return ""


def try_mutant(clone, m, logs):
    log = str(logs / f"{m.id}.log")
    Path(log).write_text(f"mutant {m.id} ({m.source}): {m.file}\n- {m.old}\n+ {m.new}\n", encoding="utf-8")
    started = time.monotonic()
    problem = check_mutant(clone, m)
    if problem:
        return Outcome(m, "refused", problem, 0.0, log)
    path = clone.dir / m.file
    original = path.read_bytes()
    text = original.decode("utf-8")
    try:
        path.write_text(text.replace(m.old, m.new, 1), encoding="utf-8")
        if clone.build_targets(m.tests, log) != 0:
            return Outcome(m, "build-failed", "the mutant does not build", time.monotonic() - started, log)
        for target in m.tests:
            passed, detail = clone.run_program(target, log)
            if not passed:
                return Outcome(m, "killed", detail, time.monotonic() - started, log)
        return Outcome(m, "survived", "every named program passed", time.monotonic() - started, log)
    finally:
        path.write_bytes(original)


def baseline(clone, targets, logs):
    """Builds and runs the unmutated programs; returns the failures."""
    log = str(logs / f"baseline-{clone.dir.name}.log")
    Path(log).write_text("baseline\n", encoding="utf-8")
    if clone.build_targets(sorted(targets), log) != 0:
        return [f"the unmutated programs do not build (see {log})"]
    failures = []
    for target in sorted(targets):
        passed, detail = clone.run_program(target, log)
        if not passed:
            failures.append(f"{detail} without any mutant (see {log})")
    return failures


def run_threads(threads):
    """Starts the threads and waits for all of them."""
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--jobs", type=int, default=1, help="scratch clones working in parallel (default 1)")
    parser.add_argument("--only", nargs="+", metavar="ID", help="run only these mutants")
    parser.add_argument("--list", action="append", metavar="FILE",
                        help="read mutants from FILE instead of every scripts/mutants/*.txt (repeatable)")
    parser.add_argument("--build-type", default="RelWithDebInfo", help="CMake build type (default RelWithDebInfo)")
    parser.add_argument("--build-jobs", type=int, default=0, help="ninja jobs per clone (default: 8 / --jobs)")
    parser.add_argument("--shards", type=int, default=2, help="parallel shards per test program (default 2)")
    parser.add_argument("--timeout", type=int, default=1800, help="seconds per test program (default 1800)")
    parser.add_argument("--cmake-arg", action="append", default=[], help="extra argument for cmake (repeatable)")
    parser.add_argument("--work", help="scratch folder (default: a new temporary folder, removed afterwards)")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder and its logs")
    parser.add_argument("--run-equivalent", action="store_true", help="also run mutants marked equivalent")
    parser.add_argument("--no-baseline", action="store_true", help="skip the run of the unmutated programs")
    parser.add_argument("--dry-run", action="store_true", help="only read the lists and check the mutants apply")
    args = parser.parse_args()
    if args.jobs < 1 or args.shards < 1:
        parser.error("--jobs and --shards must be at least 1")
    if args.build_jobs <= 0:
        args.build_jobs = max(1, 8 // args.jobs)

    lists = [Path(p) for p in args.list] if args.list else sorted((ROOT / "scripts" / "mutants").glob("*.txt"))
    if not lists:
        print("mutants: no mutant lists found", file=sys.stderr)
        return 2
    try:
        mutants = load_mutants(lists)
    except (ListError, OSError) as e:
        print(f"mutants: {e}", file=sys.stderr)
        return 2
    if args.only:
        wanted = set(args.only)
        unknown = wanted - {m.id for m in mutants}
        if unknown:
            print(f"mutants: no mutant with id {' '.join(sorted(unknown))}", file=sys.stderr)
            return 2
        mutants = [m for m in mutants if m.id in wanted]

    commit = subprocess.run(["git", "-C", str(ROOT), "rev-parse", "HEAD"], capture_output=True, text=True,
                            check=True).stdout.strip()
    dirty = subprocess.run(["git", "-C", str(ROOT), "status", "--porcelain", "--untracked-files=no"],
                           capture_output=True, text=True, check=True).stdout.strip()
    if dirty:
        print("mutants: note: uncommitted changes are not part of the run (it uses the commit HEAD)")
    to_run = [m for m in mutants if args.run_equivalent or not m.equivalent]
    gui = any(t == "test_platform_qt" for m in to_run for t in m.tests)
    print(f"mutants: {len(mutants)} mutants from {len(lists)} list(s), commit {commit[:12]}, "
          f"{args.jobs} clone(s), {args.build_type}")

    work = Path(args.work) if args.work else Path(tempfile.mkdtemp(prefix="ziffrant-mutants-"))
    work.mkdir(parents=True, exist_ok=True)
    work.chmod(0o755)  # mkdtemp's 0700 would keep nobody out of the temporary folders below
    logs = work / "logs"
    logs.mkdir(exist_ok=True)
    clones = []
    outcomes = []
    status = 2
    try:
        status = execute(args, mutants, to_run, commit, gui, work, logs, clones, outcomes)
    finally:
        # A dry run's logs hold only the clone's setup: nothing to look at unless kept.
        if args.keep or (status != 0 and not args.dry_run):
            print(f"mutants: logs in {logs}")
        if args.keep:
            pass
        elif status == 0 or args.dry_run:
            shutil.rmtree(work, ignore_errors=True)
        else:
            # The logs stay for a look at the survivors; the clones and their builds go.
            for c in clones:
                shutil.rmtree(c.dir, ignore_errors=True)
    return status


def execute(args, mutants, to_run, commit, gui, work, logs, clones, outcomes):
    jobs = 1 if args.dry_run else min(args.jobs, max(1, len(to_run)))
    errors = []

    def prepare(index):
        clone = Clone(work, index, commit, args)
        clones.append(clone)
        try:
            clone.prepare(str(logs / f"setup-{index}.log"), gui)
        except (RuntimeError, subprocess.CalledProcessError) as e:
            errors.append(str(e))

    run_threads([threading.Thread(target=prepare, args=(i,)) for i in range(jobs)])
    if errors:
        for e in errors:
            print(f"mutants: {e}", file=sys.stderr)
        return 2
    clones.sort(key=lambda c: c.dir.name)

    problems = [(m, check_mutant(clones[0], m)) for m in mutants]
    problems = [(m, why) for m, why in problems if why]
    if args.dry_run:
        for m, why in problems:
            print(f"  refused      {m.id}: {why} ({m.source})")
        print(f"mutants: {len(mutants) - len(problems)} of {len(mutants)} apply")
        return 2 if problems else 0

    if not args.no_baseline:
        refused = {m.id for m, _ in problems}
        targets = sorted({t for m in to_run if m.id not in refused for t in m.tests})
        print(f"mutants: baseline: building and running {len(targets)} unmutated program(s)", flush=True)
        share = [targets[i::len(clones)] for i in range(len(clones))]
        failures = []
        run_threads([threading.Thread(target=lambda c=c, s=s: failures.extend(baseline(c, s, logs)))
                     for c, s in zip(clones, share)])
        if failures:
            for f in failures:
                print(f"mutants: baseline: {f}", file=sys.stderr)
            return 2

    work_queue = queue.Queue()
    for m in to_run:
        work_queue.put(m)
    lock = threading.Lock()

    def worker(clone):
        while True:
            try:
                m = work_queue.get_nowait()
            except queue.Empty:
                return
            o = try_mutant(clone, m, logs)
            with lock:
                outcomes.append(o)
                print(f"  {o.status:<12} {m.id}  ({o.seconds:.0f} s) {o.detail}", flush=True)

    run_threads([threading.Thread(target=worker, args=(c,)) for c in clones])
    for m in mutants:
        if m.equivalent and not args.run_equivalent:
            outcomes.append(Outcome(m, "equivalent", m.equivalent))
    return report(mutants, outcomes)


def report(mutants, outcomes):
    order = {m.id: i for i, m in enumerate(mutants)}
    outcomes.sort(key=lambda o: order[o.mutant.id])
    width = max(len(m.id) for m in mutants)
    print(f"\n{'mutant':<{width}}  {'result':<13} detail")
    for o in outcomes:
        note = o.detail
        if o.status == "survived" and o.mutant.equivalent:
            note = f"marked equivalent, survived as expected: {o.mutant.equivalent}"
        print(f"{o.mutant.id:<{width}}  {o.status:<13} {note}")
    counted = [o for o in outcomes if not o.mutant.equivalent and o.status != "refused"]
    killed = [o for o in counted if o.status in ("killed", "build-failed")]
    survived = [o for o in counted if o.status == "survived"]
    refused = [o for o in outcomes if o.status == "refused"]
    equivalent = [o for o in outcomes if o.mutant.equivalent]
    wrongly = [o for o in equivalent if o.status in ("killed", "build-failed")]
    rate = 100.0 * len(killed) / len(counted) if counted else 100.0
    print(f"\nkill rate: {len(killed)} of {len(counted)} non-equivalent mutants killed ({rate:.1f} %): "
          f"{sum(o.status == 'killed' for o in killed)} by a failing test, "
          f"{sum(o.status == 'build-failed' for o in killed)} by a failing build; "
          f"{len(survived)} survived, {len(equivalent)} marked equivalent, {len(refused)} refused")
    for o in survived:
        print(f"SURVIVED: {o.mutant.id} ({o.mutant.source}): {o.mutant.file}: '{o.mutant.old}' -> '{o.mutant.new}'")
    for o in wrongly:
        print(f"NOT EQUIVALENT: {o.mutant.id} is marked equivalent but was killed: {o.detail}")
    for o in refused:
        print(f"REFUSED: {o.mutant.id} ({o.mutant.source}): {o.detail}")
    return 2 if refused else (1 if survived or wrongly else 0)


if __name__ == "__main__":
    sys.exit(main())
