/*
 * Runs the two keyed holders against a real QHBoxLayout and checks which widgets survive a second
 * set(). KeyedWidgets is matched on the key alone, while KeyedLooks also compares the whole look,
 * so the tests hold on to the pointers from the first call and compare them with the second. Both
 * factories store the key in objectName, which is how shownKeys() reads the order back from the
 * layout.
 */
#include "common_widgets/keyed_widgets.h"

#include <QHBoxLayout>
#include <QLabel>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

QStringList shownKeys(const QLayout& layout)
{
    QStringList keys;
    // An item that holds no widget, such as a stretch, returns null from widget() and is left out
    // of the keys.
    for (int i = 0; i < layout.count(); ++i)
        if (QWidget* widget = layout.itemAt(i)->widget())
            keys.append(widget->objectName());
    return keys;
}

TEST(KeyedWidgets, AKeyThatStaysKeepsItsWidgetInTheNewOrderAndOneThatGoesLeavesAtOnce)
{
    QWidget box;
    auto* row = new QHBoxLayout(&box);
    KeyedWidgets<QLabel> chips(row);
    int made = 0;
    const auto make = [&](const QString& key) {
        ++made;
        auto* chip = new QLabel(key);
        chip->setObjectName(key);
        return chip;
    };
    const QList<QLabel*> first = chips.set({"a", "b", "c"}, make);
    EXPECT_EQ(made, 3);

    // c and a are reused and only d is built, so made goes from 3 to 4.
    const QList<QLabel*> second = chips.set({"c", "a", "d", "a"}, make);   // "a" twice counts once
    EXPECT_EQ(made, 4);
    ASSERT_EQ(second.size(), 3);
    EXPECT_EQ(second[0], first[2]);
    EXPECT_EQ(second[1], first[0]);
    EXPECT_EQ(shownKeys(*row), (QStringList{"c", "a", "d"}));
    EXPECT_EQ(chips.widgets(), second);
    EXPECT_EQ(box.findChild<QLabel*>("b"), nullptr);   // off the box before it is deleted
    EXPECT_EQ(chips.widget("b"), nullptr);

    chips.set({}, make);
    EXPECT_TRUE(chips.isEmpty());
    EXPECT_EQ(row->count(), 0);
}

struct ChipLook {
    QString key;
    QString text;
    // Compares key and text, so the same key with another text counts as a changed look.
    bool operator==(const ChipLook&) const = default;
};

TEST(KeyedLooks, AnUnchangedLookKeepsItsWidgetAndAChangedOneIsBuiltAgainInItsPlace)
{
    QWidget box;
    auto* row = new QHBoxLayout(&box);
    row->addStretch(1);   // the layout's own items stay after the keyed ones' run
    KeyedLooks<QLabel, ChipLook> chips(row);
    const auto make = [](const ChipLook& look) {
        auto* chip = new QLabel(look.text);
        chip->setObjectName(look.key);
        return chip;
    };
    const QList<QLabel*> first = chips.set({{"a", "Ana"}, {"b", "Ben"}, {"c", "Cy"}}, &ChipLook::key, make);

    // Only b differs, "Ben" to "Bea", so a and c must come back as the same pointers while d is
    // added after them.
    const QList<QLabel*> second = chips.set({{"a", "Ana"}, {"b", "Bea"}, {"c", "Cy"}, {"d", "Di"}}, &ChipLook::key, make);
    ASSERT_EQ(second.size(), 4);
    EXPECT_EQ(second[0], first[0]);
    EXPECT_NE(second[1], first[1]) << "a new look is a new widget";
    EXPECT_EQ(second[1]->text(), "Bea");
    EXPECT_EQ(second[2], first[2]);
    EXPECT_EQ(shownKeys(*row), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(chips.widgets(), second);
}

}  // namespace
}  // namespace brelvo
