#include "ui/weights_window.h"

#include <QAction>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "engine/float_text.h"
#include "ui/controls.h"
#include "ui/network_files.h"
#include "ui/window_style.h"

namespace ocr::ui {
namespace {

struct Tint {
  double light[3];
  double strong[3];
};
// Light to strong: ColorBrewer's Reds and Blues, which read apart for most
// eyes, colour-blind ones included.
constexpr Tint kPositive{{252, 187, 161}, {165, 15, 21}};
constexpr Tint kNegative{{198, 219, 239}, {8, 48, 107}};
constexpr Colour kNotANumber = MakeColour(160, 160, 160);

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

Colour WeightColour(double weight, double scale) {
  if (std::isnan(weight)) return kNotANumber;
  if (weight == 0.0) return kWhite;
  const double t = std::min(std::abs(weight) / scale, 1.0);
  const Tint& tint = weight > 0.0 ? kPositive : kNegative;
  std::uint8_t channel[3];
  for (int c = 0; c < 3; ++c) {
    channel[c] = static_cast<std::uint8_t>(
        std::lround(tint.light[c] + (tint.strong[c] - tint.light[c]) * t));
  }
  return MakeColour(channel[0], channel[1], channel[2]);
}

double WeightScale(const Perceptron& perceptron) {
  double largest = 0.0;
  for (int k = 1; k <= std::clamp(perceptron.OutputCount, 0, kMaxOutputs); ++k) {
    for (const double w : perceptron.Weights[k].Storage()) {
      if (std::isfinite(w)) largest = std::max(largest, std::abs(w));
    }
  }
  constexpr double kLeast = 0.01;
  if (largest <= kLeast) return kLeast;
  const double decade = std::pow(10.0, std::floor(std::log10(largest)));
  for (const double step : {1.0, 2.0, 5.0, 10.0}) {
    if (step * decade >= largest) return step * decade;
  }
  return 10.0 * decade;
}

// ---- WeightLegend ---------------------------------------------------------------

namespace {
constexpr int kSwatchWidth = 14;
constexpr int kSwatchHeight = 14;
constexpr int kLegendMargin = 24;  // room for the first and last value
}  // namespace

WeightLegend::WeightLegend(QWidget* parent) : QWidget(parent) {
  setFixedSize(2 * kLegendMargin + kSwatches * kSwatchWidth, kSwatchHeight + 18);
}

void WeightLegend::SetScale(double scale) {
  if (scale == scale_) return;
  scale_ = scale;
  setAccessibleDescription(
      QStringLiteral("от %1 до %2").arg(Text(FloatText(-scale_)), Text(FloatText(scale_))));
  update();
}

QRect WeightLegend::SwatchRect(int i) {
  return QRect(kLegendMargin + i * kSwatchWidth, 0, kSwatchWidth, kSwatchHeight);
}

double WeightLegend::SwatchWeight(int i) const {
  const int middle = kSwatches / 2;
  return scale_ * static_cast<double>(i - middle) / static_cast<double>(middle);
}

void WeightLegend::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int i = 0; i < kSwatches; ++i) {
    painter.fillRect(SwatchRect(i), ToQColor(WeightColour(SwatchWeight(i), scale_)));
  }
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(SwatchRect(0).united(SwatchRect(kSwatches - 1)).adjusted(0, 0, -1, -1));
  const int middle = kSwatches / 2;
  for (const int i : {0, middle / 2, middle, middle + middle / 2, kSwatches - 1}) {
    const QRect swatch = SwatchRect(i);
    const QRect text(swatch.center().x() - kLegendMargin, kSwatchHeight + 2, 2 * kLegendMargin, 16);
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop, Text(FloatText(SwatchWeight(i))));
  }
}

// ---- NetInputBars ---------------------------------------------------------------

namespace {
constexpr int kNameWidth = 64;
constexpr int kValueWidth = 150;
constexpr int kBarsWidth = 360;
}  // namespace

NetInputBars::NetInputBars(QWidget* parent) : QWidget(parent) {
  setMinimumSize(kNameWidth + kBarsWidth + kValueWidth, kRowHeight * kMaxOutputs + 4);
}

void NetInputBars::Show(const std::vector<Row>& rows, std::optional<int> winner) {
  rows_ = rows;
  winner_ = winner;
  QStringList values;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    values << QStringLiteral("%1: %2").arg(rows_[i].name, Text(FloatText(rows_[i].netInput)));
  }
  if (winner_) values << QStringLiteral("победитель: %1").arg(rows_[*winner_ - 1].name);
  setAccessibleDescription(values.isEmpty() ? QStringLiteral("распознавания ещё не было")
                                            : values.join(QStringLiteral("; ")));
  update();
}

int NetInputBars::ThresholdX() const { return kNameWidth + kBarsWidth / 2; }

QRect NetInputBars::BarRect(int i) const {
  double largest = 0.0;
  for (const Row& row : rows_) {
    if (std::isfinite(row.netInput)) largest = std::max(largest, std::abs(row.netInput));
  }
  const double net = rows_[static_cast<std::size_t>(i)].netInput;
  const int half = kBarsWidth / 2 - 2;
  int length = half;
  if (std::isnan(net)) {
    length = 0;
  } else if (std::isfinite(net)) {
    length = largest > 0.0 ? static_cast<int>(std::lround(std::abs(net) / largest * half)) : 0;
  }
  const int top = i * kRowHeight + 3;
  const int height = kRowHeight - 6;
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
  }
  // The threshold: an output fires at a net input of 0 and above.
  painter.setPen(QPen(text, 1, Qt::DashLine));
  painter.drawLine(ThresholdX(), 0, ThresholdX(), static_cast<int>(rows_.size()) * kRowHeight);
}

// ---- WeightsWindow --------------------------------------------------------------

WeightsWindow::WeightsWindow(SharedLesson& lesson, QWidget* parent)
    : QWidget(parent), lesson_(lesson) {
  setWindowFlag(Qt::Window);
  setWindowTitle(QStringLiteral("Веса персептрона"));
  setFont(WindowFont());
  setPalette(WindowPalette(palette()));
  setAutoFillBackground(true);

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
    column.map = new DrawGrid(column.box);
    column.map->setFixedSize(185, 185);
    column.bias = new QLabel(column.box);
    column.bias->setAlignment(Qt::AlignHCenter);
    box->addWidget(column.name);
    box->addWidget(column.map);
    box->addWidget(column.bias);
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
  layout->addStretch();

  auto* scroll = new QScrollArea(this);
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
  Refresh();
  QWidget::showEvent(event);
}

// Many changes come in one command (a training run trains 27 times): the
// window reads the state once, after the command, and only while it shows.
void WeightsWindow::StateChanged() {
  if (!isVisible() || refreshPending_) return;
  refreshPending_ = true;
  QTimer::singleShot(0, this, [this] {
    refreshPending_ = false;
    if (isVisible()) Refresh();
  });
}

void WeightsWindow::Refresh() {
  const Lesson& lesson = lesson_.Model();
  const Perceptron& p = lesson.Network();
  const int n = std::clamp(p.OutputCount, 0, kMaxOutputs);
  const double scale = WeightScale(p);
  Legend->SetScale(scale);
  for (int k = 1; k <= kMaxOutputs; ++k) {
    OutputColumn& column = Outputs[static_cast<std::size_t>(k - 1)];
    column.box->setVisible(k <= n);
    if (k > n) continue;
    const QString name = Text(lesson.TemplateName(k));
    column.name->setText(name);
    PixelMapCells cells;
    const auto& weights = p.Weights[k];
    for (int y = 0; y < kRasterSize; ++y) {
      for (int x = 0; x < kRasterSize; ++x) {
        cells.SetCell(x, y, WeightColour(weights[ElementOfPixel(x, y)], scale));
      }
    }
    column.map->ShowPixelMap(cells);
    column.map->setAccessibleName(QStringLiteral("Веса выхода %1").arg(name));
    column.bias->setText(QStringLiteral("Смещение: %1").arg(Text(FloatText(p.Biases[k]))));
    column.bias->setAccessibleName(QStringLiteral("Смещение выхода %1").arg(name));
  }
  std::vector<NetInputBars::Row> rows;
  std::optional<int> winner;
  if (const auto& last = lesson.LastRecognition()) {
    for (int k = 1; k <= last->OutputCount; ++k) {
      rows.push_back({Text(lesson.TemplateName(k)), last->DrawnNetInput[k]});
    }
    winner = last->winner;
  }
  Bars->Show(rows, winner);
}

}  // namespace ocr::ui
