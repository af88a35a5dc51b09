/*
 * Shows how the network learns in three tabs: a chart of recorded runs, a step-by-step view and an
 * explanation of the last recognition. Buttons send commands to the Lesson inside SharedLesson,
 * whose Changed signal leads back to StateChanged and Refresh, which reads the lesson anew for the
 * tab in view. The chosen outputs, stepOutput_ and whyOutput_, count from 1 and outlive a refresh,
 * while table rows and list entries count from 0. Signal blockers keep the refresh code's own
 * selections from being taken for the user's.
 */
#include "ui/learning_window.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "engine/float_text.h"
#include "engine/recognition.h"
#include "lesson/lesson_texts.h"
#include "ui/message_boxes.h"
#include "ui/weights_window.h"
#include "ui/window_style.h"

namespace ocr::ui {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }
QString Number(double value) { return Text(FloatText(value)); }

// Indexes count from 1 and the vector from 0. Index 0 wraps round to a huge unsigned number, so it
// fails the range test like one past the end, and the number itself is returned as the name.
QString NameOf(const std::vector<QString>& names, int index) {
  const auto i = static_cast<std::size_t>(index - 1);
  return i < names.size() ? names[i] : QString::number(index);
}

// Sets both the drawn and the sensitive size of a point: circles get radius 3 under a 2-pixel pen,
// and TextAt accepts a Manhattan distance of up to 6.
constexpr int kPointRadius = 4;
constexpr int kLegendWidth = 230;

// Up to the next 1, 2 or 5 times a power of ten, at least `least`.
int RoundedUp(int value, int least) {
  // For 37 with a least of 10, the steps 1, 2, 5, 10 and 20 are too small and 50 is returned; 0
  // gives 10.
  if (value <= least) return least;
  for (int decade = 1;; decade *= 10) {
    for (const int step : {1, 2, 5}) {
      if (step * decade >= value) return step * decade;
    }
  }
}

}  // namespace

// A run with a template index is labelled by its template even if it was stepped as well; the
// stepped mark appears only without one.
QString RunLabel(const RunRecord& run, const std::vector<QString>& names) {
  QString label = QStringLiteral("Прогон %1").arg(run.number);
  if (run.templateIndex) {
    label += QStringLiteral(" (эталон %1)").arg(NameOf(names, *run.templateIndex));
  } else if (run.stepped) {
    label += QStringLiteral(" (по шагам)");
  }
  label += QStringLiteral(", скорость %1").arg(Text(RateText(run.rate)));
  if (run.interrupted) label += QStringLiteral(", прерван");
  return label;
}

// ---- LearningCurve ----------------------------------------------------------------------

LearningCurve::LearningCurve(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setMinimumSize(sizeHint());
  setAccessibleName(QStringLiteral("Кривая обучения"));
  setAccessibleDescription(QStringLiteral("прогонов ещё не было"));
}

// Keeps the newest kShownRuns runs. With three runs too many, leftOut_ is 3 and copying starts at
// runs[3]; paintEvent reports the same number under the legend.
void LearningCurve::SetRuns(const std::vector<RunRecord>& runs, std::vector<QString> names) {
  leftOut_ = runs.size() > kShownRuns ? runs.size() - kShownRuns : 0;
  runs_.assign(runs.begin() + static_cast<std::ptrdiff_t>(leftOut_), runs.end());
  names_ = std::move(names);
  QStringList description;
  if (leftOut_ > 0) description << QStringLiteral("показаны последние %1 прогонов").arg(kShownRuns);
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    for (int pass = 1; pass <= static_cast<int>(runs_[i].passes.size()); ++pass) {
      // Here i indexes runs_, the kept tail, not the argument. PassText reads runs_ and names_, so
      // both have to be set before this loop.
      description << PassText(i, pass);
    }
  }
  setAccessibleDescription(description.isEmpty() ? QStringLiteral("прогонов ещё не было")
                                                 : description.join(QStringLiteral("; ")));
  update();
}

// The last preset's pass count is the least width of the axis, so short runs do not stretch it; a
// longer run extends it.
int LearningCurve::PassesShown() const {
  int passes = kLearningPresets[kLearningPresetCount - 1].passes;
  for (const RunRecord& run : runs_) passes = std::max(passes, static_cast<int>(run.passes.size()));
  return passes;
}

// The floor of 10 keeps the result above zero, which CorrectionsPoint needs because it divides by
// it. No shown pass exceeds the result, so the points stay inside the plot.
int LearningCurve::CorrectionsTop() const {
  int largest = 0;
  for (const RunRecord& run : runs_) {
    for (const PassRecord& pass : run.passes) largest = std::max(largest, pass.Corrections());
  }
  return RoundedUp(largest, 10);
}

// The two plots divide the height at 55 percent with 22 pixels free on either side. At a height of
// 600 the split is 330, this plot ends at 308 and the lower one starts at 352. The 52 pixels on
// the left hold the grid counts.
QRect LearningCurve::UpperPlot() const {
  const int bottom = height() * 55 / 100 - 22;
  return QRect(QPoint(52, 26), QPoint(width() - kLegendWidth - 16, bottom));
}

// The left and right edges must equal those of UpperPlot, because X takes its positions from that
// plot and serves both.
QRect LearningCurve::LowerPlot() const {
  const int top = height() * 55 / 100 + 22;
  return QRect(QPoint(52, top), QPoint(width() - kLegendWidth - 16, height() - 30));
}

int LearningCurve::X(int pass) const {
  // The inset of 12 keeps the first and last points clear of the frame.
  const QRect plot = UpperPlot().adjusted(12, 0, -12, 0);
  const int passes = PassesShown();
  // With 5 passes, pass 3 lies at 2 / 4 of the width, in the middle. With a single pass the
  // divisor is raised from 0 to 1, and the point falls on the left edge.
  return plot.left() + static_cast<int>(std::lround(static_cast<double>(pass - 1) /
                                                    std::max(passes - 1, 1) * plot.width()));
}

// Screen y grows downwards, so the share is taken off the bottom: 25 corrections under a top of 50
// lie half the plot's height above it. The pass counts from 1 and must exist in the run.
QPoint LearningCurve::CorrectionsPoint(std::size_t run, int pass) const {
  const QRect plot = UpperPlot();
  const double share =
      static_cast<double>(runs_[run].passes[static_cast<std::size_t>(pass - 1)].Corrections()) /
      CorrectionsTop();
  return {X(pass), plot.bottom() - static_cast<int>(std::lround(share * plot.height()))};
}

// The divisor has to match the top that paintEvent hands to DrawPlot for the lower plot, or the
// points would not agree with the grid counts.
QPoint LearningCurve::StillWrongPoint(std::size_t run, int pass) const {
  const QRect plot = LowerPlot();
  const double share =
      static_cast<double>(runs_[run].passes[static_cast<std::size_t>(pass - 1)].stillWrong) /
      kMaxOutputs;
  return {X(pass), plot.bottom() - static_cast<int>(std::lround(share * plot.height()))};
}

// Joins the per-template correction counts into one list, then puts it into the line after their
// total. Tooltips and the accessible description share this text, so they give the same figures.
QString LearningCurve::PassText(std::size_t run, int pass) const {
  const PassRecord& record = runs_[run].passes[static_cast<std::size_t>(pass - 1)];
  QStringList each;
  for (const auto& [index, steps] : record.corrections) {
    each << QStringLiteral("%1 %2").arg(NameOf(names_, index)).arg(steps);
  }
  return QStringLiteral("%1 — проход %2: исправлений %3 (%4), неверно после прохода %5 из %6")
      .arg(RunLabel(runs_[run], names_))
      .arg(pass)
      .arg(record.Corrections())
      .arg(each.join(QStringLiteral(", ")))
      .arg(record.stillWrong)
      .arg(record.checked);
}

// Points of different runs can coincide, so the search goes on after a hit and gives one line per
// matching pass. A pass whose two points are both near is still listed once.
QString LearningCurve::TextAt(const QPoint& at) const {
  QStringList lines;
  for (std::size_t run = 0; run < runs_.size(); ++run) {
    for (int pass = 1; pass <= static_cast<int>(runs_[run].passes.size()); ++pass) {
      if ((CorrectionsPoint(run, pass) - at).manhattanLength() <= kPointRadius + 2 ||
          (StillWrongPoint(run, pass) - at).manhattanLength() <= kPointRadius + 2) {
        lines << PassText(run, pass);
      }
    }
  }
  return lines.join(QChar('\n'));
}

bool LearningCurve::event(QEvent* event) {
  // Events that AnswerToolTip does not take must reach the base class, which dispatches painting
  // and mouse events among others.
  return AnswerToolTip(this, event, [this](QPoint at) { return TextAt(at); }) ||
         QWidget::event(event);
}

// The argument top only labels the grid. The points are scaled by CorrectionsPoint or
// StillWrongPoint, so the caller must pass the same top that the chosen method divides by.
void LearningCurve::DrawPlot(QPainter& painter, const QRect& plot, const QString& title, int top,
                             bool corrections) const {
  painter.setPen(Qt::black);
  painter.drawText(QRect(plot.left(), plot.top() - 22, plot.width(), 18),
                   Qt::AlignLeft | Qt::AlignVCenter, title);
  // Six grid lines with their counts, whole numbers for every top the
  // plots use (10, 20, 50, 100, ...).
  for (int i = 0; i <= 5; ++i) {
    // The same distance from the bottom as in the point methods, so a value of 20 under a top of
    // 50 lies exactly on the line for i = 2, up to rounding.
    const int y = plot.bottom() - plot.height() * i / 5;
    painter.setPen(QColor(210, 210, 210));
    painter.drawLine(plot.left(), y, plot.right(), y);
    painter.setPen(Qt::black);
    const double value = static_cast<double>(top) * i / 5;
    painter.drawText(QRect(0, y - 8, plot.left() - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                     Number(value));
  }
  painter.drawRect(plot);
  for (std::size_t run = 0; run < runs_.size(); ++run) {
    // The colour follows the run's number, not its place in runs_, so a run keeps its colour when
    // older ones drop out of view. The legend uses the same expression.
    const QColor colour = SeriesColour(runs_[run].number - 1);
    painter.setPen(QPen(colour, 2));
    painter.setBrush(colour);
    QPoint previous;
    for (int pass = 1; pass <= static_cast<int>(runs_[run].passes.size()); ++pass) {
      const QPoint point = corrections ? CorrectionsPoint(run, pass) : StillWrongPoint(run, pass);
      // The first pass has no predecessor to join, so a run of one pass shows as a lone dot.
      if (pass > 1) painter.drawLine(previous, point);
      painter.drawEllipse(point, kPointRadius - 1, kPointRadius - 1);
      previous = point;
    }
  }
  // A brush left set would make the next plot's drawRect fill its frame with the last run's colour
  // and cover the grid lines.
  painter.setBrush(Qt::NoBrush);
}

void LearningCurve::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), Qt::white);
  DrawPlot(painter, UpperPlot(), QStringLiteral("Шагов исправления за проход"), CorrectionsTop(),
           true);
  DrawPlot(painter, LowerPlot(), QStringLiteral("Эталонов распознаётся неверно после прохода"),
           kMaxOutputs, false);
  // The passes along the lower plot.
  painter.setPen(Qt::black);
  // One row of numbers serves both plots, since they share X.
  for (int pass = 1; pass <= PassesShown(); ++pass) {
    painter.drawText(QRect(X(pass) - 20, LowerPlot().bottom() + 2, 40, 14), Qt::AlignCenter,
                     QString::number(pass));
  }
  painter.drawText(QRect(LowerPlot().left(), height() - 14, LowerPlot().width(), 14),
                   Qt::AlignCenter, QStringLiteral("проход"));
  // The legend: a run a line.
  const int left = width() - kLegendWidth;
  if (runs_.empty()) {
    painter.drawText(
        QRect(left, 26, kLegendWidth - 8, 60), Qt::TextWordWrap,
        QStringLiteral("Прогонов ещё не было: нажмите «Обучение» или кнопку эталона."));
  }
  for (std::size_t run = 0; run < runs_.size(); ++run) {
    // Rows are 18 pixels apart, starting level with the top of the upper plot: the third run is at
    // 26 + 2 * 18 = 62.
    const int y = 26 + static_cast<int>(run) * 18;
    painter.fillRect(QRect(left, y + 5, 18, 6), SeriesColour(runs_[run].number - 1));
    painter.drawText(QRect(left + 24, y, kLegendWidth - 28, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     RunLabel(runs_[run], names_));
  }
  if (leftOut_ > 0) {
    painter.drawText(
        QRect(left, 26 + static_cast<int>(runs_.size()) * 18 + 6, kLegendWidth - 8, 48),
        Qt::TextWordWrap,
        QStringLiteral("Показаны последние %1 прогонов; более ранних: %2.")
            .arg(kShownRuns)
            .arg(leftOut_));
  }
}

// ---- LearningWindow ---------------------------------------------------------------------

LearningWindow::LearningWindow(SharedLesson& lesson, QWidget* parent)
    : QWidget(parent), lesson_(lesson) {
  // Without this flag a widget that has a parent would be embedded in it; with it, the parent
  // still owns the window but it stands on its own.
  setWindowFlag(Qt::Window);
  setWindowTitle(QStringLiteral("Как учится персептрон"));
  setFont(WindowFont());
  Tabs = new QTabWidget(this);
  // The order of the tabs is fixed by the code below: Refresh tells them apart by index, and
  // Explain opens index 2.
  Tabs->addTab(BuildCurveTab(), QStringLiteral("Кривая обучения"));
  Tabs->addTab(BuildStepTab(), QStringLiteral("Шаг за шагом"));
  Tabs->addTab(BuildWhyTab(), QStringLiteral("Почему такой ответ"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  outer->addWidget(Tabs);

  auto* close = new QAction(this);
  close->setShortcuts({QKeySequence(QKeySequence::Close), QKeySequence(Qt::Key_Escape)});
  connect(close, &QAction::triggered, this, &QWidget::close);
  addAction(close);

  connect(&lesson_, &SharedLesson::Changed, this, &LearningWindow::StateChanged);
  connect(Tabs, &QTabWidget::currentChanged, this, [this] {
    // A hidden window needs no reading here, because showEvent refreshes whichever tab is then
    // current.
    if (isVisible()) Refresh();
  });
  resize(900, 640);
}

QWidget* LearningWindow::BuildCurveTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  auto* intro = new QLabel(
      QStringLiteral("Каждый прогон обучения (и каждое нажатие кнопки эталона) — линия своего "
                     "цвета: сколько шагов исправления сделано за проход и сколько эталонов сеть "
                     "после прохода ещё распознаёт неверно. Наведите указатель на точку, чтобы "
                     "увидеть числа."),
      tab);
  intro->setWordWrap(true);
  Curve = new LearningCurve(tab);
  ClearButton = new QPushButton(QStringLiteral("Очистить график"), tab);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ClearButton);
  layout->addWidget(intro);
  layout->addWidget(Curve, 1);
  layout->addLayout(row);
  ConnectCommand(this, ClearButton, &QPushButton::clicked, [this] { lesson_.Model().ClearRuns(); });
  return tab;
}

QWidget* LearningWindow::BuildStepTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  auto* buttons = new QHBoxLayout;
  StepButton = new QPushButton(QStringLiteral("Шаг"), tab);
  FinishTemplateButton = new QPushButton(QStringLiteral("Закончить эталон"), tab);
  FinishPassButton = new QPushButton(QStringLiteral("Закончить проход"), tab);
  FinishRunButton = new QPushButton(QStringLiteral("Закончить прогон"), tab);
  for (QPushButton* button :
       {StepButton, FinishTemplateButton, FinishPassButton, FinishRunButton}) {
    buttons->addWidget(button);
  }
  buttons->addStretch();
  StepStatus = new QLabel(tab);
  StepStatus->setWordWrap(true);
  StepStatus->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);

  StepOutputs = new QTableWidget(0, 5, tab);
  StepOutputs->setHorizontalHeaderLabels({QStringLiteral("Выход"), QStringLiteral("t (цель)"),
                                          QStringLiteral("y (ответ)"), QStringLiteral("t − y"),
                                          QStringLiteral("Сетевой вход")});
  StepOutputs->verticalHeader()->hide();
  StepOutputs->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StepOutputs->setSelectionBehavior(QAbstractItemView::SelectRows);
  StepOutputs->setSelectionMode(QAbstractItemView::SingleSelection);
  StepOutputs->horizontalHeader()->setStretchLastSection(true);
  StepOutputs->setAccessibleName(QStringLiteral("Выходы на этом шаге"));
  StepOutputs->setMinimumWidth(380);

  Before = new ValueGrid(QStringLiteral("вес до шага"), tab);
  After = new ValueGrid(QStringLiteral("вес после шага"), tab);
  for (ValueGrid* map : {Before, After}) map->setFixedSize(185, 185);
  StepLegend = new WeightLegend(tab);
  StepChange = new QLabel(tab);
  StepChange->setWordWrap(true);

  auto* maps = new QGridLayout;
  auto* beforeLabel = new QLabel(QStringLiteral("Веса до шага"), tab);
  auto* afterLabel = new QLabel(QStringLiteral("Веса после шага"), tab);
  maps->addWidget(beforeLabel, 0, 0);
  maps->addWidget(afterLabel, 0, 1);
  maps->addWidget(Before, 1, 0);
  maps->addWidget(After, 1, 1);
  maps->addWidget(StepLegend, 2, 0, 1, 2);
  maps->setRowStretch(3, 1);
  NameByLabel(beforeLabel, Before);
  NameByLabel(afterLabel, After);

  auto* middle = new QHBoxLayout;
  middle->addWidget(StepOutputs, 1);
  middle->addLayout(maps);
  layout->addLayout(buttons);
  layout->addWidget(StepStatus);
  layout->addLayout(middle, 1);
  layout->addWidget(StepChange);

  // What a command leaves shows when the lesson tells of it.
  const std::pair<QPushButton*, void (*)(Lesson&)> commands[] = {
      {StepButton, [](Lesson& l) { l.Step(); }},
      {FinishTemplateButton, [](Lesson& l) { l.FinishTemplate(); }},
      {FinishPassButton, [](Lesson& l) { l.FinishPass(); }},
      {FinishRunButton, [](Lesson& l) { l.FinishRun(); }}};
  for (const auto& [button, command] : commands) {
    // The command is captured by value, since the array it comes from is gone once this method
    // returns.
    ConnectCommand(this, button, &QPushButton::clicked,
                   [this, command] { command(lesson_.Model()); });
  }
  connect(StepOutputs, &QTableWidget::currentCellChanged, this, [this](int row) {
    // The row is -1 when the table loses its current cell, as when ShowStep empties it. Ignoring
    // that keeps the chosen output for the next step.
    if (row < 0) return;
    stepOutput_ = row + 1;
    ShowStepMaps();
  });
  return tab;
}

QWidget* LearningWindow::BuildWhyTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  WhyStatus = new QLabel(tab);
  WhyStatus->setWordWrap(true);
  WhyBars = new NetInputBars(tab);
  WhyBars->setAccessibleName(QStringLiteral("Сетевые входы при последнем распознавании"));
  auto* chooseRow = new QHBoxLayout;
  auto* chooseLabel = new QLabel(QStringLiteral("Выход:"), tab);
  WhyOutput = new QComboBox(tab);
  WhyOutput->setMinimumWidth(260);
  NameByLabel(chooseLabel, WhyOutput);
  chooseRow->addWidget(chooseLabel);
  chooseRow->addWidget(WhyOutput);
  chooseRow->addStretch();

  Contributions = new ValueGrid(QStringLiteral("вклад"), tab);
  Contributions->setFixedSize(185, 185);
  Contributions->setAccessibleName(QStringLiteral("Вклад каждого нарисованного пикселя"));
  WhyLegend = new WeightLegend(tab);
  WhySum = new QLabel(tab);
  WhySum->setWordWrap(true);
  WhySum->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  WhySum->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);

  auto* mapColumn = new QVBoxLayout;
  mapColumn->addWidget(new QLabel(
      QStringLiteral("Вклад пикселей (вход × вес),\nполе выровнено, как при распознавании:"), tab));
  mapColumn->addWidget(Contributions);
  mapColumn->addWidget(WhyLegend);
  mapColumn->addStretch();
  auto* lower = new QHBoxLayout;
  lower->addLayout(mapColumn);
  lower->addWidget(WhySum, 1);

  layout->addWidget(WhyStatus);
  layout->addWidget(WhyBars);
  layout->addLayout(chooseRow);
  layout->addLayout(lower, 1);

  connect(WhyBars, &NetInputBars::RowChosen, this, [this](int k) { Explain(k); });
  connect(WhyOutput, &QComboBox::currentIndexChanged, this, [this](int i) {
    // An empty list reports index -1, which stands for no output.
    if (i < 0) return;
    whyOutput_ = i + 1;
    ShowContributions();
  });
  return tab;
}

// The choice is stored first because changing the tab leads to Refresh at once when the window is
// visible, and ShowWhy reads whyOutput_. In a hidden window the choice waits for the next
// showEvent.
void LearningWindow::Explain(int k) {
  whyOutput_ = k;
  if (Tabs->currentIndex() != 2) {
    Tabs->setCurrentIndex(2);  // read as it comes into view
  } else if (isVisible()) {
    // Setting the tab that is already current would emit no signal, so the refresh has to be asked
    // for.
    Refresh();
  }
}

void LearningWindow::showEvent(QShowEvent* event) {
  // Changes made while the window was hidden have not been read, so each showing starts with a
  // refresh.
  Refresh();
  QWidget::showEvent(event);
}

// As the weights window: once after a command, and only while shown.
void LearningWindow::StateChanged() {
  RefreshWhileShown(this, refreshPending_, [this] { Refresh(); });
}

// Output k is stored at position k - 1, the shift that NameOf makes when it looks a name up.
std::vector<QString> LearningWindow::Names() const {
  std::vector<QString> names;
  for (int k = 1; k <= kMaxOutputs; ++k) names.push_back(Text(lesson_.Model().TemplateName(k)));
  return names;
}

// Only the tab in view is read; the others are when they come into view.
void LearningWindow::Refresh() {
  switch (Tabs->currentIndex()) {
    case 0:
      ShowCurve();
      break;
    case 1:
      ShowStep();
      break;
    default:
      ShowWhy();
      break;
  }
}

void LearningWindow::ShowCurve() { Curve->SetRuns(lesson_.Model().Runs(), Names()); }

// Without a step, the table, maps and change text are emptied and the status explains why.
// Otherwise the table is filled from the step's own record, and ShowStepMaps adds the weights of
// the chosen output.
void LearningWindow::ShowStep() {
  const Lesson& lesson = lesson_.Model();
  const auto& step = lesson.LastStep();
  if (!step) {
    StepStatus->setText(
        lesson.NothingToCorrect()
            ? QStringLiteral("Исправлять нечего: сеть уже отвечает точно на каждый эталон прогона, "
                             "и в кривую обучения ничего не добавлено. Чтобы обучить сеть заново, "
                             "выберите скорость обучения в списке главного окна.")
            : QStringLiteral("«Шаг» выполняет следующий шаг исправления прогона обучения — тот же, "
                             "что сделала бы кнопка «Обучение»: те же эталоны в том же порядке. "
                             "Кнопка эталона, «Обучение», выбор скорости или окно эталона "
                             "прекращают пошаговый прогон."));
    StepOutputs->setRowCount(0);
    Before->Clear();
    After->Clear();
    StepChange->clear();
    return;
  }
  const std::vector<QString> names = Names();
  QString status = QStringLiteral(
                       "Прогон %1, проход %2 из %3, эталон «%4» (%5-й из %6): "
                       "исправление %7. Скорость %8.")
                       .arg(step->run)
                       .arg(step->pass)
                       .arg(step->passCount)
                       .arg(NameOf(names, step->templateIndex))
                       .arg(step->positionInPass)
                       .arg(step->templatesInPass)
                       .arg(step->stepOfTemplate)
                       .arg(Text(RateText(step->before.LearningRate)));
  // The last step stays available after its run has ended, so the status has to say that no
  // further one follows.
  if (!lesson.IsStepping()) {
    status += QStringLiteral(" Прогон окончен: сеть отвечает точно на каждый эталон.");
  }
  StepStatus->setText(status);

  const int n = step->before.OutputCount;
  StepOutputs->setRowCount(n);
  for (int k = 1; k <= n; ++k) {
    const double t = step->turn.target[k];
    const double y = step->turn.output[k];
    const QString cells[] = {NameOf(names, k), Number(t), Number(y), Number(t - y),
                             Number(step->turn.netInput[k])};
    for (int c = 0; c < 5; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      // Exact comparison, as in ShowStepMaps: the bold rows are those with a nonzero t − y, for
      // which the maps' text describes a correction.
      if (t != y) {
        QFont bold = StepOutputs->font();
        bold.setBold(true);
        item->setFont(bold);
      }
      // The table takes ownership of the item and deletes the one it replaces.
      StepOutputs->setItem(k - 1, c, item);
    }
  }
  StepOutputs->resizeColumnsToContents();
  // A valid choice is kept from step to step, so one output can be followed through a run. With
  // none yet, or one beyond this network's outputs, the output of the step's own template is
  // taken.
  if (stepOutput_ < 1 || stepOutput_ > n) stepOutput_ = step->templateIndex;
  {
    // Otherwise moving the current cell would run the handler and draw the maps before the call
    // below draws them again. That call cannot be left to the signal, because setting an unchanged
    // cell emits none.
    const QSignalBlocker quiet(StepOutputs);
    StepOutputs->setCurrentCell(stepOutput_ - 1, 0);
  }
  ShowStepMaps();
}

void LearningWindow::ShowStepMaps() {
  const auto& step = lesson_.Model().LastStep();
  // Checked here as well because the table's handler calls this method directly, not just
  // ShowStep.
  if (!step || stepOutput_ < 1 || stepOutput_ > step->before.OutputCount) return;
  const int k = stepOutput_;
  const auto& before = step->before.Weights[k];
  const auto& after = step->after.Weights[k];
  // By value: a -0.0 that a zero correction turns into +0.0 has not changed
  // for anyone reading the map.
  ValueGrid::Marks changed;
  for (int j = 1; j <= kInputCount; ++j) {
    if (before[j] != after[j]) {
      // Weights count from 1 and marks from 0, so weight 900 sets bit 899.
      changed.set(static_cast<std::size_t>(j - 1));
    }
  }
  // One scale for both maps and the legend, so that equal weights look equal before and after the
  // step.
  const double scale = WeightScale(step->after);
  StepLegend->SetScale(scale);
  Before->SetValues(before, scale, changed);
  After->SetValues(after, scale, changed);
  const QString name = NameOf(Names(), k);
  Before->setAccessibleDescription(QStringLiteral("выход %1").arg(name));
  After->setAccessibleDescription(QStringLiteral("выход %1").arg(name));
  const double error = step->turn.target[k] - step->turn.output[k];
  // Taken from the network before the step, the same source as the rate shown in the status.
  const double rate = step->before.LearningRate;
  // A zero error makes the product of rate and error zero, so there is no amount to report and the
  // longer text is skipped.
  if (error == 0.0) {
    StepChange->setText(QStringLiteral("Выход «%1»: t − y = 0, его веса и смещение этот шаг не "
                                       "меняет.")
                            .arg(name));
    return;
  }
  // The first call fills %1 to %4 together, including both places of %2; the later ones fill %5,
  // then %6 and %7. With a rate of 0.5 and an error of -1, the weight change shown is 0.5 × -1 =
  // -0.5.
  StepChange->setText(
      QStringLiteral("Выход «%1»: t − y = %2, и вес каждого нарисованного пикселя эталона "
                     "меняется на скорость × (t − y) = %3 × %2 = %4 (отмечено точками: %5 клеток). "
                     "Смещение: %6 → %7.")
          .arg(name, Number(error), Number(rate), Number(rate * error))
          .arg(changed.count())
          .arg(Number(step->before.Biases[k]), Number(step->after.Biases[k])));
}

void LearningWindow::ShowWhy() {
  const Lesson& lesson = lesson_.Model();
  const auto& last = lesson.LastRecognition();
  std::vector<NetInputBars::Row> rows;
  const std::vector<QString> names = Names();
  // Held to the end of the method. Adding the first entry to an emptied list makes it current, and
  // without the blocker that signal would set whyOutput_ to 1 and lose the user's choice.
  const QSignalBlocker quiet(WhyOutput);
  WhyOutput->clear();
  // Both are needed: the recognition gives the inputs and sums, and RecognisedWith gives the
  // weights that ShowContributions splits them by.
  if (!last || !lesson.RecognisedWith()) {
    WhyStatus->setText(
        QStringLiteral("Распознавания ещё не было: нарисуйте символ в главном окне "
                       "и нажмите «Распознать»."));
    WhyBars->Show({}, std::nullopt);
    WhyBars->SetChosen(std::nullopt);
    Contributions->Clear();
    WhySum->clear();
    return;
  }
  for (int k = 1; k <= last->OutputCount; ++k) {
    const double net = last->DrawnNetInput[k];
    rows.push_back({NameOf(names, k), net});
    WhyOutput->addItem(
        QStringLiteral("%1: сетевой вход %2 (%3)")
            .arg(NameOf(names, k), Number(net),
                 net >= 0.0 ? QStringLiteral("срабатывает") : QStringLiteral("не срабатывает")));
  }
  WhyBars->Show(rows, last->winner);
  QString status = last->winner ? QStringLiteral(
                                      "Последнее распознавание: «%1» — последний из "
                                      "сработавших выходов.")
                                      .arg(NameOf(names, *last->winner))
                                : QStringLiteral(
                                      "Последнее распознавание: ни один выход не "
                                      "сработал.");
  // The figures on this tab come from the network as it was at recognition, so after further
  // training they can differ from the current weights, and the user is told so.
  if (!(*lesson.RecognisedWith() == lesson.Network())) {
    status += QStringLiteral(" Веса изменились после него: здесь веса, с которыми оно сделано.");
  }
  status += QStringLiteral(" Выберите выход щелчком по его полосе или в списке.");
  WhyStatus->setText(status);
  // An earlier choice stays while it is in range. Otherwise the winner is explained, or output 1
  // when nothing fired.
  if (whyOutput_ < 1 || whyOutput_ > last->OutputCount) whyOutput_ = last->winner.value_or(1);
  WhyOutput->setCurrentIndex(whyOutput_ - 1);
  // Called directly because the blocked list does not announce its new index.
  ShowContributions();
}

void LearningWindow::ShowContributions() {
  const Lesson& lesson = lesson_.Model();
  const auto& last = lesson.LastRecognition();
  // Returning without changes leaves the tab as it is; ShowWhy has already cleared it when there
  // is no recognition to explain.
  if (!last || !lesson.RecognisedWith() || whyOutput_ < 1 || whyOutput_ > last->OutputCount) {
    return;
  }
  const int k = whyOutput_;
  const Perceptron& with = *lesson.RecognisedWith();
  const NetInputTerms terms = ExplainNetInput(with, last->DrawnVector, k);
  // An input is 0 or 1, so a contribution is either 0 or the weight itself, and the scale made for
  // the weights fits the contributions too.
  const double scale = WeightScale(with);
  WhyLegend->SetScale(scale);
  Contributions->SetValues(terms.contribution, scale);
  WhyBars->SetChosen(k);
  // After a choice in the list the index already agrees. Where it does not, the blocker stops the
  // change from calling this method again.
  if (WhyOutput->currentIndex() != k - 1) {
    const QSignalBlocker quiet(WhyOutput);
    WhyOutput->setCurrentIndex(k - 1);
  }
  const QString name = NameOf(Names(), k);
  // Whatever is neither positive nor negative has a zero weight: of 40 drawn pixels, 25 positive
  // and 12 negative leave 3. The line for them appears only when there are some, and they add
  // nothing to the sum.
  const int zero = terms.drawn - terms.positiveCount - terms.negativeCount;
  QStringList lines;
  lines << QStringLiteral(
               "Выход «%1». Нарисовано пикселей: %2 (каждый даёт вход 1, "
               "остальные — 0).")
               .arg(name)
               .arg(terms.drawn);
  lines << QStringLiteral("Пиксели с положительным весом (%1): %2")
               .arg(terms.positiveCount)
               .arg(Number(terms.positive));
  lines << QStringLiteral("Пиксели с отрицательным весом (%1): %2")
               .arg(terms.negativeCount)
               .arg(Number(terms.negative));
  if (zero > 0) lines << QStringLiteral("Пиксели с нулевым весом (%1): 0").arg(zero);
  lines << QStringLiteral("Смещение: %1").arg(Number(terms.bias));
  // The brackets keep negative terms readable, for example 3.5 + (-2) + (-1) = 0.5, which is at
  // least 0 and so fires.
  lines << QStringLiteral("Сетевой вход = %1 + (%2) + (%3) = %4")
               .arg(Number(terms.positive), Number(terms.negative), Number(terms.bias),
                    Number(terms.netInput));
  // Both texts have a single place for the net input, so one arg call after the choice serves
  // either.
  lines << (terms.fires ? QStringLiteral("%1 ≥ 0 (порог срабатывания): выход срабатывает.")
                        : QStringLiteral("%1 < 0 (порог срабатывания): выход не срабатывает."))
               .arg(Number(terms.netInput));
  WhySum->setText(lines.join(QChar('\n')));
  Contributions->setAccessibleDescription(
      QStringLiteral("выход %1; наведите указатель на клетку, чтобы узнать её вклад").arg(name));
}

}  // namespace ocr::ui
