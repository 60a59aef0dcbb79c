// The pie gauge Gauge1: a disc in the back colour, filled clockwise from
// twelve o'clock in the fore colour by the percentage of progress between
// minimum and maximum, with the percentage written in the middle.
#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>

namespace quorvel::ui {

class PieGauge : public QWidget {
  Q_OBJECT

 public:
  explicit PieGauge(QWidget* parent = nullptr);

  int32_t minimum() const { return minimum_; }
  int32_t maximum() const { return maximum_; }
  int32_t progress() const { return progress_; }
  // 0 to 100, truncated; 0 when the range is empty.
  int percentDone() const;

  // Each setter keeps the progress inside the range and repaints at once
  // when the shown percentage changes (the translation never returns to the
  // event loop, so a scheduled update would show only at the end).
  void setMinimum(int32_t value);
  void setMaximum(int32_t value);
  void setProgress(int32_t value);

  QColor foreColor() const { return foreColor_; }
  QColor backColor() const { return backColor_; }
  void setForeColor(const QColor& color);
  void setBackColor(const QColor& color);

  QSize sizeHint() const override { return {153, 153}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Changed(int oldPercent);

  int32_t minimum_ = 0;
  int32_t maximum_ = 100;
  int32_t progress_ = 0;
  QColor foreColor_ = Qt::black;
  QColor backColor_ = Qt::white;
};

}  // namespace quorvel::ui
