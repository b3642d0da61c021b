/*
 * Tests the display of a product's options: which buttons it draws, what it lets them do, and
 * which option lists it reports after editing. Recording factories replace the real button and
 * dialog through the container, so a test acts by calling the callbacks that the display handed
 * over. In the editing tests a button's onEdit opens a dialog, the dialog's callbacks move, save
 * or delete, and the list is reported once the dialog has closed with acceptance. Clashing sort
 * orders are the exception, reported as the dialog opens.
 */
#include "features/products/ui/options/product_options_display.h"
#include "features/products/ui/options/product_options_hooks.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <memory>

namespace brelvo {
namespace {

// Stand-ins for the till screens' option button and option dialog: they record what the
// display gives them, and the test plays the user's part.
class RecordingButtons : public ModButtonFactory {
public:
    QWidget* create(ModButtonArgs args, QWidget* parent) override
    {
        auto* button = new QPushButton(args.option.name, parent);
        button->setObjectName(QStringLiteral("mod-") + args.option.id);
        // The arguments are moved away last, because the button's text and object name are read
        // from them first.
        made.push_back(std::move(args));
        return button;
    }
    // Searches from the newest entry, since a button made again for the same id leaves its older
    // arguments in the list. An unknown id throws, which fails the test with a clear message. The
    // reference points into the vector, so copy it if more buttons may be made while it is in use.
    const ModButtonArgs& of(const QString& id) const
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (it->option.id == id)
                return *it;
        throw std::runtime_error("no button for " + id.toStdString());
    }
    std::vector<ModButtonArgs> made;
};

class ScriptedDialog : public EditOptionDialog {
public:
    ScriptedDialog(EditOptionDialogArgs args, QWidget* parent) : EditOptionDialog(parent), args(std::move(args)) {}
    // Takes the place of redrawing: the new arguments replace the old ones, so a test reads the
    // list after a move from the same dialog. The counter shows whether a move had any effect.
    void rebuild(const EditOptionDialogArgs& next) override
    {
        args = next;
        ++rebuilds;
    }
    EditOptionDialogArgs args;
    int rebuilds = 0;
};

class ScriptedDialogs : public EditOptionDialogFactory {
public:
    EditOptionDialog* create(const EditOptionDialogArgs& args, QWidget* parent) override
    {
        last = new ScriptedDialog(args, parent);
        ++opened;
        return last;
    }
    // Becomes null when the dialog is destroyed, so a test never holds on to a dead dialog through
    // this field.
    QPointer<ScriptedDialog> last;
    int opened = 0;
};

// The name is derived from the id, so "a" becomes "Option a". An option with choices of its own
// serves as a group.
ProductOption option(const char* id, int sortOrder, QList<ProductOption> choices = {})
{
    ProductOption o;
    o.id = QString::fromLatin1(id);
    o.name = QStringLiteral("Option ") + o.id;
    o.sortOrder = sortOrder;
    o.options = std::move(choices);
    return o;
}

QList<int> sortOrders(const QList<ProductOption>& options)
{
    QList<int> orders;
    for (const ProductOption& o : options)
        orders.push_back(o.sortOrder);
    return orders;
}

QStringList ids(const QList<ProductOption>& options)
{
    QStringList result;
    for (const ProductOption& o : options)
        result.push_back(o.id);
    return result;
}

class OptionsDisplay : public ::testing::Test {
protected:
    // Both factories are members of the fixture and are lent to the container with deleters that
    // do nothing. They are declared before the container and the display, so they are destroyed
    // after both.
    OptionsDisplay()
        : container({modButtonFactoryProvider.overrideWith([this](Ref&) {
                         return std::shared_ptr<ModButtonFactory>(&buttons, [](ModButtonFactory*) {});
                     }),
                     editOptionDialogFactoryProvider.overrideWith([this](Ref&) {
                         return std::shared_ptr<EditOptionDialogFactory>(&dialogs, [](EditOptionDialogFactory*) {});
                     })})
    {
    }

    // The product editor's options section: it passes every reported list back.
    void showEditor(QList<ProductOption> options)
    {
        ProductOptionsDisplayFields fields;
        fields.product.id = QStringLiteral("prod-1");
        fields.product.options = std::move(options);
        fields.editable = true;
        fields.allowDelete = true;
        fields.amountFieldWidth = 200;
        // Reports collect over the whole test. A second showEditor does not clear them, so later
        // counts include the earlier reports.
        fields.onOptionsChanged = [this](const QList<ProductOption>& next) { reports.push_back(next); };
        display = std::make_unique<ProductOptionsDisplay>(container, fields);
        display->show();
    }
    // Relies on onEdit creating the dialog before it returns; the newest dialog is then the one
    // for this id.
    ScriptedDialog* openFor(const QString& id)
    {
        buttons.of(id).onEdit();
        return dialogs.last;
    }
    // Ends the dialog as the user would, then processes events so that work waiting for the
    // dialog's end, such as reporting a list, is done before the test looks.
    void close(ScriptedDialog* dialog, bool accepted)
    {
        accepted ? dialog->accept() : dialog->reject();
        QApplication::processEvents();
    }

    RecordingButtons buttons;
    ScriptedDialogs dialogs;
    ProviderContainer container;
    std::unique_ptr<ProductOptionsDisplay> display;
    std::vector<QList<ProductOption>> reports;
};

TEST_F(OptionsDisplay, DrawsBySortOrderAndOpeningADistinctListReportsNothing)
{
    // The list is given as c, a, b with orders 2, 0, 1, so drawing in list order would fail here.
    showEditor({option("c", 2), option("a", 0), option("b", 1)});
    QStringList drawn;
    for (const ModButtonArgs& args : buttons.made)
        drawn.push_back(args.option.id);
    EXPECT_EQ(drawn, (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(buttons.of("a").showEdit);
    EXPECT_EQ(buttons.of("a").amountFieldWidth, 200);
    ASSERT_NE(display->findChild<QPushButton*>("add-option"), nullptr);

    ScriptedDialog* dialog = openFor("b");
    ASSERT_NE(dialog, nullptr);
    // The orders 2, 0, 1 are all different, so nothing needs renumbering and opening stays silent.
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(dialog->args.productId, "prod-1");
    EXPECT_TRUE(dialog->isModal());
    close(dialog, false);
}

TEST_F(OptionsDisplay, ClashingSortOrdersAreRenumberedAsShownBeforeTheDialogOpens)
{
    // Both a and b have 0, and the tie is settled by list order, so the screen shows a, b, c. They
    // become 0, 1 and 2 in that order, while the list keeps its sequence c, a, b; read along the
    // list the orders are 2, 0, 1.
    showEditor({option("c", 5), option("a", 0), option("b", 0)});
    ScriptedDialog* dialog = openFor("a");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(ids(reports[0]), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(sortOrders(reports[0]), (QList<int>{2, 0, 1})) << "renumbering moves nothing on screen";
    EXPECT_EQ(sortOrders(dialog->args.options), (QList<int>{2, 0, 1}));
    close(dialog, false);
}

TEST_F(OptionsDisplay, MoveThenSaveReportsBothNewSortOrders)
{
    showEditor({option("a", 0), option("b", 1), option("c", 2)});
    ScriptedDialog* dialog = openFor("a");
    // Swaps a with its neighbour b inside the dialog's working list, giving b, a, c. The dialog is
    // handed that list at once, but the caller hears nothing yet.
    dialog->args.onMoveDown();
    EXPECT_EQ(dialog->rebuilds, 1);
    EXPECT_EQ(ids(dialog->args.options), (QStringList{"b", "a", "c"}));
    EXPECT_TRUE(reports.empty()) << "a move alone is not reported";

    // The saved option still carries order 0 from before the move. Taking that value over would
    // make it clash with b, so the display has to keep the moved order, 1.
    ProductOption edited = option("a", 0);
    edited.name = QStringLiteral("Oat milk");
    dialog->args.onSave(edited);
    close(dialog, true);
    // The move and the save arrive together in a single report.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(ids(reports[0]), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(sortOrders(reports[0]), (QList<int>{0, 1, 2}));
    EXPECT_EQ(reports[0][1].name, "Oat milk") << "the save keeps the moved sort order";
}

TEST_F(OptionsDisplay, MoveThenCancelReportsNothing)
{
    showEditor({option("a", 0), option("b", 1), option("c", 2)});
    ScriptedDialog* dialog = openFor("c");
    dialog->args.onMoveUp();
    EXPECT_EQ(ids(dialog->args.options), (QStringList{"a", "c", "b"}));
    // Rejecting the dialog drops the working list along with the move made in it.
    close(dialog, false);
    EXPECT_TRUE(reports.empty());
}

TEST_F(OptionsDisplay, MovesPastEitherEndChangeNothing)
{
    showEditor({option("a", 0), option("b", 1)});
    ScriptedDialog* first = openFor("a");
    // The first option has nothing above it, so the call must do nothing, not even rebuild the
    // dialog. The same holds below for the last option moving down.
    first->args.onMoveUp();
    EXPECT_EQ(first->rebuilds, 0);
    close(first, false);
    ScriptedDialog* last = openFor("b");
    last->args.onMoveDown();
    EXPECT_EQ(last->rebuilds, 0);
    EXPECT_EQ(ids(last->args.options), (QStringList{"a", "b"}));
    close(last, false);
    EXPECT_TRUE(reports.empty());
}

TEST_F(OptionsDisplay, AddAppendsAfterTheLastAndDeleteRenumbersTheRest)
{
    showEditor({option("a", 0), option("b", 1)});
    QTest::mouseClick(display->findChild<QPushButton*>("add-option"), Qt::LeftButton);
    ScriptedDialog* adding = dialogs.last;
    ASSERT_NE(adding, nullptr);
    EXPECT_FALSE(adding->args.option.has_value());
    EXPECT_FALSE(adding->args.onDelete) << "a new option has no delete or move";
    // The new option arrives with order 0, the same as a. It is placed after b and numbered 2.
    adding->args.onSave(option("n", 0));
    close(adding, true);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(ids(reports[0]), (QStringList{"a", "b", "n"}));
    EXPECT_EQ(sortOrders(reports[0]), (QList<int>{0, 1, 2}));

    // Deleting a leaves c with 2 and b with 1. By those orders b shows first and gets 0, and c
    // gets 1. The list itself stays c, b, so its orders read 1, 0. This is the second report of
    // the test, counted after the one for adding.
    showEditor({option("c", 2), option("a", 0), option("b", 1)});
    ScriptedDialog* deleting = openFor("a");
    deleting->args.onDelete("a");
    close(deleting, true);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(ids(reports[1]), (QStringList{"c", "b"}));
    EXPECT_EQ(sortOrders(reports[1]), (QList<int>{1, 0})) << "b still shows before c";
}

TEST_F(OptionsDisplay, NewFieldsKeepTheButtonsWhoseLookStaysAndTheirTapsReachTheNewCaller)
{
    std::vector<std::pair<QString, QString>> heard;  // which caller, which option
    // Makes a callback that writes its caller's name beside each change, so the test can tell
    // which set of fields received a tap.
    const auto listener = [&heard](const char* caller) {
        return [&heard, caller](const ModButtonValChange& change) {
            heard.emplace_back(QString::fromLatin1(caller), change.previousValue);
        };
    };
    ProductOptionsDisplayFields fields;
    fields.product.options = {option("a", 0), option("b", 1, {option("b1", 0), option("b2", 1)})};
    fields.onOptionChanged = listener("first");
    ProductOptionsDisplay till(container, fields);
    till.show();
    // Tracking pointers, because replacing the fields may delete a button. One that was deleted
    // reads as null here and still differs from the new button in the check below.
    QPointer<QPushButton> a = till.findChild<QPushButton*>("mod-a");
    QPointer<QPushButton> b = till.findChild<QPushButton*>("mod-b");
    ASSERT_TRUE(a && b);
    a->setFocus();
    const ModButtonArgs keptArgs = buttons.of("a");  // what the kept button holds

    // The caller's next fields: a new listener, "b2" chosen, "c" added, "a" as it was.
    fields.onOptionChanged = listener("second");
    fields.selectedOptions = QList<ProductOption>{option("b2", 1)};
    fields.product.options.append(option("c", 2));
    till.setFields(fields);
    // Gives replaced buttons the chance to be deleted. A leftover one has the same object name and
    // could be what findChild returns.
    QApplication::processEvents();
    EXPECT_EQ(till.findChild<QPushButton*>("mod-a"), a.data()) << "a look that stays keeps its button";
    EXPECT_TRUE(a->hasFocus());
    EXPECT_NE(till.findChild<QPushButton*>("mod-b"), b.data()) << "a new choice is a new look";
    QStringList shown;
    // The order is read from the layout, not from the factory's record: b is made a second time,
    // so creation order says nothing about the position on screen.
    QLayout* flow = till.findChild<QScrollArea*>("product-options")->widget()->layout();
    for (int i = 0; i < flow->count(); ++i)
        shown.append(flow->itemAt(i)->widget()->objectName());
    EXPECT_EQ(shown, (QStringList{"mod-a", "mod-b", "mod-c"})) << "in the options' order";
    ASSERT_EQ(buttons.of("b").selectedOptions->size(), 1);

    // Calls the callback that the kept button received under the first fields. It must look up the
    // present listener when it is called; a stored copy of the first one would send the tap to a
    // caller that has been replaced.
    keptArgs.onOptionChanged({QStringLiteral("a"), QStringLiteral("a"), std::nullopt});
    EXPECT_EQ(heard, (std::vector<std::pair<QString, QString>>{{"second", "a"}})) << "never the replaced caller";
}

TEST_F(OptionsDisplay, ReadOnlyTillLineShowsTheLockAndOffersNoEditing)
{
    ProductOptionsDisplayFields fields;
    fields.product.options = {option("a", 0)};
    // Read-only is set together with permission to edit the full product, to show that read-only
    // wins: there is neither a long press nor an edit control.
    fields.readOnly = true;
    fields.allowEditFullProduct = true;
    fields.icon = [](QWidget* parent) {
        auto* lock = new QLabel(QStringLiteral("🔒"), parent);
        lock->setObjectName(QStringLiteral("lock"));
        return lock;
    };
    ProductOptionsDisplay till(container, fields);
    till.show();
    EXPECT_NE(till.findChild<QLabel*>("lock"), nullptr);
    EXPECT_TRUE(buttons.of("a").readOnly);
    EXPECT_FALSE(buttons.of("a").onLongPress);
    EXPECT_FALSE(buttons.of("a").showEdit);
    EXPECT_EQ(till.findChild<QPushButton*>("add-option"), nullptr);
}

TEST_F(OptionsDisplay, OnlineModeOffersOnlineControlsOnly)
{
    ProductOption hidden = option("h", 1);
    hidden.showOnline = false;
    ProductOption group = option("g", 0, {option("g1", 0)});
    // The spaces around the name do not stop it from counting. One choice with a web name is
    // enough for its whole group to report hasWebNames.
    group.options[0].webName = QStringLiteral("  Oat  ");
    std::vector<std::pair<QString, bool>> mustChoose;
    std::vector<QString> webNames;
    ProductOptionsDisplayFields fields;
    fields.product.options = {group, hidden};
    fields.editable = true;
    // Editing is on and a change callback is present, which would otherwise bring the add button
    // and the edit controls. Online mode takes both away.
    fields.onlineMode = true;
    fields.onOptionsChanged = [](const QList<ProductOption>&) {};
    fields.onEditWebNames = [&](const ProductOption& o) { webNames.push_back(o.id); };
    fields.onToggleMustChoose = [&](const ProductOption& o, bool must) { mustChoose.emplace_back(o.id, must); };
    // Never shown: the buttons are created while the display is built, and the test needs just
    // their recorded arguments.
    ProductOptionsDisplay online(container, fields);
    EXPECT_EQ(online.findChild<QPushButton*>("add-option"), nullptr);
    EXPECT_FALSE(buttons.of("g").showEdit);
    EXPECT_TRUE(buttons.of("g").hasWebNames);
    EXPECT_FALSE(buttons.of("h").hasWebNames);
    EXPECT_FALSE(buttons.of("h").onLongPress) << "hidden online: a long press does nothing";
    // In online mode a long press on a visible option goes to the web name editor.
    buttons.of("g").onLongPress();
    EXPECT_EQ(webNames, std::vector<QString>{"g"});
    ASSERT_TRUE(buttons.of("g").onToggleMustChoose);
    // The callback passes the wanted state, not the current one. The group does not require a
    // choice yet, so toggling hands over true.
    buttons.of("g").onToggleMustChoose();
    EXPECT_EQ(mustChoose, (std::vector<std::pair<QString, bool>>{{"g", true}}));
    EXPECT_FALSE(buttons.of("h").onToggleMustChoose) << "must-choose is for groups only";
    EXPECT_FALSE(buttons.of("g").onToggleOnline) << "no action given, no control";
}

}  // namespace
}  // namespace brelvo
