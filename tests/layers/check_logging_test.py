"""The logging checker on planted fixtures: it must refuse lines that bypass a category."""
import os
import tempfile
import unittest

import check_logging


def problems_of(files):
    with tempfile.TemporaryDirectory() as src:
        for path, text in files.items():
            full = os.path.join(src, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as handle:
                handle.write(text)
        return check_logging.check(src)


class Logging(unittest.TestCase):
    def test_lines_through_a_category_pass(self):
        self.assertEqual(problems_of({
            "features/pos/services/till.cpp": (
                "qCDebug(lcPos).noquote() << text;\n"
                "qCWarning(lcPos) << \"qDebug() is bare\";\n"
                "// qWarning() would bypass the category\n"
                "QtMsgType type = QtDebugMsg;\n"),
        }), [])

    def test_each_bare_line_is_refused_with_its_place(self):
        problems = problems_of({
            "features/food_safety/data/repo.cpp": (
                "void f()\n"
                "{\n"
                "    qDebug().noquote() << \"[DeviceRepo] querying\";\n"
                "    qWarning() << failure;\n"
                "    std::cerr << text;\n"
                "    fprintf(stderr, \"%s\", text);\n"
                "}\n"),
        })
        self.assertEqual([problem.split(": ", 1)[0] for problem in problems],
                         ["src/features/food_safety/data/repo.cpp:3", "src/features/food_safety/data/repo.cpp:4",
                          "src/features/food_safety/data/repo.cpp:5", "src/features/food_safety/data/repo.cpp:6"])


if __name__ == "__main__":
    unittest.main()
