#pragma once

// «Проверка шумом»: how many noisy copies of each template the current
// network still recognises, from 0 % to 50 % of the pixels flipped, as a
// chart per template and over all, and the copies that failed at a level.
// The copies come from the seed given, so a class sees the same ones; the
// network does not change.

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>
#include <optional>
#include <vector>

#include "lesson/noise_test.h"
#include "ui/shared_lesson.h"

namespace ocr::ui {

// Recognised share (0 to 100 %) against noise (0 to 50 %): a line per
// template in its own colour and a thick black one over all. Every point
// tells its values on hover, and the chart's description reads them all.
class NoiseChart : public QWidget {
  Q_OBJECT
 public:
  explicit NoiseChart(QWidget* parent = nullptr);
  void SetResult(std::optional<NoiseTestResult> result, std::vector<QString> names);
  const std::optional<NoiseTestResult>& Result() const { return result_; }
  // The plot's point for a level and a template (0: over all).
  QPoint PointOf(std::size_t level, int templateIndex) const;
  // What hovering over a point says, a line for each point there; empty
  // away from every point.
  QString TextAt(const QPoint& at) const;
  QSize sizeHint() const override { return {520, 300}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QRect Plot() const;
  // For a template, or 0 for all: copies recognised at a level, copies made,
  // their share, and the share as text.
  int Recognised(std::size_t level, int templateIndex) const;
  int Copies(int templateIndex) const;
  double Share(std::size_t level, int templateIndex) const;
  QString Percent(std::size_t level, int templateIndex) const;

  std::optional<NoiseTestResult> result_;
  std::vector<QString> names_;
};

class NoiseWindow : public QWidget {
  Q_OBJECT
 public:
  explicit NoiseWindow(SharedLesson& lesson, QWidget* parent = nullptr);

  QSpinBox* Seed;
  QPushButton* RunButton;
  NoiseChart* Chart;
  QComboBox* Level;
  QPushButton* FailedButton;
  QListWidget* Failed;

 private:
  void RunTest();
  void ShowFailed();

  SharedLesson& lesson_;
};

}  // namespace ocr::ui
