"""The screen-rules checker on planted fixtures: it must refuse each rule's break and hold its
known-list to what the tree still does."""
import os
import tempfile
import unittest

import check_screens


def problems_of(files, known=()):
    with tempfile.TemporaryDirectory() as src:
        for path, text in files.items():
            full = os.path.join(src, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as handle:
                handle.write(text)
        return check_screens.check(src, list(known))


SCREEN = "features/pos/ui/screen.cpp"


class ScreenRules(unittest.TestCase):
    def test_the_theme_the_components_and_what_is_not_code_pass(self):
        self.assertEqual(problems_of({
            "core/theme/pos_theme.cpp": "app.setStyleSheet(sheet);\nfont.setPixelSize(14);\n",
            "common_widgets/clear_layout.cpp": "void clearLayout(QLayout* l) { while (auto* i = l->takeAt(0)) {} }\n",
            SCREEN: (
                "// setStyleSheet(x) and clearLayout(m_rows) are what a model replaces\n"
                'const char* why = "setStyleSheet(a) takeAt(0)";\n'
                "font.setPixelSize(styleOf(TextRole::bodySmall).pixelSize);\n"
                "font.setPixelSize(qRound(font.pixelSize() * factor));\n"
                "auto* item = m_rows->takeAt(index);\n"
                "setText(staffSentence(failure, tr(\"Could not save\")));\n"
                "setText(tr(\"Saved: %1\").arg(name) + more);\n"
                "// tr(\"Could not save: \") + ErrorLogger::errorText(failure)\n"),
            # The technical text belongs in the log.
            "features/pos/services/till.cpp": (
                "qCWarning(lcPos).noquote() << QStringLiteral(\"Could not print: \")\n"
                "    + ErrorLogger::errorText(failure);\n"),
            "features/payments/ui/pay.cpp": (
                "logPaymentLine(container, QStringLiteral(\"Pending payment check failed: \")\n"
                "    + ErrorLogger::errorText(std::current_exception()));\n"),
        }), [])

    def test_each_rule_is_refused_with_its_place_and_what_to_use_instead(self):
        cases = [
            # (fault, text, line, the start of the message)
            ("a style sheet", "x;\nm_title->setStyleSheet(\"color: red\");\n", 2, "a style sheet of its own; "),
            ("a literal pixel size", "font.setPixelSize(12);\n", 1, "a font size of its own; take a text role"),
            ("a point size chosen between literals", "f.setPointSizeF(big ? 12.5 : 10);\n", 1, "a font size"),
            ("a named constant size", "face.setPixelSize(kWordmarkPixels);\n", 1, "a font size"),
            ("a size a literal above another", "f.setPixelSize(font().pixelSize() + 2);\n", 1, "a font size"),
            ("a layout cleared", "void f()\n{\n    clearLayout(m_rows);\n}\n", 3, "a layout cleared to be built"),
            ("a layout cleared by its full name", "brelvo::clearLayout(m_rows);\n", 1, "a layout cleared"),
            ("a hand-written emptying loop", "while (QLayoutItem* item = m_rows->takeAt( 0 )) {\n}\n", 1,
             "a layout emptied by takeAt(0) to be built again; keep the rows in a KeyedListModel"),
            ("a lead in tr() joined to the failure", "say(tr(\"Could not save: \") + ErrorLogger::errorText(e));\n",
             1, "a lead joined to a failure's technical text; tell staff with staffSentence(failure, lead)"),
            ("a lead split over lines", "show(\n    QStringLiteral(\"Error: \")\n    + errorText(e));\n", 2,
             "a lead joined"),
        ]
        for fault, text, line, message in cases:
            with self.subTest(fault):
                problems = problems_of({SCREEN: text})
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith(f"src/{SCREEN}:{line}: {message}"), problems[0])

    def test_the_known_list_hides_its_count_whatever_else_the_file_gains(self):
        known = ["# a comment", "", f"src/{SCREEN}: take-at-0: 2    # the grid's items only, the cards stay"]
        two = "a;\nwhile (auto* i = m_a->takeAt(0)) {}\nb;\nwhile (auto* i = m_b->takeAt(0)) {}\n"
        self.assertEqual(problems_of({SCREEN: two}, known), [])
        self.assertEqual(problems_of({SCREEN: "// new lines above\nvoid g();\n\n" + two + "void h();\n"}, known), [])

    def test_a_place_beyond_the_known_count_names_every_place_of_its_kind(self):
        known = [f"src/{SCREEN}: style-sheet: 1"]
        problems = problems_of({SCREEN: "a->setStyleSheet(s);\nb->setStyleSheet(s);\n"}, known)
        self.assertEqual([problem.split(": ", 1)[0] for problem in problems], [f"src/{SCREEN}:1", f"src/{SCREEN}:2"])
        self.assertTrue(all(problem.endswith("(2 in the file, 1 known)") for problem in problems))
        # A count for one kind allows nothing of another.
        problems = problems_of({SCREEN: "a->setStyleSheet(s);\nclearLayout(m_rows);\n"}, known)
        self.assertEqual(len(problems), 1)
        self.assertTrue(problems[0].startswith(f"src/{SCREEN}:2: a layout cleared"))

    def test_the_list_only_shrinks(self):
        self.assertEqual(problems_of({SCREEN: "clearLayout(m_rows);\n"}, [f"src/{SCREEN}: clear-layout: 3"]), [
            f"src/{SCREEN}: clear-layout is now in 1 places, 3 known: the known-list only shrinks, "
            f"so lower its line to \"src/{SCREEN}: clear-layout: 1\""])
        # A file mended whole, or gone, takes its line out.
        self.assertEqual(problems_of({SCREEN: "void f();\n"}, ["src/features/gone.cpp: font-size: 1"]), [
            "src/features/gone.cpp: font-size is now in 0 places, 1 known: the known-list only shrinks, "
            "so take its line out"])

    def test_a_list_line_it_cannot_read_fails(self):
        cases = [
            ("a line number for a key", f"src/{SCREEN}:12: style-sheet: 1"),
            ("an unknown kind", f"src/{SCREEN}: colour: 1"),
            ("a count of nothing", f"src/{SCREEN}: style-sheet: 0"),
        ]
        for fault, line in cases:
            with self.subTest(fault):
                problems = problems_of({SCREEN: "void f();\n"}, [line])
                self.assertEqual(len(problems), 1)
                self.assertTrue(problems[0].startswith("known-list line 1: "), problems[0])
        problems = problems_of({SCREEN: "clearLayout(a);\n"}, [f"src/{SCREEN}: clear-layout: 1"] * 2)
        self.assertEqual(problems, [f"known-list line 2: src/{SCREEN}: clear-layout is listed twice"])


if __name__ == "__main__":
    unittest.main()
