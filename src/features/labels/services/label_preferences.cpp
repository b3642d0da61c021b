/*
 * Keeps the ticket size and the sheet nudge in step with the device preferences. Both notifiers
 * work alike: build() reads each half with a fallback and then checks the pair as a whole, while
 * set() checks the new value, publishes it and writes both halves.
 */
#include "features/labels/services/label_preferences.h"

#include "core/storage/device_preferences.h"
#include "base/di/provider_container.h"

namespace brelvo {

namespace {

// A value that is not a number reads as missing, so a damaged file never stops printing.
double storedMm(const DevicePreferences& preferences, const QString& key, double fallback)
{
    try {
        return preferences.getDouble(key).value_or(fallback);
    } catch (const PreferenceTypeException&) {
        return fallback;
    }
}

}  // namespace

TicketSize TicketSizeNotifier::build(Ref& ref)
{
    const DevicePreferences& preferences = ref.read(devicePreferencesProvider);
    const TicketSize fallback;
    // A missing half takes its own default, so a stored width of 100 with no height reads as 100 ×
    // 25.
    const TicketSize stored{storedMm(preferences, labelPreferenceKeys::widthMm, fallback.widthMm),
                            storedMm(preferences, labelPreferenceKeys::heightMm, fallback.heightMm)};
    // The check is on the pair: a width of 500 drops a good height of 30 as well.
    return stored.isInRange() ? stored : fallback;
}

void TicketSizeNotifier::set(TicketSize size)
{
    if (!size.isInRange() || size == state())
        return;
    setState(size);
    DevicePreferences& preferences = ref().read(devicePreferencesProvider);
    preferences.setDouble(labelPreferenceKeys::widthMm, size.widthMm);
    preferences.setDouble(labelPreferenceKeys::heightMm, size.heightMm);
}

LabelNudge LabelNudgeNotifier::build(Ref& ref)
{
    const DevicePreferences& preferences = ref.read(devicePreferencesProvider);
    // With 0 as the fallback, a nudge stored only to the right keeps that part and moves nothing
    // down.
    const LabelNudge stored{storedMm(preferences, labelPreferenceKeys::nudgeRightMm, 0),
                            storedMm(preferences, labelPreferenceKeys::nudgeDownMm, 0)};
    return stored.isValid() ? stored : LabelNudge{};
}

void LabelNudgeNotifier::set(LabelNudge nudge)
{
    if (!nudge.isValid() || nudge == state())
        return;
    setState(nudge);
    DevicePreferences& preferences = ref().read(devicePreferencesProvider);
    preferences.setDouble(labelPreferenceKeys::nudgeRightMm, nudge.rightMm);
    preferences.setDouble(labelPreferenceKeys::nudgeDownMm, nudge.downMm);
}

}  // namespace brelvo
