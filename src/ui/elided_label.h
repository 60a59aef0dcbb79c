// A label that keeps its whole text but draws what fits of it: on one line,
// elided, or wrapped onto a few lines before the rest is elided. Its text is
// plain: names from a file never turn into markup.
#pragma once

#include <QLabel>
#include <QStringList>

namespace quorvel::ui {

class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

  // Up to this many lines, broken between words where a word fits and
  // anywhere where not; only the last is elided. One at first.
  void setMaximumLines(int lines);
  // The lines as drawn at `width`, and at the label's present width.
  QStringList linesAt(int width) const;
  QStringList shownLines() const { return linesAt(contentsRect().width()); }
  // The height that the text takes at `width`.
  int heightAt(int width) const;
  // The text as drawn, its lines joined by line feeds.
  QString shownText() const { return shownLines().join(QLatin1Char('\n')); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::TextElideMode mode_;
  int maximumLines_ = 1;
};

}  // namespace quorvel::ui
