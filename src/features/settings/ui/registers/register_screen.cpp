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
    m_body = new QVBoxLayout;
    layout->addLayout(m_body, 1);
    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>&) { redraw(); });
}

void RegisterScreen::redraw()
{
    while (QLayoutItem* item = m_body->takeAt(0)) {
        if (QWidget* shown = item->widget()) {
            shown->hide();
            shown->deleteLater();
        }
        delete item;
    }
    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    const Register* till = nullptr;
    if (site)
        for (const Register& each : site->registers)
            if (each.id == m_id)
                till = &each;
    if (!till) {
        m_body->addWidget(new EmptyPlaceholderWidget(QStringLiteral("Site or register not found"), [this] {
            m_container.read(areaGoFromProvider)(this, routeName(AppRoute::home), {}, {});
        }));
        return;
    }
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("register-table"));
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(12);
    grid->addWidget(registerCell(QStringLiteral("Field")), 0, 0);
    grid->addWidget(registerCell(QStringLiteral("Value")), 0, 1);
    int row = 1;
    for (const auto& [field, value] : registerEditRows(*till)) {
        grid->addWidget(registerCell(field), row, 0);
        grid->addWidget(registerCell(value), row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    m_body->addWidget(new ResponsiveCenter(table, kRegisterTableWidth), 1);
}

}  // namespace brelvo
