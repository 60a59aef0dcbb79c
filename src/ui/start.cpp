#include "ui/start.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ui/dialogs.h"
#include "ui/quorvel_window.h"

namespace quorvel::ui {

const char* const kUsage =
    "usage: quorvel [FILE.cob]\n"
    "\n"
    "Opens the Quorvel window, which translates a compiled Total Annihilation\n"
    "unit script (COB) back into BOS source. With FILE.cob, the window opens\n"
    "and translates that file at once. quorvel-cli does the same without a\n"
    "window.\n"
    "\n"
    "  --help     print this help\n"
    "  --version  print the version\n";
const char* const kVersion = "quorvel 3.1\n";

namespace {

bool IsSet(const char* name) { return !qEnvironmentVariableIsEmpty(name); }

// Messages from Qt while the application starts: kept, and printed only if
// the start goes well; a fatal one (no platform could be loaded) ends the
// program with one line of our own instead of Qt's abort.
QStringList startMessages;
QtMessageHandler defaultHandler = nullptr;

void StartMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) {
    startMessages << message;
    return;
  }
  // The first message says what went wrong ("could not connect to display
  // :1"); the fatal one only that no platform could be loaded.
  const QString why = startMessages.isEmpty() ? message : startMessages.first();
  std::fprintf(stderr, "quorvel: cannot open the window: %s; quorvel-cli translates without one\n",
               qUtf8Printable(why));
  std::_Exit(1);
}

}  // namespace

StartOptions ParseStartArguments(const QStringList& arguments) {
  StartOptions options;
  bool optionsEnded = false;
  for (const QString& arg : arguments) {
    if (!optionsEnded && arg == QStringLiteral("--")) {
      optionsEnded = true;
    } else if (!optionsEnded && (arg == QStringLiteral("--help") || arg == QStringLiteral("-h"))) {
      options.help = true;
    } else if (!optionsEnded && arg == QStringLiteral("--version")) {
      options.version = true;
    } else if (!optionsEnded && arg.startsWith(QLatin1Char('-')) && arg != QStringLiteral("-")) {
      if (options.error.isEmpty()) options.error = QStringLiteral("unknown option '%1'").arg(arg);
    } else if (options.file.isEmpty()) {
      options.file = arg;
    } else if (options.error.isEmpty()) {
      options.error = QStringLiteral("one file at a time: '%1' and '%2'").arg(options.file, arg);
    }
  }
  return options;
}

QString MissingDisplay(const QStringList& arguments) {
  if (IsSet("QT_QPA_PLATFORM") || arguments.contains(QStringLiteral("-platform"))) return {};
  if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) return {};
  return QStringLiteral("no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set)");
}

int RunQuorvel(int argc, char** argv) {
  QStringList raw;
  for (int i = 1; i < argc; ++i) raw << QString::fromLocal8Bit(argv[i]);
  // Help and version need no display; Qt's own options are still among the
  // arguments here, so usage errors wait until Qt has taken them.
  const StartOptions early = ParseStartArguments(raw);
  if (early.help || early.version) {
    std::fputs(early.help ? kUsage : kVersion, stdout);
    return 0;
  }
  const QString missing = MissingDisplay(raw);
  if (!missing.isEmpty()) {
    std::fprintf(stderr, "quorvel: %s; quorvel-cli translates without one\n", qUtf8Printable(missing));
    return 1;
  }

  defaultHandler = qInstallMessageHandler(StartMessageHandler);
  QApplication app(argc, argv);
  qInstallMessageHandler(defaultHandler);
  for (const QString& message : startMessages) std::fprintf(stderr, "%s\n", qUtf8Printable(message));
  QApplication::setApplicationName(QStringLiteral("Quorvel"));
  QApplication::setApplicationVersion(QStringLiteral("3.1"));
  QApplication::setDesktopFileName(QStringLiteral("quorvel"));

  const StartOptions options = ParseStartArguments(QApplication::arguments().mid(1));
  if (!options.error.isEmpty()) {
    std::fprintf(stderr, "quorvel: %s\ntry quorvel --help\n", qUtf8Printable(options.error));
    return 2;
  }

  TQuorvel Quorvel(std::make_unique<QtDialogs>());
  QApplication::setWindowIcon(Quorvel.windowIcon());
  Quorvel.show();  // maximised: the form's window state
  if (!options.file.isEmpty())
    QTimer::singleShot(0, &Quorvel, [&Quorvel, file = options.file] { Quorvel.OpenAtStart(file); });
  return QApplication::exec();
}

}  // namespace quorvel::ui
