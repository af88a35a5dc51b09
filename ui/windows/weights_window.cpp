/*
 * Builds one map column per possible output, a colour legend and a bar chart of net inputs once,
 * in the constructor, and afterwards only refills them. Refresh reads the shared lesson: the
 * current network supplies the weights, biases and scale, while the bars come from the last
 * recognition, so the two halves can describe different states of the network. A click on a bar
 * leaves the window as the ExplainRequested signal. Outputs are numbered from 1, whereas the array
 * of columns starts at 0.
 */
#include "ui/windows/weights_window.h"

#include <QAction>
#include <QGridLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "engine/float_text.h"
#include "lesson/lesson_texts.h"
#include "ui/charts/figure_export.h"
#include "ui/common/network_files.h"
#include "ui/common/qt_text.h"
#include "ui/common/window_style.h"
#include "ui/common/window_texts.h"
#include "ui/forms/controls.h"

namespace ocr::ui {

// ---- WeightsWindow --------------------------------------------------------------

WeightsWindow::WeightsWindow(SharedLesson& lesson, QWidget* parent)
    : LessonWindow(lesson, QStringLiteral("Веса персептрона"), parent) {
  QWidget* content = Body();
  auto* layout = new QVBoxLayout(content);
  auto* intro =
      new QLabel(QStringLiteral("Веса каждого выхода: клетка карты — вес пикселя поля 30 × 30 "
                                "(выровненного, как при обучении)."),
                 content);
  intro->setWordWrap(true);
  layout->addWidget(intro);
  // The maps and their legend share one parent widget, since AddFigure below is handed a single
  // widget per picture.
  MapsFigure = new QWidget(content);
  auto* figure = new QVBoxLayout(MapsFigure);
  figure->setContentsMargins(0, 0, 0, 0);
  figure->addLayout(BuildMaps(MapsFigure));
  figure->addLayout(BuildLegend(MapsFigure));
  layout->addWidget(MapsFigure);
  // BuildBars creates BarsFigure, so it must run before the next line adds that widget to the
  // layout.
  BuildBars(content);
  layout->addWidget(BarsFigure);
  layout->addStretch();

  // Room for all of it, the menu bar included, without a scroll bar.
  resize(content->sizeHint() + QSize(24, 8 + Menus->sizeHint().height()));

  // The network shown here can be kept and another taken up, from its
  // context menu or by the same shortcuts as in the main window.
  const NetworkActions network = AddNetworkActions(this, lesson_);
  SaveNetworkAction = network.save;
  OpenNetworkAction = network.open;
  auto* menu = new QMenu(this);
  menu->addActions({SaveNetworkAction, OpenNetworkAction});
  // Insertion is before the given action, so the two network commands and then the separator land
  // directly above the export submenu. If that submenu were not already in FileMenu, Qt would
  // append them at the end instead.
  FileMenu->insertActions(ExportMenu->menuAction(), {SaveNetworkAction, OpenNetworkAction});
  FileMenu->insertSeparator(ExportMenu->menuAction());
  // The pictures' own menus offer the network commands too.
  AddFigure(this, ExportMenu, MapsFigure, QStringLiteral("Карты весов"),
            {SaveNetworkAction, OpenNetworkAction});
  AddFigure(this, ExportMenu, BarsFigure, QStringLiteral("Сетевые входы"),
            {SaveNetworkAction, OpenNetworkAction});
  setContextMenuPolicy(Qt::CustomContextMenu);
  // The signal gives a point in this window's own coordinates, while popup needs screen
  // coordinates. The menu is a child of the window and is reused for each request.
  connect(this, &QWidget::customContextMenuRequested, this,
          [this, menu](const QPoint& at) { menu->popup(mapToGlobal(at)); });
}

// Creates all kMaxOutputs columns up front, so Refresh only has to show, hide and fill them. The
// layout is returned without a parent, and the caller's addLayout takes ownership of it.
QLayout* WeightsWindow::BuildMaps(QWidget* content) {
  auto* maps = new QGridLayout;
  constexpr int kColumns = 5;
  for (int k = 1; k <= kMaxOutputs; ++k) {
    OutputColumn& column = Outputs[static_cast<std::size_t>(k - 1)];
    column.box = new QWidget(content);
    auto* box = new QVBoxLayout(column.box);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    column.name = new QLabel(column.box);
    column.name->setAlignment(Qt::AlignHCenter);
    QFont bold = column.name->font();
    bold.setBold(true);
    column.name->setFont(bold);
    column.map = new ValueGrid(QStringLiteral("вес"), column.box);
    column.map->setFixedSize(185, 185);
    column.bias = new QLabel(column.box);
    column.bias->setAlignment(Qt::AlignHCenter);
    box->addWidget(column.name);
    box->addWidget(column.map);
    box->addWidget(column.bias);
    // Five maps to a row: output 5 goes to row 0, column 4, and output 6 to row 1, column 0.
    maps->addWidget(column.box, (k - 1) / kColumns, (k - 1) % kColumns);
  }
  return maps;
}

QLayout* WeightsWindow::BuildLegend(QWidget* content) {
  auto* legendRow = new QHBoxLayout;
  auto* legendLabel = new QLabel(QStringLiteral("Шкала весов:"), content);
  Legend = new WeightLegend(content);
  legendRow->addWidget(legendLabel);
  legendRow->addWidget(Legend);
  legendRow->addStretch();
  NameByLabel(legendLabel, Legend);
  return legendRow;
}

void WeightsWindow::BuildBars(QWidget* content) {
  BarsFigure = new QWidget(content);
  auto* layout = new QVBoxLayout(BarsFigure);
  layout->setContentsMargins(0, 0, 0, 0);
  BarsLabel =
      new QLabel(QStringLiteral("Сетевой вход каждого выхода при последнем распознавании (%1):")
                     .arg(Text(FiringRuleText())),
                 BarsFigure);
  BarsLabel->setWordWrap(true);
  Bars = new NetInputBars(BarsFigure);
  layout->addWidget(BarsLabel);
  layout->addWidget(Bars);
  Bars->setAccessibleName(texts::LastNetInputs());
  Bars->setToolTip(QStringLiteral("Щелчок по строке: почему у выхода такой сетевой вход"));
  // One signal is wired straight to another, so the number RowChosen carries reaches the listeners
  // of ExplainRequested unchanged.
  connect(Bars, &NetInputBars::RowChosen, this, &WeightsWindow::ExplainRequested);
}

void WeightsWindow::Refresh() {
  const Lesson& lesson = lesson_.Model();
  const Perceptron& p = lesson.Network();
  // Bounds the count to the columns that exist: 0 or less hides them all, and a count above
  // kMaxOutputs shows every column without indexing past the array.
  const int n = std::clamp(p.OutputCount, 0, kMaxOutputs);
  // One scale for the whole network, given to the legend and to each visible map, makes a colour
  // mean the same weight under every output.
  const double scale = WeightScale(p);
  Legend->SetScale(scale);
  for (int k = 1; k <= kMaxOutputs; ++k) {
    OutputColumn& column = Outputs[static_cast<std::size_t>(k - 1)];
    column.box->setVisible(k <= n);
    // A hidden column keeps its old texts and values; they are refilled by the refresh that shows
    // it again.
    if (k > n) continue;
    const QString name = Text(lesson.TemplateName(k));
    column.name->setText(name);
    column.map->SetValues(p.Weights[k], scale);
    column.map->setAccessibleName(QStringLiteral("Веса выхода %1").arg(name));
    const QString bias = Text(FloatText(p.Biases[k]));
    column.bias->setText(texts::BiasOf().arg(bias));
    column.bias->setAccessibleName(QStringLiteral("Смещение выхода %1: %2").arg(name, bias));
  }
  // Without a recognition the rows stay empty and the winner unset, and Show is still called, so
  // bars from an earlier state are not left standing.
  std::vector<NetInputBars::Row> rows;
  std::optional<int> winner;
  if (const auto& last = lesson.LastRecognition()) {
    // The count is the recognition's own, not the current network's: if it was made with 4 outputs
    // and the network now has 6, four bars stand below six maps.
    for (int k = 1; k <= last->OutputCount; ++k) {
      rows.push_back({Text(lesson.TemplateName(k)), last->DrawnNetInput[k]});
    }
    winner = last->winner;
  }
  Bars->Show(rows, winner);
}

}  // namespace ocr::ui
