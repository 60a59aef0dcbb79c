#include "ui/dialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

namespace quorvel::ui {

namespace {

// Qt's own dialog (not the desktop's) so that the filter below behaves the
// same everywhere; the combo box shows only the filter's name.
std::unique_ptr<QFileDialog> MakeDialog(QWidget* parent, const QString& filter) {
  auto dialog = std::make_unique<QFileDialog>(parent);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setOption(QFileDialog::HideNameFilterDetails);
  // Without QDir::CaseSensitive the name filter ignores letter case, so the
  // files of a game disk (ARMCOM.COB) and of a modder (armcom.cob) both show.
  dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
  dialog->setNameFilter(filter);
  return dialog;
}

FileChoice Run(QFileDialog& dialog) {
  FileChoice choice;
  choice.confirmed = dialog.exec() == QDialog::Accepted;
  const QStringList files = dialog.selectedFiles();
  if (!files.isEmpty()) choice.fileName = files.first();
  // The name field's completion list is a window of its own, which would
  // otherwise stay up over the translation that follows.
  for (QCompleter* completer : dialog.findChildren<QCompleter*>())
    if (completer->popup() != nullptr) completer->popup()->hide();
  return choice;
}

}  // namespace

std::unique_ptr<QFileDialog> MakeOpenCobDialog(QWidget* parent) {
  auto dialog = MakeDialog(parent, QStringLiteral("QUORVEL SCRIPT (*.cob)"));
  dialog->setWindowTitle(QStringLiteral("Open Quorvel file"));
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setDefaultSuffix(QStringLiteral("COB"));
  return dialog;
}

std::unique_ptr<QFileDialog> MakeSaveBosDialog(QWidget* parent) {
  auto dialog = MakeDialog(parent, QStringLiteral("TA script BOS (*.bos)"));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  dialog->setDefaultSuffix(QStringLiteral("BOS"));
  return dialog;
}

QtDialogs::QtDialogs() {
  if (!settingsDir_.isValid()) return;
  for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, settingsDir_.path());
}

QtDialogs::~QtDialogs() = default;

FileChoice QtDialogs::OpenCob(QWidget* parent, const QString& folder) {
  if (!openCob_) openCob_ = MakeOpenCobDialog(parent);
  if (!folder.isEmpty()) openCob_->setDirectory(folder);
  return Run(*openCob_);
}

FileChoice QtDialogs::SaveBos(QWidget* parent, const QString& proposed) {
  if (!saveBos_) saveBos_ = MakeSaveBosDialog(parent);
  if (!proposed.isEmpty()) {
    const QFileInfo name(proposed);
    saveBos_->setDirectory(name.absolutePath());
    saveBos_->selectFile(name.fileName());
  }
  return Run(*saveBos_);
}

void ShowErrorBox(QWidget* parent, const QString& message) {
  QMessageBox::critical(parent, QStringLiteral("Quorvel"), message);
}

void QtDialogs::ShowError(QWidget* parent, const QString& message) { ShowErrorBox(parent, message); }

}  // namespace quorvel::ui
