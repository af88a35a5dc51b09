/*
 * Fills the widgets that show the outcome of a course of examples and lets the user narrow them.
 * Show puts up the figures and empties the list of wrong test examples, which repeated calls of
 * ListSome then fill while the caller keeps the position. ShowComparison fills the comparison
 * table, with the confusion table hidden until there are training figures. A clicked cell becomes
 * filter_, which governs both the items already listed and those still to come. List items carry
 * indices rather than examples, so the course they came from must still be in place when they are
 * used.
 */
#include "ui/windows/course_results.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "lesson/example_course.h"
#include "lesson/lesson_texts.h"
#include "ui/common/picture_files.h"
#include "ui/common/qt_text.h"
#include "ui/common/window_style.h"

namespace ocr::ui {
namespace {

// A set's figures as the companion says them, then right by character.
QString FiguresText(const Lesson& lesson, const char* title, const ExampleFigures& f) {
  // Builds one "name share" entry per character that has examples, joined by commas after the
  // set's overall figures.
  QStringList characters;
  for (int k = 1; k <= static_cast<int>(f.confusion.size()); ++k) {
    // A character with no example in this set has no share to state and is left out.
    if (f.CountOf(k) == 0) continue;
    characters << QStringLiteral("%1 %2").arg(Text(lesson.TemplateName(k)),
                                              Text(PercentText(f.RightOf(k), f.CountOf(k))));
  }
  return QStringLiteral("%1. По символам: %2.")
      .arg(Text(ExampleFiguresText(title, f)), characters.join(QStringLiteral(", ")));
}

}  // namespace

CourseResults::CourseResults(SharedLesson& lesson, QWidget* parent)
    : QWidget(parent), lesson_(lesson) {
  // The layout order is the order on screen: problems, comparison, its button, summary, confusion
  // table, wrong examples. The comparison and its button start hidden and appear in
  // ShowComparison.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Problems = new QPlainTextEdit(this);
  Problems->setReadOnly(true);
  Problems->setAccessibleName(QStringLiteral("Не взято"));
  Problems->setPlaceholderText(QStringLiteral("Всё прочитанное взято."));
  Problems->setMaximumHeight(70);
  layout->addWidget(Problems);
  Comparison = new QTableWidget(this);
  Comparison->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Comparison->setSelectionBehavior(QAbstractItemView::SelectRows);
  Comparison->setSelectionMode(QAbstractItemView::SingleSelection);
  Comparison->setAccessibleName(QStringLiteral("Сравнение подготовок"));
  Comparison->verticalHeader()->hide();
  // All eight rows at once.
  Comparison->setMinimumHeight(Comparison->horizontalHeader()->sizeHint().height() +
                               9 * Comparison->verticalHeader()->defaultSectionSize());
  Comparison->hide();
  layout->addWidget(Comparison, 1);
  UseRowButton = new QPushButton(QStringLiteral("Сделать сетью урока"), this);
  UseRowButton->setToolTip(
      QStringLiteral("Сеть выбранной строки становится сетью урока, с её подготовкой рисунка"));
  UseRowButton->hide();
  UseRowButton->setEnabled(false);
  layout->addWidget(UseRowButton, 0, Qt::AlignLeft);
  // The button follows the selection. ExamplesWindow::ShowButtons sets the same state with the
  // timer taken into account, and UseComparedRow refuses a row while turns run.
  connect(Comparison, &QTableWidget::itemSelectionChanged, this,
          [this] { UseRowButton->setEnabled(!Comparison->selectedItems().isEmpty()); });
  connect(Comparison, &QTableWidget::itemActivated, this,
          [this](QTableWidgetItem* item) { emit UseRow(item->row()); });
  // The selection is tested again because a table's current row is separate from its selection and
  // may exist without one.
  connect(UseRowButton, &QPushButton::clicked, this, [this] {
    if (!Comparison->selectedItems().isEmpty()) emit UseRow(Comparison->currentRow());
  });
  Summary = new QLabel(this);
  Summary->setWordWrap(true);
  Summary->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  layout->addWidget(Summary);
  auto* setRow = new QHBoxLayout;
  auto* setLabel = new QLabel(QStringLiteral("Таблица ошибок:"), this);
  ConfusionSet = new QComboBox(this);
  NameByLabel(setLabel, ConfusionSet);
  setRow->addWidget(setLabel);
  setRow->addWidget(ConfusionSet);
  setRow->addStretch();
  layout->addLayout(setRow);
  // Besides the user's choice, code that empties or fills the box also fires this signal. Show
  // blocks it for that reason, and Clear relies on the order of its calls.
  connect(ConfusionSet, &QComboBox::currentIndexChanged, this,
          [this] { ShowConfusion(lesson_.Model()); });
  Confusion = new QTableWidget(this);
  Confusion->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Confusion->setAccessibleName(QStringLiteral("Задуман × распознан"));
  Confusion->setToolTip(
      QStringLiteral("Щелчок по клетке таблицы для проверки оставляет в списке "
                     "ниже только её неверно распознанные примеры; Ctrl+C "
                     "копирует всю таблицу"));
  layout->addWidget(Confusion, 1);
  connect(Confusion, &QTableWidget::cellClicked, this, &CourseResults::FilterWrong);
  auto* wrongLabel = new QLabel(
      QStringLiteral("Примеры для проверки, которые сеть распознаёт неверно (двойной щелчок — "
                     "открыть в «Поле ввода символов»):"),
      this);
  wrongLabel->setWordWrap(true);
  layout->addWidget(wrongLabel);
  WrongFilter = new QLabel(this);
  WrongFilter->setWordWrap(true);
  layout->addWidget(WrongFilter);
  WrongTests = new QListWidget(this);
  WrongTests->setViewMode(QListView::IconMode);
  WrongTests->setIconSize(QSize(60, 60));
  WrongTests->setAccessibleName(QStringLiteral("Неверно распознанные примеры для проверки"));
  layout->addWidget(WrongTests, 1);
  connect(WrongTests, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    // Qt::UserRole holds the index among the test examples, not the place in the list. It is
    // checked against the course's present test count, as a course begun since may hold fewer.
    const ExampleCourse& course = lesson_.Model().Course();
    const int i = item->data(Qt::UserRole).toInt();
    if (i >= 0 && i < course.TestCount()) emit OpenInField(course.TestPicture(i));
  });
}

void CourseResults::Clear() {
  Summary->clear();
  // Emptying a filled box changes its index and so runs ShowConfusion, which may fill the table
  // again. The table therefore has to be cleared after the box.
  ConfusionSet->clear();
  Confusion->clear();
  // The filter goes with the table it was picked in; kept, it would hide items of the next list
  // that do not belong to the old cell.
  filter_.reset();
  WrongFilter->clear();
  WrongTests->clear();
  Comparison->clear();
  Comparison->hide();
  UseRowButton->hide();
  // ShowComparison may have hidden the confusion table, so it is brought back for the next plain
  // run. Problems is left alone here, as ExamplesWindow::BeginCourse empties it.
  Confusion->show();
}

void CourseResults::ShowComparison(const Lesson& lesson) {
  // Rebuilds the whole table from the rows made so far, so it can be called again after each new
  // row. Without a comparison in the course it changes nothing.
  const ExampleCourse& course = lesson.Course();
  const ocr::Comparison* compared = course.Compared();
  if (compared == nullptr) return;
  const auto header = ComparisonHeader();
  // The columns must exist before their labels are set, since QTableWidget labels only the columns
  // it has.
  Comparison->setColumnCount(static_cast<int>(header.size()));
  QStringList labels;
  for (const auto& text : header) labels << Text(text);
  Comparison->setHorizontalHeaderLabels(labels);
  const auto& rows = compared->Rows();
  Comparison->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto cells = ComparisonCells(rows[r]);
    for (std::size_t c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(Text(cells[c]));
      // The first two columns keep the default alignment; from the third on the cells are set to
      // the right, so that figures line up.
      if (c >= 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // setItem hands the item to the table, which deletes the one it replaces, so rebuilding
      // leaks nothing.
      Comparison->setItem(static_cast<int>(r), static_cast<int>(c), item);
    }
  }
  Comparison->resizeColumnsToContents();
  Comparison->show();
  UseRowButton->show();
  // No confusion table until a row is the lesson's network.
  Confusion->setVisible(course.TrainingFigures().count > 0);
  // The head the companion prints too; then what to do with the table here.
  Summary->setText(
      Text(ComparisonHeadText(course.TrainingCount(), lesson.TestExamples().Size(),
                              lesson.Network().LearningRate)) +
      QStringLiteral(". Доли — верные ответы программы и верные по наибольшему сетевому входу. "
                     "Сеть урока не изменилась: выберите строку и «Сделать сетью урока»."));
}

// The figures counted: the summary and the confusion table.
void CourseResults::Show(const Lesson& lesson) {
  // Expects the training figures to be counted. The test figures are optional, and without them
  // both the summary line and the entry in the set box are left out.
  const ExampleCourse& course = lesson.Course();
  const ExampleFigures& training = course.TrainingFigures();
  QStringList lines;
  lines << QStringLiteral("%1 для обучения, %2 для проверки; %3.")
               .arg(Text(CountText(course.TrainingCount(), "пример", "примера", "примеров")))
               .arg(course.TestCount())
               .arg(course.Settings().fresh ? Text(kFreshWeightsText)
                                            : QStringLiteral("от весов, какие были"));
  lines << FiguresText(lesson, kTrainingSetTitle, training);
  const bool tested = course.TestFigures().has_value();
  if (tested) lines << FiguresText(lesson, kTestSetTitle, *course.TestFigures());
  Summary->setText(lines.join(QChar('\n')));

  // The test set's table first: the examples the class cares about most.
  {
    // Clearing, adding and choosing would each fire currentIndexChanged and redraw the table. With
    // the signals blocked it is drawn just once, by the call of ShowConfusion below.
    const QSignalBlocker quiet(ConfusionSet);
    ConfusionSet->clear();
    // The item's data tells the sets apart, 1 for the test set and 0 for the training set. The
    // position cannot, because the training set comes first when nothing was tested.
    if (tested) ConfusionSet->addItem(QStringLiteral("примеры для проверки"), 1);
    ConfusionSet->addItem(QStringLiteral("примеры обучения"), 0);
    ConfusionSet->setCurrentIndex(0);
  }
  ShowConfusion(lesson);
  // The list is only emptied here. The caller starts ListSome from 0 afterwards, or the list stays
  // empty.
  filter_.reset();
  WrongFilter->clear();
  WrongTests->clear();
}

// The set chosen: a row per character, its counts by answer, then its
// examples and the share right.
void CourseResults::ShowConfusion(const Lesson& lesson) {
  const ExampleCourse& course = lesson.Course();
  // An empty box has no data, which reads as 0 and so means the training set. The test figures are
  // checked as well before they are dereferenced.
  const bool test = ConfusionSet->currentData().toInt() == 1 && course.TestFigures();
  const ExampleFigures& shown = test ? *course.TestFigures() : course.TrainingFigures();
  const int n = lesson.TemplateCount();
  Confusion->clear();
  // Figures not yet counted have fewer rows than there are characters. The table then stays
  // cleared, as reading on would run past the end of confusion.
  if (static_cast<int>(shown.confusion.size()) < n) return;
  Confusion->setRowCount(n);
  // The three extra columns are no answer, total and share right. With n = 3, columns 0 to 2 are
  // the answers 1 to 3, column 3 is no answer, 4 the total and 5 the share. FilterWrong decodes
  // clicks by this layout, so the two must change together.
  Confusion->setColumnCount(n + 3);
  QStringList header;
  for (const auto& text : ConfusionHeader(lesson, {}, {kTotalHeader, kRightPercentHeader})) {
    header << Text(text);
  }
  Confusion->setHorizontalHeaderLabels(header);
  QStringList rows;
  for (int k = 1; k <= n; ++k) rows << Text(lesson.TemplateName(k));
  Confusion->setVerticalHeaderLabels(rows);
  Confusion->setAccessibleDescription(ConfusionSet->currentText());
  for (int k = 1; k <= n; ++k) {
    // Rows of confusion are 0-based by the character meant, while inside a row the index is the
    // answer itself, with 0 for no answer. Hence k - 1 outside, but r and 0 inside.
    const auto& counts = shown.confusion[static_cast<std::size_t>(k - 1)];
    for (int r = 1; r <= n; ++r) {
      Confusion->setItem(
          k - 1, r - 1, new QTableWidgetItem(QString::number(counts[static_cast<std::size_t>(r)])));
    }
    Confusion->setItem(k - 1, n, new QTableWidgetItem(QString::number(counts[0])));
    Confusion->setItem(k - 1, n + 1, new QTableWidgetItem(QString::number(shown.CountOf(k))));
    Confusion->setItem(k - 1, n + 2,
                       new QTableWidgetItem(Text(PercentText(shown.RightOf(k), shown.CountOf(k)))));
  }
  Confusion->resizeColumnsToContents();
}

// A cell of the test set's table: its wrong examples alone, or all again.
void CourseResults::FilterWrong(int row, int column) {
  // Turns the clicked cell into a pair of meant and recognised characters. With n = 3, row 0 and
  // column 2 give {1, 3}, and row 0 and column 3 give {1, 0}, that is no answer.
  const Lesson& lesson = lesson_.Model();
  const int n = lesson.TemplateCount();
  const bool test = ConfusionSet->currentData().toInt() == 1;
  const int meant = row + 1;
  const int recognised = column < n ? column + 1 : 0;
  const std::pair<int, int> cell{meant, recognised};
  // The filter is lifted for the training table, whose examples are not in the list, for the total
  // and share columns, for the diagonal, which holds right answers, and for a second click on the
  // same cell. An unset filter_ equals no cell, so a first click gets through.
  if (!test || column > n || recognised == meant || filter_ == cell) {
    filter_.reset();
    WrongFilter->clear();
  } else {
    filter_ = cell;
    const QString as =
        recognised != 0 ? Text(lesson.TemplateName(recognised)) : Text(kNoAnswerHeader);
    WrongFilter->setText(
        QStringLiteral("Показаны примеры: задуман %1, распознан как %2 (%3). "
                       "Щелчок по той же клетке показывает все.")
            .arg(Text(lesson.TemplateName(meant)), as, Confusion->item(row, column)->text()));
  }
  ApplyFilter();
}

bool CourseResults::Shown(const WrongExample& wrong) const {
  // A missing answer counts as 0, the same code FilterWrong uses for the no-answer column.
  return !filter_ ||
         (wrong.meant == filter_->first && wrong.recognised.value_or(0) == filter_->second);
}

void CourseResults::ApplyFilter() {
  const ExampleCourse& course = lesson_.Model().Course();
  for (int i = 0; i < WrongTests->count(); ++i) {
    QListWidgetItem* item = WrongTests->item(i);
    // Qt::UserRole + 1 holds the place in the course's list of wrong examples. Items are hidden
    // rather than removed, so lifting the filter brings them back without drawing their pictures
    // again.
    item->setHidden(!Shown(course.Wrong(item->data(Qt::UserRole + 1).toInt())));
  }
}

std::string CourseResults::ConfusionCsv() const {
  const Lesson& lesson = lesson_.Model();
  const ExampleCourse& course = lesson.Course();
  // Before anything is counted the text is empty. A missing test set is passed on as a null
  // pointer.
  if (course.TrainingFigures().confusion.empty()) return {};
  return ocr::ConfusionCsv(lesson, &course.TrainingFigures(),
                           course.TestFigures() ? &*course.TestFigures() : nullptr);
}

std::string CourseResults::ComparisonCsv() const {
  const ocr::Comparison* compared = lesson_.Model().Course().Compared();
  return compared == nullptr ? std::string() : ocr::ComparisonCsv(compared->Rows());
}

std::vector<int> CourseResults::ListedWrong() const {
  // Returns places for course.Wrong in list order. WrongText and WrongCsv both go through it, so
  // what is copied or saved matches what the list shows under the filter.
  std::vector<int> listed;
  for (int i = 0; i < WrongTests->count(); ++i) {
    const QListWidgetItem* item = WrongTests->item(i);
    if (!item->isHidden()) listed.push_back(item->data(Qt::UserRole + 1).toInt());
  }
  return listed;
}

QString CourseResults::WrongText() const {
  QStringList lines;
  for (const auto& row : WrongExampleRows(lesson_.Model(), ListedWrong())) {
    QStringList cells;
    for (const std::string& cell : row) cells << Text(cell);
    lines << cells.join(QChar('\t'));
  }
  return lines.join(QChar('\n')) + QChar('\n');
}

std::string CourseResults::WrongCsv() const {
  return WrongExamplesCsv(lesson_.Model(), ListedWrong());
}

// The wrong test examples' pictures, a few at a call; true while more are
// to come.
bool CourseResults::ListSome(const Lesson& lesson, int& listed, int most) {
  // Adds one batch and moves listed forward, so the caller only repeats the call with the same
  // variable. With 130 wrong examples and most = 50, listed goes 50, 100, 130 and the results are
  // true, true, false. With none at all the first call returns false.
  const ExampleCourse& course = lesson.Course();
  const int until = std::min(course.WrongCount(), listed + most);
  // Painting is held back while the batch is added, and must be turned on again below or the list
  // would stay frozen.
  WrongTests->setUpdatesEnabled(false);
  for (; listed < until; ++listed) {
    const WrongExample wrong = course.Wrong(listed);
    const QString meant = Text(lesson.TemplateName(wrong.meant));
    const QString as =
        wrong.recognised ? Text(lesson.TemplateName(*wrong.recognised)) : Text(kNoAnswerHeader);
    // A drawing read from a file is named by it, to be found again; a noisy
    // copy has none.
    const QString origin = QString::fromStdString(course.TestOrigin(wrong.index));
    QString text = QStringLiteral("%1 → %2").arg(meant, as);
    QString tip = QStringLiteral("Задуман %1, распознан как %2").arg(meant, as);
    if (!origin.isEmpty()) {
      text += QChar('\n') + QFileInfo(origin).fileName();
      tip += QStringLiteral("\nФайл: ") + origin;
    }
    // Giving the list as parent appends the item to it. That has to come before setHidden, since
    // being hidden is a state the list keeps for its own items.
    auto* item = new QListWidgetItem(
        QIcon(QPixmap::fromImage(ImageOf(course.TestPicture(wrong.index)).scaled(60, 60))), text,
        WrongTests);
    item->setData(Qt::UserRole, wrong.index);
    item->setData(Qt::UserRole + 1, listed);
    // A cell may be picked while pictures are still being added, so new items are put under the
    // filter at once.
    item->setHidden(!Shown(wrong));
    item->setToolTip(tip);
  }
  WrongTests->setUpdatesEnabled(true);
  return listed < course.WrongCount();
}

}  // namespace ocr::ui
