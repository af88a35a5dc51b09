#pragma once

// The scale for a projector as the user's settings file keeps it between
// starts (zoom.h applies it).

#include <QString>
#include <array>

namespace ocr::ui {

// What the menu offers, in percent, smallest first.
inline constexpr std::array<int, 5> kScales = {100, 125, 150, 175, 200};

// The user's settings file: $XDG_CONFIG_HOME/glyph-perceptron/settings.ini,
// by default under ~/.config.
QString SettingsFile();

// The scale kept, one of kScales; 100 when none is kept or the file holds
// something else.
int SavedScale();
// Keeps the scale for the next start. False when the settings file cannot
// be written.
bool SaveScale(int percent);

}  // namespace ocr::ui
