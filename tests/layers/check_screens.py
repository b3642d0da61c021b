"""Checks the screen rules of src/ against a known-list that may only shrink.

    python3 check_screens.py SRC_DIR KNOWN_LIST

Screens take their look from the theme (src/core/theme/ and src/common_widgets/, where these
are allowed): a component property and a text role, never a style sheet or a font size of their
own. Lists are models updated in place, not layouts emptied and built again, and staff are told a
failure in one sentence, not a lead joined to the failure's technical text. So outside those two
folders this refuses:
  style-sheet   a call of setStyleSheet
  font-size     setPixelSize, setPointSize or setPointSizeF given a number or a k-constant
  clear-layout  a call of clearLayout
  take-at-0     takeAt(0), the hand-written way of emptying a layout
  error-text    a string literal ending in ": " joined to errorText(...), outside a log line
Comments and string literals are not read (but for the lead of error-text).

The known-list holds what src/ still does, a line per file and kind with its count, so edits
elsewhere in a file never touch it:
  src/features/pos/ui/cart_panel.cpp: take-at-0: 2    # why it must stay, when it must
A place beyond its file's count fails, and so does a count the file no longer reaches: mend one
and lower its line (take it out at 0). Prints each problem as "path:line: ..." and exits 1 when
there is one.
"""
import os
import re
import sys

from check_detached_work import blank_comments_and_strings, line_of

SOURCE_SUFFIXES = (".h", ".cpp")
# The theme and the shared components own the look, and clearLayout itself.
ALLOWED = ("core/theme/", "common_widgets/")

REBUILD = ("keep the rows in a KeyedListModel or KeyedWidgets updated in place, and show or hide "
           "a section with setVisible or a QStackedWidget page")
KINDS = {
    "style-sheet": "a style sheet of its own; select the look by a component property and take a "
                   "text role (setTextRole)",
    "font-size": "a font size of its own; take a text role (setTextRole, or textFont(role, font) for "
                 "text painted by hand)",
    "clear-layout": "a layout cleared to be built again; " + REBUILD,
    "take-at-0": "a layout emptied by takeAt(0) to be built again; " + REBUILD,
    "error-text": "a lead joined to a failure's technical text; tell staff with "
                  "staffSentence(failure, lead), which logs the technical text",
}

STYLE_SHEET = re.compile(r"\bsetStyleSheet\s*\(")
FONT_SIZE = re.compile(r"\bsetP(?:ixel|oint)Size(?:F)?\s*\(")
LITERAL_SIZE = re.compile(r"(?<![\w.])(?:\d|k[A-Z])")
CLEAR_LAYOUT = re.compile(r"(?<![\w:])(?:\w+::)*clearLayout\s*\(")
TAKE_FIRST = re.compile(r"\btakeAt\s*\(\s*0\s*\)")
# The raw text: the lead is a literal, in tr(), QStringLiteral() or u""_s, joined by +.
JOINED_ERROR = re.compile(r'"(?:[^"\\\n]|\\.)*: "\s*(?:_s\s*)?(?:\)\s*)?\+\s*((?:\w+::)*errorText\s*\()')
# The payments' own log line goes to the debug log, as the categories' lines do.
LOG_LINE = re.compile(r"\b(?:qC(?:Debug|Info|Warning|Critical)|logPaymentLine)\s*\(")
KNOWN_LINE = re.compile(r"^(src/[^\s:]+): ([a-z0-9-]+): ([1-9]\d*)(?:\s+#.*)?$")


def top_level_argument(code, open_paren):
    """The call's argument text with the insides of nested parentheses left out."""
    depth, out = 0, []
    for i in range(open_paren + 1, len(code)):
        c = code[i]
        if c == "(":
            depth += 1
        elif c == ")":
            if depth == 0:
                break
            depth -= 1
        elif depth == 0:
            out.append(c)
    return "".join(out)


def in_log_line(code, offset):
    start = max(code.rfind(";", 0, offset), code.rfind("{", 0, offset), code.rfind("}", 0, offset))
    return LOG_LINE.search(code, start + 1, offset) is not None


def places_in(relative, text):
    """Every place of the file that breaks a rule, as (kind, line)."""
    if relative.startswith(ALLOWED):
        return []
    code = blank_comments_and_strings(text)
    places = []
    for match in STYLE_SHEET.finditer(code):
        places.append(("style-sheet", line_of(code, match.start())))
    for match in FONT_SIZE.finditer(code):
        if LITERAL_SIZE.search(top_level_argument(code, match.end() - 1)):
            places.append(("font-size", line_of(code, match.start())))
    for match in CLEAR_LAYOUT.finditer(code):
        places.append(("clear-layout", line_of(code, match.start())))
    for match in TAKE_FIRST.finditer(code):
        places.append(("take-at-0", line_of(code, match.start())))
    for match in JOINED_ERROR.finditer(text):
        # The literal and the call must be code, not the inside of a comment or another string.
        if code[match.start()] != '"' or code[match.start(1)] == " " or in_log_line(code, match.start()):
            continue
        places.append(("error-text", line_of(code, match.start())))
    return sorted(places, key=lambda place: (place[1], place[0]))


def read_known(lines):
    """The known counts by (path, kind), and the problems of the list itself."""
    known, problems = {}, []
    for number, raw in enumerate(lines, 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        match = KNOWN_LINE.match(line)
        if not match or match.group(2) not in KINDS:
            problems.append(f"known-list line {number}: \"{line}\" is not \"src/path: kind: count\" "
                            f"with a kind of {', '.join(KINDS)}")
            continue
        key = (match.group(1), match.group(2))
        if key in known:
            problems.append(f"known-list line {number}: {key[0]}: {key[1]} is listed twice")
            continue
        known[key] = int(match.group(3))
    return known, problems


def check(src, known_lines):
    known, problems = read_known(known_lines)
    found = {}
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            with open(path, encoding="utf-8") as handle:
                for kind, line in places_in(relative, handle.read()):
                    found.setdefault((f"src/{relative}", kind), []).append(line)
    for key in sorted(set(found) | set(known)):
        path, kind = key
        lines, allowed = found.get(key, []), known.get(key, 0)
        if len(lines) > allowed:
            more = f" ({len(lines)} in the file, {allowed} known)" if allowed else ""
            problems.extend(f"{path}:{line}: {KINDS[kind]}{more}" for line in lines)
        elif len(lines) < allowed:
            fix = f"lower its line to \"{path}: {kind}: {len(lines)}\"" if lines else "take its line out"
            problems.append(f"{path}: {kind} is now in {len(lines)} places, {allowed} known: "
                            f"the known-list only shrinks, so {fix}")
    return problems


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    with open(argv[2], encoding="utf-8") as handle:
        problems = check(argv[1], handle.read().splitlines())
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
