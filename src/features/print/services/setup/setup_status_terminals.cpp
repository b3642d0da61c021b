/*
 * Supplies the default answers about a register's card terminal and reads the current ones without
 * waiting. The two coroutines finish at once with an empty result, and the Now functions turn a
 * provider's state into an optional, which sharingTerminalNow uses to look up keys.
 */
#include "features/print/services/setup/setup_status_terminals.h"

namespace brelvo {

QCoro::Task<TerminalCheckResult> noTerminalCheck(Ref&, const QString&)
{
    co_return TerminalCheckResult{};
}

QCoro::Task<std::optional<QString>> noTerminalKey(Ref&, const QString&)
{
    co_return std::nullopt;
}

std::optional<TerminalCheckResult> terminalCheckNow(ProviderContainer& container, const QString& registerId)
{
    const TerminalCheckResult* answer = container.read(terminalCheckProvider(registerId)).valueOrNull();
    return answer ? std::optional<TerminalCheckResult>(*answer) : std::nullopt;
}

std::optional<QString> terminalKeyNow(ProviderContainer& container, const QString& registerId)
{
    const std::optional<QString>* key = container.read(terminalKeyProvider(registerId)).valueOrNull();
    // Two cases end as none here: no value to read, and a finished lookup that found no key.
    return key ? *key : std::nullopt;
}

QStringList sharingTerminalNow(ProviderContainer& container, const Register& till, const QList<Register>& registers)
{
    return sharingTerminal(till, registers,
                           [&container](const QString& registerId) { return terminalKeyNow(container, registerId); });
}

}  // namespace brelvo
