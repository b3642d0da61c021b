#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The settings' part of the application start: the staff list cache and the device-local
// settings store, and the site choice.
// Hooks it fills: its own `snackBarAnnouncerProvider` (the staff clock announces through the
// app's messenger), `imagePickerProvider` (the desktop's file dialog) and print's
// `registerActionsProvider` (the printer setup's "Switch this device to").
extern const FeatureModule settingsModule;

}  // namespace brelvo
