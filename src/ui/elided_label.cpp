#include "ui/elided_label.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>

namespace quorvel::ui {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), mode_(mode) {
  setTextFormat(Qt::PlainText);
}

void ElidedLabel::setMaximumLines(int lines) {
  maximumLines_ = std::max(1, lines);
  update();
}

QStringList ElidedLabel::linesAt(int width) const {
  const QString whole = text();
  QStringList lines;
  qsizetype rest = 0;  // where the text not yet on a line starts
  QTextLayout layout(whole, font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  while (lines.size() < maximumLines_ - 1) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    const qsizetype end = line.textStart() + line.textLength();
    if (end >= whole.size()) break;  // the rest fits on this line
    QString part = whole.mid(line.textStart(), line.textLength());
    while (part.endsWith(QLatin1Char(' '))) part.chop(1);  // the blanks of a break take no room
    lines << part;
    rest = end;
  }
  layout.endLayout();
  // The last line takes the rest, elided when it does not fit.
  lines << fontMetrics().elidedText(whole.mid(rest), mode_, width);
  return lines;
}

int ElidedLabel::heightAt(int width) const {
  const QMargins margins = contentsMargins();
  return static_cast<int>(linesAt(width - margins.left() - margins.right()).size()) * fontMetrics().height() +
         margins.top() + margins.bottom();
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect line = contentsRect();
  line.setHeight(fontMetrics().height());
  for (const QString& text : shownLines()) {
    style()->drawItemText(&painter, line, static_cast<int>(alignment()), palette(), isEnabled(), text,
                          foregroundRole());
    line.translate(0, line.height());
  }
}

}  // namespace quorvel::ui
