#!/usr/bin/env python3
"""Compares two vindrel_engine_dump outputs case by case.

Usage: compare-dumps.py BEFORE AFTER. Prints every case whose samples differ, with the
largest difference and how many samples differ; exits 1 if any case differs."""
import array
import sys


def cases(path):
    data = open(path, "rb").read()
    offset = 0
    for line in open(path + ".index"):
        name, size = line.rsplit(" ", 1)
        size = int(size)
        yield name, data[offset:offset + size]
        offset += size


def main(before, after):
    differing = 0
    for (name, a), (name_b, b) in zip(cases(before), cases(after)):
        if name != name_b:
            print(f"case lists differ: {name} / {name_b}")
            return 1
        if a == b:
            continue
        differing += 1
        x, y = array.array("f"), array.array("f")
        x.frombytes(a)
        y.frombytes(b)
        diffs = [abs(p - q) for p, q in zip(x, y) if p != q or (p != p) != (q != q)]
        print(f"{name}: {len(diffs)} of {len(x)} samples differ, largest {max(diffs, default=0):.3g}"
              + (" (zero signs only)" if diffs and max(diffs) == 0 else ""))
    print("identical" if differing == 0 else f"{differing} cases differ")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
