#pragma once

// What the printer setup screens draw from, read live: the site, the print setup, this device's
// register, each printer's answer and each register's terminal. A screen redraws from one
// snapshot whenever any of them changes; several changes in one turn make one redraw.

#include "base/di/provider_container.h"
#include "features/print/model/print_setup.h"
#include "features/print/model/setup_status.h"
#include "features/settings/model/site.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace brelvo {

struct SetupSnapshot {
    std::optional<Site> site;
    PrintSetup setup;
    std::optional<QString> thisRegister;
    QHash<QString, std::optional<bool>> found;  // by address as stored; none while checking
    QHash<QString, std::optional<TerminalCheckResult>> terminals;  // by register id
    QHash<QString, std::optional<QString>> terminalKeys;           // by register id

    QList<Register> registers() const { return site ? site->registers : QList<Register>(); }
    QList<Register> registersInUse() const;
    QStringList registerIdsInUse() const;
    std::optional<Register> registerById(const QString& id) const;
    QHash<QString, QString> categoryNames() const;
    PrinterFoundLookup foundLookup() const;
    std::optional<bool> foundOf(const PrinterDevice& printer) const;

    SetupStatus statusOf(const Register& till) const;
    SetupStatus statusOf(const PrinterDevice& printer) const;
    SetupStatus statusOf(const PrintJob& job) const;
    SetupStatus terminalStatusOf(const QString& registerId) const;
    QStringList sharingTerminal(const Register& till) const;
};

// A register with a card terminal set up.
bool hasTerminal(const Register& till);
// The provider's name as staff know it ("Windcave"), through the payments feature's hook.
QString terminalName(ProviderContainer& container, const Register& till);

class SetupWatch {
public:
    // `changed` runs once after the turn in which anything watched changed; never after `owner`
    // has gone.
    SetupWatch(ProviderContainer& container, QObject* owner, std::function<void()> changed);

    ProviderContainer& container() const { return m_container; }
    // The values now, watching every printer address and register it names from here on.
    SetupSnapshot snapshot();

private:
    void soon();

    ProviderContainer& m_container;
    QPointer<QObject> m_owner;
    std::function<void()> m_changed;
    bool m_queued = false;
    std::vector<ProviderSubscription> m_fixed;
    std::map<QString, ProviderSubscription> m_perKey;
};

}  // namespace brelvo
