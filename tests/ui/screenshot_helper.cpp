// Shows the window, opens a COB file through the dialog seam as if the user
// had chosen it, and stays up for a while so that scripts/screenshot.sh can
// photograph the screen.
//
//   quorvel-screenshot-helper FILE.cob READY_FILE [SECONDS]
//
// READY_FILE is created once the file has been opened and the window drawn.
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "fake_dialogs.h"
#include "ui/quorvel_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: quorvel-screenshot-helper FILE.cob READY_FILE [SECONDS]\n");
    return 2;
  }
  const QString cob = QFile::decodeName(argv[1]);
  const QString ready = QFile::decodeName(argv[2]);
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 10;

  auto dialogs = std::make_unique<quorvel::test::FakeDialogs>();
  dialogs->ChooseToOpen(cob);
  quorvel::ui::TQuorvel window(std::move(dialogs));
  // A bare X server has no window manager to maximise the window.
  window.setGeometry(window.screen()->availableGeometry());
  window.show();

  QTimer::singleShot(500, &window, [&] {
    window.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    QTimer::singleShot(500, &window, [&] {
      QFile marker(ready);
      if (!marker.open(QIODevice::WriteOnly)) std::fprintf(stderr, "cannot write %s\n", argv[2]);
    });
  });
  QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
  return QApplication::exec();
}
