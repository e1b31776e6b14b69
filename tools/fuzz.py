#!/usr/bin/env python3
"""Feed mutated FB2 books to quillfold --resave, --check and --report and table the outcomes.

Usage:
    tools/fuzz.py [--binary build/app/quillfold] [--corpus ../shared/corpus]
                  [--minutes 60 | --cases N] [--jobs 2] [--timeout 60] [--random-state S]
                  [--keep DIR]

Each case takes a book of the corpus, applies one mutation (truncation, byte flips,
wrong encodings, deep nesting, huge attributes and paragraphs, odd zips, entities,
comments in odd places, characters XML forbids, ...) and runs it through

    quillfold --resave CASE OUT,    quillfold --check CASE    and    quillfold --report CASE

each under a time-out (an archive of many books, the "library" mutation, is checked
book by book, as --check walks a library). Outcomes of a run:

    ok          exit status 0
    refused     exit status 1 with a message on standard error (or on standard
                output for --check and --report)
    mute        a failure without any message
    crash       killed by a signal, an exit status other than 0, 1 or 2, or a
                sanitizer report on standard error
    timeout     still running after the time-out
    text-lost   --resave succeeded, but the copy lost or changed text, attributes or
                comments of a well-formed case (tools/fb2-compare.py --text); counted
                only for books whose unmutated copy compares equal
    bad-bytes-read  --resave succeeded on a case with bytes that are invalid in its
                own encoding: the reader must have replaced them

Every crash, mute, timeout and text-lost case is kept in the --keep folder (default
/tmp/quillfold-fuzz) with the command that shows it. The table is printed at the end
(and on Ctrl+C), by mutation and by outcome.
"""

import argparse
import collections
import concurrent.futures
import io
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
COMPARE = os.path.join(TOP, "tools", "fb2-compare.py")
SANITIZER = re.compile(rb"ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer")


def cut(data, rnd):
    return data[: rnd.randrange(len(data))] if data else data


def flip(data, rnd):
    b = bytearray(data)
    for _ in range(rnd.randint(1, 16)):
        if b:
            b[rnd.randrange(len(b))] = rnd.randrange(256)
    return bytes(b)


def special_bytes(data, rnd):
    # Bytes that end tags, open markup or break the encoding.
    b = bytearray(data)
    for _ in range(rnd.randint(1, 8)):
        pos = rnd.randrange(len(b) + 1)
        b[pos:pos] = rnd.choice([b"<", b">", b"&", b"\"", b"'", b"\x00", b"\xff", b"\xc3",
                                 b"]]>", b"<!--", b"-->", b"</p>", b"<p>", b"&#0;", b"&#xD800;",
                                 b"&#x110000;", b"&unknown;", b"\x1b", b"\xef\xbb\xbf"])
    return bytes(b)


def splice(data, rnd):
    # Moves, repeats or drops a stretch of the book.
    if len(data) < 2:
        return data
    a = rnd.randrange(len(data))
    n = rnd.randint(1, min(4096, len(data) - a))
    chunk = data[a: a + n]
    pos = rnd.randrange(len(data))
    kind = rnd.randrange(3)
    if kind == 0:
        return data[:a] + data[a + n:]
    if kind == 1:
        return data[:pos] + chunk * rnd.randint(1, 50) + data[pos:]
    return data[:pos] + chunk + data[pos:]


def text_of(data):
    m = re.search(rb"<\?xml[^>]*encoding=[\"']([^\"']+)", data[:200])
    enc = m.group(1).decode("ascii", "replace") if m else "utf-8"
    try:
        return data.decode(enc), enc
    except (LookupError, UnicodeDecodeError):
        return None, enc


def wrong_encoding(data, rnd):
    text, enc = text_of(data)
    if text is None:
        return flip(data, rnd)
    target = rnd.choice(["cp1251", "koi8-r", "latin-1", "utf-16", "utf-16-le"])
    body = text.encode(target, "replace")
    if rnd.random() < 0.7:
        return body  # the declaration keeps naming the old encoding
    return re.sub(rb"encoding=[\"'][^\"']*[\"']", b'encoding="' + rnd.choice(
        [b"utf-8", b"windows-1251", b"no-such-codec", b"utf-16", b"ascii"]) + b'"', body, 1)


def insert_in_body(data, rnd, markup):
    i = data.find(b"<p>", rnd.randrange(max(1, len(data) // 2)))
    if i < 0:
        i = data.find(b"<p>")
    if i < 0:
        return data + markup
    return data[: i + 3] + markup + data[i + 3:]


def deep(data, rnd):
    n = rnd.choice([500, 999, 1001, 5000, 100000])
    tag = rnd.choice([b"strong", b"emphasis", b"section", b"style"])
    return insert_in_body(data, rnd, (b"<" + tag + b">") * n + b"x"
                          + (b"</" + tag + b">") * n)


def huge_attribute(data, rnd):
    size = rnd.choice([10 ** 5, 10 ** 6, 16 * 10 ** 6])
    kind = rnd.randrange(3)
    if kind == 0:
        markup = b'<style name="' + b"v" * size + b'">x</style>'
    elif kind == 1:
        markup = b"<style " + b"n" * size + b'="1">x</style>'
    else:
        count = rnd.choice([1000, 10000, 100000])
        markup = b"<style " + b" ".join(b"a%d='%d'" % (i, i) for i in range(count)) + b">x</style>"
    return insert_in_body(data, rnd, markup)


def huge_paragraph(data, rnd):
    unit = rnd.choice([b"word ", b"&amp;&lt;", b"x", b"\xd0\x96", b"&#x1F600;", b"<strong>a</strong>"])
    size = rnd.choice([65536, 200000, 1000000, 8000000])
    return insert_in_body(data, rnd, unit * (size // len(unit)))


def entities(data, rnd):
    decl = rnd.choice([
        b'<!DOCTYPE FictionBook [<!ENTITY e "ok">]>',
        b'<!DOCTYPE FictionBook [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">'
        b'<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">'
        b'<!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">]>',
        b'<!DOCTYPE FictionBook [<!ENTITY e SYSTEM "file:///etc/passwd">]>',
        b'<!DOCTYPE FictionBook [<!ENTITY e "&e;">]>',
    ])
    i = data.find(b"<FictionBook")
    if i < 0:
        i = 0
    data = data[:i] + decl + data[i:]
    return insert_in_body(data, rnd, b"&e;" * rnd.randint(1, 1000))


def comments(data, rnd):
    b = data
    for _ in range(rnd.randint(1, 10)):
        pos = rnd.randrange(len(b) + 1)
        b = b[:pos] + rnd.choice([b"<!-- c -->", b"<!---->", b"<?pi x?>", b"<![CDATA[ <p> ]]>"]) + b[pos:]
    return b


def zipped(data, rnd):
    buf = io.BytesIO()
    kind = rnd.randrange(5)
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        if kind == 0:
            z.writestr("book.fb2", data)
        elif kind == 1:
            z.writestr("a.fb2", data)
            z.writestr("b.fb2", data)
        elif kind == 2:
            z.writestr("readme.txt", data)
        elif kind == 3:
            z.writestr("book.fb2", data * rnd.randint(1, 20))
        else:
            z.writestr("../../book.fb2", data)
    out = buf.getvalue()
    if rnd.random() < 0.4:
        out = flip(out, rnd) if rnd.random() < 0.5 else cut(out, rnd)
    return out


def library(data, rnd):
    """An archive of many books, as libraries keep them: copies of the book mutated or
    not, stored or deflated, a zip inside the archive and one inside that, odd entry
    names; then the archive itself damaged (bytes changed, cut, sizes in its directory
    made huge) or not."""
    def archive(entries):
        buf = io.BytesIO()
        with zipfile.ZipFile(buf, "w") as z:
            for name, body in entries:
                z.writestr(name, body, rnd.choice([zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED]))
        return buf.getvalue()
    books = [(("../" if rnd.random() < 0.2 else "") + "b%d.fb2" % i,
              flip(data, rnd) if rnd.random() < 0.3 else data) for i in range(rnd.randint(2, 6))]
    inner = archive(books[:2] + [("deeper.zip", archive(books[:1]))])
    out = bytearray(archive(books + [("inner.zip", inner), ("cover.jpg", b"\xff\xd8")]))
    kind = rnd.randrange(4)
    if kind == 0:
        out = bytearray(flip(bytes(out), rnd))
    elif kind == 1:
        out = bytearray(cut(bytes(out), rnd))
    elif kind == 2:
        at = out.rfind(b"PK\x01\x02")
        if at >= 0:
            out[at + 20:at + 28] = bytes(rnd.randrange(256) for _ in range(8))
    return bytes(out)


MUTATIONS = {
    "truncate": cut,
    "byte-flip": flip,
    "markup-bytes": special_bytes,
    "splice": splice,
    "encoding": wrong_encoding,
    "deep-nesting": deep,
    "huge-attribute": huge_attribute,
    "huge-paragraph": huge_paragraph,
    "entities": entities,
    "comments-pi": comments,
    "zip": zipped,
    "library": library,
}
# The slow, memory-hungry mutations are drawn less often.
WEIGHTS = {"deep-nesting": 1, "huge-attribute": 1, "huge-paragraph": 1, "entities": 2}


def run(cmd, timeout, cwd):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
               ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "detect_leaks=0"))
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd, env=env,
                            start_new_session=True)
    try:
        out, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, err = proc.communicate()
        return "timeout", out, err
    rc = proc.returncode
    if rc < 0 or rc not in (0, 1, 2) or SANITIZER.search(err):
        return "crash", out, err
    if rc == 0:
        return "ok", out, err
    if not (err.strip() or out.strip()):
        return "mute", out, err
    return "refused", out, err


def compares_equal(original, copy):
    """0 equal, 1 different, 2 a file unreadable, 3 the case is not valid in its own
    encoding (so a successful resave accepted bytes it could not have read)."""
    r = subprocess.run([sys.executable, COMPARE, "--text", original, copy],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    if b"UnicodeDecodeError" in r.stderr or b"UnicodeError" in r.stderr:
        return 3
    if b"Traceback" in r.stderr:
        return 2
    return r.returncode


class Fuzzer:
    def __init__(self, args):
        self.args = args
        self.rnd = random.Random(args.random_state)
        self.lock = threading.Lock()
        self.table = collections.defaultdict(collections.Counter)
        self.kept = 0
        self.work = tempfile.mkdtemp(prefix="quillfold-fuzz-")
        os.makedirs(args.keep, exist_ok=True)
        self.books = sorted(os.path.join(dp, f) for dp, _, fs in os.walk(args.corpus)
                            for f in fs if f.endswith(".fb2"))
        if not self.books:
            sys.exit("no books under " + args.corpus)
        self.stable = set()

    def baseline(self):
        """Books whose unmutated resave keeps all their text: only those count for text-lost."""
        for book in self.books:
            out = os.path.join(self.work, "base.fb2")
            outcome, _, _ = run([self.args.binary, "--resave", book, out], self.args.timeout, self.work)
            if outcome == "ok" and compares_equal(book, out) == 0:
                self.stable.add(book)
        print("baseline: %d of %d books resave without loss" % (len(self.stable), len(self.books)))

    def keep(self, name, data, book, mutation, what, err):
        with self.lock:
            self.kept += 1
            n = self.kept
        base = os.path.join(self.args.keep, "%04d-%s-%s" % (n, mutation, what))
        ext = ".zip" if data[:2] == b"PK" else ".fb2"
        with open(base + ext, "wb") as f:
            f.write(data)
        with open(base + ".txt", "w") as f:
            f.write("from %s\n%s\n%s\n" % (book, name, err.decode("utf-8", "replace")[-4000:]))

    def one(self, index):
        with self.lock:
            rnd = random.Random(self.rnd.random())
        book = rnd.choice(self.books)
        names = list(MUTATIONS)
        mutation = rnd.choices(names, [WEIGHTS.get(n, 4) for n in names])[0]
        with open(book, "rb") as f:
            data = MUTATIONS[mutation](f.read(), rnd)
        folder = os.path.join(self.work, str(index))
        os.makedirs(folder)
        try:
            ext = ".zip" if data[:2] == b"PK" else ".fb2"
            case = os.path.join(folder, "case" + ext)
            with open(case, "wb") as f:
                f.write(data)
            copy = os.path.join(folder, "copy.fb2")
            results = []
            outcome, _, err = run([self.args.binary, "--resave", case, copy], self.args.timeout, folder)
            if outcome == "ok" and book in self.stable and ext == ".fb2":
                outcome = {1: "text-lost", 3: "bad-bytes-read"}.get(compares_equal(case, copy), outcome)
            results.append(("resave", outcome, err))
            outcome, out, err = run([self.args.binary, "--check", case], self.args.timeout, folder)
            if outcome == "refused" and not err.strip() and b"valid" not in out and b":" not in out:
                outcome = "mute"
            results.append(("check", outcome, err))
            outcome, out, err = run([self.args.binary, "--report", case], self.args.timeout, folder)
            if outcome == "refused" and not err.strip() and b": error: " not in out:
                outcome = "mute"
            results.append(("report", outcome, err))
            with self.lock:
                for command, outcome, _ in results:
                    self.table[mutation][command + " " + outcome] += 1
            for command, outcome, err in results:
                if outcome in ("crash", "mute", "timeout", "text-lost", "bad-bytes-read"):
                    self.keep("quillfold --%s" % command, data, book, mutation,
                              command + "-" + outcome, err)
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def print_table(self):
        columns = ["resave ok", "resave refused", "check ok", "check refused", "report ok",
                   "report refused"]
        bad = ["crash", "timeout", "mute", "text-lost", "bad-bytes-read"]
        columns += ["%s %s" % (c, b) for c in ("resave", "check", "report") for b in bad]
        columns = [c for c in columns if any(self.table[m][c] for m in self.table)] or columns[:4]
        print("\n| mutation | cases | " + " | ".join(columns) + " |")
        print("|---|---|" + "---|" * len(columns))
        total = collections.Counter()
        for m in sorted(self.table):
            cases = self.table[m]["resave ok"] + self.table[m]["resave refused"] + sum(
                self.table[m]["resave " + b] for b in bad)
            total["cases"] += cases
            for c in columns:
                total[c] += self.table[m][c]
            print("| %s | %d | %s |" % (m, cases, " | ".join(str(self.table[m][c]) for c in columns)))
        print("| all | %d | %s |" % (total["cases"], " | ".join(str(total[c]) for c in columns)))
        print("\nkept cases: %d in %s" % (self.kept, self.args.keep))

    def main(self):
        self.baseline()
        deadline = time.time() + self.args.minutes * 60
        index = 0
        with concurrent.futures.ThreadPoolExecutor(self.args.jobs) as pool:
            running = set()
            try:
                while (self.args.cases and index < self.args.cases) or \
                        (not self.args.cases and time.time() < deadline):
                    while len(running) >= self.args.jobs * 2:
                        done, running = concurrent.futures.wait(
                            running, return_when=concurrent.futures.FIRST_COMPLETED)
                        for d in done:
                            d.result()
                    running.add(pool.submit(self.one, index))
                    index += 1
                for d in concurrent.futures.as_completed(running):
                    d.result()
            except KeyboardInterrupt:
                pool.shutdown(wait=False, cancel_futures=True)
        self.print_table()
        shutil.rmtree(self.work, ignore_errors=True)


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[1])
    p.add_argument("--binary", default=os.path.join(TOP, "build", "app", "quillfold"))
    p.add_argument("--corpus", default=os.path.join(TOP, "..", "shared", "corpus"))
    p.add_argument("--minutes", type=float, default=60)
    p.add_argument("--cases", type=int, default=0, help="run this many cases instead of --minutes")
    p.add_argument("--jobs", type=int, default=2)
    p.add_argument("--timeout", type=float, default=60)
    p.add_argument("--random-state", default=None,
                   help="start of the random mutations, to repeat a run")
    p.add_argument("--keep", default="/tmp/quillfold-fuzz")
    return p.parse_args()


if __name__ == "__main__":
    Fuzzer(parse_args()).main()
