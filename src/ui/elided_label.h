// A label that keeps its whole text but draws what fits of it, elided. Its
// text is plain: names from a file never turn into markup.
#pragma once

#include <QLabel>

namespace quorvel::ui {

class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

  // The text as drawn at the label's present width.
  QString shownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::TextElideMode mode_;
};

}  // namespace quorvel::ui
