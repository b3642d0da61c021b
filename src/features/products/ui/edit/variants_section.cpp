#include "features/products/ui/edit/variants_section.h"

#include "base/di/provider_container.h"
#include "common_widgets/app_messenger.h"
#include "common_widgets/barcode_camera_scanner.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "features/products/services/product_edit_form.h"
#include "features/products/services/product_form_hooks.h"
#include "features/products/ui/edit/size_list_dialogs.h"
#include "features/settings/services/site_service.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace brelvo {

namespace {

QWidget* labelled(const QString& caption, QWidget* field, QWidget* trailing = nullptr)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(noteLabel(caption));
    if (!trailing) {
        column->addWidget(field);
        return holder;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(field, 1);
    row->addWidget(trailing);
    column->addLayout(row);
    return holder;
}

std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

bool noBarcode(const ProductVariant& row)
{
    return !row.barcode || row.barcode->isEmpty();
}

}  // namespace

struct VariantsSection::ListEditor {
    QFrame* frame = nullptr;
    QLineEdit* name = nullptr;
    QToolButton* pickSaved = nullptr;
    QToolButton* remove = nullptr;
    QWidget* chips = nullptr;
    // A value's chip, by its value: a value that stays keeps its chip.
    std::unique_ptr<KeyedWidgets<QPushButton>> chipValues;
    QWidget* addRow = nullptr;
    QLineEdit* addBox = nullptr;
    QPushButton* saveList = nullptr;
};

struct VariantsSection::RowEditor {
    QWidget* widget = nullptr;
    QGridLayout* grid = nullptr;
    QCheckBox* sold = nullptr;
    QLabel* label = nullptr;
    QWidget* barcodeCell = nullptr;
    QLineEdit* barcode = nullptr;
    QToolButton* scan = nullptr;
    QWidget* skuCell = nullptr;
    QLineEdit* sku = nullptr;
    QWidget* priceCell = nullptr;
    QLineEdit* price = nullptr;
    QWidget* costCell = nullptr;
    QLineEdit* cost = nullptr;
};

VariantsSection::VariantsSection(ProviderContainer& container, VariantsSectionInputs inputs, QWidget* parent)
    : QWidget(parent), m_container(container), m_inputs(std::move(inputs)), m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "VariantsSection"); })
{
    setObjectName(QStringLiteral("variants-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(noteLabel(QStringLiteral("Each size and colour gets its own barcode, code, price, cost and stock. "
                                               "Leave Price or Cost blank to use the product's. Customers pick one at "
                                               "the till before it goes on the order.")));
    m_listsColumn = new QVBoxLayout;
    m_listsColumn->setSpacing(8);
    column->addLayout(m_listsColumn);
    m_addList = new QPushButton(posIcon(PosIcon::add, TextTone::accent), QString());
    m_addList->setObjectName(QStringLiteral("variants-add-list"));
    m_addList->setProperty("variant", "text");
    connect(m_addList, &QPushButton::clicked, this, [this] { addList(); });
    column->addWidget(m_addList, 0, Qt::AlignLeft);
    m_soldLine = new QLabel;
    m_soldLine->setObjectName(QStringLiteral("variants-sold-count"));
    setTextRole(m_soldLine, TextRole::bodyMedium, TextTone::ink, QFont::Bold);
    column->addWidget(m_soldLine);
    m_rowsColumn = new QVBoxLayout;
    m_rowsColumn->setSpacing(4);
    column->addLayout(m_rowsColumn);
    m_makeBarcodes = new QPushButton(posIcon(PosIcon::autoAwesome, TextTone::accent), QString());
    m_makeBarcodes->setObjectName(QStringLiteral("variants-make-barcodes"));
    m_makeBarcodes->setProperty("variant", "text");
    connect(m_makeBarcodes, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            m_tasks.start(makeBarcodes());
    });
    column->addWidget(m_makeBarcodes, 0, Qt::AlignLeft);
    m_onlineNote = noteLabel(QStringLiteral("Not shown online while it has sizes. Online ordering with sizes is coming."));
    column->addWidget(m_onlineNote);
    m_updateNote = noteLabel(QStringLiteral("Every till in the shop needs the latest update before you sell sizes. An "
                                            "older till sells it without one."));
    column->addWidget(m_updateNote);
    auto* oldGroups = new QVBoxLayout;
    m_oldGroups = std::make_unique<KeyedWidgets<QLabel>>(oldGroups);
    column->addLayout(oldGroups);
    m_stop = new QPushButton(QStringLiteral("Stop using sizes on this product"));
    m_stop->setObjectName(QStringLiteral("variants-stop"));
    m_stop->setProperty("variant", "text");
    connect(m_stop, &QPushButton::clicked, this, [this] { stopUsing(); });
    column->addWidget(m_stop, 0, Qt::AlignLeft);
    // The saved lists follow the site's record.
    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>&) { redraw(); });
    QInputMethod* keyboard = QGuiApplication::inputMethod();
    connect(keyboard, &QInputMethod::keyboardRectangleChanged, this,
            [this, keyboard] { keyboardHeightChanged(qRound(keyboard->keyboardRectangle().height())); });
}

void VariantsSection::keyboardHeightChanged(int height)
{
    const bool closed = m_keyboardHeight > 0 && height == 0;
    m_keyboardHeight = height;
    if (!closed)
        return;
    // After the frame the keyboard's going starts, and only while the section is still there.
    QTimer::singleShot(0, this, [this] { commitTyped(); });
}

VariantsSection::~VariantsSection()
{
    qDeleteAll(m_rows);
}

void VariantsSection::setInputs(VariantsSectionInputs inputs)
{
    const bool same = inputs.dims == m_inputs.dims && inputs.rows == m_inputs.rows && inputs.options == m_inputs.options
                      && inputs.readOnly == m_inputs.readOnly;
    m_inputs = std::move(inputs);
    m_pending.reset();
    if (!same)
        redraw();
}

QList<VariantDim> VariantsSection::currentDims() const
{
    return m_pending ? m_pending->first : m_inputs.dims;
}

QList<ProductVariant> VariantsSection::currentRows() const
{
    return m_pending ? m_pending->second : m_inputs.rows;
}

void VariantsSection::send(const QList<VariantDim>& dims, const QList<ProductVariant>& rows)
{
    m_pending = std::make_pair(dims, rows);
    if (m_inputs.onChanged)
        m_inputs.onChanged(dims, rows);
}

bool VariantsSection::setDims(const QList<VariantDim>& dims, const QList<VariantEditing::AddedValue>& added)
{
    const std::optional<QList<ProductVariant>> rows =
        VariantEditing::rowsFor(dims, currentRows(), m_inputs.storedIds, added);
    if (!rows) {
        say(VariantEditing::kLimitMessage);
        return false;
    }
    send(dims, *rows);
    return true;
}

void VariantsSection::setRow(const ProductVariant& row)
{
    QList<ProductVariant> rows = currentRows();
    for (ProductVariant& existing : rows)
        if (existing.id == row.id)
            existing = row;
    send(currentDims(), rows);
}

void VariantsSection::say(const QString& text)
{
    if (appMessengerKey.showSnackBar(text))
        return;
    SnackBar::showOn(window(), text);
}

// The list changes ------------------------------------------------------------------------------

void VariantsSection::commitTyped(bool keepLast, std::optional<std::set<int>> only)
{
    QList<VariantDim> dims = currentDims();
    QList<VariantEditing::AddedValue> added;
    QList<std::pair<QLineEdit*, QString>> boxes;
    for (int i = 0; i < dims.size() && i < VariantEditing::kMaxLists; ++i) {
        if (only && !only->contains(i))
            continue;
        if (!m_lists[i])
            continue;
        QLineEdit* box = m_lists[i]->addBox;
        const VariantEditing::TypedValues typed = VariantEditing::typedValues(box->text(), keepLast, dims[i].values);
        if (!typed.boxChanged)
            continue;
        boxes.append({box, typed.boxText});
        for (const QString& value : typed.taken) {
            dims[i].values.append(value);
            added.append({i, value});
        }
    }
    // Refused for the limit, the boxes keep what was typed, so nothing typed is lost.
    if (!added.isEmpty() && !setDims(dims, added))
        return;
    for (const auto& [box, text] : boxes) {
        box->setText(text);
        box->setCursorPosition(static_cast<int>(text.size()));
    }
}

void VariantsSection::addList()
{
    QList<VariantDim> dims = currentDims();
    if (dims.size() >= VariantEditing::kMaxLists)
        return;
    dims.append(VariantDim{VariantEditing::nextListName(dims), {}});
    setDims(dims);
}

void VariantsSection::removeList(int position)
{
    QList<VariantDim> dims = currentDims();
    if (position < 0 || position >= dims.size())
        return;
    dims.removeAt(position);
    setDims(dims);
}

void VariantsSection::removeValue(int position, const QString& value)
{
    QList<VariantDim> dims = currentDims();
    if (position < 0 || position >= dims.size())
        return;
    dims[position].values.removeAll(value);
    setDims(dims);
}

void VariantsSection::renameList(int position, const QString& text)
{
    QList<VariantDim> dims = currentDims();
    if (position < 0 || position >= dims.size())
        return;
    dims[position].name = text;
    send(dims, currentRows());
}

void VariantsSection::useSaved(int position, const SizeList& list)
{
    QList<VariantDim> dims = currentDims();
    if (position < 0 || position >= dims.size())
        return;
    const QString own = dims[position].name;
    dims[position] = VariantDim{own.trimmed().isEmpty() ? list.name : own, list.values};
    setDims(dims);
}

void VariantsSection::stopUsing()
{
    QList<ProductVariant> rows = currentRows();
    for (ProductVariant& row : rows)
        row = row.copyWith({.active = false});
    send(currentDims(), rows);
}

QCoro::Task<void> VariantsSection::saveAsList(int position)
{
    const CancellationToken alive = m_tasks.token();
    const QList<VariantDim> dims = currentDims();
    if (position < 0 || position >= dims.size())
        co_return;
    const VariantDim list = dims[position];
    const std::optional<QString> name =
        co_await askName(this, {.title = QStringLiteral("Save this list"),
                                .initial = list.name,
                                .fieldKey = QStringLiteral("size-list-name"),
                                .saveKey = QStringLiteral("size-list-save"),
                                .hint = QStringLiteral("For example Women's shoes AU, or Clothing XS-XL.")});
    if (!alive || !name || name->trimmed().isEmpty())
        co_return;
    const QString trimmed = name->trimmed();
    co_await m_container.read(siteServiceProvider).updateSizeLists([trimmed, list](const QList<SizeList>& lists) {
        QList<SizeList> next = lists;
        next.append(SizeList{trimmed, list.values});
        return next;
    });
    if (alive)
        say(QStringLiteral("Saved \"") + trimmed + QStringLiteral("\" to pick next time."));
}

// Barcodes ---------------------------------------------------------------------------------------

QCoro::Task<void> VariantsSection::makeBarcodes()
{
    const CancellationToken alive = m_tasks.token();
    m_busy = true;
    redraw();
    QHash<QString, QString> made;
    try {
        QSet<QString> taken;
        for (const ProductVariant& row : currentRows())
            if (!noBarcode(row))
                taken.insert(*row.barcode);
        const MakeFreeBarcode& make = m_container.read(makeFreeBarcodeProvider);
        for (const ProductVariant& row : currentRows()) {
            if (!row.active || !noBarcode(row))
                continue;
            // One after another: each code joins the taken ones before the next is asked for.
            const QString code = co_await make(taken);
            if (!alive)
                co_return;
            taken.insert(code);
            made.insert(row.id, code);
        }
    } catch (...) {
        if (alive) {
            say(staffSentence(std::current_exception(), QStringLiteral("Could not make barcodes."), lcProducts()));
            m_busy = false;
            redraw();
        }
        co_return;
    }
    if (!alive)
        co_return;
    QList<ProductVariant> rows = currentRows();
    for (ProductVariant& row : rows) {
        const auto code = made.constFind(row.id);
        if (code == made.constEnd())
            continue;
        if (RowEditor* editor = m_rows.value(row.id))
            editor->barcode->setText(*code);
        row = row.copyWith({.barcode = [value = *code] { return std::optional<QString>(value); }});
    }
    m_busy = false;
    send(currentDims(), rows);
    redraw();
}

QCoro::Task<void> VariantsSection::scanInto(QString rowId)
{
    const CancellationToken alive = m_tasks.token();
    const std::optional<QString> code = co_await m_container.read(barcodeCameraScanProvider)(this);
    if (!alive || !code)
        co_return;
    if (RowEditor* editor = m_rows.value(rowId))
        editor->barcode->setText(*code);
    for (const ProductVariant& row : currentRows())
        if (row.id == rowId)
            setRow(row.copyWith({.barcode = [value = *code] { return std::optional<QString>(value); }}));
}

// Drawing ------------------------------------------------------------------------------------------

VariantsSection::ListEditor& VariantsSection::listEditor(int position)
{
    if (m_lists[position])
        return *m_lists[position];
    auto editor = std::make_unique<ListEditor>();
    const QString at = QString::number(position);
    editor->frame = new QFrame;
    editor->frame->setObjectName(QStringLiteral("variants-list-") + at);
    editor->frame->setProperty("outlined", true);
    auto* column = new QVBoxLayout(editor->frame);
    column->setContentsMargins(12, 8, 8, 8);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    editor->name = new QLineEdit;
    editor->name->setObjectName(QStringLiteral("variants-list-name-") + at);
    editor->name->setPlaceholderText(QStringLiteral("Size, Colour, Width"));
    editor->name->setReadOnly(m_inputs.readOnly);
    connect(editor->name, &QLineEdit::textEdited, this, [this, position](const QString& text) { renameList(position, text); });
    top->addWidget(labelled(QStringLiteral("List name"), editor->name), 1);
    if (!m_inputs.readOnly) {
        editor->pickSaved = iconButton(PosIcon::viewAgenda, QStringLiteral("Pick a saved list"),
                                       QStringLiteral("variants-pick-saved-") + at);
        editor->pickSaved->setPopupMode(QToolButton::InstantPopup);
        editor->pickSaved->setProperty("menuArrow", false);
        auto* menu = new QMenu(editor->pickSaved);
        connect(menu, &QMenu::aboutToShow, this, [this, menu, position] {
            menu->clear();
            const QFontMetrics metrics(menu->font());
            for (const SizeList& list : savedSizeLists(m_container)) {
                const QString text = list.name + QStringLiteral(" (") + list.values.join(QStringLiteral(", ")) + QLatin1Char(')');
                QAction* entry = menu->addAction(metrics.elidedText(text, Qt::ElideRight, 320));
                entry->setObjectName(QStringLiteral("variants-saved-") + list.name);
                connect(entry, &QAction::triggered, this, [this, position, list] { useSaved(position, list); });
            }
            menu->addSeparator();
            QAction* manage = menu->addAction(QStringLiteral("Rename or remove saved lists"));
            manage->setObjectName(QStringLiteral("variants-manage-saved"));
            connect(manage, &QAction::triggered, this, [this] { m_tasks.start(showSavedListsDialog(m_container, this)); });
        });
        editor->pickSaved->setMenu(menu);
        top->addWidget(editor->pickSaved, 0, Qt::AlignBottom);
        editor->remove = iconButton(PosIcon::trash, QStringLiteral("Remove this list"),
                                    QStringLiteral("variants-remove-list-") + at);
        connect(editor->remove, &QToolButton::clicked, this, [this, position] { removeList(position); });
        top->addWidget(editor->remove, 0, Qt::AlignBottom);
    }
    column->addLayout(top);
    editor->chips = new QWidget;
    editor->chipValues = std::make_unique<KeyedWidgets<QPushButton>>(new FlowLayout(6, 6, editor->chips));
    column->addWidget(editor->chips);
    if (!m_inputs.readOnly) {
        editor->addRow = new QWidget;
        auto* addLine = new QHBoxLayout(editor->addRow);
        addLine->setContentsMargins(0, 0, 0, 0);
        editor->addBox = new QLineEdit;
        editor->addBox->setObjectName(QStringLiteral("variants-add-value-") + at);
        editor->addBox->installEventFilter(this);
        connect(editor->addBox, &QLineEdit::textEdited, this, [this, position](const QString& text) {
            if (text.contains(QLatin1Char(',')))
                commitTyped(true, std::set<int>{position});
        });
        connect(editor->addBox, &QLineEdit::returnPressed, this, [this, position] { commitTyped(false, std::set<int>{position}); });
        addLine->addWidget(editor->addBox, 1);
        QToolButton* go = iconButton(PosIcon::add, QStringLiteral("Add"), QStringLiteral("variants-add-value-go-") + at,
                                     TextTone::accent);
        connect(go, &QToolButton::clicked, this, [this, position] { commitTyped(false, std::set<int>{position}); });
        addLine->addWidget(go);
        editor->saveList = new QPushButton(QStringLiteral("Save as a list"));
        editor->saveList->setObjectName(QStringLiteral("variants-save-list-") + at);
        editor->saveList->setProperty("variant", "text");
        connect(editor->saveList, &QPushButton::clicked, this, [this, position] { m_tasks.start(saveAsList(position)); });
        addLine->addWidget(editor->saveList);
        column->addWidget(editor->addRow);
    }
    m_listsColumn->addWidget(editor->frame);
    m_lists[position] = std::move(editor);
    return *m_lists[position];
}

bool VariantsSection::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        for (int i = 0; i < VariantEditing::kMaxLists; ++i)
            if (m_lists[i] && m_lists[i]->addBox == watched)
                commitTyped(false, std::set<int>{i});
    return QWidget::eventFilter(watched, event);
}

void VariantsSection::redrawList(int position)
{
    ListEditor& editor = listEditor(position);
    const VariantDim& dim = m_inputs.dims[position];
    editor.frame->show();
    if (editor.name->text() != dim.name)
        editor.name->setText(dim.name);
    if (editor.pickSaved)
        editor.pickSaved->setVisible(!savedSizeLists(m_container).isEmpty());
    editor.chipValues->set(dim.values, [this, position](const QString& value) {
        auto* chip = new QPushButton(value);
        chip->setObjectName(QStringLiteral("variants-value-%1-%2").arg(position).arg(value));
        chip->setProperty("variant", "outlined");
        if (!m_inputs.readOnly) {
            chip->setIcon(posIcon(PosIcon::close, TextTone::muted));
            chip->setLayoutDirection(Qt::RightToLeft);
            chip->setToolTip(QStringLiteral("Remove ") + value);
            connect(chip, &QPushButton::clicked, this, [this, position, value] { removeValue(position, value); });
        } else {
            chip->setEnabled(false);
        }
        return chip;
    });
    editor.chips->setVisible(!dim.values.isEmpty());
    if (editor.addBox) {
        editor.addBox->setPlaceholderText(dim.values.isEmpty()
                                              ? QStringLiteral("Type them, separated by commas: ")
                                                    + VariantEditing::exampleValues(dim.name)
                                              : QStringLiteral("Add another"));
        editor.saveList->setVisible(!dim.values.isEmpty());
    }
}

VariantsSection::RowEditor& VariantsSection::rowEditor(const ProductVariant& row)
{
    if (RowEditor* existing = m_rows.value(row.id))
        return *existing;
    auto* editor = new RowEditor;
    const QString id = row.id;
    editor->widget = new QWidget;
    editor->widget->setObjectName(QStringLiteral("variants-row-") + id);
    editor->grid = new QGridLayout(editor->widget);
    editor->grid->setContentsMargins(0, 4, 0, 4);
    editor->grid->setHorizontalSpacing(8);
    editor->grid->setVerticalSpacing(4);
    editor->sold = new QCheckBox;
    editor->sold->setObjectName(QStringLiteral("variants-sold-") + id);
    editor->sold->setMinimumSize(48, 48);
    connect(editor->sold, &QCheckBox::clicked, this, [this, id](bool checked) {
        for (const ProductVariant& current : currentRows())
            if (current.id == id)
                setRow(current.copyWith({.active = checked}));
    });
    editor->label = new QLabel;
    editor->label->setWordWrap(true);
    const bool readOnly = m_inputs.readOnly;
    const auto box = [readOnly](const QString& key, const QString& text) {
        auto* field = new QLineEdit(text);
        field->setObjectName(key);
        field->setReadOnly(readOnly);
        field->setMinimumWidth(72);
        return field;
    };
    editor->barcode = box(QStringLiteral("variants-barcode-") + id, row.barcode.value_or(QString()));
    if (!readOnly) {
        editor->scan = iconButton(PosIcon::photoCamera, QStringLiteral("Scan with the camera"),
                                  QStringLiteral("variants-scan-") + id);
        connect(editor->scan, &QToolButton::clicked, this, [this, id] { m_tasks.start(scanInto(id)); });
    }
    editor->barcodeCell = labelled(QStringLiteral("Barcode"), editor->barcode, editor->scan);
    editor->sku = box(QStringLiteral("variants-sku-") + id, row.sku.value_or(QString()));
    editor->skuCell = labelled(QStringLiteral("Code"), editor->sku);
    editor->price = box(QStringLiteral("variants-price-") + id, formNumberText(row.price));
    editor->cost = box(QStringLiteral("variants-cost-") + id, formNumberText(row.cost));
    for (QLineEdit* amount : {editor->price, editor->cost}) {
        amount->setPlaceholderText(QStringLiteral("Same"));
        amount->setValidator(decimalInput(2, amount));
        amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    editor->priceCell = labelled(QStringLiteral("Price"), editor->price);
    editor->costCell = labelled(QStringLiteral("Cost"), editor->cost);
    using Field = std::function<ProductVariant(const ProductVariant&, const QString&)>;
    const auto bind = [this, id](QLineEdit* field, Field change) {
        connect(field, &QLineEdit::textEdited, this, [this, id, field, change] {
            for (const ProductVariant& current : currentRows())
                if (current.id == id)
                    setRow(change(current, field->text()));
        });
    };
    bind(editor->barcode, [](const ProductVariant& r, const QString& text) {
        return r.copyWith({.barcode = [value = trimmedOrNone(text)] { return value; }});
    });
    bind(editor->sku, [](const ProductVariant& r, const QString& text) {
        return r.copyWith({.sku = [value = trimmedOrNone(text)] { return value; }});
    });
    bind(editor->price, [](const ProductVariant& r, const QString& text) {
        return r.copyWith({.price = [value = parseDecimal(text)] { return value; }});
    });
    bind(editor->cost, [](const ProductVariant& r, const QString& text) {
        return r.copyWith({.cost = [value = parseDecimal(text)] { return value; }});
    });
    m_rows.insert(id, editor);
    m_rowsColumn->addWidget(editor->widget);
    arrange(*editor);
    return *editor;
}

void VariantsSection::arrangeRows()
{
    for (RowEditor* editor : std::as_const(m_rows))
        arrange(*editor);
}

void VariantsSection::arrange(RowEditor& row)
{
    {
        RowEditor* editor = &row;
        QGridLayout* grid = editor->grid;
        for (QWidget* cell : {static_cast<QWidget*>(editor->sold), static_cast<QWidget*>(editor->label), editor->barcodeCell,
                              editor->skuCell, editor->priceCell, editor->costCell})
            grid->removeWidget(cell);
        for (int c = 0; c < 6; ++c)
            grid->setColumnStretch(c, 0);
        if (m_wide) {
            grid->addWidget(editor->sold, 0, 0, Qt::AlignBottom);
            grid->addWidget(editor->label, 0, 1, Qt::AlignBottom);
            grid->addWidget(editor->barcodeCell, 0, 2);
            grid->addWidget(editor->skuCell, 0, 3);
            grid->addWidget(editor->priceCell, 0, 4);
            grid->addWidget(editor->costCell, 0, 5);
            grid->setColumnStretch(1, 2);
            grid->setColumnStretch(2, 3);
            grid->setColumnStretch(3, 2);
            grid->setColumnStretch(4, 1);
            grid->setColumnStretch(5, 1);
        } else {
            grid->addWidget(editor->sold, 0, 0);
            grid->addWidget(editor->label, 0, 1, 1, 2);
            grid->addWidget(editor->barcodeCell, 1, 1);
            grid->addWidget(editor->skuCell, 1, 2);
            grid->addWidget(editor->priceCell, 2, 1);
            grid->addWidget(editor->costCell, 2, 2);
            grid->setColumnStretch(1, 1);
            grid->setColumnStretch(2, 1);
        }
    }
}

void VariantsSection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= kWideRowFrom;
    if (wide != m_wide) {
        m_wide = wide;
        arrangeRows();
    }
}

void VariantsSection::redraw()
{
    const QList<VariantDim>& dims = m_inputs.dims;
    const QList<ProductVariant>& rows = m_inputs.rows;
    const bool readOnly = m_inputs.readOnly;
    for (int i = 0; i < VariantEditing::kMaxLists; ++i) {
        if (i < dims.size())
            redrawList(i);
        else if (m_lists[i])
            m_lists[i]->frame->hide();
    }
    m_addList->setVisible(!readOnly && dims.size() < VariantEditing::kMaxLists);
    const QString next = VariantEditing::nextListName(dims);
    m_addList->setText(next == QStringLiteral("Size")     ? QStringLiteral("Add sizes")
                       : next == QStringLiteral("Colour") ? QStringLiteral("Add colours")
                                                          : QStringLiteral("Add another list"));

    const int sold = VariantEditing::soldCount(rows);
    m_soldLine->setVisible(!rows.isEmpty());
    m_soldLine->setText(QStringLiteral("%1 of %2 sold").arg(sold).arg(combinationsOf(dims).size()));

    // The rows shown, in their order; the others keep their fields for when they come back.
    for (RowEditor* editor : std::as_const(m_rows)) {
        m_rowsColumn->removeWidget(editor->widget);
        editor->widget->hide();
    }
    int withoutBarcode = 0;
    for (const ProductVariant& row : rows) {
        if (row.values.size() != dims.size())
            continue;
        RowEditor& editor = rowEditor(row);
        m_rowsColumn->removeWidget(editor.widget);
        m_rowsColumn->addWidget(editor.widget);
        editor.widget->show();
        editor.sold->setChecked(row.active);
        editor.sold->setEnabled(!readOnly);
        editor.label->setText(row.label());
        setTextRole(editor.label, TextRole::bodyMedium, row.active ? TextTone::ink : TextTone::muted);
        if (row.active && noBarcode(row))
            ++withoutBarcode;
    }
    m_makeBarcodes->setVisible(!readOnly && withoutBarcode > 0);
    m_makeBarcodes->setText(withoutBarcode == 1
                                ? QStringLiteral("Make a barcode for the 1 size without one")
                                : QStringLiteral("Make barcodes for the %1 sizes without one").arg(withoutBarcode));
    m_makeBarcodes->setEnabled(!m_busy);
    m_onlineNote->setVisible(sold > 0);
    m_updateNote->setVisible(sold > 0);
    m_oldGroups->set(VariantEditing::oldSizeGroups(dims, rows, m_inputs.options), [](const QString& name) {
        QLabel* line = noteLabel(QStringLiteral("This product also has a ") + name
                                 + QStringLiteral(" option. Remove it when you are happy with the new sizes."));
        line->setObjectName(QStringLiteral("variants-old-option-") + name);
        return line;
    });
    m_stop->setVisible(!readOnly && sold > 0);
}

}  // namespace brelvo
