#include "features/products/ui/options/product_options_display.h"

#include "common_widgets/await_dialog.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/keyed_widgets.h"
#include "core/theme/text_role.h"
#include "utils/log_categories.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <numeric>

namespace brelvo {

namespace {

QList<ProductOption> inDisplayOrder(QList<ProductOption> options)
{
    std::stable_sort(options.begin(), options.end(),
                     [](const ProductOption& a, const ProductOption& b) { return a.sortOrder < b.sortOrder; });
    return options;
}

// Each option's sortOrder becomes its place in the order shown, the list itself keeping its
// stored order, so renumbering never moves an option on screen.
QList<ProductOption> renumbered(const QList<ProductOption>& options)
{
    QList<qsizetype> shown(options.size());
    std::iota(shown.begin(), shown.end(), 0);
    std::stable_sort(shown.begin(), shown.end(),
                     [&](qsizetype a, qsizetype b) { return options[a].sortOrder < options[b].sortOrder; });
    QList<ProductOption> result = options;
    for (qsizetype place = 0; place < shown.size(); ++place)
        result[shown[place]].sortOrder = static_cast<int>(place);
    return result;
}

bool needsRenumbering(const QList<ProductOption>& options)
{
    QSet<int> seen;
    for (const ProductOption& option : options) {
        if (option.sortOrder < 0 || seen.contains(option.sortOrder))
            return true;
        seen.insert(option.sortOrder);
    }
    return false;
}

// What one opening of the option dialog works on: the list as the dialog has changed it. It
// reaches the screen only with a save or a delete.
struct OptionDialogSession {
    std::optional<ProductOption> option;
    QList<ProductOption> working;
    QString productId;
    bool allowDelete = false;
    bool allowEditFullProduct = false;
    std::function<void(const QList<ProductOption>&)> report;
    QPointer<EditOptionDialog> dialog;

    void publish()
    {
        if (report)
            report(working);
    }

    void save(const ProductOption& saved)
    {
        QList<ProductOption> next = working;
        if (!option) {
            int after = static_cast<int>(next.size());
            for (const ProductOption& existing : next)
                after = std::max(after, existing.sortOrder + 1);
            next.push_back(saved.copyWith({.sortOrder = after}));
        } else {
            for (ProductOption& existing : next)
                if (existing.id == saved.id) {
                    existing = saved.copyWith({.sortOrder = existing.sortOrder});
                    break;
                }
        }
        working = next;
        publish();
    }

    void remove(const QString& optionId)
    {
        QList<ProductOption> kept;
        for (const ProductOption& existing : working)
            if (existing.id != optionId)
                kept.push_back(existing);
        working = renumbered(kept);
        publish();
    }

    void move(int by, const std::shared_ptr<OptionDialogSession>& self)
    {
        QList<ProductOption> ordered = inDisplayOrder(working);
        const auto found =
            std::find_if(ordered.begin(), ordered.end(), [&](const ProductOption& o) { return o.id == option->id; });
        if (found == ordered.end())
            return;
        const qsizetype from = found - ordered.begin();
        const qsizetype to = from + by;
        if (to < 0 || to >= ordered.size())
            return;
        ordered.swapItemsAt(from, to);
        for (qsizetype place = 0; place < ordered.size(); ++place)
            ordered[place].sortOrder = static_cast<int>(place);
        working = ordered;
        if (dialog)
            dialog->rebuild(args(self));
    }

    EditOptionDialogArgs args(const std::shared_ptr<OptionDialogSession>& self)
    {
        EditOptionDialogArgs a;
        a.option = option;
        a.options = working;
        a.productId = productId;
        a.allowDelete = allowDelete;
        a.allowEditFullProduct = allowEditFullProduct;
        // The dialog holds the session through its actions for as long as it lives.
        a.onSave = [self](const ProductOption& saved) { self->save(saved); };
        if (option) {
            a.onDelete = [self](const QString& id) { self->remove(id); };
            a.onMoveUp = [self] { self->move(-1, self); };
            a.onMoveDown = [self] { self->move(1, self); };
        }
        return a;
    }
};

}  // namespace

ProductOptionsDisplay::ProductOptionsDisplay(ProviderContainer& container, ProductOptionsDisplayFields fields,
                                             QWidget* parent)
    : OptionsDisplay(parent),
      m_container(container),
      m_fields(std::move(fields)),
      m_tasks(logFailureTo(lcProducts(), "ProductOptionsDisplay"))
{
    auto* stack = new QStackedLayout(this);
    stack->setStackingMode(QStackedLayout::StackAll);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("product-options"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setProperty("clear", true);
    stack->addWidget(m_scroll);
    redraw();
}

void ProductOptionsDisplay::setFields(ProductOptionsDisplayFields fields)
{
    m_fields = std::move(fields);
    redraw();
}

bool ProductOptionsDisplay::hasWebNames(const ProductOption& option)
{
    if (!option.webName.value_or(QString()).trimmed().isEmpty())
        return true;
    return std::any_of(option.options.begin(), option.options.end(), [](const ProductOption& choice) {
        return choice.showOnline && !choice.webName.value_or(QString()).trimmed().isEmpty();
    });
}

void ProductOptionsDisplay::redraw()
{
    // The icon behind and the buttons are made again from the new fields (their callbacks are
    // the caller's of now); the scroll area they sit in stays.
    auto* stack = static_cast<QStackedLayout*>(layout());
    const ProductOptionsDisplayFields& f = m_fields;
    if (m_iconHolder)
        discardWidget(m_iconHolder);
    m_iconHolder = nullptr;
    if (f.icon) {
        m_iconHolder = new QWidget;
        auto* centre = new QVBoxLayout(m_iconHolder);
        QWidget* icon = f.icon(m_iconHolder);
        centre->addWidget(icon, 0, Qt::AlignCenter);
        stack->insertWidget(0, m_iconHolder);
    }

    QWidget* before = m_scroll->takeWidget();
    m_content = new QWidget;
    auto* flow = new FlowLayout(0, 0, m_content);
    ModButtonFactory& buttons = m_container.read(modButtonFactoryProvider);
    for (const ProductOption& option : inDisplayOrder(f.product.options)) {
        ModButtonArgs a;
        a.option = option;
        a.selectedOptions = f.selectedOptions;
        a.price = f.price;
        a.onOptionChanged = f.onOptionChanged;
        a.readOnly = f.readOnly;
        a.showEdit = f.editable && !f.onlineMode;
        if (a.showEdit)
            a.onEdit = [this, option] { m_tasks.start(showEditDialog(option)); };
        if (f.onlineMode) {
            if (f.onEditWebNames && option.showOnline)
                a.onLongPress = [fn = f.onEditWebNames, option] { fn(option); };
        } else if (f.onOptionsChanged) {
            a.onLongPress = [this, option] { m_tasks.start(showEditDialog(option)); };
        }
        a.amountFieldWidth = f.amountFieldWidth;
        a.onlineMode = f.onlineMode;
        a.showOnline = option.showOnline;
        a.hasWebNames = hasWebNames(option);
        if (f.onlineMode) {
            if (f.onToggleOnline)
                a.onToggleOnline = [fn = f.onToggleOnline, option] { fn(option, !option.showOnline); };
            if (f.onToggleChoiceOnline)
                a.onToggleChoiceOnline = [fn = f.onToggleChoiceOnline, option](const ProductOption& choice) {
                    fn(option, choice, !choice.showOnline);
                };
            if (f.onSetAllChoicesOnline)
                a.onSetAllChoicesOnline = [fn = f.onSetAllChoicesOnline, option](bool show) { fn(option, show); };
            if (f.onEditWebNames)
                a.onEditWebNames = [fn = f.onEditWebNames, option] { fn(option); };
            if (f.onToggleMustChoose && option.isMultiValModifier())
                a.onToggleMustChoose = [fn = f.onToggleMustChoose, option] { fn(option, !option.mustChoose); };
        }
        flow->addWidget(buttons.create(std::move(a), m_content));
    }

    if (f.editable && !f.onlineMode) {
        auto* add = new QPushButton(QStringLiteral("+  Add Option"), m_content);
        add->setObjectName(QStringLiteral("add-option"));
        add->setProperty("variant", "pill");
        setTextRole(add, TextRole::titleMedium);
        connect(add, &QPushButton::clicked, this, [this] { m_tasks.start(showEditDialog(std::nullopt)); });
        flow->addWidget(add);
    }
    m_scroll->setWidget(m_content);
    if (before)
        discardWidget(before);
    stack->setCurrentWidget(m_scroll);
}

QCoro::Task<void> ProductOptionsDisplay::showEditDialog(std::optional<ProductOption> option)
{
    auto session = std::make_shared<OptionDialogSession>();
    session->option = option;
    session->working = m_fields.product.options;
    session->productId = m_fields.product.id;
    session->allowDelete = m_fields.allowDelete;
    session->allowEditFullProduct = m_fields.allowEditFullProduct;
    session->report = m_fields.onOptionsChanged;
    if (needsRenumbering(session->working)) {
        session->working = renumbered(session->working);
        session->publish();
    }
    EditOptionDialog* dialog = m_container.read(editOptionDialogFactoryProvider).create(session->args(session), this);
    dialog->setModal(true);
    session->dialog = dialog;
    co_await awaitDialog(dialog, m_tasks.token());
    if (session->dialog)
        session->dialog->deleteLater();
}

OptionsDisplay* makeProductOptionsDisplay(ProviderContainer& container, ProductOptionsDisplayFields fields,
                                          QWidget* parent)
{
    return new ProductOptionsDisplay(container, std::move(fields), parent);
}

}  // namespace brelvo
