// Shows the window the size of the screen, opens a COB file through the
// dialog seam as if the user had chosen it, then one that is refused, whose
// error box stays up; scripts/screenshot.sh photographs the screen then.
//
//   quorvel-screenshot-helper FILE.cob REFUSED.cob READY_FILE [SECONDS]
//
// READY_FILE is created once the box is up and the window drawn.
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "fake_dialogs.h"
#include "ui/quorvel_window.h"

namespace {

// The dialog seam's answers, with the real error box.
class Dialogs : public quorvel::test::FakeDialogs {
 public:
  void ShowError(QWidget* parent, const QString& message) override { quorvel::ui::ShowErrorBox(parent, message); }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: quorvel-screenshot-helper FILE.cob REFUSED.cob READY_FILE [SECONDS]\n");
    return 2;
  }
  const QString ready = QFile::decodeName(argv[3]);
  const int seconds = argc > 4 ? std::atoi(argv[4]) : 10;

  auto dialogs = std::make_unique<Dialogs>();
  dialogs->ChooseToOpen(QFile::decodeName(argv[1]));
  dialogs->ChooseToOpen(QFile::decodeName(argv[2]));
  quorvel::ui::TQuorvel window(std::move(dialogs));
  // A bare X server has no window manager to maximise the window.
  window.setGeometry(window.screen()->availableGeometry());
  window.show();

  auto* open = window.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
  QTimer::singleShot(500, &window, [&] {
    open->click();
    QTimer::singleShot(300, &window, [&] {
      QTimer::singleShot(700, &window, [&] {
        QFile marker(ready);
        if (!marker.open(QIODevice::WriteOnly)) std::fprintf(stderr, "cannot write %s\n", argv[3]);
      });
      open->click();  // the refused file: its box stays up (a loop of its own)
    });
  });
  QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
  return QApplication::exec();
}
