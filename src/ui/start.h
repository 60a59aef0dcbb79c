// How quorvel starts: its own arguments, and the checks it makes before Qt
// opens a connection to the display (Qt aborts when it finds none).
#pragma once

#include <QString>
#include <QStringList>

namespace quorvel::ui {

extern const char* const kUsage;
extern const char* const kVersion;

struct StartOptions {
  bool help = false;
  bool version = false;
  QString file;   // the COB file to open at start; empty: none
  QString error;  // a usage error, one line
};

// Reads quorvel's arguments, the program's name left out: --help, --version
// and at most one file ("--" ends the options).
StartOptions ParseStartArguments(const QStringList& arguments);

// Empty when a platform for windows can be expected (a display, or a
// platform asked for by name), else why there is none.
QString MissingDisplay(const QStringList& arguments);

// The program: quorvel [FILE.cob].
int RunQuorvel(int argc, char** argv);

}  // namespace quorvel::ui
