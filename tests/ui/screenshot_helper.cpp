// Shows the window, opens a COB file through the dialog seam as if the user
// had chosen it, and optionally shows its structured text; scripts/
// screenshot.sh photographs the screen then.
//
//   quorvel-screenshot-helper [--structured] [--size WxH] FILE.cob READY_FILE [SECONDS]
//
// Without --size the window takes the screen. READY_FILE is created once
// the text is shown and the window drawn.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "fake_dialogs.h"
#include "ui/quorvel_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  bool structured = false;
  QSize size;
  int arg = 1;
  for (; arg < argc && argv[arg][0] == '-'; ++arg) {
    if (std::strcmp(argv[arg], "--structured") == 0) {
      structured = true;
    } else if (std::strcmp(argv[arg], "--size") == 0 && arg + 1 < argc) {
      int width = 0, height = 0;
      if (std::sscanf(argv[++arg], "%dx%d", &width, &height) == 2) size = QSize(width, height);
    }
  }
  if (argc - arg < 2) {
    std::fprintf(stderr,
                 "usage: quorvel-screenshot-helper [--structured] [--size WxH] FILE.cob READY_FILE [SECONDS]\n");
    return 2;
  }
  const QString ready = QFile::decodeName(argv[arg + 1]);
  const int seconds = argc - arg > 2 ? std::atoi(argv[arg + 2]) : 10;

  auto dialogs = std::make_unique<quorvel::test::FakeDialogs>();
  dialogs->ChooseToOpen(QFile::decodeName(argv[arg]));
  quorvel::ui::TQuorvel window(std::move(dialogs));
  // A bare X server has no window manager to maximise the window.
  window.setWindowState(Qt::WindowNoState);
  window.setGeometry(size.isValid() ? QRect(QPoint(0, 0), size) : window.screen()->availableGeometry());
  window.show();

  QTimer::singleShot(500, &window, [&] {
    window.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    if (structured) window.findChild<QCheckBox*>(QStringLiteral("StructuredText"))->setChecked(true);
    QTimer::singleShot(700, &window, [&] {
      QFile marker(ready);
      if (!marker.open(QIODevice::WriteOnly)) std::fprintf(stderr, "cannot write %s\n", argv[arg + 1]);
    });
  });
  QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
  return QApplication::exec();
}
