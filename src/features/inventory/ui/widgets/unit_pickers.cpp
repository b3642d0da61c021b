/*
 * Builds the two unit combo boxes, each storing its unit as an int in the item data and turning it
 * back into the enum when the user picks. They are created without a parent, so the caller has to
 * give them one or place them in a layout.
 */
#include "features/inventory/ui/widgets/unit_pickers.h"

#include <QComboBox>

#include <algorithm>

namespace brelvo {

QComboBox* countedInPicker(const QString& name, BaseUnit current, std::function<void(BaseUnit)> chosen)
{
    auto* picker = new QComboBox;
    picker->setObjectName(name);
    for (BaseUnit unit : {BaseUnit::each, BaseUnit::g, BaseUnit::ml})
        picker->addItem(label(unit), int(unit));
    picker->setCurrentIndex(picker->findData(int(current)));
    // activated fires only for a choice made by the user, so setting the index above, or later
    // from code, does not call chosen.
    QObject::connect(picker, &QComboBox::activated, picker,
                     [picker, chosen = std::move(chosen)] { chosen(BaseUnit(picker->currentData().toInt())); });
    return picker;
}

QComboBox* shownAsPicker(const QString& name, BaseUnit base, std::optional<DisplayUnit> current,
                         std::function<void(std::optional<DisplayUnit>)> chosen)
{
    auto* picker = new QComboBox;
    picker->setObjectName(name);
    // The data must be an int like the others, so -1 stands for no display unit and becomes
    // nullopt in the handler.
    picker->addItem(QStringLiteral("Base unit"), -1);
    for (DisplayUnit unit : {DisplayUnit::each, DisplayUnit::g, DisplayUnit::kg, DisplayUnit::ml, DisplayUnit::l})
        if (DisplayUnits::base(unit) == base)
            picker->addItem(label(unit), int(unit));
    // A current unit that is not offered for this base is not found (-1) and falls back to the
    // first entry, "Base unit", without calling chosen.
    picker->setCurrentIndex(current ? std::max(0, picker->findData(int(*current))) : 0);
    QObject::connect(picker, &QComboBox::activated, picker, [picker, chosen = std::move(chosen)] {
        const int unit = picker->currentData().toInt();
        chosen(unit < 0 ? std::nullopt : std::optional(DisplayUnit(unit)));
    });
    return picker;
}

}  // namespace brelvo
