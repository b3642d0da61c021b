#pragma once

// What the registers page shows for a read of the site: nothing before it, the empty page
// without registers, else a row per register with what the row shows. A row's terminal chip
// stands for its settings' read until a self-test answers.

#include "base/di/async_value.h"
#include "features/payments/model/payment_api_config.h"
#include "features/settings/model/site.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <exception>
#include <optional>

namespace brelvo {

using TerminalConfigRead = AsyncValue<std::optional<PaymentApiConfig>>;

// One register's row; the row is built again only when this changes.
struct RegisterRowLook {
    enum class Terminal { notConfigured, checking, unavailable, loading };
    Register till;
    bool mine = false;          // this device's register
    bool canSwitchOff = false;  // another register is on
    QString note;               // the muted line under the name
    QList<Printer> receiptPrinters;
    Terminal terminal = Terminal::notConfigured;
    std::optional<PaymentApiConfig> config;  // with `checking`
    std::exception_ptr configError;          // with `unavailable`
    bool operator==(const RegisterRowLook&) const = default;
};

struct RegistersView {
    enum class Body { none, empty, rows };
    Body body = Body::none;
    QList<RegisterRowLook> rows;

    // `receiptPrinters`: the site's, in its order; `configs`: the read of each register's
    // terminal settings by id, for the registers that name a provider.
    static RegistersView of(const std::optional<Site>& site, const std::optional<QString>& thisDevice,
                            const QList<Printer>& receiptPrinters, const QHash<QString, TerminalConfigRead>& configs);
};

// The registers whose terminal settings are read: those that name a provider.
QSet<QString> registersWithTerminals(const QList<Register>& registers);

QString registerRowNote(const Register& till, const QList<Printer>& receiptPrinters);

}  // namespace brelvo
