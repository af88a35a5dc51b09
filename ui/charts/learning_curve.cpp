/*
 * Keeps the latest runs and draws them as two plots over one pass axis, corrections above and
 * wrong answers below, beside a legend. SetRuns replaces the data, rebuilds the description for
 * screen readers and asks for a repaint. Painting and hovering both take their positions from
 * CorrectionsPoint and WrongPoint, which keeps tool tips on the drawn points. Plot areas and
 * scales are worked out on each call from the widget's size and the stored runs, so a resize
 * leaves nothing stale. Passes count from 1, while runs are positions from 0 in the stored list.
 */
#include "ui/charts/learning_curve.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "engine/float_text.h"
#include "lesson/lesson_texts.h"
#include "ui/common/qt_text.h"
#include "ui/common/window_style.h"

namespace ocr::ui {
namespace {

constexpr int kLegendWidth = 230;

QString NameOf(const std::vector<QString>& names, int index) {
  // Indexes start at 1, so index 3 reads names[2]. Index 0 wraps to a huge unsigned value, fails
  // the range test and is shown as a number, like an index past the end.
  const auto i = static_cast<std::size_t>(index - 1);
  return i < names.size() ? names[i] : QString::number(index);
}

}  // namespace

QString RunLabel(const RunRecord& run, const std::vector<QString>& names) {
  QString label = QStringLiteral("Прогон %1").arg(run.number);
  // The first match wins: a run on one template is labelled by that template even if it was also
  // stepped. Averaging and interruption are independent of this and are appended after the rate.
  if (run.templateIndex) {
    label += QStringLiteral(" (эталон %1)").arg(NameOf(names, *run.templateIndex));
  } else if (run.examples) {
    label += run.stepped ? QStringLiteral(" (примеры, по шагам)") : QStringLiteral(" (примеры)");
  } else if (run.stepped) {
    label += QStringLiteral(" (по шагам)");
  }
  label += QStringLiteral(", скорость %1").arg(Text(FloatText(run.rate)));
  if (run.averaged) label += QStringLiteral(", ") + Text(kAveragedText);
  if (run.interrupted) label += QStringLiteral(", прерван");
  return label;
}

// ---- LearningCurve ----------------------------------------------------------------------

LearningCurve::LearningCurve(QWidget* parent) : Chart(QStringLiteral("Кривая обучения"), parent) {
  // The minimum size also keeps both plot areas from collapsing, since they are what remains after
  // fixed margins and the legend.
  setMinimumSize(sizeHint());
  setAccessibleDescription(QStringLiteral("прогонов ещё не было"));
}

void LearningCurve::SetRuns(const std::vector<RunRecord>& runs, std::vector<QString> names) {
  // The comparison comes first because the subtraction is unsigned. With 13 runs, 3 are left out
  // and positions 3 to 12 are copied.
  leftOut_ = runs.size() > kShownRuns ? runs.size() - kShownRuns : 0;
  runs_.assign(runs.begin() + static_cast<std::ptrdiff_t>(leftOut_), runs.end());
  names_ = std::move(names);
  QStringList description;
  if (leftOut_ > 0) description << QStringLiteral("показаны последние %1 прогонов").arg(kShownRuns);
  // PassText reads runs_ and names_, so both must be replaced before this loop.
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    for (int pass = 1; pass <= static_cast<int>(runs_[i].passes.size()); ++pass) {
      description << PassText(i, pass);
    }
  }
  Describe(description, QStringLiteral("прогонов ещё не было"), QStringLiteral("; "));
  update();
}

int LearningCurve::PassesShown() const {
  // The axis is at least as long as the last preset, so short runs do not stretch across the whole
  // plot; a longer run extends it.
  int passes = kLearningPresets[kLearningPresetCount - 1].passes;
  for (const RunRecord& run : runs_) passes = std::max(passes, static_cast<int>(run.passes.size()));
  return passes;
}

int LearningCurve::CorrectionsTop() const {
  int largest = 0;
  for (const RunRecord& run : runs_) {
    for (const PassRecord& pass : run.passes) largest = std::max(largest, pass.Corrections());
  }
  // The floor of 10 gives an empty chart a scale and keeps CorrectionsPoint from dividing by zero.
  // A largest count of 37 gives 50.
  return static_cast<int>(RoundScale(largest, 10.0));
}

// The templates' plot keeps its scale of ten; examples take as many as
// their counts need.
int LearningCurve::WrongTop() const {
  int largest = 0;
  for (const RunRecord& run : runs_) {
    for (const PassRecord& pass : run.passes) {
      // All four counts are drawn in the lower plot, so its scale has to fit the largest of them.
      largest = std::max({largest, pass.stillWrong, pass.testWrong, pass.averagedStillWrong,
                          pass.averagedTestWrong});
    }
  }
  return largest <= kMaxOutputs ? kMaxOutputs : static_cast<int>(RoundScale(largest, 10.0));
}

bool LearningCurve::HasExampleRuns() const {
  return std::any_of(runs_.begin(), runs_.end(), [](const RunRecord& run) { return run.examples; });
}

QRect LearningCurve::UpperPlot() const {
  // The plots meet at 55 percent of the height, with 22 pixels kept free on each side. At a height
  // of 420 the split is 231, so this plot ends at 209 and the lower one starts at 253; the gap
  // holds the lower title.
  const int bottom = height() * 55 / 100 - 22;
  return QRect(QPoint(52, 26), QPoint(width() - kLegendWidth - 16, bottom));
}

QRect LearningCurve::LowerPlot() const {
  const int top = height() * 55 / 100 + 22;
  return QRect(QPoint(52, top), QPoint(width() - kLegendWidth - 16, height() - 30));
}

int LearningCurve::X(int pass) const {
  // The inset of 12 keeps the first and last dots off the frame. LowerPlot has the same left and
  // right edges, so one X serves both plots.
  const QRect plot = UpperPlot().adjusted(12, 0, -12, 0);
  const int passes = PassesShown();
  // Pass 1 falls on the left end and the last pass on the right. At a width of 640 the inset plot
  // starts at 64 and is 319 wide; with 11 passes, pass 6 is halfway, 159.5 rounds to 160, and x is
  // 224. The max avoids a division by zero when the axis has a single pass.
  return plot.left() + static_cast<int>(std::lround(static_cast<double>(pass - 1) /
                                                    std::max(passes - 1, 1) * plot.width()));
}

// Neither argument is checked: `run` must be a position in runs_ and `pass` lie between 1 and that
// run's number of passes.
QPoint LearningCurve::CorrectionsPoint(std::size_t run, int pass) const {
  const QRect plot = UpperPlot();
  const double share =
      static_cast<double>(runs_[run].passes[static_cast<std::size_t>(pass - 1)].Corrections()) /
      CorrectionsTop();
  // Screen y grows downwards, so the height is taken off the bottom. With 20 corrections on a
  // scale of 50 and a plot from 26 to 209, 0.4 of 184 rounds to 74 and y is 135.
  return {X(pass), plot.bottom() - static_cast<int>(std::lround(share * plot.height()))};
}

// Takes the count rather than a run, so that training, test and both averaged counts go through
// the same scaling.
QPoint LearningCurve::WrongPoint(int pass, int wrong) const {
  const QRect plot = LowerPlot();
  const double share = static_cast<double>(wrong) / WrongTop();
  return {X(pass), plot.bottom() - static_cast<int>(std::lround(share * plot.height()))};
}

QPoint LearningCurve::StillWrongPoint(std::size_t run, int pass) const {
  return WrongPoint(pass, runs_[run].passes[static_cast<std::size_t>(pass - 1)].stillWrong);
}

QPoint LearningCurve::TestWrongPoint(std::size_t run, int pass) const {
  return WrongPoint(pass, runs_[run].passes[static_cast<std::size_t>(pass - 1)].testWrong);
}

QString LearningCurve::PassText(std::size_t run, int pass) const {
  const PassRecord& record = runs_[run].passes[static_cast<std::size_t>(pass - 1)];
  QStringList each;
  for (const auto& [index, steps] : record.corrections) {
    each << QStringLiteral("%1 %2").arg(NameOf(names_, index)).arg(steps);
  }
  const QString head = QStringLiteral("%1 — проход %2: исправлений %3 (%4), ")
                           .arg(RunLabel(runs_[run], names_))
                           .arg(pass)
                           .arg(record.Corrections())
                           .arg(each.join(QStringLiteral(", ")));
  // A run on templates ends here; the test and averaged parts below are worded for examples only.
  if (!runs_[run].examples) {
    return head + QStringLiteral("неверно после прохода %1 из %2")
                      .arg(record.stillWrong)
                      .arg(record.checked);
  }
  QString text = head + QStringLiteral("неверно после прохода: примеров обучения %1 из %2")
                            .arg(record.stillWrong)
                            .arg(record.checked);
  // Zero test examples checked means there is no test result to tell, so that part is left out
  // rather than shown as 0 of 0.
  if (record.testChecked > 0) {
    text += QStringLiteral(", примеров проверки %1 из %2")
                .arg(record.testWrong)
                .arg(record.testChecked);
  }
  if (record.averaged) {
    text +=
        QStringLiteral("; средними весами: примеров обучения %1").arg(record.averagedStillWrong);
    if (record.testChecked > 0) {
      text += QStringLiteral(", проверки %1").arg(record.averagedTestWrong);
    }
  }
  return text;
}

auto LearningCurve::Points() const -> std::vector<Point> {
  std::vector<Point> points;
  for (std::size_t run = 0; run < runs_.size(); ++run) {
    for (int pass = 1; pass <= static_cast<int>(runs_[run].passes.size()); ++pass) {
      // Each point of a pass carries the same full text, so hovering in either plot tells the
      // whole pass. A plain run has two points a pass; an averaged example run with tests has
      // five.
      const QString text = PassText(run, pass);
      points.push_back({CorrectionsPoint(run, pass), text});
      points.push_back({StillWrongPoint(run, pass), text});
      const PassRecord& record = runs_[run].passes[static_cast<std::size_t>(pass - 1)];
      if (runs_[run].examples && record.testChecked > 0) {
        points.push_back({TestWrongPoint(run, pass), text});
      }
      if (record.averaged) {
        points.push_back({WrongPoint(pass, record.averagedStillWrong), text});
        if (record.testChecked > 0) {
          points.push_back({WrongPoint(pass, record.averagedTestWrong), text});
        }
      }
    }
  }
  return points;
}

void LearningCurve::DrawPlot(QPainter& painter, const QRect& plot, const QString& title, int top,
                             bool corrections) const {
  painter.setPen(Qt::black);
  painter.drawText(QRect(plot.left(), plot.top() - 22, plot.width(), 18),
                   Qt::AlignLeft | Qt::AlignVCenter, title);
  // Six rules with their counts, whole numbers for every top the plots use
  // (10, 20, 50, 100, ...).
  DrawRules(painter, plot, 5,
            [top](int i) { return Text(FloatText(static_cast<double>(top) * i / 5)); });
  // The frame stays hollow only because the painter has no brush here. DrawSeries and the blocks
  // below restore what they set; a brush left over from the upper plot would fill the lower one
  // and hide its rules.
  painter.drawRect(plot);
  for (std::size_t run = 0; run < runs_.size(); ++run) {
    std::vector<QPoint> points;
    for (int pass = 1; pass <= static_cast<int>(runs_[run].passes.size()); ++pass) {
      // The lower plot's solid line is the count for the templates or training examples; test
      // counts are added separately below.
      points.push_back(corrections ? CorrectionsPoint(run, pass) : StillWrongPoint(run, pass));
    }
    // The colour follows the run's number, not its position, so a run keeps its colour when older
    // ones drop off the chart.
    DrawSeries(painter, points, SeriesColour(runs_[run].number - 1), 2, kPointRadius - 1);
    const RunRecord& record = runs_[run];
    // A run that averages: the same counts by the averaged weights, dotted.
    if (!corrections && record.averaged && !record.passes.empty()) {
      painter.save();
      painter.setPen(QPen(SeriesColour(record.number - 1), 1, Qt::DotLine));
      // First the training counts, then the test counts. The first pass decides for the whole run
      // whether there were tests.
      for (const bool test : {false, true}) {
        if (test && record.passes.front().testChecked == 0) continue;
        std::vector<QPoint> averaged;
        for (int pass = 1; pass <= static_cast<int>(record.passes.size()); ++pass) {
          const PassRecord& p = record.passes[static_cast<std::size_t>(pass - 1)];
          averaged.push_back(WrongPoint(pass, test ? p.averagedTestWrong : p.averagedStillWrong));
        }
        painter.drawPolyline(averaged.data(), static_cast<int>(averaged.size()));
      }
      painter.restore();
    }
    // The test examples of an example run: a dashed line of the run's colour.
    if (corrections || !record.examples || record.passes.empty() ||
        record.passes.front().testChecked == 0) {
      // What follows in the loop concerns test counts alone, so the other runs are done at this
      // point.
      continue;
    }
    std::vector<QPoint> tests;
    for (int pass = 1; pass <= static_cast<int>(record.passes.size()); ++pass) {
      tests.push_back(TestWrongPoint(run, pass));
    }
    painter.save();
    QPen dashed(SeriesColour(record.number - 1), 2, Qt::DashLine);
    painter.setPen(dashed);
    painter.drawPolyline(tests.data(), static_cast<int>(tests.size()));
    // White centres set test dots apart from the filled training dots. They are drawn after the
    // line so that they cover it.
    painter.setBrush(Qt::white);
    for (const QPoint& point : tests)
      painter.drawEllipse(point, kPointRadius - 1, kPointRadius - 1);
    painter.restore();
  }
}

void LearningCurve::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), Qt::white);
  // The top passed here labels the rules, while the points scale themselves by calling
  // CorrectionsTop or WrongTop. Both must come from the same function, or the points would not
  // match the labels.
  DrawPlot(painter, UpperPlot(), QStringLiteral("Шагов исправления за проход"), CorrectionsTop(),
           true);
  DrawPlot(painter, LowerPlot(),
           HasExampleRuns()
               ? QStringLiteral("Неверно после прохода: эталонов или примеров обучения "
                                "(сплошная линия) и проверки (пунктир)%1")
                     .arg(std::any_of(runs_.begin(), runs_.end(),
                                      [](const RunRecord& run) { return run.averaged; })
                              ? QStringLiteral("; средними весами — точки")
                              : QString())
               : QStringLiteral("Эталонов распознаётся неверно после прохода"),
           WrongTop(), false);
  // The passes along the lower plot.
  painter.setPen(Qt::black);
  // Each number is centred on its pass by a box 40 wide around X. At a height of 420 the plot ends
  // at 390, the numbers take 392 to 405 and the axis caption 406 to 419, which uses up the 30
  // pixels LowerPlot leaves free.
  for (int pass = 1; pass <= PassesShown(); ++pass) {
    painter.drawText(QRect(X(pass) - 20, LowerPlot().bottom() + 2, 40, 14), Qt::AlignCenter,
                     QString::number(pass));
  }
  painter.drawText(QRect(LowerPlot().left(), height() - 14, LowerPlot().width(), 14),
                   Qt::AlignCenter, QStringLiteral("проход"));
  DrawLegend(painter);
}

void LearningCurve::DrawLegend(QPainter& painter) const {
  // A run a line.
  const int left = width() - kLegendWidth;
  if (runs_.empty()) {
    painter.drawText(
        QRect(left, 26, kLegendWidth - 8, 60), Qt::TextWordWrap,
        QStringLiteral("Прогонов ещё не было: нажмите «Обучение» или кнопку эталона."));
  }
  for (std::size_t run = 0; run < runs_.size(); ++run) {
    // Rows are 18 pixels apart and start level with the upper plot. Ten runs, the most SetRuns
    // keeps, end at 206, well within the minimum height.
    const int y = 26 + static_cast<int>(run) * 18;
    // The same colour argument as in DrawPlot ties the swatch to its lines.
    painter.fillRect(QRect(left, y + 5, 18, 6), SeriesColour(runs_[run].number - 1));
    painter.drawText(QRect(left + 24, y, kLegendWidth - 28, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     RunLabel(runs_[run], names_));
  }
  if (leftOut_ > 0) {
    // Placed 6 pixels under the last row, so after ten runs the note starts at 212.
    painter.drawText(
        QRect(left, 26 + static_cast<int>(runs_.size()) * 18 + 6, kLegendWidth - 8, 48),
        Qt::TextWordWrap,
        QStringLiteral("Показаны последние %1 прогонов; более ранних: %2.")
            .arg(kShownRuns)
            .arg(leftOut_));
  }
}

}  // namespace ocr::ui
