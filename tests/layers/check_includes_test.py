"""The include checker on small fixture trees: it must refuse a back-arrow it was not told of."""
import os
import tempfile
import unittest

import check_includes

HERE = os.path.dirname(os.path.abspath(__file__))

# Three layers, lowest first; "low/base/" is a folder of its own inside "low/".
SMALL_ORDER = """
layer base: low/base/
layer low: low/
layer mid: mid/ feature/*/model/
layer high: high/ feature/*/ui/
"""


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as handle:
            handle.write(text)


def problems_of(files, order_text=SMALL_ORDER, seams=""):
    with tempfile.TemporaryDirectory() as src:
        write_tree(src, files)
        return check_includes.check(src, check_includes.parse_order(order_text + seams))


class SmallOrder(unittest.TestCase):
    def test_includes_down_and_across_pass(self):
        self.assertEqual(problems_of({
            "low/base/clock.h": "",
            "low/a.h": '#include "low/base/clock.h"\n',
            "low/a.cpp": '#include "a.h"\n#include "low/a.h"\n#include <QString>\n#include "generated.h"\n',
            "mid/m.h": '#include "low/a.h"\n',
            "feature/x/model/r.h": '#include "mid/m.h"\n',
            "high/h.cpp": '#include "feature/x/model/r.h"\n#include "low/base/clock.h"\n',
        }), [])

    def test_each_back_arrow_is_refused_with_its_line(self):
        cases = [
            # (fault, files, the problem expected)
            ("folder inside its parent's layer", {"low/base/clock.h": '#include "low/a.h"\n', "low/a.h": ""},
             "src/low/base/clock.h:1: includes low/a.h: low comes after base in the layer order"),
            ("pattern with a wildcard", {"mid/m.cpp": '\n#include "feature/x/ui/page.h"\n', "feature/x/ui/page.h": ""},
             "src/mid/m.cpp:2: includes feature/x/ui/page.h: high comes after mid in the layer order"),
            ("include beside the file", {"low/a.cpp": '#include "../mid/m.h"\n', "mid/m.h": ""},
             "src/low/a.cpp:1: includes mid/m.h: mid comes after low in the layer order"),
            ("file in no layer", {"other/o.h": ""}, "src/other/o.h:1: is in no layer of the order"),
        ]
        for fault, files, expected in cases:
            with self.subTest(fault):
                self.assertEqual(problems_of(files), [expected])

    def test_a_seam_allows_exactly_its_include(self):
        files = {"low/a.cpp": '#include "mid/m.h"\n#include "high/h.h"\n', "mid/m.h": "", "high/h.h": ""}
        seam = "seam: the low part reads the middle's record\n    low/a.cpp -> mid/m.h\n"
        self.assertEqual(problems_of(files, seams=seam),
                         ["src/low/a.cpp:2: includes high/h.h: high comes after low in the layer order"])

    def test_a_seam_without_its_include_must_go(self):
        seam = "seam: once needed\n    low/a.cpp -> mid/m.h\n"
        self.assertEqual(problems_of({"low/a.cpp": "", "mid/m.h": ""}, seams=seam),
                         ['seam "once needed": low/a.cpp -> mid/m.h is no longer an include against the order; '
                          "take it off the list"])

    def test_malformed_order_names_its_line(self):
        for text in ["layer nothing:\n", "seam:\n    a.h -> b.h\n", "seam: no edges\n", "layers low: low/\n"]:
            with self.subTest(text):
                with self.assertRaisesRegex(ValueError, r"include_order\.txt:1: "):
                    check_includes.parse_order(text)


class ProjectOrder(unittest.TestCase):
    """The project's own layers, on a tree that plants the arrows the order was written against."""

    def setUp(self):
        self.order = check_includes.read_order(os.path.join(HERE, "include_order.txt"))
        self.order.seams = []   # they name files of src/, not of the fixture

    def test_planted_back_arrows_are_refused(self):
        files = {
            "base/di/provider.h": "",
            "base/clock.h": "",
            "base/random_source.h": "",
            "exceptions/app_exception.h": "",
            "utils/id_gen.h": '#include "base/random_source.h"\n#include "exceptions/app_exception.h"\n',
            "utils/http_client.h": '#include "core/session.h"\n',
            "core/session.h": '#include "base/di/provider.h"\n#include "utils/id_gen.h"\n',
            "core/staff.cpp": '#include "core/session.h"\n#include "features/auth/services/staff.h"\n',
            "features/auth/model/user.h": '#include "base/clock.h"\n#include "features/auth/services/staff.h"\n',
            "features/auth/services/staff.h": '#include "features/auth/model/user.h"\n',
            "common_widgets/picker.cpp": '#include "features/pos/ui/dialog.h"\n',
            "features/pos/ui/dialog.h": '#include "common_widgets/picker.h"\n',
            "common_widgets/picker.h": "",
            "features/pos/pos_module.cpp": '#include "features/pos/ui/dialog.h"\n#include "layout/registry.h"\n',
            "layout/registry.h": '#include "features/pos/pos_module.h"\n',
            "features/pos/pos_module.h": "",
            "app/startup.cpp": '#include "features/pos/pos_module.h"\n#include "layout/registry.h"\n',
            "routing/router.cpp": '#include "layout/registry.h"\n',
        }
        with tempfile.TemporaryDirectory() as src:
            write_tree(src, files)
            problems = check_includes.check(src, self.order)
        self.assertEqual(problems, [
            "src/common_widgets/picker.cpp:1: includes features/pos/ui/dialog.h: "
            "feature-ui comes after shared-ui in the layer order",
            "src/core/staff.cpp:2: includes features/auth/services/staff.h: "
            "feature-services comes after core in the layer order",
            "src/features/auth/model/user.h:2: includes features/auth/services/staff.h: "
            "feature-services comes after feature-model in the layer order",
            "src/routing/router.cpp:1: includes layout/registry.h: layout comes after shared-ui in the layer order",
            "src/utils/http_client.h:1: includes core/session.h: core comes after utils in the layer order",
        ])


if __name__ == "__main__":
    unittest.main()
