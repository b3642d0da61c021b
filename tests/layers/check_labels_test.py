"""The label check on listings of its own: each way a test can be mislabelled is found."""

import unittest

import check_labels


def test(name, labels, program="pos_tests", told=None):
    properties = []
    if labels is not None:
        properties.append({"name": "LABELS", "value": labels})
    if told is not None:
        properties.append({"name": "ENVIRONMENT", "value": ["BRELVO_TEST_LABEL=" + told]})
    return {"name": name, "command": ["/build/" + program, "--gtest_filter=" + name], "properties": properties}


class CheckLabels(unittest.TestCase):
    def problems(self, *tests):
        return check_labels.problems({"tests": list(tests)})

    def test_one_label_told_to_the_test_passes(self):
        self.assertEqual(self.problems(test("A.b", ["unit"], told="unit"),
                                       test("E.f", ["e2e"], "e2e_tests", told="e2e")), [])

    def test_each_mislabelling_is_found(self):
        cases = [
            (test("A.b", None), "labels none"),
            (test("A.b", ["unit", "peer"], told="unit"), "needs exactly one"),
            (test("A.b", ["ui"], told="ui"), "needs exactly one"),
            (test("A.b", ["peer"], "e2e_tests", told="peer"), "e2e is the label of tests/e2e/ alone"),
            (test("A.b", ["e2e"], told="e2e"), "e2e is the label of tests/e2e/ alone"),
            (test("A.b", ["widget"]), "runs without BRELVO_TEST_LABEL=widget"),
            (test("A.b", ["widget"], told="unit"), "runs without BRELVO_TEST_LABEL=widget"),
        ]
        for listed, expected in cases:
            with self.subTest(expected=expected):
                found = self.problems(listed)
                self.assertEqual(len(found), 1, found)
                self.assertIn(expected, found[0])

    def test_a_test_listed_twice_is_found(self):
        twice = test("A.b", ["unit"], told="unit")
        self.assertEqual(self.problems(twice, twice), ["A.b: listed twice"])


if __name__ == "__main__":
    unittest.main()
