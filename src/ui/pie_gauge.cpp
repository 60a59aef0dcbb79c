/*
 * Draws progress as a filled wedge of a disc with the percentage on top. Each range or progress
 * setter notes the old percentage, stores its value and leaves the clamping and the choice to
 * repaint to Changed().
 */
#include "ui/pie_gauge.h"

#include <QPainter>
#include <algorithm>

namespace quorvel::ui {

PieGauge::PieGauge(QWidget* parent) : QWidget(parent) {}

int PieGauge::percentDone() const {
  // The range of two 32-bit values may not fit in 32 bits. The division truncates: 299 of 300 is
  // still 99%.
  const int64_t range = static_cast<int64_t>(maximum_) - minimum_;
  if (range <= 0) return 0;
  return static_cast<int>((static_cast<int64_t>(progress_) - minimum_) * 100 / range);
}

void PieGauge::setMinimum(int32_t value) {
  const int old = percentDone();
  minimum_ = value;
  Changed(old);
}

void PieGauge::setMaximum(int32_t value) {
  const int old = percentDone();
  maximum_ = value;
  Changed(old);
}

void PieGauge::setProgress(int32_t value) {
  const int old = percentDone();
  progress_ = value;
  Changed(old);
}

// Clamping is lasting: progress 150 under a maximum of 100 becomes 100 and stays so when the
// maximum rises. repaint() draws at once, without waiting for the event loop.
void PieGauge::Changed(int oldPercent) {
  // A range set upside down holds the progress at the minimum.
  progress_ = std::clamp(progress_, minimum_, std::max(minimum_, maximum_));
  if (percentDone() != oldPercent) repaint();
}

void PieGauge::setForeColor(const QColor& color) {
  foreColor_ = color;
  update();
}

void PieGauge::setBackColor(const QColor& color) {
  backColor_ = color;
  update();
}

void PieGauge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(foreColor_, 1));
  p.setBrush(backColor_);
  p.drawEllipse(disc);

  const int percent = percentDone();
  if (percent > 0) {
    p.setBrush(foreColor_);
    // The wedge starts at twelve o'clock: 25% spans -1440 sixteenths, a quarter turn to three
    // o'clock.
    if (percent >= 100)
      p.drawEllipse(disc);
    else  // angles in sixteenths of a degree, negative = clockwise
      p.drawPie(disc, 90 * 16, -percent * 360 * 16 / 100);
  }

  p.setPen(palette().color(QPalette::WindowText));
  // A gauge made small for a short window draws its figure smaller, whole
  // inside the disc.
  const QString text = QString::number(percent) + QLatin1Char('%');
  QFont shown = font();
  const int room = width() * 3 / 4;
  // Measuring the longest figure keeps the size steady as digits are added. At width 40 the room
  // is 30; a 12-pixel font needing 36 shrinks to 10.
  const int wide = QFontMetrics(shown).horizontalAdvance(QStringLiteral("100%"));
  if (wide > room && shown.pixelSize() > 0) shown.setPixelSize(std::max(6, shown.pixelSize() * room / wide));
  p.setFont(shown);
  p.drawText(rect(), Qt::AlignCenter, text);
}

}  // namespace quorvel::ui
