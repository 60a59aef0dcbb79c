#include "ui/lines_view.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

namespace quorvel::ui {

LinesModel::LinesModel(const LineList& lines, QObject* parent) : QAbstractListModel(parent), lines_(lines) {}

void LinesModel::Sync() {
  beginResetModel();
  rows_ = static_cast<int>(lines_.size());
  endResetModel();
}

int LinesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant LinesModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_) return {};
  const size_t row = static_cast<size_t>(index.row());
  if (row >= lines_.size()) return QString();
  const std::string& line = lines_[row];
  return QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
}

TabStopDelegate::TabStopDelegate(int rowHeight, QObject* parent) : QStyledItemDelegate(parent), rowHeight_(rowHeight) {}

qreal TabStopDelegate::TabStopDistance(const QFont& font) {
  const qreal dialogUnit = QFontMetricsF(font).averageCharWidth() / 4;
  return 16 * dialogUnit;
}

void TabStopDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem item(option);
  initStyleOption(&item, index);
  const QString text = item.text;
  item.text.clear();  // the style draws the row's background and selection only
  const QWidget* widget = item.widget;
  QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

  QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
  layout.setWrapMode(QTextOption::NoWrap);
  layout.setTabStopDistance(TabStopDistance(item.font));
  const bool selected = item.state & QStyle::State_Selected;
  painter->save();
  painter->setFont(item.font);
  painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter->drawText(QRectF(item.rect).adjusted(2, 0, 0, 0), text, layout);
  painter->restore();
}

QSize TabStopDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {1, rowHeight_}; }

}  // namespace quorvel::ui
