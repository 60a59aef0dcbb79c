// The file dialogs and the error box, behind one small interface so that
// tests can answer them without a modal window.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

class QFileDialog;
class QWidget;

namespace quorvel::ui {

// What a file dialog returned: whether the user confirmed it, and the name.
struct FileChoice {
  bool confirmed = false;
  QString fileName;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // OpenCOB: "Open Quorvel file", QUORVEL SCRIPT files. It starts in
  // `folder` unless that is empty.
  virtual FileChoice OpenCob(QWidget* parent, const QString& folder) = 0;
  // SaveBos: TA script BOS files. It starts at `proposed` (a folder and a
  // name) unless that is empty.
  virtual FileChoice SaveBos(QWidget* parent, const QString& proposed) = 0;
  // The error box of a file that could not be read, was refused or could
  // not be written; `message` holds the reason.
  virtual void ShowError(QWidget* parent, const QString& message) = 0;
};

// The open dialog as the window uses it, for QtDialogs and for tests of its
// filter. It lists *.cob files in any letter case; names that do not exist
// may be typed (the open command passes over them).
std::unique_ptr<QFileDialog> MakeOpenCobDialog(QWidget* parent);
// The save dialog: *.bos files in any letter case; a typed name without an
// extension gets ".BOS"; an existing file is replaced without a question.
std::unique_ptr<QFileDialog> MakeSaveBosDialog(QWidget* parent);

// The error box of the real dialogs: the message and an OK button.
void ShowErrorBox(QWidget* parent, const QString& message);

// The real dialogs. They keep their folder from one use to the next while
// the program runs, and nothing after it: the settings that Qt's file dialog
// saves when it closes go to a folder of their own that is removed at exit.
class QtDialogs : public Dialogs {
 public:
  QtDialogs();
  ~QtDialogs() override;

  FileChoice OpenCob(QWidget* parent, const QString& folder) override;
  FileChoice SaveBos(QWidget* parent, const QString& proposed) override;
  void ShowError(QWidget* parent, const QString& message) override;

 private:
  QTemporaryDir settingsDir_;  // outlives the dialogs, which write into it
  std::unique_ptr<QFileDialog> openCob_;
  std::unique_ptr<QFileDialog> saveBos_;
};

}  // namespace quorvel::ui
