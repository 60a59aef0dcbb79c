// The output list unscript: a read-only view of the translator's output
// lines, each shown as Latin-1 with its tabs expanded to fixed tab stops.
#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include "cob/translator.h"

namespace quorvel::ui {

// Shows the lines as they stood at the last Sync(). The core edits the list
// in place while it works, so the row count is only taken at Sync(), and a
// row read in between that the list no longer has comes out empty.
class LinesModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit LinesModel(const LineList& lines, QObject* parent = nullptr);

  void Sync();

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  const LineList& lines_;
  int rows_ = 0;
};

// Draws one line with tab stops every 16 dialog units (a dialog unit is a
// quarter of the font's average character width), each row `rowHeight`
// pixels high.
class TabStopDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  TabStopDelegate(int rowHeight, QObject* parent = nullptr);

  static qreal TabStopDistance(const QFont& font);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int rowHeight_;
};

}  // namespace quorvel::ui
