// What the translation shows the user goes through this interface. The Qt
// window implements it with its labels, gauge and panels; the command-line
// front end and the tests implement it with a recorder. The core never knows
// which one it talks to.
#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

// The eleven value labels of the information panel.
enum class InfoLabel {
  Label14,  // the full file name
  INF01,    // Ident
  inf02,    // ScriptCount
  inf03,    // PieceCount
  inf04,    // CodeLength
  inf05,    // StaticVarCount
  inf06,    // ScriptCodeTableOffset
  inf07,    // ScriptNameTableOffset
  inf08,    // PieceNameTableOffset
  inf09,    // ScriptCodeOffset
  inf10,    // NameDataOffset
};
inline constexpr int kInfoLabelCount = 11;

// The three hidden lists that receive the tables as text.
enum class HiddenList { Lscript, Lpieces, Pscript };

class Display {
 public:
  virtual ~Display() = default;

  // Caption of the status label Label12.
  virtual void SetStatus(const std::string& text) = 0;
  // Repaint the whole window at once (the core runs inside one command and
  // never returns to the event loop until it is done).
  virtual void RepaintNow() = 0;

  // The pie gauge Gauge1. The gauge clamps the progress to its range itself.
  virtual void SetGaugeMinimum(int32_t value) = 0;
  virtual void SetGaugeMaximum(int32_t value) = 0;
  virtual void SetGaugeProgress(int32_t value) = 0;
  // SetGaugeProgress with every value from `first` to `last` in turn
  // (first <= last). A display that only shows where a run ends may take the
  // last value alone; one that shows every step gets them all.
  virtual void SetGaugeProgressRun(int32_t first, int32_t last) {
    for (int32_t value = first;; ++value) {
      SetGaugeProgress(value);
      if (value >= last) break;
    }
  }

  // The red error panel Panel2 with its three fixed texts.
  virtual void SetErrorPanelVisible(bool visible) = 0;

  virtual void SetInfoLabel(InfoLabel label, const std::string& text) = 0;

  virtual void ClearList(HiddenList list) = 0;
  virtual void AppendToList(HiddenList list, const std::string& item) = 0;
};

// The status label's text, shown at once.
inline void ShowStatus(Display& display, const std::string& text) {
  display.SetStatus(text);
  display.RepaintNow();
}

// Texts of the error panel, top to bottom (Label15, Label17, Label16).
inline constexpr const char* kErrorPanelTexts[3] = {"ERROR IN .COB FILE ", "WARNING THIS FILE CAN ",
                                                    "CRASH TOTAL ANNIHILATION"};

// Caption labels of the information panel, in the order of InfoLabel.
inline constexpr const char* kInfoCaptions[kInfoLabelCount] = {
    "File : ",
    "Ident of Cob : ",
    "Nb. of script : ",
    "Nb. of piece : ",
    "Length of all script : ",
    "Nb. of static-var : ",
    "Ptr. to table of script code : ",
    "Ptr. to table of script name : ",
    "Ptr. to table of piece name : ",
    "Ptr. of script code : ",
    "Ptr. of script name : ",
};

// Product texts shared by the window caption and the banner line.
inline constexpr const char* kProductTitle = "QUORVEL  Ver 3.1 : COB to BOS translator";
inline constexpr const char* kAuthorCredit = "by the Quorvel developers";

}  // namespace quorvel
