#!/usr/bin/env python3
"""Compares two vindrel_engine_dump outputs case by case.

Usage: compare-dumps.py BEFORE AFTER. Prints every case whose samples differ, with the
largest difference and how many samples differ, and the cases that only one of the two
has; exits 1 if any case present in both differs."""
import array
import struct
import sys


def cases(path):
    data = open(path, "rb").read()
    offset = 0
    found = {}
    for line in open(path + ".index"):
        name, size = line.rsplit(" ", 1)
        size = int(size)
        found[name] = data[offset:offset + size]
        offset += size
    return found


def main(before, after):
    a_cases, b_cases = cases(before), cases(after)
    for name in a_cases.keys() ^ b_cases.keys():
        print(f"{name}: only in {'BEFORE' if name in a_cases else 'AFTER'}")
    differing = 0
    for name, a in a_cases.items():
        b = b_cases.get(name)
        if b is None or a == b:
            continue
        differing += 1
        x, y = array.array("f"), array.array("f")
        x.frombytes(a)
        y.frombytes(b)
        diffs = [abs(p - q) for p, q in zip(x, y) if struct.pack("f", p) != struct.pack("f", q)]
        print(f"{name}: {len(diffs)} of {len(x)} samples differ, largest {max(diffs, default=0):.3g}"
              + (" (zero signs only)" if diffs and max(diffs) == 0 else ""))
    print("identical" if differing == 0 else f"{differing} cases differ")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
