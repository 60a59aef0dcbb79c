/*
 * Shows output lines, held as bytes, as rows of text. LinesModel keeps the row count taken at
 * Sync() and decodes a line when the view asks for it; the delegate draws that text with its own
 * tab stops. Row width takes another path: Sync() queues Measure(), which adds up the advances in
 * LineMetrics, and sizeHint() reads the result from the model. Before SetFont() there are no
 * metrics to measure with.
 */
#include "ui/lines_view.h"

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace quorvel::ui {

namespace {

QString Latin1(const char* data, size_t size) { return QString::fromLatin1(data, static_cast<qsizetype>(size)); }

bool IsAscii(const std::string& text) {
  // Plain char may be signed; without the cast, bytes from 0x80 up would then be negative and pass
  // as ASCII.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

constexpr int kTextMargin = 2;  // left of the text, inside the row

}  // namespace

QString ShowText(const std::string& text, const std::string& fileName) {
  // An ASCII name reads the same either way.
  if (fileName.empty() || IsAscii(fileName)) return Latin1(text.data(), text.size());
  const QString name = QFile::decodeName(QByteArray::fromStdString(fileName));
  QString shown;
  size_t from = 0;
  // The search goes on behind each match. With UTF-8 names, the bytes C3 A9 inside the name come
  // out as one character, but elsewhere as two Latin-1 ones. An empty name must not get here: find
  // would return `from` each time and the loop would never end.
  for (size_t at = text.find(fileName); at != std::string::npos; at = text.find(fileName, from)) {
    shown += Latin1(text.data() + from, at - from);
    shown += name;
    from = at + fileName.size();
  }
  shown += Latin1(text.data() + from, text.size() - from);
  return shown;
}

LineMetrics::LineMetrics(const QFont& font) {
  const QFontMetricsF metrics(font);
  for (int c = 0; c < 256; ++c) advance[static_cast<size_t>(c)] = metrics.horizontalAdvance(QChar(c));
  tabStop = std::max<qreal>(1, TabStopDelegate::TabStopDistance(font));
}

// A tab moves on even when x is already at a stop: with stops 32 apart, x = 40 goes to 64, and so
// does x = 32.
qreal LineMetrics::Width(const std::string& line) const {
  qreal x = 0;
  for (const char c : line) {
    if (c == '\t')
      x = (std::floor(x / tabStop) + 1) * tabStop;
    else
      x += advance[static_cast<unsigned char>(c)];
  }
  return x;
}

LinesModel::LinesModel(const LineList& lines, QObject* parent) : QAbstractListModel(parent), lines_(&lines) {}

void LinesModel::Sync() {
  beginResetModel();
  rows_ = static_cast<int>(lines_->size());
  endResetModel();
  if (!measureQueued_) {
    measureQueued_ = true;
    QMetaObject::invokeMethod(this, &LinesModel::Measure, Qt::QueuedConnection);
  }
}

void LinesModel::SetFont(const QFont& font) {
  metrics_ = std::make_unique<LineMetrics>(font);
  Measure();
}

void LinesModel::Measure() {
  measureQueued_ = false;
  if (!metrics_) return;
  qreal widest = 0;
  // The list may have changed since Sync(), so the loop stays within both counts.
  const size_t rows = std::min(lines_->size(), static_cast<size_t>(rows_));
  for (size_t row = 0; row < rows; ++row) widest = std::max(widest, metrics_->Width((*lines_)[row]));
  // Kerning and a name decoded from several bytes only narrow a line, so
  // the sum of advances is room enough; the margins and one character more
  // keep the last letter clear of the edge.
  const int width = static_cast<int>(std::ceil(widest)) + 2 * kTextMargin + static_cast<int>(metrics_->advance['M']);
  if (width == widest_) return;
  widest_ = width;
  emit layoutAboutToBeChanged();
  emit layoutChanged();
}

// `rows` is a copy, so sorting it leaves the caller's list alone. A row outside the model gives an
// invalid index and so an empty line.
QString LinesModel::RowsText(QList<int> rows) const {
  std::sort(rows.begin(), rows.end());
  QStringList texts;
  for (const int row : rows) texts << data(index(row), Qt::DisplayRole).toString();
  return texts.join(QLatin1Char('\n'));
}

int LinesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant LinesModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_) return {};
  const size_t row = static_cast<size_t>(index.row());
  if (row >= lines_->size()) return QString();
  return ShowText((*lines_)[row], fileName_);
}

TabStopDelegate::TabStopDelegate(int rowHeight, QObject* parent) : QStyledItemDelegate(parent), rowHeight_(rowHeight) {}

// This comes to four average characters: at an average width of 8 the unit is 2 and the stops are
// 32 apart. LineMetrics uses it too, so measured and painted tabs agree.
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
  painter->drawText(QRectF(item.rect).adjusted(kTextMargin, 0, 0, 0), text, layout);
  painter->restore();
}

QSize TabStopDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  // Every row is as wide as the widest: the list asks one row for the size
  // of all (uniform item sizes).
  const auto* model = qobject_cast<const LinesModel*>(index.model());
  // With a model of another class, such as a proxy, the cast fails and the width is 1.
  return {model != nullptr ? model->Widest() : 1, rowHeight_};
}

}  // namespace quorvel::ui
