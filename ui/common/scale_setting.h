#pragma once

// The scale for a projector: the whole program drawn larger, chosen in the
// menu and kept between starts in the user's settings file. Qt takes a scale
// only before the application exists, so a new choice shows at the next
// start.

#include <QString>
#include <array>

namespace ocr::ui {

// What the menu offers, in percent.
inline constexpr std::array<int, 3> kScales = {100, 150, 200};

// The user's settings file: $XDG_CONFIG_HOME/glyph-perceptron/settings.ini,
// by default under ~/.config.
QString SettingsFile();

// The scale kept, one of kScales; 100 when none is kept or the file holds
// something else.
int SavedScale();
// Keeps the scale for the next start. False when the settings file cannot
// be written.
bool SaveScale(int percent);

// Sets the scale kept for the application about to be made, unless the
// environment sets Qt's own (QT_SCALE_FACTOR), which wins.
void ApplySavedScale();

}  // namespace ocr::ui
