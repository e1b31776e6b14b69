#!/usr/bin/env python3
"""Feed mutated documents to quillfold --import and table the outcomes.

Usage:
    tools/fuzz-import.py [--binary build/app/quillfold] [--samples ../shared/import-samples]
                         [--cases N] [--jobs 2] [--timeout 60] [--random-state S]
                         [--keep DIR]

Each case takes a sample (TXT, HTML, DOCX, ODT, EPUB), applies one mutation (byte
flips, truncation, a zip entry's bytes flipped or cut, deep nesting, a huge paragraph,
characters XML forbids) and runs `quillfold --import CASE OUT` under a time-out:

    ok        exit status 0 (the book written passed the program's check)
    refused   exit status 1 with a message on standard error
    mute      a failure without any message
    crash     killed by a signal, another exit status, or a sanitizer report
    timeout   still running after the time-out

Crash, mute and timeout cases are kept in the --keep folder (default
/tmp/quillfold-fuzz-import).
"""

import argparse
import collections
import concurrent.futures
import io
import os
import random
import shutil
import subprocess
import tempfile
import zipfile


def flip(data, rng):
    data = bytearray(data)
    for _ in range(rng.randint(1, 20)):
        if data:
            data[rng.randrange(len(data))] = rng.randrange(256)
    return bytes(data)


def truncate(data, rng):
    return data[: rng.randrange(max(1, len(data)))]


def zip_entry(data, rng, how):
    try:
        source = zipfile.ZipFile(io.BytesIO(data))
    except zipfile.BadZipFile:
        return flip(data, rng)
    names = source.namelist()
    victim = rng.choice(names)
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        for name in names:
            body = source.read(name)
            if name == victim:
                body = how(body, rng)
            target.writestr(name, body)
    return out.getvalue()


def nesting(data, rng):
    depth = rng.choice([1000, 20000])
    tag = rng.choice([b"div", b"blockquote", b"b", b"ul><li", b"table><tr><td"])
    return b"<html><body>" + b"<" + tag + b">" * 1 + (b"<" + tag + b">") * depth + b"x" + data[:1000]


def huge(data, rng):
    return data + b"\n" + b"word " * rng.choice([100000, 2000000])


def forbidden(data, rng):
    data = bytearray(data)
    for _ in range(20):
        if data:
            data.insert(rng.randrange(len(data)), rng.choice([0, 1, 0x0B, 0x1F]))
    return bytes(data)


MUTATIONS = {
    "flip": flip,
    "truncate": truncate,
    "zip-entry-flip": lambda d, r: zip_entry(d, r, flip),
    "zip-entry-truncate": lambda d, r: zip_entry(d, r, truncate),
    "zip-entry-forbidden": lambda d, r: zip_entry(d, r, forbidden),
    "nesting": nesting,
    "huge": huge,
    "forbidden": forbidden,
}


def run_case(args, index, sample, mutation, random_state):
    rng = random.Random(random_state)
    data = open(sample, "rb").read()
    if mutation == "nesting":
        sample_ext = ".html"
    else:
        sample_ext = os.path.splitext(sample)[1]
    case_dir = tempfile.mkdtemp(prefix="fuzzimport")
    case = os.path.join(case_dir, "case%d%s" % (index, sample_ext))
    with open(case, "wb") as f:
        f.write(MUTATIONS[mutation](data, rng))
    out = os.path.join(case_dir, "out.fb2")
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    reason = ""
    try:
        proc = subprocess.run([args.binary, "--import", case, out], capture_output=True,
                              timeout=args.timeout, env=env)
        err = proc.stderr.decode("utf-8", "replace")
        if "Sanitizer" in err or "runtime error" in err or proc.returncode not in (0, 1):
            outcome = "crash"
        elif proc.returncode == 0:
            outcome = "ok"
        elif err.strip() and not all(l.startswith("QStandardPaths") for l in err.strip().splitlines()):
            outcome = "refused"
            reason = err.strip().splitlines()[-1]
        else:
            outcome = "mute"
    except subprocess.TimeoutExpired:
        outcome = "timeout"
    if outcome in ("crash", "mute", "timeout"):
        os.makedirs(args.keep, exist_ok=True)
        shutil.copy(case, args.keep)
    shutil.rmtree(case_dir, ignore_errors=True)
    return mutation, outcome, sample, reason


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default="build/app/quillfold")
    parser.add_argument("--samples", default="../shared/import-samples")
    parser.add_argument("--cases", type=int, default=200)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--timeout", type=int, default=60)
    parser.add_argument("--random-state", type=int, default=1)
    parser.add_argument("--keep", default="/tmp/quillfold-fuzz-import")
    args = parser.parse_args()
    samples = sorted(os.path.join(root, name) for root, _, files in os.walk(args.samples)
                     for name in files if not name.endswith(".md"))
    rng = random.Random(args.random_state)
    table = collections.Counter()
    reasons = collections.Counter()
    bad = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = [pool.submit(run_case, args, i, rng.choice(samples), rng.choice(list(MUTATIONS)),
                               rng.randrange(1 << 30)) for i in range(args.cases)]
        for future in concurrent.futures.as_completed(futures):
            mutation, outcome, sample, reason = future.result()
            if reason:
                # The reason without the case's own name.
                reasons[reason.split(": ", 1)[-1][:100]] += 1
            table[(mutation, outcome)] += 1
            if outcome in ("crash", "mute", "timeout"):
                bad.append((outcome, mutation, sample))
    outcomes = sorted({o for _, o in table})
    print("| mutation | " + " | ".join(outcomes) + " |")
    print("|---|" + "---|" * len(outcomes))
    for mutation in MUTATIONS:
        print("| %s | " % mutation + " | ".join(str(table[(mutation, o)]) for o in outcomes) + " |")
    print("\nReasons of refusals:")
    for reason, n in reasons.most_common(15):
        print("%5d  %s" % (n, reason))
    for item in bad:
        print("%s: %s of %s" % item)
    return 1 if bad else 0


if __name__ == "__main__":
    raise SystemExit(main())
