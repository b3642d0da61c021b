#pragma once

// One register's basic fields, read-only: "settings/registers/:id".

#include "base/di/provider_consumer.h"
#include "base/di/provider_container.h"
#include "features/settings/model/site.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace brelvo {

// The rows of the table: field and value.
QList<std::pair<QString, QString>> registerEditRows(const Register& till);

class RegisterScreen : public QWidget {
    Q_OBJECT
public:
    RegisterScreen(ProviderContainer& container, QString id, std::function<QWidget*(QWidget*)> leading = {},
                   QWidget* parent = nullptr);

    const QString& registerId() const { return m_id; }

private:
    void redraw();

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    QString m_id;
    QWidget* m_missing;
    QWidget* m_table;
    QList<QLabel*> m_fields;  // the field's name and its value, row by row
};

}  // namespace brelvo
