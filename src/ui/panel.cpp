/*
 * Paints a panel from the edge inwards. One rectangle is handed by reference from frame to frame
 * and each ring shrinks it, so the drawing order in paintEvent() decides where every part lands.
 * The setters store values and schedule a repaint.
 */
#include "ui/panel.h"

#include <QPainter>

namespace quorvel::ui {

namespace {

// Draws `width` rings of a 3-D frame inside `r` and shrinks `r` past them.
void Frame3D(QPainter& p, QRect& r, const QColor& topLeft, const QColor& bottomRight, int width) {
  for (int i = 0; i < width && r.width() > 1 && r.height() > 1; ++i) {
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn second, this colour also takes the bottom-left and top-right corner pixels, where the
    // lines meet.
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    r.adjust(1, 1, -1, -1);
  }
}

void DrawBevel(QPainter& p, QRect& r, Panel::Bevel bevel, int width) {
  const QColor light(255, 255, 255);
  const QColor shadow(128, 128, 128);
  if (bevel == Panel::Bevel::Raised) Frame3D(p, r, light, shadow, width);
  if (bevel == Panel::Bevel::Lowered) Frame3D(p, r, shadow, light, width);
}

}  // namespace

Panel::Panel(QWidget* parent) : QWidget(parent), color_(palette().color(QPalette::Window)) {}

void Panel::setColor(const QColor& color) {
  color_ = color;
  update();
}

void Panel::setBevels(Bevel outer, Bevel inner, int bevelWidth, int borderWidth, bool singleBorder) {
  outer_ = outer;
  inner_ = inner;
  bevelWidth_ = bevelWidth;
  borderWidth_ = borderWidth;
  singleBorder_ = singleBorder;
  update();
}

void Panel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect r = rect();
  p.fillRect(r, color_);
  if (singleBorder_) Frame3D(p, r, Qt::black, Qt::black, 1);
  DrawBevel(p, r, outer_, bevelWidth_);
  // Nothing is drawn in this gap, so the fill shows. With the single border, two bevels of width 1
  // and a border of 2, the inner bevel starts 4 pixels in.
  r.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
  DrawBevel(p, r, inner_, bevelWidth_);
}

}  // namespace quorvel::ui
