// The main window: the information panel, the status label, the pie gauge,
// the output list, the error panel, and the two commands. It is the Display
// through which the translator shows its progress.
#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "cob/display.h"
#include "cob/translator.h"

class QLabel;
class QListView;
class QListWidget;
class QPushButton;

namespace quorvel::ui {

class Dialogs;
class LinesModel;
class Panel;
class PieGauge;

class TQuorvel : public QWidget, public Display {
  Q_OBJECT

 public:
  explicit TQuorvel(std::unique_ptr<Dialogs> dialogs, QWidget* parent = nullptr);
  ~TQuorvel() override;

  Translator& translator() { return translator_; }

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

 private:
  void CreateControls();
  void ConnectSignals();
  QListWidget* List(HiddenList list) const;
  // Brings the output list up to date with the translator's lines.
  void SyncOutputList();

  std::unique_ptr<Dialogs> dialogs_;
  Translator translator_;

  QLabel* Label12 = nullptr;
  PieGauge* Gauge1 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  Panel* Panel1 = nullptr;
  QListWidget* Lscript = nullptr;
  QListWidget* Lpieces = nullptr;
  QListWidget* Pscript = nullptr;
  QListView* unscript = nullptr;
  QPushButton* BitBtn2 = nullptr;
  Panel* Panel2 = nullptr;
  LinesModel* outputModel_ = nullptr;
  // Label14 and INF01, inf02 .. inf10, in the order of InfoLabel.
  std::array<QLabel*, kInfoLabelCount> infoLabels_{};
};

}  // namespace quorvel::ui
