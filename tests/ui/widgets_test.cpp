// The pie gauge, the file dialogs and the start arguments, on their own.
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <climits>

#include "ui/dialogs.h"
#include "ui/pie_gauge.h"
#include "ui/start.h"

using quorvel::ui::PieGauge;

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  // Counting starts here, so paints from before the counter was attached are left out. Qt drops
  // the filter by itself when this object is destroyed.
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Returning false lets the event go on to the widget, which still paints as usual.
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

// Opening for writing creates an empty file, or empties one that exists; the destructor closes it.
// The dialogs pick files by name, so no content is needed.
void Touch(const QString& path) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
}

// The names the dialog's list shows for its current folder, once the
// folder has been read (Qt reads it in the background).
QStringList ListedNames(QFileDialog& dialog) {
  // "listView" is the object name inside Qt's own file dialog. Without that child the result is an
  // empty list, which a polling caller simply sees as not ready yet.
  auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
  if (view == nullptr || view->model() == nullptr) return {};
  QStringList names;
  // The model is a tree of the file system, so rows are counted under the view's root index and
  // not at the top of the model.
  const QModelIndex root = view->rootIndex();
  for (int row = 0; row < view->model()->rowCount(root); ++row)
    names << view->model()->index(row, 0, root).data().toString();
  // Sorting without regard to case makes the order independent of the dialog's own and matches the
  // expected lists: "folder" comes before "tank.cob", and "tank.cob" before "Tank2.Cob" because
  // '.' sorts before '2'.
  names.sort(Qt::CaseInsensitive);
  return names;
}

QStringList FilesUnder(const QString& folder) {
  // Hidden entries and folders count too, so a dot file or an empty subfolder is enough to make
  // the result non-empty.
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  QStringList files;
  while (it.hasNext()) files << it.next();
  return files;
}

}  // namespace

class WidgetsTest : public QObject {
  Q_OBJECT

 public:
  // Qt's file dialog saves its settings under XDG_CONFIG_HOME when it closes;
  // point that at a folder of this run to see whether anything lands there.
  static void initMain() {
    // Static, so the folder lasts until the process ends. QtTest calls initMain before it
    // constructs the QApplication, so the variable is in place before any dialog exists.
    static QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
  }

 private slots:
  void gaugeKeepsProgressInRange_data();
  void gaugeKeepsProgressInRange();
  void gaugeRepaintsAtOnceWhenPercentChanges();
  void fileDialogsListTheirExtensionInAnyCase_data();
  void fileDialogsListTheirExtensionInAnyCase();
  void qtDialogsReturnTheChoiceAndKeepNothing();
  void completionListClosesWithTheDialog();
  void startArguments_data();
  void startArguments();
};

void WidgetsTest::gaugeKeepsProgressInRange_data() {
  QTest::addColumn<int>("minimum");
  QTest::addColumn<int>("maximum");
  QTest::addColumn<int>("progress");
  QTest::addColumn<int>("shownProgress");
  QTest::addColumn<int>("percent");
  QTest::newRow("design range, empty pie") << -100 << 0 << -100 << -100 << 0;
  QTest::newRow("halfway") << 0 << 200 << 100 << 100 << 50;
  // 2 of 3 is 66.67 percent, and the fraction is dropped, not rounded to 67.
  QTest::newRow("percent truncates") << 0 << 3 << 2 << 2 << 66;
  QTest::newRow("above the maximum") << 0 << 40 << 41 << 40 << 100;
  QTest::newRow("below the minimum") << 10 << 40 << -5 << 10 << 0;
  // Minimum and maximum are equal, so there is no span to divide by: the progress of 7 is held at
  // 0 and the percentage is 0.
  QTest::newRow("empty range") << 0 << 0 << 7 << 0 << 0;
  // With the maximum below the minimum, the minimum wins: 3 becomes 5, at 0 percent.
  QTest::newRow("range upside down") << 5 << 1 << 3 << 5 << 0;
  // The span from INT_MIN to INT_MAX does not fit in an int, so this row needs wider arithmetic to
  // reach 100.
  QTest::newRow("whole int range") << INT_MIN << INT_MAX << INT_MAX << INT_MAX << 100;
  // INT_MAX / 2 is rounded down, so the share is just under one half and truncates to 49.
  // Multiplying it by 100 in a 32-bit int would overflow.
  QTest::newRow("large values do not overflow") << 0 << INT_MAX << INT_MAX / 2 << INT_MAX / 2 << 49;
}

void WidgetsTest::gaugeKeepsProgressInRange() {
  QFETCH(int, minimum);
  QFETCH(int, maximum);
  QFETCH(int, progress);
  QFETCH(int, shownProgress);
  QFETCH(int, percent);
  PieGauge gauge;
  // The translator sets the maximum first, then the minimum, then progress.
  gauge.setMaximum(maximum);
  gauge.setMinimum(minimum);
  gauge.setProgress(progress);
  QCOMPARE(gauge.progress(), shownProgress);
  QCOMPARE(gauge.percentDone(), percent);

  // Narrowing the range pulls the progress along.
  if (minimum < maximum) {
    // From the top of the range, the maximum drops onto the minimum. With 0 to 200, progress goes
    // to 200, then setMaximum(0) must bring it back to 0 and the percentage to 0. Rows whose range
    // is already empty or upside down skip this.
    gauge.setProgress(maximum);
    gauge.setMaximum(minimum);
    QCOMPARE(gauge.progress(), minimum);
    QCOMPARE(gauge.percentDone(), 0);
  }
}

void WidgetsTest::gaugeRepaintsAtOnceWhenPercentChanges() {
  PieGauge gauge;
  gauge.resize(153, 153);
  gauge.setMaximum(1000);
  gauge.show();
  // The first paints must be over before the counter is attached, or they would be added to the
  // counts below.
  QVERIFY(QTest::qWaitForWindowExposed(&gauge));
  QCoreApplication::processEvents();
  PaintCounter paints(&gauge);

  // No event loop runs between these calls, as during a translation.
  gauge.setProgress(5);  // 0 % still
  QCOMPARE(paints.count, 0);
  gauge.setProgress(10);  // 1 %
  // The count has risen although no events were processed, so the paint happened inside
  // setProgress. A paint merely queued with update() would still leave 0 here.
  QCOMPARE(paints.count, 1);
  gauge.setProgress(19);  // 1 %
  QCOMPARE(paints.count, 1);
  // Progress stays at 19 while the maximum falls from 1000 to 100, so the share jumps from 1 to 19
  // percent and the setter has to repaint.
  gauge.setMaximum(100);  // 19 %
  QCOMPARE(paints.count, 2);
  gauge.setMinimum(0);  // no change at all
  QCOMPARE(paints.count, 2);
  gauge.setProgress(5000);  // clamped to 100 %
  QCOMPARE(paints.count, 3);
  QCOMPARE(gauge.percentDone(), 100);
}

void WidgetsTest::fileDialogsListTheirExtensionInAnyCase_data() {
  QTest::addColumn<bool>("save");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("filterName");
  QTest::addColumn<QStringList>("listed");
  QTest::newRow("open") << false << "Open Quorvel file"
                        << "QUORVEL SCRIPT" << QStringList{"ARMTANK.COB", "folder", "tank.cob", "Tank2.Cob"};
  QTest::newRow("save") << true << "Save As"
                        << "TA script BOS" << QStringList{"ARMTANK.BOS", "folder", "tank.bos", "Tank2.bOs"};
}

void WidgetsTest::fileDialogsListTheirExtensionInAnyCase() {
  QFETCH(bool, save);
  QFETCH(QString, title);
  QFETCH(QString, filterName);
  QFETCH(QStringList, listed);

  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  // Besides the files of the other kind, the decoys carry the extension in the wrong place:
  // followed by more letters, followed by a second extension, or as a whole name without a dot.
  for (const char* name : {"ARMTANK.COB", "tank.cob", "Tank2.Cob", "ARMTANK.BOS", "tank.bos", "Tank2.bOs", "notes.txt",
                           "tank.cobx", "tank.bos.bak", "cob", "bos"})
    Touch(dir.filePath(QString::fromLatin1(name)));
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));

  std::unique_ptr<QFileDialog> dialog =
      save ? quorvel::ui::MakeSaveBosDialog(nullptr) : quorvel::ui::MakeOpenCobDialog(nullptr);
  dialog->setDirectory(dir.path());
  // show() returns at once, where exec() would block the test until someone closed the dialog.
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
  // The list is read again on each try until it matches or the time runs out, since names arrive
  // while events are processed.
  QTRY_COMPARE(ListedNames(*dialog), listed);
  QCOMPARE(dialog->windowTitle(), title);
  auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  QVERIFY(types != nullptr);
  QCOMPARE(types->currentText(), filterName);
}

void WidgetsTest::qtDialogsReturnTheChoiceAndKeepNothing() {
  // A bare dialog of Qt's leaves its settings for the next run to read.
  const QString configHome = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
  // The control run starts from an empty folder. It proves that a dialog's settings do land here,
  // without which the empty folder at the end of the test would mean nothing.
  QVERIFY(QDir(configHome).removeRecursively() && QDir().mkpath(configHome));
  quorvel::ui::MakeOpenCobDialog(nullptr).reset();
  QVERIFY(!FilesUnder(configHome).isEmpty());
  // Emptied again, so that whatever is found later was written through QtDialogs.
  QVERIFY(QDir(configHome).removeRecursively() && QDir().mkpath(configHome));

  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString cob = dir.filePath(QStringLiteral("unit.COB"));
  Touch(cob);

  // Answers the next modal file dialog: selects `name` and accepts it, or
  // rejects it when `name` is empty; kAsShown accepts what it shows.
  static const QString kAsShown = QStringLiteral("(as shown)");
  auto answer = [](const QString& name) {
    // The timer fires inside the event loop that the modal dialog runs, so answer() has to be
    // called before the blocking OpenCob or SaveBos. The name is captured by value because the
    // lambda runs after answer() has returned.
    QTimer::singleShot(0, [name] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog != nullptr);
      if (name.isEmpty()) {
        dialog->reject();
      } else {
        if (name != kAsShown) dialog->selectFile(name);
        QMetaObject::invokeMethod(dialog, "accept");  // a protected slot
      }
    });
  };

  // Declared outside the block so that the path can still be checked once the dialogs object is
  // gone.
  QString settingsDir;
  {
    quorvel::ui::QtDialogs dialogs;
    answer(cob);
    quorvel::ui::FileChoice choice = dialogs.OpenCob(nullptr, QString());
    QVERIFY(choice.confirmed);
    QCOMPARE(choice.fileName, cob);

    answer(QString());
    choice = dialogs.OpenCob(nullptr, QString());
    QVERIFY(!choice.confirmed);

    // A typed name without an extension gets the default one.
    answer(dir.filePath(QStringLiteral("tank")));
    choice = dialogs.SaveBos(nullptr, QString());
    QVERIFY(choice.confirmed);
    QCOMPARE(choice.fileName, dir.filePath(QStringLiteral("tank.BOS")));

    // The proposed name stands in the dialog, in its folder, also after
    // the dialog was in another folder.
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString proposed = QDir(other.path()).filePath(QStringLiteral("unit.bos"));
    answer(kAsShown);
    choice = dialogs.SaveBos(nullptr, proposed);
    QVERIFY(choice.confirmed);
    QCOMPARE(choice.fileName, proposed);

    // Asked while the dialogs object is alive, because that is when Qt's settings are directed
    // elsewhere. The value is the path of the settings file, not of a folder.
    settingsDir = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
  }
  // The dialogs wrote their settings when they closed, but not where the
  // next run would read them.
  QVERIFY(!settingsDir.startsWith(configHome));
  // Destroying the dialogs object must have removed the file along with its temporary place.
  QVERIFY(!QFileInfo::exists(settingsDir));
  const QStringList written = FilesUnder(configHome);
  QVERIFY2(written.isEmpty(), qPrintable(written.join(", ")));
}

void WidgetsTest::completionListClosesWithTheDialog() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  for (const char* name : {"tank.cob", "tanker.cob", "tanks.cob"}) Touch(dir.filePath(QString::fromLatin1(name)));

  quorvel::ui::QtDialogs dialogs;
  QAbstractItemView* popup = nullptr;
  bool shown = false;
  // Queued before OpenCob blocks. The captured locals outlive the lambda, as it runs while OpenCob
  // is still on the stack.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog != nullptr);
    dialog->setDirectory(dir.path());
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // If the edit or its completer is not found, popup stays null and the dialog is accepted all
    // the same, so the test fails on the checks below instead of hanging in the modal loop.
    if (edit != nullptr && edit->completer() != nullptr) {
      QCompleter* completer = edit->completer();
      popup = completer->popup();
      QTest::keyClicks(edit, QStringLiteral("tan"));
      // The folder is read in the background; the list comes up once the
      // names are there.
      for (int i = 0; i < 100 && !popup->isVisible(); ++i) {
        // Asked anew on each round, as a completer without matches shows no list. A hundred rounds
        // of 20 ms give the folder about two seconds.
        completer->complete();
        QTest::qWait(20);
      }
      // Noted before the dialog is accepted, because afterwards the list is expected to be hidden.
      // Together the two checks tell a list that closed from one that never opened.
      shown = popup->isVisible();
    }
    QMetaObject::invokeMethod(dialog, "accept");
  });
  const quorvel::ui::FileChoice choice = dialogs.OpenCob(nullptr, QString());
  QVERIFY(choice.confirmed);
  QVERIFY(popup != nullptr);
  QVERIFY(shown);
  QVERIFY(!popup->isVisible());
}

void WidgetsTest::startArguments_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<bool>("help");
  QTest::addColumn<bool>("version");
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("error");
  QTest::newRow("none") << QStringList{} << false << false << ""
                        << "";
  QTest::newRow("a file") << QStringList{"unit.cob"} << false << false << "unit.cob"
                          << "";
  QTest::newRow("help") << QStringList{"--help"} << true << false << ""
                        << "";
  // Asking for help does not discard the file named before it.
  QTest::newRow("short help after a file") << QStringList{"unit.cob", "-h"} << true << false << "unit.cob"
                                           << "";
  QTest::newRow("version") << QStringList{"--version"} << false << true << ""
                           << "";
  // The "--" itself is not taken as a file; it makes the next argument a name despite its dash.
  QTest::newRow("a name like an option, after --") << QStringList{"--", "-unit.cob"} << false << false << "-unit.cob"
                                                   << "";
  // Parsing goes on past the unknown option, so the file is filled in as well as the error.
  QTest::newRow("unknown option") << QStringList{"--literal", "unit.cob"} << false << false << "unit.cob"
                                  << "unknown option '--literal'";
  // The first name is kept, and the message quotes both.
  QTest::newRow("two files") << QStringList{"a.cob", "b.cob"} << false << false << "a.cob"
                             << "one file at a time: 'a.cob' and 'b.cob'";
}

void WidgetsTest::startArguments() {
  QFETCH(QStringList, arguments);
  QFETCH(bool, help);
  QFETCH(bool, version);
  QFETCH(QString, file);
  QFETCH(QString, error);
  // All four fields are compared for each row, so a row also checks that the fields it does not
  // concern keep their defaults.
  const quorvel::ui::StartOptions options = quorvel::ui::ParseStartArguments(arguments);
  QCOMPARE(options.help, help);
  QCOMPARE(options.version, version);
  QCOMPARE(options.file, file);
  QCOMPARE(options.error, error);
}

QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
