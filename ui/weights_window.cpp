/*
 * Shows the network's weights as a map and a bias for each output, and the net inputs of the last
 * recognition as bars around a threshold line. Refresh reads all of this from the lesson's model,
 * fills the columns made in the constructor and hands the bars their own copy of the rows. It runs
 * at each showing and, by way of StateChanged, after changes to the lesson. Outputs and the winner
 * are numbered from 1, while the columns and rows that show them are indexed from 0.
 */
#include "ui/weights_window.h"

#include <QAction>
#include <QGridLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "engine/float_text.h"
#include "ui/controls.h"
#include "ui/network_files.h"
#include "ui/window_style.h"

namespace ocr::ui {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// ---- NetInputBars ---------------------------------------------------------------

namespace {
// A row is name, bars and value side by side, 64 + 360 + 150 = 574 pixels. These widths stay fixed
// when the widget grows.
constexpr int kNameWidth = 64;
constexpr int kValueWidth = 150;
constexpr int kBarsWidth = 360;
}  // namespace

NetInputBars::NetInputBars(QWidget* parent) : QWidget(parent) {
  setMinimumSize(kNameWidth + kBarsWidth + kValueWidth, kRowHeight * kMaxOutputs + 4);
  // The rows are painted by the parent, so these children draw nothing themselves; they carry an
  // accessible name for each row. Mouse events pass through them to the bars.
  for (QWidget*& row : rowWidgets_) {
    row = new QWidget(this);
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->hide();
  }
}

QRect NetInputBars::RowRect(int i) const { return QRect(0, i * kRowHeight, width(), kRowHeight); }

// Only marks the row. A number that has no row is kept but draws no frame.
void NetInputBars::SetChosen(std::optional<int> k) {
  if (chosen_ == k) return;
  chosen_ = k;
  update();
}

void NetInputBars::mousePressEvent(QMouseEvent* event) {
  const int i = event->position().toPoint().y() / kRowHeight;
  if (event->button() == Qt::LeftButton && i >= 0 && i < static_cast<int>(rows_.size())) {
    // The signal carries the output's number, one above the row's index. A click below the last
    // row chooses nothing.
    emit RowChosen(i + 1);
  }
  QWidget::mousePressEvent(event);
}

// A winner must be a number from 1 to the count of rows, as it is used for indexing below.
void NetInputBars::Show(const std::vector<Row>& rows, std::optional<int> winner) {
  rows_ = rows;
  winner_ = winner;
  QStringList values;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    values << QStringLiteral("%1: %2").arg(rows_[i].name, Text(FloatText(rows_[i].netInput)));
  }
  if (winner_) values << QStringLiteral("победитель: %1").arg(rows_[*winner_ - 1].name);
  for (std::size_t i = 0; i < rowWidgets_.size(); ++i) {
    QWidget* row = rowWidgets_[i];
    // The row widgets are reused: going from 5 rows to 3 hides the fourth and fifth instead of
    // deleting them.
    row->setVisible(i < rows_.size());
    if (i >= rows_.size()) continue;
    row->setGeometry(RowRect(static_cast<int>(i)));
    const double net = rows_[i].netInput;
    // The comparison with 0 is false for NaN, so such an output is told as not firing.
    QString name =
        QStringLiteral("Выход %1: сетевой вход %2, %3")
            .arg(rows_[i].name, Text(FloatText(net)),
                 net >= 0.0 ? QStringLiteral("срабатывает") : QStringLiteral("не срабатывает"));
    if (winner_ && *winner_ == static_cast<int>(i) + 1) name += QStringLiteral(", победитель");
    row->setAccessibleName(name);
  }
  setAccessibleDescription(values.isEmpty() ? QStringLiteral("распознавания ещё не было")
                                            : values.join(QStringLiteral("; ")));
  update();
}

// The middle of the bars' part: 64 + 180 = 244. Bars of firing outputs go right from here, the
// others left.
int NetInputBars::ThresholdX() const { return kNameWidth + kBarsWidth / 2; }

QRect NetInputBars::BarRect(int i) const {
  // Only finite inputs set the scale; a single infinity would otherwise shrink all finite bars to
  // nothing.
  double largest = 0.0;
  for (const Row& row : rows_) {
    if (std::isfinite(row.netInput)) largest = std::max(largest, std::abs(row.netInput));
  }
  const double net = rows_[static_cast<std::size_t>(i)].netInput;
  const int half = kBarsWidth / 2 - 2;
  // The full half length stays for an infinite input; NaN gets no bar.
  int length = half;
  if (std::isnan(net)) {
    length = 0;
  } else if (std::isfinite(net)) {
    // With inputs 2 and -4 the largest is 4 and half is 178, so the bars are 89 and 178 long. When
    // all are 0 the length is 0, which avoids dividing by zero.
    length = largest > 0.0 ? static_cast<int>(std::lround(std::abs(net) / largest * half)) : 0;
  }
  const int top = i * kRowHeight + 3;
  const int height = kRowHeight - 6;
  // A negative bar begins its own length to the left, so that it ends at the threshold: a length
  // of 178 runs from 66 to 244.
  return net >= 0.0 ? QRect(ThresholdX(), top, length, height)
                    : QRect(ThresholdX() - length, top, length, height);
}

void NetInputBars::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor text = palette().color(QPalette::WindowText);
  if (rows_.empty()) {
    painter.setPen(text);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Распознавания ещё не было"));
    return;
  }
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
    const Row& row = rows_[static_cast<std::size_t>(i)];
    const bool won = winner_ && *winner_ == i + 1;
    // Taken afresh from the widget for each row, so the winner's bold type does not carry over to
    // the next.
    QFont font = this->font();
    font.setBold(won);
    painter.setFont(font);
    painter.setPen(text);
    const int top = i * kRowHeight;
    painter.drawText(QRect(0, top, kNameWidth - 6, kRowHeight), Qt::AlignRight | Qt::AlignVCenter,
                     row.name);
    // Fired: the colour of positive weights; not fired: of negative ones.
    const Colour fill = WeightColour(row.netInput >= 0.0 ? 1.0 : -1.0, 1.0);
    painter.fillRect(BarRect(i), ToQColor(fill));
    QString value = Text(FloatText(row.netInput));
    if (won) value += QStringLiteral("  — победитель");
    painter.drawText(QRect(kNameWidth + kBarsWidth + 6, top, kValueWidth - 6, kRowHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, value);
    if (won) {
      painter.drawRect(QRect(0, top, width() - 1, kRowHeight - 1));
    }
    if (chosen_ && *chosen_ == i + 1) {
      painter.save();
      painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
      // Inset by a pixel, since half of the two-pixel pen falls outside the rectangle and would be
      // cut off at the widget's edges.
      painter.drawRect(RowRect(i).adjusted(1, 1, -1, -1));
      painter.restore();
    }
  }
  // The threshold: an output fires at a net input of 0 and above.
  painter.setPen(QPen(text, 1, Qt::DashLine));
  painter.drawLine(ThresholdX(), 0, ThresholdX(), static_cast<int>(rows_.size()) * kRowHeight);
}

// ---- WeightsWindow --------------------------------------------------------------

WeightsWindow::WeightsWindow(SharedLesson& lesson, QWidget* parent)
    : QWidget(parent), lesson_(lesson) {
  // With a parent alone this would be embedded in it; the flag makes it a window of its own, still
  // deleted with the parent.
  setWindowFlag(Qt::Window);
  setWindowTitle(QStringLiteral("Веса персептрона"));
  setFont(WindowFont());
  setPalette(WindowPalette(palette()));
  setAutoFillBackground(true);

  // Has no parent until the scroll area takes it over below.
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  auto* intro =
      new QLabel(QStringLiteral("Веса каждого выхода: клетка карты — вес пикселя поля 30 × 30 "
                                "(выровненного, как при обучении)."),
                 content);
  intro->setWordWrap(true);
  layout->addWidget(intro);

  auto* maps = new QGridLayout;
  constexpr int kColumns = 5;
  // All columns are made once, for the largest number of outputs; Refresh only fills, shows and
  // hides them.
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
    // Five to a row: output 5 goes to row 0, column 4, and output 6 to row 1, column 0.
    maps->addWidget(column.box, (k - 1) / kColumns, (k - 1) % kColumns);
  }
  layout->addLayout(maps);

  auto* legendRow = new QHBoxLayout;
  auto* legendLabel = new QLabel(QStringLiteral("Шкала весов:"), content);
  Legend = new WeightLegend(content);
  legendRow->addWidget(legendLabel);
  legendRow->addWidget(Legend);
  legendRow->addStretch();
  layout->addLayout(legendRow);
  NameByLabel(legendLabel, Legend);

  BarsLabel = new QLabel(QStringLiteral("Сетевой вход каждого выхода при последнем распознавании "
                                        "(выход срабатывает от порога 0):"),
                         content);
  BarsLabel->setWordWrap(true);
  Bars = new NetInputBars(content);
  layout->addWidget(BarsLabel);
  layout->addWidget(Bars);
  Bars->setAccessibleName(QStringLiteral("Сетевые входы при последнем распознавании"));
  Bars->setToolTip(QStringLiteral("Щелчок по строке: почему у выхода такой сетевой вход"));
  // The click is passed on as this window's own signal, with the output's number; explaining it is
  // left to whoever is connected.
  connect(Bars, &NetInputBars::RowChosen, this, &WeightsWindow::ExplainRequested);
  layout->addStretch();

  auto* scroll = new QScrollArea(this);
  // The scroll area now owns the content. Its layout has to be set before this call, or the
  // content would not be shown.
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setAccessibleName(windowTitle());
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  resize(content->sizeHint() + QSize(24, 8));

  auto* close = new QAction(this);
  close->setShortcuts({QKeySequence(QKeySequence::Close), QKeySequence(Qt::Key_Escape)});
  connect(close, &QAction::triggered, this, &QWidget::close);
  addAction(close);

  // The network shown here can be kept and another taken up, from its
  // context menu or by the same shortcuts as in the main window.
  const NetworkActions network = AddNetworkActions(this, lesson_);
  SaveNetworkAction = network.save;
  OpenNetworkAction = network.open;
  auto* menu = new QMenu(this);
  menu->addActions({SaveNetworkAction, OpenNetworkAction});
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this, menu](const QPoint& at) { menu->popup(mapToGlobal(at)); });

  connect(&lesson_, &SharedLesson::Changed, this, &WeightsWindow::StateChanged);
}

void WeightsWindow::showEvent(QShowEvent* event) {
  // Changes made while the window was hidden were not followed, so each showing reads the state
  // anew.
  Refresh();
  QWidget::showEvent(event);
}

// Many changes come in one command (a training run trains 27 times): the
// window reads the state once, after the command, and only while it shows.
void WeightsWindow::StateChanged() {
  RefreshWhileShown(this, refreshPending_, [this] { Refresh(); });
}

void WeightsWindow::Refresh() {
  const Lesson& lesson = lesson_.Model();
  const Perceptron& p = lesson.Network();
  const int n = std::clamp(p.OutputCount, 0, kMaxOutputs);
  // One scale serves all the maps and the legend, so that a colour means the same weight in each
  // of them.
  const double scale = WeightScale(p);
  Legend->SetScale(scale);
  for (int k = 1; k <= kMaxOutputs; ++k) {
    OutputColumn& column = Outputs[static_cast<std::size_t>(k - 1)];
    // With 3 outputs, columns 1 to 3 show; the others are hidden with their old contents, which
    // are filled anew before they show again.
    column.box->setVisible(k <= n);
    if (k > n) continue;
    const QString name = Text(lesson.TemplateName(k));
    column.name->setText(name);
    // Weights and Biases are indexed by the output's number, from 1, unlike Outputs.
    column.map->SetValues(p.Weights[k], scale);
    column.map->setAccessibleName(QStringLiteral("Веса выхода %1").arg(name));
    const QString bias = Text(FloatText(p.Biases[k]));
    column.bias->setText(QStringLiteral("Смещение: %1").arg(bias));
    column.bias->setAccessibleName(QStringLiteral("Смещение выхода %1: %2").arg(name, bias));
  }
  std::vector<NetInputBars::Row> rows;
  std::optional<int> winner;
  // The count and the net inputs come from the recognition itself, not from the network as it is
  // now. Without one the rows stay empty, and the bars say that nothing has been recognised yet.
  if (const auto& last = lesson.LastRecognition()) {
    for (int k = 1; k <= last->OutputCount; ++k) {
      rows.push_back({Text(lesson.TemplateName(k)), last->DrawnNetInput[k]});
    }
    winner = last->winner;
  }
  Bars->Show(rows, winner);
}

}  // namespace ocr::ui
