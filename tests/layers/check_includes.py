"""Checks the #include lines of src/ against the layer order and the feature order.

    python3 check_includes.py [--order FILE] SRC_DIR

The order (include_order.txt beside this script unless given) lists the layers lowest first, the
features lowest first, what a feature offers the features above it, the shared folders that
include no feature, and the seams: the few includes against the order that stay, each with its
reason. A file may include files of its own layer and of every layer before it; a file of a
feature may include files of its own feature and what a lower feature offers. Prints each problem
as "path:line: ..." and exits 1 when there is one: an include against either order that is no
seam, a file in no layer or (under features/) in no feature, or a seam that no longer matches an
include (so a removed seam cannot come back unnoticed).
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


def longest_match(patterns, path):
    """The index given with the longest of the (pattern, compiled, index) that matches, or None."""
    best = None
    for pattern, compiled, index in patterns:
        if compiled.fullmatch(path) and (best is None or len(pattern) > len(best[0])):
            best = (pattern, index)
    return best[1] if best else None


@dataclass
class Order:
    layers: list = field(default_factory=list)     # names, lowest first
    patterns: list = field(default_factory=list)   # (pattern, compiled, layer index)
    features: list = field(default_factory=list)   # names, lowest first
    feature_patterns: list = field(default_factory=list)   # (pattern, compiled, feature index)
    offers: list = field(default_factory=list)     # (pattern, compiled, 0)
    shared: list = field(default_factory=list)     # (pattern, compiled, 0)
    seams: list = field(default_factory=list)

    def layer_of(self, path):
        """The index of the layer whose longest pattern matches the path, or None."""
        return longest_match(self.patterns, path)

    def feature_of(self, path):
        """The index of the feature whose longest pattern matches the path, or None."""
        return longest_match(self.feature_patterns, path)

    def is_offered(self, path):
        return longest_match(self.offers, path) is not None

    def is_shared(self, path):
        return longest_match(self.shared, path) is not None

    def must_have_feature(self, path):
        """Whether the path lies in a folder that the feature patterns share out, such as features/."""
        return any(path.split("/", 1)[0] == pattern.split("/", 1)[0] for pattern, _, _ in self.feature_patterns)


def compile_pattern(pattern):
    # "*" stays inside one name; a trailing "/" takes the folder's whole subtree.
    body = "[^/]*".join(re.escape(part) for part in pattern.split("*"))
    return re.compile(body + ".+" if pattern.endswith("/") else body)


def named_entry(line, keyword, where):
    """(name, patterns) of a "KEYWORD NAME: PATTERN ..." line."""
    head, _, patterns = line[len(keyword) + 1:].partition(":")
    if not head.strip() or not patterns.split():
        raise ValueError("%s: a %s needs a name and at least one pattern" % (where, keyword))
    return head.strip(), patterns.split()


def parse_order(text, name="include_order.txt"):
    """Reads the order file: "layer NAME: PATTERN ...", "feature NAME: PATTERN ...",
    "offers: PATTERN ...", "shared: PATTERN ...", "seam: REASON" and its indented "FROM -> TO"
    lines. Raises ValueError naming the line of a malformed entry."""
    order = Order()
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].rstrip()
        if not line.strip():
            continue
        where = "%s:%d" % (name, number)
        if line.startswith("layer "):
            head, patterns = named_entry(line, "layer", where)
            order.layers.append(head)
            for pattern in patterns:
                order.patterns.append((pattern, compile_pattern(pattern), len(order.layers) - 1))
        elif line.startswith("feature "):
            head, patterns = named_entry(line, "feature", where)
            order.features.append(head)
            for pattern in patterns:
                order.feature_patterns.append((pattern, compile_pattern(pattern), len(order.features) - 1))
        elif line.startswith(("offers:", "shared:")):
            keyword, _, patterns = line.partition(":")
            if not patterns.split():
                raise ValueError("%s: '%s:' needs at least one pattern" % (where, keyword))
            getattr(order, keyword).extend((pattern, compile_pattern(pattern), 0) for pattern in patterns.split())
        elif line.startswith("seam:"):
            reason = line[len("seam:"):].strip()
            if not reason:
                raise ValueError(where + ": a seam needs its reason")
            order.seams.append(Seam(reason, number))
        elif raw[:1].isspace() and "->" in line and order.seams:
            source, _, target = line.partition("->")
            order.seams[-1].edges.append((source.strip(), target.strip()))
        else:
            raise ValueError(where + ": expected 'layer NAME: PATTERNS', 'feature NAME: PATTERNS', 'offers: PATTERNS', "
                             "'shared: PATTERNS', 'seam: REASON' or '    FROM -> TO'")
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


def feature_problem(order, path, target):
    """Why the include goes against the feature order, or None."""
    target_feature = order.feature_of(target)
    if target_feature is None:
        return None
    if order.is_shared(path):
        return "shared code includes no feature"
    feature = order.feature_of(path)
    if feature is None or feature == target_feature:
        return None
    if target_feature > feature:
        return "feature %s comes after feature %s in the feature order" % (
            order.features[target_feature], order.features[feature])
    if not order.is_offered(target):
        return "it is inside feature %s, which offers others only its model/, data/, services/ and *_hooks.h" % (
            order.features[target_feature])
    return None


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
        if order.must_have_feature(path) and order.feature_of(path) is None:
            problems.append("src/%s:1: is in no feature of the order" % path)
            continue
        for number, target in includes_of(src, path):
            target_layer = order.layer_of(target)
            reasons = []
            if target_layer is not None and target_layer > layer:
                reasons.append("%s comes after %s in the layer order" % (order.layers[target_layer], order.layers[layer]))
            reason = feature_problem(order, path, target)
            if reason:
                reasons.append(reason)
            if not reasons:
                continue
            if (path, target) in allowed:
                used.add((path, target))
                continue
            for reason in reasons:
                problems.append("src/%s:%d: includes %s: %s" % (path, number, target, reason))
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
        print("docs/architecture.md (\"Layers\" and \"Feature order\") has the orders and when a seam is right")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
