/*
 * Shows one correction of a training run: what the outputs answered, and one output's weights
 * before and after. The step buttons send the lesson a command and draw nothing themselves;
 * Refresh() later reads the lesson's last step and fills the status, the table and the maps.
 * ShowOutputs() settles which output is chosen, output_, and ShowMaps() draws that one, so they
 * run in this order. Choosing another row calls ShowMaps() alone. The play row goes its own way,
 * following the play control's Changed signal through ShowPlay().
 */
#include "ui/windows/step_tab.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "lesson/lesson_texts.h"
#include "lesson/player.h"
#include "ui/common/message_boxes.h"
#include "ui/common/play_control.h"
#include "ui/common/qt_text.h"
#include "ui/common/window_style.h"
#include "ui/common/window_texts.h"
#include "ui/forms/controls.h"
#include "ui/windows/tab_texts.h"

namespace ocr::ui {

StepTab::StepTab(SharedLesson& lesson, QWidget* parent) : QWidget(parent), lesson_(lesson) {
  auto* layout = new QVBoxLayout(this);
  BuildButtons(layout);
  BuildPlayRow(layout);
  StepStatus = tabs::Wrapped(this);
  StepStatus->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  // The table and the maps are built before the rows that hold them, as each Build method only
  // makes its widgets and leaves their place to the constructor.
  BuildOutputs();
  auto* middle = new QHBoxLayout;
  middle->addWidget(StepOutputs, 1);
  BuildMaps();
  middle->addWidget(StepMaps, 0, Qt::AlignTop);
  StepChange = tabs::Wrapped(this);
  layout->addWidget(StepStatus);
  layout->addLayout(middle, 1);
  layout->addWidget(StepChange);
}

void StepTab::BuildButtons(QLayout* layout) {
  auto* buttons = new QHBoxLayout;
  StepButton = new QPushButton(QStringLiteral("Шаг"), this);
  FinishTemplateButton = new QPushButton(QStringLiteral("Закончить эталон"), this);
  FinishPassButton = new QPushButton(QStringLiteral("Закончить проход"), this);
  FinishRunButton = new QPushButton(QStringLiteral("Закончить прогон"), this);
  // What a command leaves shows when the lesson tells of it.
  const std::pair<QPushButton*, void (*)(Lesson&)> commands[] = {
      {StepButton, [](Lesson& l) { l.Step(); }},
      {FinishTemplateButton, [](Lesson& l) { l.FinishTemplate(); }},
      {FinishPassButton, [](Lesson& l) { l.FinishPass(); }},
      {FinishRunButton, [](Lesson& l) { l.FinishRun(); }}};
  for (const auto& [button, command] : commands) {
    buttons->addWidget(button);
    // The command is captured by value, since the array of commands is gone once this method
    // returns.
    ConnectCommand(this, button, &QPushButton::clicked,
                   [this, command] { command(lesson_.Model()); });
  }
  buttons->addStretch();
  // addLayout() belongs to QBoxLayout and not to QLayout, so the caller must pass a box layout;
  // the constructor passes its QVBoxLayout. BuildPlayRow() relies on the same.
  static_cast<QBoxLayout*>(layout)->addLayout(buttons);
}

void StepTab::BuildPlayRow(QLayout* layout) {
  PlayControl& playing = lesson_.Playing();
  auto* row = new QHBoxLayout;
  PlayButton = new QPushButton(QStringLiteral("Играть"), this);
  PauseButton = new QPushButton(QStringLiteral("Пауза"), this);
  StopPlayButton = new QPushButton(QStringLiteral("Остановить"), this);
  auto* speedLabel = new QLabel(QStringLiteral("Скорость:"), this);
  PlaySpeed = new QComboBox(this);
  // The speed is kept as the entry's data, so both the handler and ShowPlay() find it by value and
  // not by its place in the list.
  for (const int speed : kPlaySpeeds) PlaySpeed->addItem(Text(PlaySpeedText(speed)), speed);
  PlaySpeed->setCurrentIndex(PlaySpeed->findData(playing.Speed()));
  NameByLabel(speedLabel, PlaySpeed);
  PlayStatus = new QLabel(this);
  for (QWidget* control : std::initializer_list<QWidget*>{PlayButton, PauseButton, StopPlayButton,
                                                          speedLabel, PlaySpeed, PlayStatus}) {
    row->addWidget(control);
  }
  row->addStretch();
  static_cast<QBoxLayout*>(layout)->addLayout(row);
  ConnectCommand(this, PlayButton, &QPushButton::clicked,
                 [this] { lesson_.Playing().Play(Player::Run::UnderWay, window()); });
  connect(PauseButton, &QPushButton::clicked, this,
          [this] { lesson_.Playing().PauseOrContinue(); });
  connect(StopPlayButton, &QPushButton::clicked, this, [this] { lesson_.Playing().Stop(); });
  // `activated` comes from the user's choice alone, so ShowPlay() setting the index does not set
  // the speed again.
  connect(PlaySpeed, &QComboBox::activated, this,
          [this](int index) { lesson_.Playing().SetSpeed(PlaySpeed->itemData(index).toInt()); });
  connect(&playing, &PlayControl::Changed, this, &StepTab::ShowPlay);
  // The run may already be playing when the tab is made, so the controls take its state at once
  // and do not wait for the next change. PlayStatus must exist by now.
  ShowPlay();
}

// The play's controls follow it whoever plays, pauses or stops it.
void StepTab::ShowPlay() {
  PlayControl& playing = lesson_.Playing();
  const bool on = playing.IsPlaying();
  const bool paused = playing.IsPaused();
  PlayButton->setEnabled(!on);
  PauseButton->setEnabled(on);
  PauseButton->setText(playing.PauseText());
  StopPlayButton->setEnabled(on);
  // Showing the control's speed is not a choice of the user's, so the box sends no signal of it.
  const QSignalBlocker quiet(PlaySpeed);
  PlaySpeed->setCurrentIndex(PlaySpeed->findData(playing.Speed()));
  const int run = lesson_.Model().SteppedRun();
  PlayStatus->setText(!on      ? QString()
                      : paused ? QStringLiteral("Прогон %1 на паузе.").arg(run)
                               : QStringLiteral("Играет прогон %1.").arg(run));
}

void StepTab::BuildOutputs() {
  StepOutputs = new QTableWidget(0, 5, this);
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
  connect(StepOutputs, &QTableWidget::currentCellChanged, this, [this](int row) {
    // An emptied table reports row -1. It is passed over, so output_ keeps the chosen output until
    // there are rows again.
    if (row < 0) return;
    output_ = row + 1;
    ShowMaps();
  });
}

void StepTab::BuildMaps() {
  StepMaps = new QWidget(this);
  Before = new ValueGrid(QStringLiteral("вес до шага"), StepMaps);
  After = new ValueGrid(QStringLiteral("вес после шага"), StepMaps);
  for (ValueGrid* map : {Before, After}) map->setFixedSize(185, 185);
  StepLegend = new WeightLegend(StepMaps);
  auto* maps = new QGridLayout(StepMaps);
  maps->setContentsMargins(0, 0, 0, 0);
  auto* beforeLabel = new QLabel(QStringLiteral("Веса до шага"), StepMaps);
  auto* afterLabel = new QLabel(QStringLiteral("Веса после шага"), StepMaps);
  maps->addWidget(beforeLabel, 0, 0);
  maps->addWidget(afterLabel, 0, 1);
  maps->addWidget(Before, 1, 0);
  maps->addWidget(After, 1, 1);
  maps->addWidget(StepLegend, 2, 0, 1, 2);
  NameByLabel(beforeLabel, Before);
  NameByLabel(afterLabel, After);
}

void StepTab::Refresh() {
  const Lesson& lesson = lesson_.Model();
  const auto& step = lesson.LastStep();
  if (!step) {
    ShowNoStep();
    return;
  }
  // Over examples a step is one example's one correction; over the
  // templates, the template's correction so far.
  QString status =
      (step->example ? QStringLiteral("Прогон %1 (примеры), проход %2 из %3, пример символа «%4» "
                                      "(%5-й из %6): исправление.")
                     : QStringLiteral("Прогон %1, проход %2 из %3, эталон «%4» (%5-й из %6): "
                                      "исправление %7."))
          .arg(step->run)
          .arg(step->pass)
          .arg(step->passCount)
          .arg(tabs::NameOf(lesson, step->character))
          .arg(step->positionInPass)
          .arg(step->templatesInPass);
  // Only the template's text has a %7. The text for examples is filled by the six values above,
  // and a further arg() would find no place for its value.
  if (!step->example) status = status.arg(step->stepOfTemplate);
  status += QStringLiteral(" Скорость %1.").arg(tabs::Number(step->before.LearningRate));
  // The last step outlives its run, so the tab goes on showing it with a note that the run is
  // over.
  if (!lesson.IsStepping()) {
    status += step->example
                  ? QStringLiteral(" Прогон окончен.")
                  : QStringLiteral(" Прогон окончен: сеть отвечает точно на каждый эталон.");
  }
  StepStatus->setText(status);
  ShowOutputs(*step);
  // Called outright, because ShowOutputs() selects the row with the table's signals blocked and so
  // does not bring the maps up to date.
  ShowMaps();
}

void StepTab::ShowNoStep() {
  // Two cases have no step to show: a run that found nothing to correct, and one that has not been
  // started, where the text tells what «Шаг» will do.
  StepStatus->setText(
      lesson_.Model().NothingToCorrect()
          ? texts::NothingToCorrect(
                QStringLiteral("эталон прогона, и в кривую обучения ничего не добавлено. Чтобы "
                               "обучить сеть заново, выберите скорость обучения в списке главного "
                               "окна."))
          : QStringLiteral("«Шаг» выполняет следующий шаг исправления прогона обучения — тот же, "
                           "что сделала бы кнопка «Обучение»: те же эталоны в том же порядке. "
                           "Кнопка эталона, «Обучение», выбор скорости или окно эталона "
                           "прекращают пошаговый прогон."));
  StepOutputs->setRowCount(0);
  Before->Clear();
  After->Clear();
  StepChange->clear();
}

void StepTab::ShowOutputs(const StepView& step) {
  const int n = step.before.OutputCount;
  // The rows follow the network's output count. The cells are made afresh at each step, and
  // setItem() gives them to the table, which deletes the ones they replace.
  StepOutputs->setRowCount(n);
  QFont bold = StepOutputs->font();
  bold.setBold(true);
  for (int k = 1; k <= n; ++k) {
    // Outputs count from 1 in the step's data and rows from 0, so output k goes into row k - 1.
    const double t = step.turn.target[k];
    const double y = step.turn.output[k];
    const QString cells[] = {tabs::NameOf(lesson_.Model(), k), tabs::Number(t), tabs::Number(y),
                             tabs::Number(step.turn.Error(k)), tabs::Number(step.turn.netInput[k])};
    for (int c = 0; c < 5; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      // An output with any error at all is bold, as those are the outputs this step corrects; an
      // exact answer stays plain.
      if (step.turn.Error(k) != 0.0) item->setFont(bold);
      StepOutputs->setItem(k - 1, c, item);
    }
  }
  StepOutputs->resizeColumnsToContents();
  // The chosen output is kept from step to step, so one output can be followed through a run. If
  // it does not exist in this network, as 12 among ten outputs, the step's own character is
  // chosen.
  if (output_ < 1 || output_ > n) output_ = step.character;
  // Without the block, selecting the row would draw the maps here and Refresh() would draw them a
  // second time.
  const QSignalBlocker quiet(StepOutputs);
  StepOutputs->setCurrentCell(output_ - 1, 0);
}

void StepTab::ShowMaps() {
  const auto& step = lesson_.Model().LastStep();
  // Reached from the table's signal as well as from Refresh(), so the step and the range of
  // output_ are checked here again before the weights are indexed.
  if (!step || output_ < 1 || output_ > step->before.OutputCount) return;
  const int k = output_;
  const auto& before = step->before.Weights[k];
  const auto& after = step->after.Weights[k];
  // By value: a -0.0 that a zero correction turns into +0.0 has not changed
  // for anyone reading the map.
  ValueGrid::Marks changed;
  for (int j = 1; j <= kInputCount; ++j) {
    // Weights count from 1 and marks from 0, so weight 1 sets mark 0.
    if (before[j] != after[j]) changed.set(static_cast<std::size_t>(j - 1));
  }
  // One scale, taken from the weights after the step, serves both maps and the legend, so a colour
  // means the same value in each and the two can be compared by eye.
  const double scale = WeightScale(step->after);
  StepLegend->SetScale(scale);
  Before->SetValues(before, scale, changed);
  After->SetValues(after, scale, changed);
  const QString name = tabs::NameOf(lesson_.Model(), k);
  Before->setAccessibleDescription(QStringLiteral("выход %1").arg(name));
  After->setAccessibleDescription(QStringLiteral("выход %1").arg(name));
  const double error = step->turn.Error(k);
  const double rate = step->before.LearningRate;
  // With t equal to y the product rate × (t − y) is 0, so there is no change to explain and a
  // shorter text is shown. The maps above are filled all the same.
  if (error == 0.0) {
    StepChange->setText(QStringLiteral("Выход «%1»: t − y = 0, его веса и смещение этот шаг не "
                                       "меняет.")
                            .arg(name));
    return;
  }
  // With a rate of 0.1, t = 1 and y = 0.5 the error is 0.5 and the change 0.05. %2 stands twice in
  // the text, and one arg() fills both places. The number of cells is counted from the marks and
  // not from the picture, so it agrees with the dots on the maps.
  StepChange->setText(
      QStringLiteral("Выход «%1»: t − y = %2, и вес каждого нарисованного пикселя эталона "
                     "меняется на скорость × (t − y) = %3 × %2 = %4 (отмечено точками: %5 клеток). "
                     "Смещение: %6 → %7.")
          .arg(name, tabs::Number(error), tabs::Number(rate), tabs::Number(rate * error))
          .arg(changed.count())
          .arg(tabs::Number(step->before.Biases[k]), tabs::Number(step->after.Biases[k])));
}

}  // namespace ocr::ui
