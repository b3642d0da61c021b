"""Checks that every line src/ prints goes through a logging category.

    python3 check_logging.py SRC_DIR

Each feature and shared area logs in its own category (utils/log_categories.h), so a shop's
console shows warnings and the rules turn one area's debug lines on alone. A bare qDebug,
qInfo, qWarning or qCritical, or a write to std::cout, std::cerr or printf, bypasses both.
Comments and string literals are not read. Prints each problem as "path:line: ..." and exits 1
when there is one.
"""
import os
import re
import sys

from check_detached_work import blank_comments_and_strings, line_of

SOURCE_SUFFIXES = (".h", ".cpp")
BARE = re.compile(r"(?<![\w.:])q(Debug|Info|Warning|Critical)\s*\(")
STREAM = re.compile(r"\bstd::(cout|cerr|clog)\b|(?<![\w.:])(printf|fprintf|puts)\s*\(")


def problems_in(relative, text):
    code = blank_comments_and_strings(text)
    problems = []
    for match in BARE.finditer(code):
        problems.append(f"src/{relative}:{line_of(code, match.start())}: a bare q{match.group(1)}; "
                        f"log through the area's category (qC{match.group(1)}(lc…))")
    for match in STREAM.finditer(code):
        problems.append(f"src/{relative}:{line_of(code, match.start())}: writes to the console directly; "
                        "log through the area's category")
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
