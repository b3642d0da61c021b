"""Checks the #include lines of src/ against the layer order.

    python3 check_includes.py [--order FILE] SRC_DIR

The order (include_order.txt beside this script unless given) lists the layers lowest first and
the seams: the few includes against the order that stay, each with its reason. A file may include
files of its own layer and of every layer before it. Prints each problem as "path:line: ..." and
exits 1 when there is one: an include of a later layer that is no seam, a file in no layer, or a
seam that no longer matches an include (so a removed seam cannot come back unnoticed).
"""
import os
import re
import sys
from dataclasses import dataclass, field

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".cpp")


@dataclass
class Seam:
    reason: str
    line: int
    edges: list = field(default_factory=list)   # (from, to) paths under src/


@dataclass
class Order:
    layers: list = field(default_factory=list)     # names, lowest first
    patterns: list = field(default_factory=list)   # (pattern, compiled, layer index)
    seams: list = field(default_factory=list)

    def layer_of(self, path):
        """The index of the layer whose longest pattern matches the path, or None."""
        best = None
        for pattern, compiled, index in self.patterns:
            if compiled.fullmatch(path) and (best is None or len(pattern) > len(best[0])):
                best = (pattern, index)
        return best[1] if best else None


def compile_pattern(pattern):
    # "*" stays inside one name; a trailing "/" takes the folder's whole subtree.
    body = "[^/]*".join(re.escape(part) for part in pattern.split("*"))
    return re.compile(body + ".+" if pattern.endswith("/") else body)


def parse_order(text, name="include_order.txt"):
    """Reads the order file: "layer NAME: PATTERN ...", "seam: REASON" and its indented
    "FROM -> TO" lines. Raises ValueError naming the line of a malformed entry."""
    order = Order()
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].rstrip()
        if not line.strip():
            continue
        where = "%s:%d" % (name, number)
        if line.startswith("layer "):
            head, _, patterns = line[len("layer "):].partition(":")
            if not head.strip() or not patterns.split():
                raise ValueError(where + ": a layer needs a name and at least one pattern")
            order.layers.append(head.strip())
            for pattern in patterns.split():
                order.patterns.append((pattern, compile_pattern(pattern), len(order.layers) - 1))
        elif line.startswith("seam:"):
            reason = line[len("seam:"):].strip()
            if not reason:
                raise ValueError(where + ": a seam needs its reason")
            order.seams.append(Seam(reason, number))
        elif raw[:1].isspace() and "->" in line and order.seams:
            source, _, target = line.partition("->")
            order.seams[-1].edges.append((source.strip(), target.strip()))
        else:
            raise ValueError(where + ": expected 'layer NAME: PATTERNS', 'seam: REASON' or '    FROM -> TO'")
    for seam in order.seams:
        if not seam.edges:
            raise ValueError("%s:%d: the seam names no include" % (name, seam.line))
    return order


def read_order(path):
    with open(path, encoding="utf-8") as handle:
        return parse_order(handle.read(), os.path.basename(path))


def includes_of(src, path):
    """(line, included path under src/) for each quoted include that names a file of src/: first
    beside the including file, then from src/; generated and outside headers are left out."""
    found = []
    with open(os.path.join(src, path), encoding="utf-8") as handle:
        for number, line in enumerate(handle, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            for candidate in (os.path.join(os.path.dirname(path), match.group(1)), match.group(1)):
                candidate = os.path.normpath(candidate).replace(os.sep, "/")
                if not candidate.startswith("../") and os.path.isfile(os.path.join(src, candidate)):
                    found.append((number, candidate))
                    break
    return found


def source_files(src):
    for folder, folders, files in os.walk(src):
        folders.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), src).replace(os.sep, "/")


def check(src, order):
    """Every problem as a "path:line: text" line, in file order; empty when the tree keeps the order."""
    problems = []
    allowed = {edge: seam for seam in order.seams for edge in seam.edges}
    used = set()
    for path in source_files(src):
        layer = order.layer_of(path)
        if layer is None:
            problems.append("src/%s:1: is in no layer of the order" % path)
            continue
        for number, target in includes_of(src, path):
            target_layer = order.layer_of(target)
            if target_layer is None or target_layer <= layer:
                continue
            if (path, target) in allowed:
                used.add((path, target))
                continue
            problems.append("src/%s:%d: includes %s: %s comes after %s in the layer order" % (
                path, number, target, order.layers[target_layer], order.layers[layer]))
    for seam in order.seams:
        for edge in seam.edges:
            if edge not in used:
                problems.append("seam \"%s\": %s -> %s is no longer an include against the order; "
                                "take it off the list" % (seam.reason, edge[0], edge[1]))
    return problems


def main(argv):
    args = argv[1:]
    order_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "include_order.txt")
    if len(args) == 3 and args[0] == "--order":
        order_path, args = args[1], args[2:]
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    problems = check(args[0], read_order(order_path))
    for problem in problems:
        print(problem)
    if problems:
        print("docs/architecture.md (\"Layers\") has the order and when a seam is right")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
