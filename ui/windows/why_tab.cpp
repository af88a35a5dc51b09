/*
 * Breaks down the net input that one output got at the last recognition into the contributions of
 * the drawn pixels and the bias. Refresh rebuilds the bars, the output list and the status from
 * the shared lesson, settles which output is current, and hands over to ShowContributions for the
 * map and the written sum. The current output is kept in output_: picking from the list changes it
 * and redraws at once, while a click on a bar is only passed on as OutputChosen. Choose stores an
 * output without redrawing, so a Refresh has to follow it.
 */
#include "ui/windows/why_tab.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "engine/recognition.h"
#include "lesson/lesson_texts.h"
#include "ui/common/qt_text.h"
#include "ui/common/window_style.h"
#include "ui/common/window_texts.h"
#include "ui/forms/controls.h"
#include "ui/windows/tab_texts.h"

namespace ocr::ui {

WhyTab::WhyTab(SharedLesson& lesson, QWidget* parent) : QWidget(parent), lesson_(lesson) {
  auto* layout = new QVBoxLayout(this);
  WhyStatus = tabs::Wrapped(this);
  WhyBars = new NetInputBars(this);
  WhyBars->setAccessibleName(texts::LastNetInputs());
  auto* chooseRow = new QHBoxLayout;
  auto* chooseLabel = new QLabel(QStringLiteral("Выход:"), this);
  WhyOutput = new QComboBox(this);
  WhyOutput->setMinimumWidth(260);
  NameByLabel(chooseLabel, WhyOutput);
  chooseRow->addWidget(chooseLabel);
  chooseRow->addWidget(WhyOutput);
  chooseRow->addStretch();
  layout->addWidget(WhyStatus);
  layout->addWidget(WhyBars);
  layout->addLayout(chooseRow);
  layout->addLayout(BuildContributions(), 1);

  connect(WhyBars, &NetInputBars::RowChosen, this, &WhyTab::OutputChosen);
  connect(WhyOutput, &QComboBox::currentIndexChanged, this, [this](int i) {
    // Qt reports index -1 when the list has no current item; otherwise item 0 is output 1.
    if (i < 0) return;
    output_ = i + 1;
    ShowContributions();
  });
}

QLayout* WhyTab::BuildContributions() {
  ContributionsFigure = new QWidget(this);
  Contributions = new ValueGrid(QStringLiteral("вклад"), ContributionsFigure);
  Contributions->setFixedSize(185, 185);
  Contributions->setAccessibleName(QStringLiteral("Вклад каждого нарисованного пикселя"));
  WhyLegend = new WeightLegend(ContributionsFigure);
  // The sum is a child of the tab, not of ContributionsFigure, so that the figure holds just the
  // map, its caption and its legend.
  WhySum = tabs::Wrapped(this);
  WhySum->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  WhySum->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  auto* mapColumn = new QVBoxLayout(ContributionsFigure);
  mapColumn->setContentsMargins(0, 0, 0, 0);
  mapColumn->addWidget(new QLabel(
      QStringLiteral("Вклад пикселей (вход × вес),\nполе выровнено, как при распознавании:"),
      ContributionsFigure));
  mapColumn->addWidget(Contributions);
  mapColumn->addWidget(WhyLegend);
  auto* lower = new QHBoxLayout;
  lower->addWidget(ContributionsFigure, 0, Qt::AlignTop);
  lower->addWidget(WhySum, 1);
  return lower;
}

// Takes the number unchecked; Refresh replaces one that lies outside the last recognition's range.
void WhyTab::Choose(int k) { output_ = k; }

void WhyTab::Refresh() {
  const Lesson& lesson = lesson_.Model();
  const auto& last = lesson.LastRecognition();
  // Without this, the first addItem would make item 0 current and fire the list's handler, which
  // would set output_ to 1 and lose the output chosen before. It stays in force until Refresh
  // returns.
  const QSignalBlocker quiet(WhyOutput);
  WhyOutput->clear();
  // Both are needed below: the recognition for its net inputs, and the network it was made with
  // for the weights. Leaving here does not touch output_, so an earlier choice is kept for the
  // next recognition.
  if (!last || !lesson.RecognisedWith()) {
    WhyStatus->setText(
        QStringLiteral("Распознавания ещё не было: нарисуйте символ в главном окне "
                       "и нажмите «Распознавание»."));
    WhyBars->Show({}, std::nullopt);
    WhyBars->SetChosen(std::nullopt);
    Contributions->Clear();
    WhySum->clear();
    return;
  }
  std::vector<NetInputBars::Row> rows;
  for (int k = 1; k <= last->OutputCount; ++k) {
    const double net = last->DrawnNetInput[k];
    rows.push_back({tabs::NameOf(lesson, k), net});
    WhyOutput->addItem(
        QStringLiteral("%1: сетевой вход %2 (%3)")
            .arg(tabs::NameOf(lesson, k), tabs::Number(net), Text(FiringWords(net))));
  }
  WhyBars->Show(rows, last->winner);
  QString status = last->winner ? QStringLiteral(
                                      "Последнее распознавание: «%1» — последний из "
                                      "сработавших выходов.")
                                      .arg(tabs::NameOf(lesson, *last->winner))
                                : QStringLiteral(
                                      "Последнее распознавание: ни один выход не "
                                      "сработал.");
  // A difference only adds a sentence to the status. ShowContributions works with the network kept
  // from the recognition, so its terms still belong to the net inputs shown after the weights have
  // changed.
  if (!(*lesson.RecognisedWith() == lesson.Network())) {
    status += QStringLiteral(" Веса изменились после него: здесь веса, с которыми оно сделано.");
  }
  status += QStringLiteral(" Выберите выход щелчком по его полосе или в списке.");
  WhyStatus->setText(status);
  // Covers the initial 0 and a choice the recognition does not have: with output_ at 7, five
  // outputs and winner 3, it becomes 3, or 1 if none fired. A number already in range is kept,
  // even if another output won.
  if (output_ < 1 || output_ > last->OutputCount) output_ = last->winner.value_or(1);
  // The list's signals are still blocked here, so selecting the item does not run the handler and
  // the contributions have to be drawn by the explicit call that follows.
  WhyOutput->setCurrentIndex(output_ - 1);
  ShowContributions();
}

void WhyTab::ShowContributions() {
  const Lesson& lesson = lesson_.Model();
  const auto& last = lesson.LastRecognition();
  // The list's handler arrives here without the checks made in Refresh, so the lesson's state and
  // the range are tested again before anything is dereferenced.
  if (!last || !lesson.RecognisedWith() || output_ < 1 || output_ > last->OutputCount) return;
  const int k = output_;
  const Perceptron& with = *lesson.RecognisedWith();
  const NetInputTerms terms = ExplainNetInput(with, last->DrawnVector, k);
  // A drawn pixel has input 1, so its contribution equals its weight and the weight scale fits the
  // contributions too. Taking it from the whole network keeps colours comparable from one output
  // to the next.
  const double scale = WeightScale(with);
  WhyLegend->SetScale(scale);
  Contributions->SetValues(terms.contribution, scale);
  WhyBars->SetChosen(k);
  if (WhyOutput->currentIndex() != k - 1) {
    const QSignalBlocker quiet(WhyOutput);
    WhyOutput->setCurrentIndex(k - 1);
  }
  const QString name = tabs::NameOf(lesson, k);
  // Drawn pixels that are in neither count have weight zero: 120 drawn, 70 positive and 45
  // negative leave 5. They add nothing to the sum but are listed so that the counts add up to the
  // number drawn.
  const int zero = terms.drawn - terms.positiveCount - terms.negativeCount;
  QStringList lines;
  lines << QStringLiteral(
               "Выход «%1». Нарисовано пикселей: %2 (каждый даёт вход 1, "
               "остальные — 0).")
               .arg(name)
               .arg(terms.drawn);
  lines << QStringLiteral("Пиксели с положительным весом (%1): %2")
               .arg(terms.positiveCount)
               .arg(tabs::Number(terms.positive));
  lines << QStringLiteral("Пиксели с отрицательным весом (%1): %2")
               .arg(terms.negativeCount)
               .arg(tabs::Number(terms.negative));
  if (zero > 0) lines << QStringLiteral("Пиксели с нулевым весом (%1): 0").arg(zero);
  lines << texts::BiasOf().arg(tabs::Number(terms.bias));
  // The brackets keep negative terms readable: 1.5, -0.7 and -0.3 are written as 1.5 + (-0.7) +
  // (-0.3) = 0.5.
  lines << QStringLiteral("Сетевой вход = %1 + (%2) + (%3) = %4")
               .arg(tabs::Number(terms.positive), tabs::Number(terms.negative),
                    tabs::Number(terms.bias), tabs::Number(terms.netInput));
  // The sign comes from terms.fires and the closing words from FiringWords, so both must follow
  // the same rule: a net input equal to kFiringThreshold counts as firing.
  lines << QStringLiteral("%1 %2 %3 (порог срабатывания): выход %4.")
               .arg(tabs::Number(terms.netInput),
                    terms.fires ? QStringLiteral("≥") : QStringLiteral("<"),
                    tabs::Number(kFiringThreshold), Text(FiringWords(terms.netInput)));
  WhySum->setText(lines.join(QChar('\n')));
  Contributions->setAccessibleDescription(
      QStringLiteral("выход %1; наведите указатель на клетку, чтобы узнать её вклад").arg(name));
}

}  // namespace ocr::ui
