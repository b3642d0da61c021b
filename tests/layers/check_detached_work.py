"""Checks that the detached work of src/ has an owner.

    python3 check_detached_work.py SRC_DIR

`startDetached` starts work that nobody owns, so it belongs to the async layer (base/async/) and
to start-up (app/) only. Everywhere else a task runs in the TaskScope of the object whose lifetime
bounds it (or the app's own, `appTasksProvider`), and the scope's token says whether the owner is
still there. So this also refuses the home-made guards that the token replaces: a QPointer to the
object itself (`QPointer<X> self = this`, `QPointer<X> self(this)`, `QPointer<X>(this)`) and a
shared flag of a lifetime (a `std::shared_ptr<bool>` or `std::make_shared<bool>` named alive,
open, active, listening and the like, or any made true). A shared bool for anything else (a
time-out that fired, a lookup that failed) passes. Comments and string literals are not read.
Prints each problem as "path:line: ..." and exits 1 when there is one.
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".cpp")
# Where unowned work may start: the async layer itself and start-up.
ALLOWED = ("base/async/", "app/")

# QProcess::startDetached starts a process of its own, not unowned work.
START = re.compile(r"(?<!QProcess::)\bstartDetached\b")
START_INCLUDE = re.compile(r'^\s*#\s*include\s*"base/async/start_detached\.h"', re.M)
SELF_POINTER = re.compile(
    r"\bQPointer\b(?:\s*<[^<>;]*>)?\s*(?:\w+\s*)?(?:=\s*this\b|\(\s*this\s*\)|\{\s*this\s*\})")
SHARED_TRUE = re.compile(r"\bmake_shared\s*<\s*bool\s*>\s*\(\s*true\s*\)")
SHARED_FLAG = re.compile(
    r"\bshared_ptr\s*<\s*bool\s*>\s*&?\s*(\w+)|\b(\w+)\s*=\s*(?:std::)?make_shared\s*<\s*bool\s*>")
LIFETIME = re.compile(r"alive|live|open|active|listening|valid|gone|dead|destroyed|disposed|closed|mounted|cancel",
                      re.I)


def blank_comments_and_strings(text):
    """The text with comments and the insides of string and character literals blanked, lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c == 'R' and text.startswith('R"', i):
            match = re.match(r'R"([^(]*)\(', text[i:])
            if not match:
                out.append(c)
                i += 1
                continue
            close = text.find(")" + match.group(1) + '"', i)
            end = n if close < 0 else close + len(match.group(1)) + 2
            out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:end]))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def problems_in(relative, text):
    problems = []
    allowed = relative.startswith(ALLOWED)
    if not allowed:
        for match in START_INCLUDE.finditer(text):
            problems.append(f"src/{relative}:{line_of(text, match.start())}: includes base/async/start_detached.h; "
                            "start the work in its owner's TaskScope")
    code = blank_comments_and_strings(text)
    if not allowed:
        for match in START.finditer(code):
            problems.append(f"src/{relative}:{line_of(code, match.start())}: startDetached outside base/async/ "
                            "and app/; start the work in its owner's TaskScope")
    for match in SELF_POINTER.finditer(code):
        problems.append(f"src/{relative}:{line_of(code, match.start())}: a QPointer to the object itself; "
                        "check its TaskScope's token instead")
    flagged = set()
    for match in SHARED_TRUE.finditer(code):
        flagged.add(line_of(code, match.start()))
    for match in SHARED_FLAG.finditer(code):
        name = match.group(1) or match.group(2)
        if LIFETIME.search(name):
            flagged.add(line_of(code, match.start()))
    for line in sorted(flagged):
        problems.append(f"src/{relative}:{line}: a shared bool that tells whether something is still there; "
                        "use a TaskScope's or a CancellationSource's token")
    return problems


def check(src):
    problems = []
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            with open(path, encoding="utf-8") as handle:
                problems.extend(problems_in(relative, handle.read()))
    return problems


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    problems = check(argv[1])
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
