// quorvel: the window. It takes no arguments of its own and keeps nothing
// between runs.
#include <QApplication>
#include <memory>

#include "ui/dialogs.h"
#include "ui/quorvel_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quorvel"));
  quorvel::ui::TQuorvel Quorvel(std::make_unique<quorvel::ui::QtDialogs>());
  Quorvel.show();  // maximised: the form's window state
  return QApplication::exec();
}
