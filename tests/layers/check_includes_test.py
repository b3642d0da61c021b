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
        for text in ["layer nothing:\n", "seam:\n    a.h -> b.h\n", "seam: no edges\n", "layers low: low/\n",
                     "feature nothing:\n", "offers:\n", "shared:\n"]:
            with self.subTest(text):
                with self.assertRaisesRegex(ValueError, r"include_order\.txt:1: "):
                    check_includes.parse_order(text)


# Features over the small layers: "records" is the part of "sale" that stands lowest, and the
# widgets of "high/widgets/" are shared code.
FEATURE_ORDER = SMALL_ORDER + """
offers: feature/*/model/ feature/*/ui/*_hooks.h
shared: low/ high/widgets/
feature records: feature/sale/model/cart.h
feature a: feature/a/
feature sale: feature/sale/
"""


class FeatureAxis(unittest.TestCase):
    def test_a_feature_uses_what_a_lower_one_offers(self):
        self.assertEqual(problems_of({
            "feature/sale/model/cart.h": "",
            "feature/a/model/rule.h": '#include "feature/sale/model/cart.h"\n',
            "feature/a/ui/pin_hooks.h": "",
            "feature/sale/ui/till.h": '#include "feature/a/model/rule.h"\n#include "feature/a/ui/pin_hooks.h"\n',
            "high/shell.h": '#include "feature/sale/ui/till.h"\n',
        }, FEATURE_ORDER), [])

    def test_each_feature_problem_is_refused(self):
        cases = [
            ("lower feature includes a higher one",
             {"feature/a/model/rule.h": '#include "feature/sale/model/receipt.h"\n', "feature/sale/model/receipt.h": ""},
             "src/feature/a/model/rule.h:1: includes feature/sale/model/receipt.h: "
             "feature sale comes after feature a in the feature order"),
            ("the part of a feature that stands lower includes the rest",
             {"feature/sale/model/cart.h": '#include "receipt.h"\n', "feature/sale/model/receipt.h": ""},
             "src/feature/sale/model/cart.h:1: includes feature/sale/model/receipt.h: "
             "feature sale comes after feature records in the feature order"),
            ("a screen of a lower feature",
             {"feature/sale/ui/till.h": '#include "feature/a/ui/page.h"\n', "feature/a/ui/page.h": ""},
             "src/feature/sale/ui/till.h:1: includes feature/a/ui/page.h: it is inside feature a, which offers others "
             "only its model/, data/, services/ and *_hooks.h"),
            ("shared code", {"high/widgets/picture.h": '#include "feature/a/model/rule.h"\n', "feature/a/model/rule.h": ""},
             "src/high/widgets/picture.h:1: includes feature/a/model/rule.h: shared code includes no feature"),
            ("file in no feature", {"feature/b/model/x.h": ""}, "src/feature/b/model/x.h:1: is in no feature of the order"),
        ]
        for fault, files, expected in cases:
            with self.subTest(fault):
                self.assertEqual(problems_of(files, FEATURE_ORDER), [expected])

    def test_an_include_against_both_orders_is_told_twice(self):
        files = {"feature/a/model/rule.h": '#include "feature/sale/ui/till.h"\n', "feature/sale/ui/till.h": ""}
        self.assertEqual(problems_of(files, FEATURE_ORDER), [
            "src/feature/a/model/rule.h:1: includes feature/sale/ui/till.h: high comes after mid in the layer order",
            "src/feature/a/model/rule.h:1: includes feature/sale/ui/till.h: "
            "feature sale comes after feature a in the feature order",
        ])


class ProjectOrder(unittest.TestCase):
    """The project's own layers, on a tree that plants the arrows the order was written against."""

    def setUp(self):
        self.order = check_includes.read_order(os.path.join(HERE, "include_order.txt"))
        self.order.seams = []   # they name files of src/, not of the fixture

    def problems_of(self, files):
        with tempfile.TemporaryDirectory() as src:
            write_tree(src, files)
            return check_includes.check(src, self.order)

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
        self.assertEqual(self.problems_of(files), [
            "src/common_widgets/picker.cpp:1: includes features/pos/ui/dialog.h: "
            "feature-ui comes after shared-ui in the layer order",
            "src/common_widgets/picker.cpp:1: includes features/pos/ui/dialog.h: shared code includes no feature",
            "src/core/staff.cpp:2: includes features/auth/services/staff.h: "
            "feature-services comes after core in the layer order",
            "src/core/staff.cpp:2: includes features/auth/services/staff.h: shared code includes no feature",
            "src/features/auth/model/user.h:2: includes features/auth/services/staff.h: "
            "feature-services comes after feature-model in the layer order",
            "src/routing/router.cpp:1: includes layout/registry.h: layout comes after shared-ui in the layer order",
            "src/utils/http_client.h:1: includes core/session.h: core comes after utils in the layer order",
        ])


    def test_planted_feature_back_includes_are_refused(self):
        files = {
            "base/clock.h": '#include "core/session.h"\n',
            "core/session.h": "",
            "common_widgets/picture.cpp": '#include "features/products/services/media.h"\n',
            "features/products/services/media.h": "",
            "features/auth/ui/pin_code_dialog.h": '#include "features/auth/ui/pin_code_hooks.h"\n',
            "features/auth/ui/pin_code_hooks.h": "",
            "features/pos/model/cart.h": "",
            "features/customers/services/loyalty.h": '#include "features/pos/model/cart.h"\n',
            "features/pos/ui/till.cpp": '#include "features/auth/ui/pin_code_hooks.h"\n'
                                        '#include "features/auth/ui/pin_code_dialog.h"\n'
                                        '#include "features/customers/services/loyalty.h"\n',
            "features/pos/services/cart_service.h": "",
            "features/settings/services/registers.cpp": '#include "features/pos/services/cart_service.h"\n',
            "features/settings/ui/register_choice.cpp": '#include "features/payments/services/terminals.h"\n',
            "features/payments/services/terminals.h": "",
            "layout/till_app_bar.cpp": '#include "features/settings/ui/register_choice.h"\n',
            "features/settings/ui/register_choice.h": "",
        }
        self.assertEqual(self.problems_of(files), [
            "src/base/clock.h:1: includes core/session.h: core comes after base in the layer order",
            "src/common_widgets/picture.cpp:1: includes features/products/services/media.h: shared code includes no feature",
            "src/features/pos/ui/till.cpp:2: includes features/auth/ui/pin_code_dialog.h: it is inside feature auth, "
            "which offers others only its model/, data/, services/ and *_hooks.h",
            "src/features/settings/services/registers.cpp:1: includes features/pos/services/cart_service.h: "
            "feature pos comes after feature settings in the feature order",
        ])


if __name__ == "__main__":
    unittest.main()
