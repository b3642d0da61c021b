/*
 * Shows one register's fields in a two-column table, or a placeholder when the site or the
 * register can't be found. The constructor builds both views and a fixed set of empty cells. Each
 * change of the current site then runs redraw(), which looks the register up again by its id,
 * shows one of the two views and refills the cells. registerEditRows() sets both the number of
 * rows and their content, so the two stay in step.
 */
#include "features/settings/ui/registers/register_screen.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/empty_placeholder_widget.h"
#include "common_widgets/responsive_center.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "routing/app_route.h"
#include "routing/area_go_from.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace brelvo {

namespace {

constexpr int kRegisterTableWidth = 900;

// The label is made without a parent. The grid it is added to hands it to the table widget.
QLabel* registerCell(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // At most two lines.
    label->setMaximumHeight(2 * label->fontMetrics().lineSpacing() + 4);
    setTextRole(label, TextRole::titleMedium, TextTone::ink);
    return label;
}

}  // namespace

QList<std::pair<QString, QString>> registerEditRows(const Register& till)
{
    const QLocale c = QLocale::c();
    return {
        {QStringLiteral("id"), till.id},
        {QStringLiteral("name"), till.name},
        {QStringLiteral("default float"), c.toString(till.openingFloat.value_or(0), 'f', 2)},
        {QStringLiteral("card surcharge fee"), c.toString(till.cardFee.value_or(0), 'f', 1)},
    };
}

RegisterScreen::RegisterScreen(ProviderContainer& container, QString id, std::function<QWidget*(QWidget*)> leading,
                               QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container), m_id(std::move(id))
{
    setObjectName(QStringLiteral("RegisterScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Register"), this));
    m_missing = new EmptyPlaceholderWidget(QStringLiteral("Site or register not found"), [this] {
        m_container.read(areaGoFromProvider)(this, routeName(AppRoute::home), {}, {});
    });
    layout->addWidget(m_missing, 1);
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("register-table"));
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(12);
    grid->addWidget(registerCell(QStringLiteral("Field")), 0, 0);
    grid->addWidget(registerCell(QStringLiteral("Value")), 0, 1);
    // A blank register is enough to learn how many rows there are. With four rows the loop makes
    // eight cells, name then value, in the order redraw() fills them.
    const int rows = int(registerEditRows(Register{}).size());
    for (int row = 1; row <= rows; ++row) {
        for (int column = 0; column < 2; ++column) {
            m_fields.append(registerCell(QString()));
            grid->addWidget(m_fields.last(), row, column);
        }
    }
    grid->setColumnStretch(1, 1);
    // The empty row after the last one takes the spare height, so the fields stay together at the
    // top.
    grid->setRowStretch(rows + 1, 1);
    m_table = new ResponsiveCenter(table, kRegisterTableWidth);
    layout->addWidget(m_table, 1);
    // Set up last, since redraw() uses the placeholder, the table and the cells made above.
    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>&) { redraw(); });
}

void RegisterScreen::redraw()
{
    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    // Points into the local site copy, so it must not be kept beyond this call. It stays null
    // without a loaded site or a matching id.
    const Register* till = nullptr;
    if (site)
        for (const Register& each : site->registers)
            if (each.id == m_id)
                till = &each;
    m_missing->setVisible(!till);
    m_table->setVisible(till != nullptr);
    if (!till)
        return;
    // Runs through m_fields in pairs: row 0 fills cells 0 and 1, row 1 fills cells 2 and 3.
    int cell = 0;
    for (const auto& [field, value] : registerEditRows(*till)) {
        m_fields[cell++]->setText(field);
        m_fields[cell++]->setText(value);
    }
}

}  // namespace brelvo
