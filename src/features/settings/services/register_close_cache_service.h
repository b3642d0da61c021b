#pragma once

// The half-typed register close form, kept on this device per register until the close is
// done, so that leaving the screen or restarting loses none of the count.

#include "core/storage/device_preferences.h"
#include "base/di/provider.h"
#include "features/settings/model/cashup.h"

#include <QString>

#include <memory>
#include <optional>

namespace brelvo {

class RegisterCloseCacheService {
public:
    explicit RegisterCloseCacheService(DevicePreferences& preferences) : m_preferences(preferences) {}

    std::optional<QString> getCash(const QString& registerId) const { return get(registerId, "cash"); }
    std::optional<QString> getFloat(const QString& registerId) const { return get(registerId, "float"); }
    std::optional<QString> getPetty(const QString& registerId) const { return get(registerId, "petty"); }
    std::optional<QString> getCard(const QString& registerId) const { return get(registerId, "card"); }
    std::optional<QString> getFees(const QString& registerId) const { return get(registerId, "fees"); }
    std::optional<QString> getNote(const QString& registerId) const { return get(registerId, "note"); }

    // Each save writes its one key; a failing store throws.
    void saveCash(const QString& registerId, const QString& text) { save(registerId, "cash", text); }
    void saveFloat(const QString& registerId, const QString& text) { save(registerId, "float", text); }
    void savePetty(const QString& registerId, const QString& text) { save(registerId, "petty", text); }
    void saveCard(const QString& registerId, const QString& text) { save(registerId, "card", text); }
    void saveFees(const QString& registerId, const QString& text) { save(registerId, "fees", text); }
    void saveNote(const QString& registerId, const QString& text) { save(registerId, "note", text); }

    // Empty when none were saved or the stored text cannot be read.
    CashCounts getCashCounts(const QString& registerId) const;
    // {"100.0":2,"0.5":3}: shortest denominations with a decimal point, in the map's order.
    void saveCashCounts(const QString& registerId, const CashCounts& counts);

    // Any of the register's keys present, an empty text included.
    bool hasCachedData(const QString& registerId) const;
    void clearCache(const QString& registerId);

    static QString keyFor(const QString& registerId, const char* field);

private:
    std::optional<QString> get(const QString& registerId, const char* field) const;
    void save(const QString& registerId, const char* field, const QString& text);

    DevicePreferences& m_preferences;
};

// Built from the preferences start-up binds; fails the same way when nothing bound them.
inline const Provider<RegisterCloseCacheService> registerCloseCacheServiceProvider{[](Ref& ref) {
    return std::make_unique<RegisterCloseCacheService>(ref.read(devicePreferencesProvider));
}};

}  // namespace brelvo
