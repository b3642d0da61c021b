import unittest

import failure_digest

CONSOLE = """\
    Start 1038: Wizard.Pictures
 173/4873 Test #1104: QuickChecks.Back ........***Failed    0.79 sec
Note: Google Test filter = QuickChecks.Back
[ RUN      ] QuickChecks.Back
/src/quick_checks_test.cpp:469: Failure
Expected equality of these values:
  stored.size()
    Which is: 0
[  FAILED  ] QuickChecks.Back (700 ms)
    Start 1104: QuickChecks.Back
2/3 Test #1038: Wizard.Pictures ...............   Passed    1.20 sec
    Test #1104: QuickChecks.Back ........***Failed    0.80 sec
/src/quick_checks_test.cpp:470: Failure
3/3 Test   #12: Sync.Drain ....................***Timeout 300.01 sec
[ RUN      ] Sync.Drain
This plugin does not support propagateSizeHints()
waiting for the table

67% tests passed, 2 tests failed out of 3
"""


class FailureDigest(unittest.TestCase):
    def test_each_failed_test_once_with_its_first_failure_or_its_last_words(self):
        seen = {}
        for name, lines in failure_digest.failed_sections(CONSOLE):
            seen.setdefault(name, lines)
        self.assertEqual(list(seen), ["QuickChecks.Back", "Sync.Drain"])
        self.assertEqual(failure_digest.reasons(seen["QuickChecks.Back"], 6)[:3],
                         ["/src/quick_checks_test.cpp:469: Failure", "Expected equality of these values:",
                          "stored.size()"])
        self.assertEqual(failure_digest.reasons(seen["Sync.Drain"], 6),
                         ["ctest: Timeout", "[ RUN      ] Sync.Drain", "waiting for the table"])


if __name__ == "__main__":
    unittest.main()
