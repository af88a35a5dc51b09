/*
 * Tests how many noisy copies of the templates the current network still recognises, and shows the
 * shares as lines with the failed copies as pictures below. RunTest() takes the seed and the
 * levels from the controls, asks the lesson for the result and hands it to the chart, which
 * derives its description, hover points and drawing from it. ShowFailed() takes the seed back from
 * the chart's result, so the pictures belong to the lines shown. In the chart template index 0
 * means the total, and a template k counts from 1 while its data lies at k - 1.
 */
#include "ui/windows/noise_window.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "lesson/lesson_texts.h"
#include "ui/charts/figure_export.h"
#include "ui/common/message_boxes.h"
#include "ui/common/qt_text.h"
#include "ui/common/window_style.h"
#include "ui/common/window_texts.h"

namespace ocr::ui {
NoiseChart::NoiseChart(QWidget* parent)
    : Chart(QStringLiteral("Доля узнанных копий при шуме"), parent) {
  setMinimumSize(sizeHint());
}

void NoiseChart::SetResult(std::optional<NoiseTestResult> result, std::vector<QString> names) {
  // Stored before the description is built, since Percent() reads result_. Without a result the
  // loop below does not run, the description is empty and just the axes are painted.
  result_ = std::move(result);
  names_ = std::move(names);
  QStringList description;
  for (std::size_t level = 0; result_ && level < result_->percents.size(); ++level) {
    QString line =
        QStringLiteral("Шум %1 %: всего %2").arg(result_->percents[level]).arg(Percent(level, 0));
    for (int k = 1; k <= static_cast<int>(names_.size()); ++k) {
      line +=
          QStringLiteral(", %1 %2").arg(names_[static_cast<std::size_t>(k - 1)], Percent(level, k));
    }
    description << line + QChar('.');
  }
  Describe(description, QString(), QStringLiteral(" "));
  update();
}

void NoiseChart::SetBeside(std::optional<NoiseTestResult> beside, QString label) {
  beside_ = std::move(beside);
  besideLabel_ = std::move(label);
  update();
}

QPoint NoiseChart::BesidePointOf(std::size_t level) const {
  const QRect plot = Plot();
  const auto& r = *beside_;
  // The share over all is the total recognised divided by samples times templates: with 20 samples
  // of 10 templates there are 200 copies, and 150 recognised give 0.75 of the plot's height.
  // beside_ must hold a result here; both callers check it first.
  const int copies = r.samples * static_cast<int>(r.recognised[level].size());
  const double share = copies == 0 ? 0.0 : static_cast<double>(r.Total(level)) / copies;
  return {plot.left() + plot.width() * r.percents[level] / Top(),
          plot.bottom() - static_cast<int>(std::lround(share * plot.height()))};
}

int NoiseChart::Top() const {
  // The axis ends at the result's last level, but never below 5: paintEvent() steps by Top() / 5,
  // and a step of 0 would never end its loop. Without a result, or with a single level, it ends at
  // 50.
  return result_ && result_->percents.size() > 1 ? std::max(result_->percents.back(), 5) : 50;
}

// The margins hold the percent labels at the left, the legend at the right, and two rows of text
// below. At the hinted 520 by 300 the plot is 382 by 252.
QRect NoiseChart::Plot() const { return rect().adjusted(48, 12, -90, -36); }

int NoiseChart::Recognised(std::size_t level, int templateIndex) const {
  // Needs a result, as do Copies(), Share(), Percent() and PointOf(), which dereference result_
  // unchecked; their callers test it first.
  return templateIndex == 0
             ? result_->Total(level)
             : result_->recognised[level][static_cast<std::size_t>(templateIndex - 1)];
}

int NoiseChart::Copies(int templateIndex) const {
  // A template has `samples` copies at a level, and the total has that many for each template. The
  // number of templates is read from the first level's row, so a result must have at least one
  // level.
  return result_->samples *
         (templateIndex == 0 ? static_cast<int>(result_->recognised.front().size()) : 1);
}

double NoiseChart::Share(std::size_t level, int templateIndex) const {
  return static_cast<double>(Recognised(level, templateIndex)) / Copies(templateIndex);
}

QString NoiseChart::Percent(std::size_t level, int templateIndex) const {
  return QString::fromStdString(
      PercentText(Recognised(level, templateIndex), Copies(templateIndex)));
}

QPoint NoiseChart::PointOf(std::size_t level, int templateIndex) const {
  // Widget y grows downwards, so the share is taken off the bottom edge. In a plot of 382 by 252
  // at (48, 12), level 25 on an axis to 50 with a share of 0.5 lies 191 right of the left edge and
  // 126 above the bottom one, at (239, 137).
  const QRect plot = Plot();
  const double x = static_cast<double>(result_->percents[level]) / Top();
  return {
      plot.left() + static_cast<int>(std::lround(x * plot.width())),
      plot.bottom() - static_cast<int>(std::lround(Share(level, templateIndex) * plot.height()))};
}

auto NoiseChart::Points() const -> std::vector<Point> {
  std::vector<Point> points;
  if (!result_) return points;
  // The test of beside_ in the condition skips the loop when there is no comparison. Its points go
  // in ahead of the network's own.
  for (std::size_t level = 0; beside_ && level < beside_->percents.size(); ++level) {
    const int copies = beside_->samples * static_cast<int>(beside_->recognised[level].size());
    points.push_back(
        {BesidePointOf(level), QStringLiteral("Шум %1 %, %2: узнано %3 из %4 (%5)")
                                   .arg(beside_->percents[level])
                                   .arg(besideLabel_)
                                   .arg(beside_->Total(level))
                                   .arg(copies)
                                   .arg(Text(PercentText(beside_->Total(level), copies)))});
  }
  // Lines often meet: every point under the pointer is told, one a line,
  // the overall line first.
  for (int k = 0; k <= static_cast<int>(names_.size()); ++k) {
    const QString who = k == 0 ? QStringLiteral("всего") : names_[static_cast<std::size_t>(k - 1)];
    for (std::size_t level = 0; level < result_->percents.size(); ++level) {
      points.push_back(
          {PointOf(level, k), QStringLiteral("Шум %1 % (%2 пикселей), %3: узнано %4 из %5 (%6)")
                                  .arg(result_->percents[level])
                                  .arg(FlippedPixels(result_->percents[level]))
                                  .arg(who)
                                  .arg(Recognised(level, k))
                                  .arg(Copies(k))
                                  .arg(Percent(level, k))});
    }
  }
  return points;
}

void NoiseChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const QRect plot = Plot();
  painter.setPen(QColor(200, 200, 200));
  // Five spans of the axis: 10 % each for the usual levels, 2 % for the fine.
  for (int percent = 0; percent <= Top(); percent += Top() / 5) {
    // A mark's x uses the same Top() as the points, so marks and points stay in line when the axis
    // changes. With Top() 50 the marks are 0, 10 and so on to 50; with 10 they are 0, 2 and so on
    // to 10.
    const int x = plot.left() + plot.width() * percent / Top();
    painter.drawLine(x, plot.top(), x, plot.bottom());
    painter.setPen(Qt::black);
    painter.drawText(QRect(x - 20, plot.bottom() + 4, 40, 16), Qt::AlignCenter,
                     QString::number(percent));
    painter.setPen(QColor(200, 200, 200));
  }
  DrawRules(painter, plot, 4, [](int i) { return QStringLiteral("%1 %").arg(i * 25); });
  painter.setPen(Qt::black);
  painter.drawRect(plot);
  painter.drawText(QRect(plot.left(), plot.bottom() + 18, plot.width(), 16), Qt::AlignCenter,
                   QStringLiteral("шум, % пикселей"));
  // The axes above are drawn even with no result, so a cleared chart still shows its frame.
  if (!result_) return;
  // Drawn from the last template down to 0, so the thick black line over all comes last and lies
  // on top where lines meet. The legend's row depends on k and not on the drawing order, so
  // «всего» still heads it.
  for (int k = static_cast<int>(names_.size()); k >= 0; --k) {
    const QColor colour = k == 0 ? QColor(Qt::black) : SeriesColour(k - 1);
    std::vector<QPoint> points;
    for (std::size_t level = 0; level < result_->percents.size(); ++level) {
      points.push_back(PointOf(level, k));
    }
    DrawSeries(painter, points, colour, k == 0 ? 3 : 1.5, k == 0 ? kPointRadius : kPointRadius - 1);
    // The legend, at the right.
    const int y = plot.top() + 16 * k;
    painter.setPen(QPen(colour, k == 0 ? 3 : 1.5));
    painter.drawLine(plot.right() + 10, y + 8, plot.right() + 26, y + 8);
    painter.setPen(Qt::black);
    painter.drawText(QRect(plot.right() + 30, y, 60, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     k == 0 ? QStringLiteral("всего") : names_[static_cast<std::size_t>(k - 1)]);
  }
  if (!beside_) return;
  std::vector<QPoint> points;
  for (std::size_t level = 0; level < beside_->percents.size(); ++level) {
    points.push_back(BesidePointOf(level));
  }
  painter.setPen(QPen(QColor(110, 110, 110), 3, Qt::DashLine));
  painter.drawPolyline(points.data(), static_cast<int>(points.size()));
  // One row below the last template's, with a gap of 6: with 10 templates the comparison's entry
  // starts 182 below the plot's top. Its text area is three rows high, as the label is long and
  // wraps.
  const int y = plot.top() + 16 * (static_cast<int>(names_.size()) + 1) + 6;
  painter.drawLine(plot.right() + 10, y + 8, plot.right() + 26, y + 8);
  painter.setPen(Qt::black);
  painter.drawText(QRect(plot.right() + 30, y, 60, 48), Qt::AlignLeft | Qt::TextWordWrap,
                   besideLabel_);
}

NoiseWindow::NoiseWindow(SharedLesson& lesson, QWidget* parent)
    : LessonWindow(lesson, QStringLiteral("Проверка шумом"), parent) {
  auto* layout = new QVBoxLayout(Body());
  QString about = Text(NoiseTestText());
  about[0] = about[0].toUpper();
  auto* aboutLabel = new QLabel(
      QStringLiteral("%1; сколько из них сеть узнаёт как их эталон. Сеть не меняется.").arg(about),
      this);
  aboutLabel->setWordWrap(true);
  layout->addWidget(aboutLabel);
  Status = new QLabel(this);
  Status->setWordWrap(true);
  layout->addWidget(Status);
  BuildControls(layout);
  Chart = new NoiseChart(this);
  // The layout stacks in the order of the calls, so the chart comes between the controls and the
  // failed copies. It also has to exist before AddFigure() is given it.
  layout->addWidget(Chart, 1);
  BuildFailed(layout);
  AddFigure(this, ExportMenu, Chart, QStringLiteral("Проверка шумом"));
  resize(640, 620);
}

void NoiseWindow::BuildControls(QBoxLayout* layout) {
  auto* controls = new QHBoxLayout;
  auto* seedLabel = new QLabel(texts::SeedLabel(), this);
  Seed = new QSpinBox(this);
  Seed->setRange(0, 999999);
  Seed->setValue(1);
  seedLabel->setBuddy(Seed);
  auto* besideLabel = new QLabel(QStringLiteral("Рядом — обучение при подготовке:"), this);
  Beside = new QComboBox(this);
  // The dash takes index 0 and means no comparison, so the preparations start at index 1 and
  // RunTest() takes 1 off again.
  Beside->addItem(QStringLiteral("—"));
  for (const Preparation preparation : kPreparations) {
    Beside->addItem(Text(PreparationText(preparation)));
  }
  Beside->setToolTip(
      QStringLiteral("Те же начальные веса, обученные эталонам (как «Обучение») при другой "
                     "подготовке рисунка: её линия «всего» пунктиром рядом с линиями сети"));
  besideLabel->setBuddy(Beside);
  auto* levelsLabel = new QLabel(QStringLiteral("Уровни:"), this);
  Levels = new QComboBox(this);
  // LevelsChosen() goes by position, so the order here matters: index 0 is the coarse levels and
  // index 1 the fine ones.
  for (const NoiseLevels levels : {kCoarseNoiseLevels, kFineNoiseLevels}) {
    Levels->addItem(QStringLiteral("0–%1 % через %2 %").arg(levels.top).arg(levels.step));
  }
  levelsLabel->setBuddy(Levels);
  RunButton = new QPushButton(QStringLiteral("Проверить"), this);
  controls->addWidget(seedLabel);
  controls->addWidget(Seed);
  controls->addWidget(levelsLabel);
  controls->addWidget(Levels);
  controls->addWidget(besideLabel);
  controls->addWidget(Beside);
  controls->addWidget(RunButton);
  controls->addStretch();
  layout->addLayout(controls);
  ConnectCommand(this, RunButton, &QPushButton::clicked, [this] { RunTest(); });
}

void NoiseWindow::BuildFailed(QBoxLayout* layout) {
  auto* failedRow = new QHBoxLayout;
  auto* levelLabel = new QLabel(QStringLiteral("Уровень шума:"), this);
  Level = new QComboBox(this);
  // Matches the first entry of Levels, which a combo box selects by itself, so the failed copies
  // can be asked for before a test has been run.
  ListLevels(kCoarseNoiseLevels);
  levelLabel->setBuddy(Level);
  FailedButton = new QPushButton(QStringLiteral("Показать неузнанные копии"), this);
  failedRow->addWidget(levelLabel);
  failedRow->addWidget(Level);
  failedRow->addWidget(FailedButton);
  failedRow->addStretch();
  layout->addLayout(failedRow);
  Failed = new QListWidget(this);
  Failed->setViewMode(QListView::IconMode);
  Failed->setIconSize(QSize(60, 60));
  Failed->setAccessibleName(QStringLiteral("Неузнанные копии"));
  layout->addWidget(Failed, 1);

  ConnectCommand(this, FailedButton, &QPushButton::clicked, [this] { ShowFailed(); });
}

// Another network or other templates make the chart stale, shown or not.
void NoiseWindow::Changed(LessonChange change) {
  // These four kinds of change leave the chart standing. Any other takes away the result, the
  // comparison and the pictures together, so pictures of one network never stay beside lines of
  // another.
  if (change == LessonChange::Recognised || change == LessonChange::Erased ||
      change == LessonChange::Runs || change == LessonChange::Stepping) {
    return;
  }
  Chart->SetResult(std::nullopt, {});
  Chart->SetBeside(std::nullopt, QString());
  Failed->clear();
}

// The test runs on the network as it stands, also in the middle of a run
// stepped through: the window says so.
void NoiseWindow::Refresh() {
  Status->setText(lesson_.Model().IsStepping()
                      ? QStringLiteral("Сеть сейчас в середине пошагового прогона обучения: "
                                       "проверяются веса, какие есть на этом шаге.")
                      : QString());
  // Hidden while empty, so that it takes no room in the layout.
  Status->setVisible(!Status->text().isEmpty());
}

NoiseLevels NoiseWindow::LevelsChosen() const {
  return Levels->currentIndex() == 1 ? kFineNoiseLevels : kCoarseNoiseLevels;
}

// The failed copies' levels follow the test's.
void NoiseWindow::ListLevels(NoiseLevels levels) {
  // The chosen level is kept by its percent, not by its place in the list: 10 % chosen among the
  // coarse levels is found again among the fine ones at another index. A level the new list lacks,
  // such as 25 % among the fine, falls back to the first entry, 0 %. An empty box gives no valid
  // data and counts as 0.
  const int kept = Level->currentData().isValid() ? Level->currentData().toInt() : 0;
  Level->clear();
  for (int percent = 0; percent <= levels.top; percent += levels.step) {
    Level->addItem(QStringLiteral("%1 %").arg(percent), percent);
  }
  const int at = Level->findData(kept);
  Level->setCurrentIndex(at < 0 ? 0 : at);
}

void NoiseWindow::RunTest() {
  Failed->clear();
  // Emptied before the test starts, so a test that throws leaves an empty chart and not the lines
  // of earlier settings.
  Chart->SetResult(std::nullopt, {});
  const auto seed = static_cast<std::uint64_t>(Seed->value());
  const NoiseLevels levels = LevelsChosen();
  ListLevels(levels);
  NoiseTestResult result = lesson_.Model().NoiseTest(seed, kNoiseSamples, levels);
  std::vector<QString> names;
  for (const auto& name : lesson_.Model().TemplateNames())
    names.push_back(QString::fromStdString(name));
  Chart->SetResult(std::move(result), std::move(names));
  // A comparison belongs to one seed and one set of levels, so the former one goes even when none
  // is chosen now.
  Chart->SetBeside(std::nullopt, QString());
  if (Beside->currentIndex() > 0) {
    const Preparation other = kPreparations[static_cast<std::size_t>(Beside->currentIndex() - 1)];
    // The same seed, sample count and levels as the network's own test, so the dashed line can be
    // read against the solid ones.
    Chart->SetBeside(lesson_.Model().NoiseTestUnder(other, seed, kNoiseSamples, levels),
                     QStringLiteral("всего, «%1»").arg(Text(PreparationText(other))));
  }
}

void NoiseWindow::ShowFailed() {
  Failed->clear();
  // The failed copies need a seed that the chart stands for, so a missing result is made first.
  // RunTest() may also list the levels anew, which is why the chosen level is read after it.
  if (!Chart->Result()) RunTest();
  const Lesson& model = lesson_.Model();
  const auto failed =
      lesson_.Model().NoiseFailures(Chart->Result()->seed, Level->currentData().toInt());
  for (const auto& copy : failed) {
    const QString as = copy.recognisedAs
                           ? QString::fromStdString(model.TemplateName(*copy.recognisedAs))
                           : QStringLiteral("нет");
    auto* item =
        new QListWidgetItem(QIcon(QPixmap::fromImage(ImageOf(copy.picture).scaled(60, 60))),
                            QStringLiteral("%1 → %2").arg(
                                QString::fromStdString(model.TemplateName(copy.templateIndex)), as),
                            Failed);
    // Samples count from 0 in the data and from 1 for the reader.
    item->setToolTip(QStringLiteral("Копия %1 эталона %2 распознана как %3")
                         .arg(copy.sample + 1)
                         .arg(QString::fromStdString(model.TemplateName(copy.templateIndex)), as));
  }
}

}  // namespace ocr::ui
