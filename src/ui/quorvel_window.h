// The main window: the information panel, the status label, the pie gauge,
// the output list, the error panel, and the two commands. It is the Display
// through which the open command shows its progress.
#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "cob/cob_file.h"
#include "cob/display.h"
#include "cob/line_list.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QLabel;
class QListView;
class QListWidget;
class QMimeData;
class QPushButton;

namespace quorvel::ui {

class Dialogs;
class ElidedLabel;
class LinesModel;
class Panel;
class PieGauge;

// The name the save dialog proposes for the text of `cobFile`: in its
// folder, its extension .cob (in any case) replaced by .bos, in capitals
// when the file's extension was.
QString ProposedBosName(const QString& cobFile);

// The first local file ending in .cob (in any case) among dropped data.
QString DroppedCobFile(const QMimeData* data);

class TQuorvel : public QWidget, public Display {
  Q_OBJECT

 public:
  explicit TQuorvel(std::unique_ptr<Dialogs> dialogs, QWidget* parent = nullptr);
  ~TQuorvel() override;

  // The output lines the list shows and the save writes.
  LineList& outputLines() { return lines_; }

  // Display
  void SetStatus(const std::string& text) override;
  void RepaintNow() override;
  void SetGaugeMinimum(int32_t value) override;
  void SetGaugeMaximum(int32_t value) override;
  void SetGaugeProgress(int32_t value) override;
  void SetErrorPanelVisible(bool visible) override;
  void SetInfoLabel(InfoLabel label, const std::string& text) override;
  void ClearList(HiddenList list) override;
  void AppendToList(HiddenList list, const std::string& item) override;

 public slots:
  void FormCreate();
  void BitBtn1Click();  // "Open .COB"
  void BitBtn2Click();  // "Save as .BOS"
  // What choosing `fileName` in the open dialog does (a dropped file too):
  // a name of nothing or of a folder is passed over.
  void OpenFile(const QString& fileName);
  // The file named on the command line, relative to the current folder; a
  // name of nothing is reported, since the user typed it.
  void OpenAtStart(const QString& argument);
  // Ctrl+A and Ctrl+C of the output list.
  void SelectAllLines();
  void CopyLines();
  // The check box beside the buttons: the list shows the structured text of
  // the file instead of the translation, the status line says how many of
  // its scripts compile back to the file's code, and "Save as .BOS" saves it.
  void ShowStructured(bool shown);
  // Ctrl+F: the find row under the list, its text ready to type over.
  // F3 and Shift+F3 (Enter and Shift+Enter in it, or its buttons) select the
  // next or previous line of the shown text that holds it (letter case
  // folded), going round at the ends; Escape closes the row.
  void ShowFind();
  void FindNext();
  void FindPrevious();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // What the window shows of the file last translated, kept while another
  // is opened and put back when that one cannot be read or is refused.
  struct Shown {
    LineList lines;
    std::string file;  // its name as the open command got it; empty: none
    std::array<QString, kInfoLabelCount> infos;
    QString status;
    bool warning = false;
    QString warningCause;
    LineList structuredLines;
    QString structuredStatus;
    std::shared_ptr<const CobFile> structuredSource;
  };

  void CreateControls();
  void CreateActions();
  void ConnectSignals();
  // The output list takes the rest of the window; while the error panel
  // shows, it stands over the list, as wide, and the list begins below it.
  void PlaceControls();
  // Places the warning's labels for a panel `width` wide; returns its height.
  int LayOutWarning(int width);
  // The status label as high as its lines, and the gauge below it.
  void PlaceStatus();
  QListWidget* List(HiddenList list) const;
  // Brings the output list up to date with the lines.
  void SyncOutputList();
  void Translate(const std::string& path);
  Shown Current() const;
  void Restore(Shown shown);
  void ShowStatusText(const QString& text);
  // The line under the warning ("" hides it).
  void SetWarningCause(const QString& text);
  void Find(bool forward);
  // The structured text of the file last translated, and its status, made
  // when they are first shown: most files are opened only to be read.
  void MakeStructuredText();
  // The lines the list shows and "Save as .BOS" saves.
  const LineList& ShownLines() const;

  std::unique_ptr<Dialogs> dialogs_;
  LineList lines_;

  ElidedLabel* Label12 = nullptr;
  PieGauge* Gauge1 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  Panel* Panel1 = nullptr;
  QListWidget* Lscript = nullptr;
  QListWidget* Lpieces = nullptr;
  QListWidget* Pscript = nullptr;
  QListView* unscript = nullptr;
  QPushButton* BitBtn2 = nullptr;
  Panel* Panel2 = nullptr;
  // Under the warning: which script did not start where the tables say.
  QLabel* warningCause_ = nullptr;
  LinesModel* outputModel_ = nullptr;
  QAction* copyAction_ = nullptr;
  QCheckBox* structuredBox_ = nullptr;
  QWidget* findRow_ = nullptr;
  QLineEdit* findEdit_ = nullptr;
  QLabel* findNote_ = nullptr;
  LineList structuredLines_;
  // The file whose structured text is still to be made; null once it is.
  std::shared_ptr<const CobFile> structuredSource_;
  // The status while the structured text is shown, and the translation's,
  // shown again when the box is cleared.
  QString structuredStatus_, translationStatus_;
  // Label15, Label17 and Label16: the warning in reading order.
  std::array<QLabel*, 3> warningLabels_{};
  // The file opened last, whose folder the open dialog starts in.
  QString lastOpened_;
  // Label14 and INF01, inf02 .. inf10, in the order of InfoLabel.
  std::array<QLabel*, kInfoLabelCount> infoLabels_{};
};

}  // namespace quorvel::ui
