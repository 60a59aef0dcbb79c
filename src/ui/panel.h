// A coloured panel with the classic raised or lowered bevels: an optional
// one-pixel border, an outer bevel, a border in the panel's colour and an
// inner bevel, from the edge inwards.
#pragma once

#include <QColor>
#include <QWidget>

namespace quorvel::ui {

class Panel : public QWidget {
  Q_OBJECT

 public:
  enum class Bevel { None, Raised, Lowered };

  explicit Panel(QWidget* parent = nullptr);

  QColor color() const { return color_; }
  void setColor(const QColor& color);
  void setBevels(Bevel outer, Bevel inner, int bevelWidth, int borderWidth, bool singleBorder);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
  Bevel outer_ = Bevel::Raised;
  Bevel inner_ = Bevel::None;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  bool singleBorder_ = false;
};

}  // namespace quorvel::ui
