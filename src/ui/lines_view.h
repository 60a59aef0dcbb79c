// The output list unscript: a read-only view of the output lines, each shown
// as Latin-1 with its tabs expanded to fixed tab stops.
#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <array>
#include <memory>
#include <string>

#include "cob/line_list.h"

namespace quorvel::ui {

// Bytes as the window shows them: the bytes of `fileName`, wherever they
// stand in `text`, as the file system encodes names (UTF-8 on Linux), and
// every other byte as Latin-1, the 8-bit text of a COB file. So the banner
// line and a status that hold the opened file's name show it as the desktop
// does, while the bytes themselves stay as they are.
QString ShowText(const std::string& text, const std::string& fileName);

// How wide a line is drawn: the advance of every byte as a Latin-1
// character, and the distance between tab stops.
struct LineMetrics {
  std::array<qreal, 256> advance{};
  qreal tabStop = 1;

  explicit LineMetrics(const QFont& font);
  // The width of `line` in pixels, kerning aside (the sum of advances, each
  // tab to the next stop); fast enough to take over every line at each repaint.
  qreal Width(const std::string& line) const;
};

// Shows the lines as they stood at the last Sync(). The core edits the list
// in place while it works, so the row count is only taken at Sync(), and a
// row read in between that the list no longer has comes out empty.
class LinesModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit LinesModel(const LineList& lines, QObject* parent = nullptr);

  void Sync();
  // Shows other lines from now on (the structured text or the translation).
  void SetLines(const LineList& lines) {
    lines_ = &lines;
    Sync();
  }
  const LineList& Lines() const { return *lines_; }
  // The name of the file whose text the lines are, as the open command got it.
  void SetFileName(const std::string& fileName) { fileName_ = fileName; }
  const std::string& FileName() const { return fileName_; }

  // The font the lines are drawn in, for their widths.
  void SetFont(const QFont& font);
  // The width of the widest line. It is taken once the event loop runs
  // again after a Sync(), so once per command rather than at each of the
  // translation's many repaints; a change re-lays the list out.
  int Widest() const { return widest_; }
  // The given rows as the list shows them, in list order, one a line.
  QString RowsText(QList<int> rows) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  void Measure();

  const LineList* lines_;
  std::string fileName_;
  std::unique_ptr<LineMetrics> metrics_;
  int rows_ = 0;
  int widest_ = 1;
  bool measureQueued_ = false;
};

// Draws one line with tab stops every 16 dialog units (a dialog unit is a
// quarter of the font's average character width), each row `rowHeight`
// pixels high and as wide as the widest line, so that the list scrolls
// sideways to the end of every line.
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
