"""The detached-work checker on planted fixtures: it must refuse unowned work and home-made guards."""
import os
import tempfile
import unittest

import check_detached_work


def problems_of(files):
    with tempfile.TemporaryDirectory() as src:
        for path, text in files.items():
            full = os.path.join(src, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as handle:
                handle.write(text)
        return check_detached_work.check(src)


class DetachedWork(unittest.TestCase):
    def test_owned_work_and_the_allowed_places_pass(self):
        self.assertEqual(problems_of({
            "base/async/start_detached.h": "void startDetached(Task&& task);\n",
            "app/startup.cpp": '#include "base/async/start_detached.h"\nvoid go() { startDetached(run()); }\n',
            "features/pos/ui/screen.cpp": (
                "void Screen::pay() { m_tasks.start(payFlow()); }\n"
                "// startDetached would drop this; QPointer<Screen> self = this; is what the token replaces\n"
                'const char* why = "startDetached(x) and QPointer<Screen> self(this)";\n'
                "QPointer<SnackBar> bar = SnackBar::showOn(this, text);\n"
                "QPointer<QWidget> shown(screen);\n"),
            # A process of its own, which the installer is.
            "features/app_update/services/service.cpp": "QProcess::startDetached(path, {\"/UPDATE\"});\n",
            # Shared flags that say what happened, not whether something is still there.
            "core/sync/coordinator.cpp": ("auto timedOut = std::make_shared<bool>(false);\n"
                                          "std::shared_ptr<bool> lastFailed;\n"),
        }), [])

    def test_each_kind_of_unowned_work_is_refused_with_its_line(self):
        cases = [
            # (fault, file, text, the problem expected)
            ("a call outside the allowed places", "features/pos/ui/screen.cpp",
             "void f()\n{\n    startDetached(pay());\n}\n",
             "src/features/pos/ui/screen.cpp:3: startDetached outside base/async/ and app/; "
             "start the work in its owner's TaskScope"),
            ("the include alone", "core/sync/wake.cpp", '#include "base/async/start_detached.h"\n',
             "src/core/sync/wake.cpp:1: includes base/async/start_detached.h; start the work in its owner's TaskScope"),
            ("a folder beside base/async", "base/di/container.cpp", "\nstartDetached(x);\n",
             "src/base/di/container.cpp:2: startDetached outside base/async/ and app/; "
             "start the work in its owner's TaskScope"),
            ("a QPointer to itself", "features/auth/ui/dialog.cpp", "    QPointer<Dialog> self = this;\n",
             "src/features/auth/ui/dialog.cpp:1: a QPointer to the object itself; check its TaskScope's token instead"),
            ("a QPointer to itself, constructed", "common_widgets/w.cpp", "x;\nQPointer<QWidget> self(this);\n",
             "src/common_widgets/w.cpp:2: a QPointer to the object itself; check its TaskScope's token instead"),
            ("a QPointer to itself in a capture", "layout/nav.cpp", "[self = QPointer<Nav>(this)] {}\n",
             "src/layout/nav.cpp:1: a QPointer to the object itself; check its TaskScope's token instead"),
            ("a QPointer to itself in start-up", "app/root.cpp", "QPointer<Root> guard{this};\n",
             "src/app/root.cpp:1: a QPointer to the object itself; check its TaskScope's token instead"),
            ("a shared flag made true", "features/pos/data/repo.h",
             "std::shared_ptr<bool> m_flag = std::make_shared<bool>(true);\n",
             "src/features/pos/data/repo.h:1: a shared bool that tells whether something is still there; "
             "use a TaskScope's or a CancellationSource's token"),
            ("a shared flag named for a lifetime", "features/settings/data/staff.cpp",
             "auto listening = std::make_shared<bool>(false);\n",
             "src/features/settings/data/staff.cpp:1: a shared bool that tells whether something is still there; "
             "use a TaskScope's or a CancellationSource's token"),
            ("a lifetime flag as a parameter", "features/settings/data/staff.cpp",
             "QCoro::Task<void> refresh(std::shared_ptr<bool> alive);\n",
             "src/features/settings/data/staff.cpp:1: a shared bool that tells whether something is still there; "
             "use a TaskScope's or a CancellationSource's token"),
        ]
        for fault, path, text, expected in cases:
            with self.subTest(fault):
                self.assertEqual(problems_of({path: text}), [expected])

    def test_the_tree_is_checked_whole_and_in_order(self):
        problems = problems_of({
            "b/two.cpp": "startDetached(x);\n",
            "a/one.cpp": "startDetached(y);\n",
            "a/notes.txt": "startDetached(z);\n",
        })
        self.assertEqual([problem.split(":")[0] for problem in problems], ["src/a/one.cpp", "src/b/two.cpp"])


if __name__ == "__main__":
    unittest.main()
