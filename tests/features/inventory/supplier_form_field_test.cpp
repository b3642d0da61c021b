/*
 * Checks that a form dropdown whose options come from the suppliers is drawn by the inventory
 * module's own picker. The fixture overrides the supplier list and adds the module's overrides;
 * the test then shows the field through the host, picks a name and reads the answer from the
 * host's values.
 */
#include "../food_safety/field_editor_host.h"

#include "features/inventory/inventory_module.h"
#include "features/inventory/services/suppliers/supplier_providers.h"
#include "features/inventory/ui/receiving/receiving_link.h"
#include "features/inventory/ui/widgets/stock_inputs.h"

#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// A food-safety form's supplier field, with the inventory module's bindings.
class SupplierFormField : public test::FieldEditorFixture {
protected:
    SupplierFormField() : FieldEditorFixture(bindings()) {}

    static std::vector<Override> bindings()
    {
        std::vector<Override> list{suppliersListFutureProvider.overrideWithValue(
            QList<Supplier>{Supplier{.id = "s1", .name = "Fresh Co"},
                            Supplier{.id = "s2", .name = "Old Farm", .archived = true},
                            Supplier{.id = "s3", .name = "Bay Meats"}})};
        inventoryModule.addOverrides(list);
        return list;
    }
};

TEST_F(SupplierFormField, PicksOneOfTheSitesSuppliersAndShowsTheMissingMark)
{
    FormElement field = element("supplier", "Supplier", FieldType::dropdown);
    field.optionsSourceId = "suppliers";
    FieldEditor* editor = host.show(field, &window);
    auto* pick = editor->findChild<SupplierPickField*>();
    ASSERT_TRUE(pick);
    QComboBox* box = pick->field()->box();
    // The options fill in later, and the absence check on Old Farm would prove nothing on a box
    // that is still empty.
    ASSERT_TRUE(test::waitUntil([&] { return box->findText("Bay Meats") >= 0; }));
    EXPECT_LT(box->findText("Old Farm"), 0) << "archived suppliers are not offered";
    box->setCurrentIndex(box->findText("Fresh Co"));
    // Qt emits activated for a user's choice, not for setCurrentIndex, so the test sends it by
    // hand.
    emit box->activated(box->currentIndex());
    EXPECT_EQ(host.values.value("supplier"), "Fresh Co");

    editor->setMissing(true);
    // Looked up afresh in case setMissing replaces the widget.
    auto* marked = editor->findChild<SupplierPickField*>();
    ASSERT_TRUE(marked);
    bool shown = false;
    for (QLabel* label : marked->findChildren<QLabel*>())
        shown = shown || (label->text() == "Required" && label->isVisibleTo(marked));
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace brelvo
