#pragma once

// The card terminal's side of the setup verdicts: its check and which physical terminal a
// register uses. Only the payments feature knows the terminals, so its module fills both;
// without it no register has a terminal.

#include "base/di/provider_container.h"
#include "base/di/provider_family.h"
#include "features/print/model/setup_status.h"
#include "features/settings/model/site.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

QCoro::Task<TerminalCheckResult> noTerminalCheck(Ref& ref, const QString& registerId);
QCoro::Task<std::optional<QString>> noTerminalKey(Ref& ref, const QString& registerId);

// Checked when a screen first watches it, released when none does.
inline const FutureProviderFamily<TerminalCheckResult, QString> terminalCheckProvider{AutoDispose, &noTerminalCheck};
// A register's terminal key (`terminalKeyOf`); none when it cannot be told or its settings fail.
inline const FutureProviderFamily<std::optional<QString>, QString> terminalKeyProvider{AutoDispose, &noTerminalKey};

// What the screens hand the verdicts: the answers so far, none while they are worked out. The
// screen watches the providers, so a new answer draws it again.
std::optional<TerminalCheckResult> terminalCheckNow(ProviderContainer& container, const QString& registerId);
std::optional<QString> terminalKeyNow(ProviderContainer& container, const QString& registerId);
QStringList sharingTerminalNow(ProviderContainer& container, const Register& till, const QList<Register>& registers);

}  // namespace brelvo
