// A Display that keeps what a window would show, and a log of every call, for
// the command-line front end and the tests.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "cob/display.h"

namespace quorvel {

class Recorder : public Display {
 public:
  Recorder();

  void SetStatus(const std::string& text) override;
  void RepaintNow() override;
  void SetGaugeMinimum(int32_t value) override;
  void SetGaugeMaximum(int32_t value) override;
  void SetGaugeProgress(int32_t value) override;
  void SetGaugeProgressRun(int32_t first, int32_t last) override;
  void SetErrorPanelVisible(bool visible) override;
  void SetInfoLabel(InfoLabel label, const std::string& text) override;
  void ClearList(HiddenList list) override;
  void AppendToList(HiddenList list, const std::string& item) override;

  // What the window would show now.
  std::string status;
  bool errorPanelVisible = false;
  int32_t gaugeMinimum = 0;
  int32_t gaugeMaximum = 0;
  int32_t gaugeProgress = 0;
  std::array<std::string, kInfoLabelCount> infoLabels;
  std::vector<std::string> lscript, lpieces, pscript;

  // Every call, one entry each: "status:TEXT", "repaint", "gauge.min:N",
  // "gauge.max:N", "gauge.progress:N", "panel:1", "label:INDEX:TEXT",
  // "clear:LIST", "append:LIST:TEXT".
  std::vector<std::string> log;
  // Only the status texts, in order.
  std::vector<std::string> statuses;
  // Keeps the gauge progress calls out of the log (a translation makes many).
  bool logProgress = true;
  // When false, nothing is logged and `statuses` stays empty: for callers
  // that only want what the window would show at the end.
  bool keepLog = true;

  void ClearLog();
  std::vector<std::string>& List(HiddenList list);
};

}  // namespace quorvel
