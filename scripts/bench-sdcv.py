#!/usr/bin/env python3
"""The yardstick of scripts/bench.sh: sdcv (StarDict's console look-up) over
the same FreeDict dictionaries and the same typed searches as the engine.

  bench-sdcv.py convert --index=X.index --dict=X.dict.dz --name=NAME --out=DIR
      writes NAME.ifo, NAME.idx and NAME.dict (StarDict 2.4.2) into DIR from a
      dictd database; redone only when the inputs are newer.
  bench-sdcv.py time --data-dir=DIR --words=FILE [--label=TEXT]
      runs one sdcv on the dictionaries of DIR and hands it the first column
      of FILE (the benchmark's --print-words), one word at a time: each search
      is timed from the word written to sdcv's answer read (up to its next
      prompt).
      Prints the figures as the engine's summary does.
"""

import base64
import gzip
import os
import shutil
import struct
import subprocess
import sys
import time


def options(argv):
    out = {}
    for arg in argv:
        if not arg.startswith("--") or "=" not in arg:
            sys.exit("bench-sdcv.py: unknown option %s" % arg)
        key, value = arg[2:].split("=", 1)
        out[key] = value
    return out


def dictd_number(text):
    alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
    value = 0
    for c in text:
        value = value * 64 + alphabet.index(c)
    return value


def stardict_order(word):
    # StarDict's index order: ASCII letters compared without case, then bytes.
    raw = word.encode("utf-8")
    folded = bytes(b + 32 if 65 <= b <= 90 else b for b in raw)
    return (folded, raw)


def convert(opts):
    index, dictionary, name, out = opts["index"], opts["dict"], opts["name"], opts["out"]
    ifo = os.path.join(out, name + ".ifo")
    if os.path.exists(ifo) and all(os.path.getmtime(ifo) >= os.path.getmtime(p) for p in (index, dictionary)):
        return
    os.makedirs(out, exist_ok=True)
    data = gzip.open(dictionary).read()
    entries = []
    with open(index, encoding="utf-8") as lines:
        for line in lines:
            parts = line.rstrip("\n").split("\t")
            if len(parts) < 3 or parts[0].startswith("00database") or parts[0].startswith("00-database"):
                continue
            entries.append((parts[0], dictd_number(parts[1]), dictd_number(parts[2])))
    entries.sort(key=lambda e: stardict_order(e[0]))
    body = bytearray()
    idx = bytearray()
    for word, offset, size in entries:
        text = data[offset:offset + size]
        idx += word.encode("utf-8") + b"\0" + struct.pack(">II", len(body), len(text))
        body += text
    building = os.path.join(out, ".building")
    shutil.rmtree(building, ignore_errors=True)
    os.makedirs(building)
    with open(os.path.join(building, name + ".dict"), "wb") as f:
        f.write(body)
    with open(os.path.join(building, name + ".idx"), "wb") as f:
        f.write(idx)
    with open(os.path.join(building, name + ".ifo"), "w", encoding="utf-8") as f:
        f.write("StarDict's dict ifo file\nversion=2.4.2\nwordcount=%d\nidxfilesize=%d\nbookname=%s\n"
                "sametypesequence=m\n" % (len(entries), len(idx), name))
    # The .ifo last: it marks the dictionary whole.
    for suffix in (".dict", ".idx", ".ifo"):
        os.replace(os.path.join(building, name + suffix), os.path.join(out, name + suffix))
    os.rmdir(building)


def percentile(values, fraction):
    if not values:
        return 0.0
    rank = max(1, -(-int(fraction * len(values) * 1000000) // 1000000))
    return values[min(len(values), rank) - 1]


PROMPT = b"Enter word or phrase: "
CHOICE = b"Your choice[-1 to abort]: "


def read_until_prompt(fd):
    """sdcv's output up to its next prompt: for a word, or for the choice
    among the similar words it lists when none matches."""
    out = b""
    while not (out.endswith(PROMPT) or out.endswith(CHOICE)):
        data = os.read(fd, 65536)
        if not data:
            sys.exit("bench-sdcv.py: sdcv ended")
        out += data
    return out


def time_searches(opts):
    with open(opts["words"], encoding="utf-8") as f:
        words = [line.split("\t", 1)[0] for line in f.read().splitlines() if line.split("\t", 1)[0]]
    # Without a terminal sdcv reads its words from standard input, one a
    # line, each after its prompt; the answer is one line of JSON, or a list
    # of similar words to choose from (declined here, not timed).
    sdcv = subprocess.Popen(["sdcv", "-j", "-x", "-0", "-1", "--data-dir=" + opts["data-dir"]],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            env=dict(os.environ, HOME=opts["data-dir"], LANG="C.UTF-8"))
    fd = sdcv.stdout.fileno()
    times = []
    found = 0
    try:
        read_until_prompt(fd)
        for word in words:
            start = time.perf_counter()
            sdcv.stdin.write(word.encode("utf-8") + b"\n")
            sdcv.stdin.flush()
            answer = read_until_prompt(fd)
            times.append((time.perf_counter() - start) * 1000.0)
            if b'{"dict"' in answer or answer.endswith(CHOICE):
                found += 1
            if answer.endswith(CHOICE):
                sdcv.stdin.write(b"-1\n")
                sdcv.stdin.flush()
                read_until_prompt(fd)
    finally:
        sdcv.stdin.close()
        sdcv.wait()
    ordered = sorted(times)
    mean = sum(times) / len(times) if times else 0.0
    over5 = sum(1 for t in times if t > 5.0)
    print("  %-22s  median %6.3f ms, 99th percentile %7.3f ms, slowest %7.2f ms, mean %6.3f ms, %d searches, "
          "%d over 5 ms, %d answered" % (opts.get("label", "sdcv/typed"), percentile(ordered, 0.5),
                                         percentile(ordered, 0.99), ordered[-1] if ordered else 0.0, mean,
                                         len(times), over5, found))


def main():
    if len(sys.argv) < 2 or sys.argv[1] not in ("convert", "time"):
        sys.exit(__doc__)
    opts = options(sys.argv[2:])
    if sys.argv[1] == "convert":
        convert(opts)
    else:
        time_searches(opts)


if __name__ == "__main__":
    main()
