/*
 * Runs the noise test on the lesson's network and draws what comes of it. RunTest asks the model
 * for a result and hands it, with the template names, to the chart, which keeps both and works out
 * its points, tooltips and labels from them on demand. ShowFailed lists the copies that went wrong
 * at one level, running the test first if the chart is empty. A lesson change that makes the
 * result stale empties the chart and the list together.
 */
#include "ui/noise_window.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "lesson/lesson_texts.h"
#include "ui/message_boxes.h"
#include "ui/window_style.h"

namespace ocr::ui {
namespace {

constexpr int kPointRadius = 4;

QImage ImageOf(const GlyphRaster& picture) {
  QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      // Colour holds red in its lowest byte, then green, then blue, so the bytes are taken apart
      // by hand for qRgb: 0x0000FF comes out as pure red.
      const Colour c = picture.Pixel(x, y);
      image.setPixel(x, y,
                     qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                          static_cast<int>((c >> 16) & 0xFF)));
    }
  }
  return image;
}

}  // namespace

NoiseChart::NoiseChart(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setMinimumSize(sizeHint());
  setAccessibleName(QStringLiteral("Доля узнанных копий при шуме"));
}

// The names must match the result's templates in number and order, since names_[k - 1] labels
// recognised[level][k - 1]. An empty result clears the description too.
void NoiseChart::SetResult(std::optional<NoiseTestResult> result, std::vector<QString> names) {
  result_ = std::move(result);
  names_ = std::move(names);
  QString description;
  if (result_) {
    for (std::size_t level = 0; level < result_->percents.size(); ++level) {
      description +=
          QStringLiteral("Шум %1 %: всего %2").arg(result_->percents[level]).arg(Percent(level, 0));
      for (int k = 1; k <= static_cast<int>(names_.size()); ++k) {
        // Both strings go into one arg call, so that a %2 inside a template name is not taken for
        // a place to fill.
        description += QStringLiteral(", %1 %2").arg(names_[static_cast<std::size_t>(k - 1)],
                                                     Percent(level, k));
      }
      description += QStringLiteral(". ");
    }
  }
  setAccessibleDescription(description.trimmed());
  update();
}

// The margins hold the share labels at the left, the noise labels and axis title below, and the
// legend at the right. At the size hint of 520 × 300 the plot is 382 × 252, from (48, 12) to (429,
// 263).
QRect NoiseChart::Plot() const { return rect().adjusted(48, 12, -90, -36); }

int NoiseChart::Recognised(std::size_t level, int templateIndex) const {
  return templateIndex == 0
             ? result_->Total(level)
             : result_->recognised[level][static_cast<std::size_t>(templateIndex - 1)];
}

// Needs a result with at least one level, whose row gives the number of templates. With 20 samples
// and 5 templates that is 20 copies for one template and 100 over all.
int NoiseChart::Copies(int templateIndex) const {
  return result_->samples *
         (templateIndex == 0 ? static_cast<int>(result_->recognised.front().size()) : 1);
}

double NoiseChart::Share(std::size_t level, int templateIndex) const {
  // The cast comes before the division; between integers, each share below 1 would come out as 0.
  return static_cast<double>(Recognised(level, templateIndex)) / Copies(templateIndex);
}

QString NoiseChart::Percent(std::size_t level, int templateIndex) const {
  return QString::fromStdString(
      PercentText(Recognised(level, templateIndex), Copies(templateIndex)));
}

// Needs a result. In a plot of 382 × 252 at (48, 12), 25 % noise and a share of one half give x =
// 48 + 191 = 239 and y = 263 - 126 = 137.
QPoint NoiseChart::PointOf(std::size_t level, int templateIndex) const {
  const QRect plot = Plot();
  const double x = result_->percents[level] / 50.0;
  return {
      plot.left() + static_cast<int>(std::lround(x * plot.width())),
      plot.bottom() - static_cast<int>(std::lround(Share(level, templateIndex) * plot.height()))};
}

QString NoiseChart::TextAt(const QPoint& at) const {
  if (!result_) return {};
  // Lines often meet: every point under the pointer is told, one a line,
  // the overall line first.
  QStringList lines;
  for (int k = 0; k <= static_cast<int>(names_.size()); ++k) {
    for (std::size_t level = 0; level < result_->percents.size(); ++level) {
      // The distance is the sum of both offsets, at most 6: a pointer 3 across and 3 down still
      // hits, 4 across and 3 down does not.
      if ((PointOf(level, k) - at).manhattanLength() > kPointRadius + 2) continue;
      const QString who =
          k == 0 ? QStringLiteral("всего") : names_[static_cast<std::size_t>(k - 1)];
      lines << QStringLiteral("Шум %1 % (%2 пикселей), %3: узнано %4 из %5 (%6)")
                   .arg(result_->percents[level])
                   .arg(FlippedPixels(result_->percents[level]))
                   .arg(who)
                   .arg(Recognised(level, k))
                   .arg(Copies(k))
                   .arg(Percent(level, k));
    }
  }
  return lines.join(QChar('\n'));
}

bool NoiseChart::event(QEvent* event) {
  // What the tooltip helper does not take must go on to QWidget::event, which also delivers the
  // paint events.
  return AnswerToolTip(this, event, [this](QPoint at) { return TextAt(at); }) ||
         QWidget::event(event);
}

void NoiseChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const QRect plot = Plot();
  painter.setPen(QColor(200, 200, 200));
  for (int percent = 0; percent <= 50; percent += 10) {
    // Multiplied before dividing, as the numbers are integers: 382 * 10 / 50 is 76, while 10 / 50
    // alone would be 0.
    const int x = plot.left() + plot.width() * percent / 50;
    painter.drawLine(x, plot.top(), x, plot.bottom());
    painter.setPen(Qt::black);
    painter.drawText(QRect(x - 20, plot.bottom() + 4, 40, 16), Qt::AlignCenter,
                     QString::number(percent));
    painter.setPen(QColor(200, 200, 200));
  }
  for (int share = 0; share <= 100; share += 25) {
    const int y = plot.bottom() - plot.height() * share / 100;
    painter.drawLine(plot.left(), y, plot.right(), y);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, y - 8, plot.left() - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(share) + " %");
    painter.setPen(QColor(200, 200, 200));
  }
  painter.setPen(Qt::black);
  painter.drawRect(plot);
  painter.drawText(QRect(plot.left(), plot.bottom() + 18, plot.width(), 16), Qt::AlignCenter,
                   QStringLiteral("шум, % пикселей"));
  // The empty axes are drawn without a result; everything below reads it.
  if (!result_) return;
  painter.setRenderHint(QPainter::Antialiasing);
  // Counted down so that the overall line, k = 0, is painted last and lies on top of the
  // templates' lines.
  for (int k = static_cast<int>(names_.size()); k >= 0; --k) {
    const QColor colour = k == 0 ? QColor(Qt::black) : SeriesColour(k - 1);
    painter.setPen(QPen(colour, k == 0 ? 3 : 1.5));
    painter.setBrush(colour);
    for (std::size_t level = 0; level < result_->percents.size(); ++level) {
      if (level > 0) painter.drawLine(PointOf(level - 1, k), PointOf(level, k));
      painter.drawEllipse(PointOf(level, k), k == 0 ? kPointRadius : kPointRadius - 1,
                          k == 0 ? kPointRadius : kPointRadius - 1);
    }
    // The legend, at the right.
    const int y = plot.top() + 16 * k;
    // The sample stroke still has the pen of the series, so it must come before the change to
    // black for the text.
    painter.drawLine(plot.right() + 10, y + 8, plot.right() + 26, y + 8);
    painter.setPen(Qt::black);
    painter.drawText(QRect(plot.right() + 30, y, 60, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     k == 0 ? QStringLiteral("всего") : names_[static_cast<std::size_t>(k - 1)]);
  }
}

// The lesson is held by reference and must outlive the window. The widgets are its children, and
// Qt deletes them with it.
NoiseWindow::NoiseWindow(SharedLesson& lesson, QWidget* parent)
    : QWidget(parent, Qt::Window), lesson_(lesson) {
  setWindowTitle(QStringLiteral("Проверка шумом"));
  auto* layout = new QVBoxLayout(this);
  auto* about = new QLabel(
      QStringLiteral("По %1 копий каждого эталона, в которых переставлено от 0 % до 50 % "
                     "пикселей; сколько из них сеть узнаёт как их эталон. Сеть не меняется.")
          .arg(kNoiseSamples),
      this);
  about->setWordWrap(true);
  layout->addWidget(about);

  auto* controls = new QHBoxLayout;
  auto* seedLabel = new QLabel(QStringLiteral("Начальное значение:"), this);
  Seed = new QSpinBox(this);
  Seed->setRange(0, 999999);
  Seed->setValue(1);
  seedLabel->setBuddy(Seed);
  RunButton = new QPushButton(QStringLiteral("Проверить"), this);
  controls->addWidget(seedLabel);
  controls->addWidget(Seed);
  controls->addWidget(RunButton);
  controls->addStretch();
  layout->addLayout(controls);

  Chart = new NoiseChart(this);
  layout->addWidget(Chart, 1);

  auto* failedRow = new QHBoxLayout;
  auto* levelLabel = new QLabel(QStringLiteral("Уровень шума:"), this);
  Level = new QComboBox(this);
  // An item's index stands for its noise level: ShowFailed multiplies it by kNoiseLevelStep to get
  // the percentage back, so the items must stay in this order.
  for (int level = 0; level < kNoiseLevelCount; ++level) {
    Level->addItem(QStringLiteral("%1 %").arg(level * kNoiseLevelStep));
  }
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

  auto* close = new QAction(this);
  // A plain QWidget does not close on Escape as a dialog does, so an action brings both shortcuts.
  close->setShortcuts({QKeySequence(QKeySequence::Close), QKeySequence(Qt::Key_Escape)});
  connect(close, &QAction::triggered, this, &QWidget::close);
  addAction(close);

  ConnectCommand(this, RunButton, &QPushButton::clicked, [this] { RunTest(); });
  ConnectCommand(this, FailedButton, &QPushButton::clicked, [this] { ShowFailed(); });
  // Another network or other templates make the chart stale.
  connect(&lesson_, &SharedLesson::Changed, this, [this](LessonChange change) {
    // These four kinds of change leave the result standing; any other kind, one added later too,
    // empties the window.
    if (change == LessonChange::Recognised || change == LessonChange::Erased ||
        change == LessonChange::Runs || change == LessonChange::Stepping) {
      return;
    }
    Chart->SetResult(std::nullopt, {});
    Failed->clear();
  });
  resize(640, 620);
}

void NoiseWindow::RunTest() {
  // Cleared before the test, so that if it throws the window is left empty and not with an earlier
  // run's result.
  Failed->clear();
  Chart->SetResult(std::nullopt, {});
  // The spin box starts at 0, so no negative value can wrap round in the unsigned type.
  const auto seed = static_cast<std::uint64_t>(Seed->value());
  NoiseTestResult result = lesson_.Model().NoiseTest(seed);
  std::vector<QString> names;
  for (const auto& name : lesson_.Model().TemplateNames())
    names.push_back(QString::fromStdString(name));
  Chart->SetResult(std::move(result), std::move(names));
}

void NoiseWindow::ShowFailed() {
  Failed->clear();
  // The result must be there before its seed is read below. That seed, not the spin box's present
  // value, is used, so the copies listed belong to the chart even if the box was changed since.
  if (!Chart->Result()) RunTest();
  const Lesson& model = lesson_.Model();
  const auto failed =
      lesson_.Model().NoiseFailures(Chart->Result()->seed, Level->currentIndex() * kNoiseLevelStep);
  for (const auto& copy : failed) {
    const QString as = copy.recognisedAs
                           ? QString::fromStdString(model.TemplateName(*copy.recognisedAs))
                           : QStringLiteral("нет");
    // Made with the list as its parent, the item joins it at once and is owned by it; clear()
    // deletes it.
    auto* item =
        new QListWidgetItem(QIcon(QPixmap::fromImage(ImageOf(copy.picture).scaled(60, 60))),
                            QStringLiteral("%1 → %2").arg(
                                QString::fromStdString(model.TemplateName(copy.templateIndex)), as),
                            Failed);
    // Samples count from 0 and are shown from 1: sample 0 reads as copy 1.
    item->setToolTip(QStringLiteral("Копия %1 эталона %2 распознана как %3")
                         .arg(copy.sample + 1)
                         .arg(QString::fromStdString(model.TemplateName(copy.templateIndex)), as));
  }
}

}  // namespace ocr::ui
