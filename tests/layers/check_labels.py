#!/usr/bin/env python3
"""Fails unless every test of the build carries exactly one of the labels unit, peer, widget and
e2e, only the end-to-end program's tests are e2e, and each GoogleTest test is told its label
(BRELVO_TEST_LABEL, which the harness reads to hide the peers and refuse widgets)."""

import json
import subprocess
import sys

LABELS = ("unit", "peer", "widget", "e2e")


def properties(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def problems(listing):
    found = []
    seen = set()
    for test in listing["tests"]:
        name = test["name"]
        if name in seen:
            found.append("%s: listed twice" % name)
        seen.add(name)
        props = properties(test)
        labels = props.get("LABELS", [])
        known = [label for label in labels if label in LABELS]
        if len(known) != 1 or len(labels) != 1:
            found.append("%s: labels %s, needs exactly one of %s" % (name, labels or "none", ", ".join(LABELS)))
            continue
        label = known[0]
        command = " ".join(test.get("command", []))
        if (label == "e2e") != ("/e2e_tests" in command):
            found.append("%s: e2e is the label of tests/e2e/ alone" % name)
        if "--gtest_filter=" in command and "BRELVO_TEST_LABEL=" + label not in props.get("ENVIRONMENT", []):
            found.append("%s: runs without BRELVO_TEST_LABEL=%s" % (name, label))
    return found


def main():
    ctest, build = sys.argv[1:3]
    shown = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"], check=True,
                           capture_output=True, text=True)
    listing = json.loads(shown.stdout)
    found = problems(listing)
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
