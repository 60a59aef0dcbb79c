/*
 * Keeps the latest value of each display property and, while keepLog is set, also appends a text
 * entry for each call, so a caller can check the end state or the order of the calls. The setters
 * store the value first and log second, which keeps the state right with logging off. ClearList
 * and AppendToList both go through List to reach the vector they change. Gauge progress is logged
 * only when logProgress is set as well.
 */
#include "cob/recorder.h"

namespace quorvel {

namespace {
const char* ListName(HiddenList list) {
  switch (list) {
    case HiddenList::Lscript: return "Lscript";
    case HiddenList::Lpieces: return "Lpieces";
    case HiddenList::Pscript: return "Pscript";
  }
  // Reached only by a value that no case names; List answers such a value with pscript.
  return "?";
}
}  // namespace

Recorder::Recorder() { infoLabels.fill("????????"); }

void Recorder::SetStatus(const std::string& text) {
  status = text;
  if (!keepLog) return;
  statuses.push_back(text);
  log.push_back("status:" + text);
}

void Recorder::RepaintNow() {
  if (keepLog) log.push_back("repaint");
}

void Recorder::SetGaugeMinimum(int32_t value) {
  gaugeMinimum = value;
  if (keepLog) log.push_back("gauge.min:" + std::to_string(value));
}

void Recorder::SetGaugeMaximum(int32_t value) {
  gaugeMaximum = value;
  if (keepLog) log.push_back("gauge.max:" + std::to_string(value));
}

void Recorder::SetGaugeProgress(int32_t value) {
  gaugeProgress = value;
  if (keepLog && logProgress) log.push_back("gauge.progress:" + std::to_string(value));
}

void Recorder::SetGaugeProgressRun(int32_t first, int32_t last) {
  if (keepLog && logProgress) {
    // The qualified name runs the base version; without it this override would call itself without
    // end.
    Display::SetGaugeProgressRun(first, last);
    return;
  }
  // Nothing logs the steps: only where the run ends is seen.
  gaugeProgress = last;
}

void Recorder::SetErrorPanelVisible(bool visible) {
  errorPanelVisible = visible;
  if (keepLog) log.push_back(std::string("panel:") + (visible ? "1" : "0"));
}

void Recorder::SetInfoLabel(InfoLabel label, const std::string& text) {
  infoLabels[static_cast<size_t>(label)] = text;
  if (keepLog) log.push_back("label:" + std::to_string(static_cast<int>(label)) + ":" + text);
}

std::vector<std::string>& Recorder::List(HiddenList list) {
  switch (list) {
    case HiddenList::Lscript: return lscript;
    case HiddenList::Lpieces: return lpieces;
    // Pscript leaves the switch and shares the return below it, so each path yields a reference to
    // a member.
    case HiddenList::Pscript: break;
  }
  return pscript;
}

void Recorder::ClearList(HiddenList list) {
  List(list).clear();
  if (keepLog) log.push_back(std::string("clear:") + ListName(list));
}

void Recorder::AppendToList(HiddenList list, const std::string& item) {
  List(list).push_back(item);
  if (keepLog) log.push_back(std::string("append:") + ListName(list) + ":" + item);
}

void Recorder::ClearLog() {
  // Only the history goes: the status, gauges, labels and lists keep their values.
  log.clear();
  statuses.clear();
}

}  // namespace quorvel
