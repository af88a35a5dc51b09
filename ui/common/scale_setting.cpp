/*
 * Keeps the window scale as one number in an ini file whose path is worked out anew for each
 * access.
 */
#include "ui/common/scale_setting.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>

namespace ocr::ui {
namespace {

const QString kScaleKey = QStringLiteral("window/scale");

}  // namespace

QString SettingsFile() {
  // Read from the environment each time, not from QStandardPaths, which
  // needs an application and caches what it found.
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME counts as unset, so the working directory cannot change the path.
  if (config.isEmpty() || QDir::isRelativePath(config)) {
    config = qEnvironmentVariable("HOME") + QStringLiteral("/.config");
  }
  return config + QStringLiteral("/glyph-perceptron/settings.ini");
}

int SavedScale() {
  const QSettings settings(SettingsFile(), QSettings::IniFormat);
  bool number = false;
  const int percent = settings.value(kScaleKey).toInt(&number);
  // A kept 130 is a number but not in kScales, so it gives 100.
  return number && std::find(kScales.begin(), kScales.end(), percent) != kScales.end() ? percent
                                                                                       : 100;
}

bool SaveScale(int percent) {
  QSettings settings(SettingsFile(), QSettings::IniFormat);
  settings.setValue(kScaleKey, percent);
  // Writes now, so that the status below covers the file access too.
  settings.sync();
  return settings.status() == QSettings::NoError;
}

}  // namespace ocr::ui
