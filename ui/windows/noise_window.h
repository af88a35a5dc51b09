#pragma once

// «Проверка шумом»: how many noisy copies of each template the current
// network still recognises, from 0 % to 50 % of the pixels flipped, as a
// chart per template and over all, and the copies that failed at a level.
// The copies come from the seed given, so a class sees the same ones; the
// network does not change.

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>
#include <optional>
#include <vector>

#include "lesson/noise_test.h"
#include "ui/charts/chart.h"
#include "ui/common/shared_lesson.h"
#include "ui/windows/lesson_window.h"

namespace ocr::ui {

// Recognised share (0 to 100 %) against noise (0 to 50 %): a line per
// template in its own colour and a thick black one over all. Every point
// tells its values on hover, and the chart's description reads them all.
class NoiseChart : public Chart {
  Q_OBJECT
 public:
  explicit NoiseChart(QWidget* parent = nullptr);
  void SetResult(std::optional<NoiseTestResult> result, std::vector<QString> names);
  const std::optional<NoiseTestResult>& Result() const { return result_; }
  // Beside the result: the same test of the network trained under another
  // preparation, its line over all dashed, named `label`.
  void SetBeside(std::optional<NoiseTestResult> beside, QString label);
  const std::optional<NoiseTestResult>& Beside() const { return beside_; }
  QPoint BesidePointOf(std::size_t level) const;
  // The plot's point for a level and a template (0: over all).
  QPoint PointOf(std::size_t level, int templateIndex) const;
  QSize sizeHint() const override { return {520, 300}; }

 protected:
  std::vector<Point> Points() const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect Plot() const;
  // The axis's last level: 50 % for the usual levels.
  int Top() const;
  // For a template, or 0 for all: copies recognised at a level, copies made,
  // their share, and the share as text.
  int Recognised(std::size_t level, int templateIndex) const;
  int Copies(int templateIndex) const;
  double Share(std::size_t level, int templateIndex) const;
  QString Percent(std::size_t level, int templateIndex) const;

  std::optional<NoiseTestResult> result_;
  std::vector<QString> names_;
  std::optional<NoiseTestResult> beside_;
  QString besideLabel_;
};

class NoiseWindow : public LessonWindow {
  Q_OBJECT
 public:
  explicit NoiseWindow(SharedLesson& lesson, QWidget* parent = nullptr);
  void Refresh() override;

  // Said when the network is in the middle of a run stepped through.
  QLabel* Status;

  QSpinBox* Seed;
  // Every 5 % up to 50 %, or every 1 % up to 10 %.
  QComboBox* Levels;
  // «—» or a preparation: its test shown beside the network's.
  QComboBox* Beside;
  QPushButton* RunButton;
  NoiseChart* Chart;
  QComboBox* Level;
  QPushButton* FailedButton;
  QListWidget* Failed;

 protected:
  void Changed(LessonChange change) override;

 private:
  void BuildControls(QBoxLayout* layout);
  void BuildFailed(QBoxLayout* layout);
  void RunTest();
  void ShowFailed();
  NoiseLevels LevelsChosen() const;
  void ListLevels(NoiseLevels levels);
};

}  // namespace ocr::ui
