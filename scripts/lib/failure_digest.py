#!/usr/bin/env python3
"""Prints, last of all, why each failed test failed: CI keeps only the tail of the output, and
the summary alone names a failing test without its assertion.
  failure_digest.py <ctest's --output-log, with output on failure> [lines per test]
(not ctest's LastTest.log: the label check's own ctest call rewrites that during the run)"""
import re
import sys

MAX_TESTS = 3


FAILED = re.compile(r"^\s*(?:\d+/\d+ )?Test +#\d+: (\S+) \.*\s*\*\*\*(\w+)")
NOISE = re.compile(r"does not support propagateSizeHints")
CTEST_LINE = re.compile(r"^(?:\s*Start +\d+: |\s*(?:\d+/\d+ )?Test +#|\d+% tests passed)")


def failed_sections(text):
    """(name, output lines) of each test that did not pass, in the order they ended."""
    name, lines = None, []
    for line in text.splitlines():
        if name is not None and CTEST_LINE.match(line):
            yield name, lines
            name = None
        failed = FAILED.match(line)
        if failed:
            name, lines = failed.group(1), ["ctest: " + failed.group(2)]
        elif name is not None:
            lines.append(line)
    if name is not None:
        yield name, lines


def reasons(lines, limit):
    verdict, output = lines[0], lines[1:]
    picked = []
    for index, line in enumerate(output):
        if re.search(r": Failure$|ERROR: \w+Sanitizer|runtime error:|Segmentation|Aborted", line):
            picked.extend(l.strip() for l in output[index:index + 4] if l.strip())
        if len(picked) >= limit:
            break
    if not picked:  # a crash or a time-out: the last words it said
        said = [l.strip() for l in output if l.strip() and not NOISE.search(l)]
        picked = [verdict] + said[-(limit - 1):]
    return picked[:limit]


def main():
    log, limit = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 6
    try:
        text = open(log, encoding="utf-8", errors="replace").read()
    except OSError:
        return
    seen = {}
    for name, lines in failed_sections(text):
        seen.setdefault(name, lines)  # the first failure of a test that ran twice
    if not seen:
        return
    print("why they failed (first failure of each, from %s):" % log)
    for name, lines in list(seen.items())[:MAX_TESTS]:
        print("  " + name)
        for line in reasons(lines, limit):
            print("    " + line[:300])


if __name__ == "__main__":
    main()
