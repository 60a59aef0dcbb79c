#include "ui/button_glyphs.h"

#include <QPainter>
#include <QPixmap>
#include <functional>

namespace quorvel::ui {

namespace {

constexpr int kSize = 16;

// Draws one glyph with the painter's colours mapped by `tint`, so that the
// greyed glyph is the same drawing in greys.
using Tint = std::function<QColor(const QColor&)>;

QPixmap Glyph(const std::function<void(QPainter&, const Tint&)>& draw, const Tint& tint) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  draw(p, tint);
  return pixmap;
}

QIcon TwoGlyphs(const std::function<void(QPainter&, const Tint&)>& draw) {
  const Tint normal = [](const QColor& c) { return c; };
  const Tint greyed = [](const QColor& c) {
    const int g = 128 + qGray(c.rgb()) / 3;
    return QColor(g, g, g);
  };
  QIcon icon;
  icon.addPixmap(Glyph(draw, normal), QIcon::Normal);
  icon.addPixmap(Glyph(draw, greyed), QIcon::Disabled);
  return icon;
}

void DrawFolder(QPainter& p, const Tint& t) {
  const QColor outline(96, 64, 0);
  // The back of the folder with its tab.
  p.setPen(t(outline));
  p.setBrush(t(QColor(224, 176, 48)));
  p.drawPolygon(QPolygon({{1, 3}, {6, 3}, {7, 5}, {13, 5}, {13, 14}, {1, 14}}));
  // The front, tilted open.
  p.setBrush(t(QColor(255, 216, 96)));
  p.drawPolygon(QPolygon({{3, 8}, {15, 8}, {13, 14}, {1, 14}}));
  // A green arrow coming out of it.
  p.setPen(t(QColor(0, 112, 0)));
  p.drawLine(10, 6, 10, 1);
  p.drawLine(8, 3, 10, 1);
  p.drawLine(12, 3, 10, 1);
}

void DrawDisk(QPainter& p, const Tint& t) {
  p.setPen(t(QColor(0, 0, 64)));
  p.setBrush(t(QColor(32, 64, 160)));
  p.drawPolygon(QPolygon({{1, 1}, {13, 1}, {14, 2}, {14, 14}, {1, 14}}));
  // The label and the shutter.
  p.setBrush(t(QColor(255, 255, 255)));
  p.drawRect(3, 2, 8, 5);
  p.setBrush(t(QColor(192, 192, 192)));
  p.drawRect(4, 10, 7, 4);
  p.setPen(t(QColor(0, 0, 64)));
  p.drawLine(8, 11, 8, 13);
}

}  // namespace

QIcon OpenCobGlyphs() { return TwoGlyphs(DrawFolder); }
QIcon SaveBosGlyphs() { return TwoGlyphs(DrawDisk); }

QIcon QuorvelIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icons/quorvel-%1.png").arg(size), QSize(size, size));
  return icon;
}

}  // namespace quorvel::ui
