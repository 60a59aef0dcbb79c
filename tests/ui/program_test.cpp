// The quorvel program as a terminal starts it: what it answers without a
// window, and how it ends when no window can be opened.
#include <QProcess>
#include <QtTest>

class ProgramTest : public QObject {
  Q_OBJECT

 private slots:
  void answersOnTheTerminal_data();
  void answersOnTheTerminal();
};

void ProgramTest::answersOnTheTerminal_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("display");  // DISPLAY; QT_QPA_PLATFORM and WAYLAND_DISPLAY are unset
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("out");  // the start of standard output
  QTest::addColumn<QString>("err");  // the start of standard error's last lines

  QTest::newRow("help without a display") << QStringList{"--help"} << "" << 0 << "usage: quorvel [FILE.cob]\n"
                                          << "";
  QTest::newRow("version without a display") << QStringList{"--version", "unit.cob"} << "" << 0 << "quorvel 3.1\n"
                                             << "";
  QTest::newRow("no display") << QStringList{"unit.cob"} << "" << 1 << ""
                              << "quorvel: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not "
                                 "set); quorvel-cli translates without one\n";
  // Qt finds no X server there and would abort.
  QTest::newRow("a display that is not there")
      << QStringList{} << ":97" << 1 << ""
      << "quorvel: cannot open the window: could not connect to display :97; quorvel-cli translates without one\n";
  // Qt's own options are Qt's; the rest are checked once Qt has taken them.
  QTest::newRow("unknown option") << QStringList{"-platform", "offscreen", "--literal"} << "" << 2 << ""
                                  << "quorvel: unknown option '--literal'\ntry quorvel --help\n";
}

void ProgramTest::answersOnTheTerminal() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, display);
  QFETCH(int, exitCode);
  QFETCH(QString, out);
  QFETCH(QString, err);

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  env.remove(QStringLiteral("DISPLAY"));
  if (!display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), display);
  QProcess program;
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(QUORVEL_WINDOW_PROGRAM), arguments);
  QVERIFY(program.waitForFinished(30000));
  const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
  const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);  // no abort
  QCOMPARE(program.exitCode(), exitCode);
  QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.startsWith(out), qPrintable(stdOut));
  // Qt may warn about the environment first (no runtime folder); our words
  // are the last ones.
  QVERIFY2(err.isEmpty() ? stdErr.isEmpty() : stdErr.endsWith(err), qPrintable(stdErr));
}

QTEST_GUILESS_MAIN(ProgramTest)
#include "program_test.moc"
