#pragma once

#include "core/di/notifier_provider.h"
#include "features/settings/model/appearance.h"

namespace brelvo {

// Nothing stores the device's choice yet, so the look starts from the defaults on every run.
class AppearanceNotifier : public Notifier<Appearance> {
public:
    void set(Appearance appearance) { setState(std::move(appearance)); }

protected:
    Appearance build(Ref&) override { return {}; }
};

inline const NotifierProvider<AppearanceNotifier> appearanceSettingsProvider;

}  // namespace brelvo
