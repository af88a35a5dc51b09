#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "engine/perceptron.h"

namespace ocr::ui {

// The net input of every output at the last recognition: a bar from the
// firing threshold 0 for each, its value in the bias grid's format, the
// winner marked.
class NetInputBars : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 18;
  explicit NetInputBars(QWidget* parent = nullptr);

  struct Row {
    QString name;
    double netInput = 0.0;
  };
  // None: no recognition since start or the last erase.
  void Show(const std::vector<Row>& rows, std::optional<int> winner);
  // The bar of row i (0-based) in the widget's own pixels; empty for a zero.
  QRect BarRect(int i) const;
  // The whole row i, name, bar and value.
  QRect RowRect(int i) const;
  int ThresholdX() const;
  // The output whose row is marked as chosen (1-based); none to mark none.
  void SetChosen(std::optional<int> k);

 signals:
  // A click on output k's row (1-based).
  void RowChosen(int k);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::vector<Row> rows_;
  std::optional<int> winner_;
  std::optional<int> chosen_;
  std::array<QWidget*, kMaxOutputs> rowWidgets_{};
};

}  // namespace ocr::ui
