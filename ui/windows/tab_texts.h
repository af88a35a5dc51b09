/*
 * Turns numbers and output names into QString and makes word-wrapped labels, so that the tabs show
 * the same value in the same form.
 */
#pragma once

// Small texts and labels the learning window's tabs share.

#include <QLabel>
#include <QString>
#include <vector>

#include "engine/float_text.h"
#include "lesson/lesson.h"
#include "ui/common/qt_text.h"

namespace ocr::ui::tabs {

inline QString Number(double value) { return Text(FloatText(value)); }

inline QString NameOf(const Lesson& lesson, int k) { return Text(lesson.TemplateName(k)); }

// Holds kMaxOutputs entries however many outputs the network has; output k sits at index k - 1.
inline std::vector<QString> Names(const Lesson& lesson) {
  std::vector<QString> names;
  for (int k = 1; k <= kMaxOutputs; ++k) names.push_back(NameOf(lesson, k));
  return names;
}

inline QLabel* Wrapped(QWidget* parent, const QString& text = {}) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace ocr::ui::tabs
