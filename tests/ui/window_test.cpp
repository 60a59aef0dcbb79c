// The main window driven through its buttons, with the dialogs answered by
// FakeDialogs. What the window shows is compared with what the core reports
// to a Recorder for the same file, and the saved bytes with quorvel-cli's.
#include <sys/resource.h>

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <sstream>

#include "cli/cli.h"
#include "cob/cob_file.h"
#include "decompiler/decompiler.h"
#include "fake_dialogs.h"
#include "support/cob_assembler.h"
#include "support/harness.h"
#include "support/sample_unit.h"
#include "ui/elided_label.h"
#include "ui/lines_view.h"
#include "ui/pie_gauge.h"
#include "ui/quorvel_window.h"

using quorvel::InfoLabel;
using quorvel::kInfoLabelCount;
using quorvel::test::FakeDialogs;
using quorvel::test::ScratchDir;
using quorvel::test::Session;
using quorvel::ui::TQuorvel;

Q_DECLARE_METATYPE(std::vector<uint8_t>)
Q_DECLARE_METATYPE(std::vector<std::string>)
Q_DECLARE_METATYPE(QList<QUrl>)

namespace {

constexpr const char* kInfoNames[kInfoLabelCount] = {"Label14", "INF01", "inf02", "inf03", "inf04", "inf05",
                                                     "inf06",   "inf07", "inf08", "inf09", "inf10"};

QString Latin1(const std::string& text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

QStringList Latin1List(const std::vector<std::string>& texts) {
  QStringList list;
  for (const std::string& text : texts) list << Latin1(text);
  return list;
}

// Statuses without the empty ones and without repeats in a row: the window
// paints a status as often as anything asks it to, the core sets it once.
QStringList Distinct(const QStringList& statuses) {
  QStringList out;
  for (const QString& s : statuses)
    if (!s.isEmpty() && (out.isEmpty() || out.last() != s)) out << s;
  return out;
}

// The texts a label showed each time it was painted.
class PaintedTexts : public QObject {
 public:
  explicit PaintedTexts(QLabel* label) : label_(label) { label->installEventFilter(this); }
  QStringList texts;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) texts << label_->text();
    return false;
  }

 private:
  QLabel* label_;
};

class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

// A shown window whose dialogs the test answers.
struct Window {
  Window() {
    auto fake = std::make_unique<FakeDialogs>();
    dialogs = fake.get();
    window = std::make_unique<TQuorvel>(std::move(fake));
    window->show();
  }
  bool Exposed() { return QTest::qWaitForWindowExposed(window.get()); }

  template <typename T = QLabel>
  T* Get(const char* name) const {
    T* child = window->findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) qFatal("no control %s", name);
    return child;
  }
  QString Status() const { return Get("Label12")->text(); }
  bool PanelShown() const { return Get<QWidget>("Panel2")->isVisible(); }
  QStringList Infos() const {
    QStringList texts;
    for (const char* name : kInfoNames) texts << Get(name)->text();
    return texts;
  }
  // What the output list shows, row by row.
  QStringList Rows() const {
    const QAbstractItemModel* model = Get<QListView>("unscript")->model();
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) rows << model->index(r, 0).data().toString();
    return rows;
  }
  void Open(const QString& path) {
    dialogs->ChooseToOpen(path);
    Get<QPushButton>("BitBtn1")->click();
  }
  void Save(const QString& path) {
    dialogs->ChooseToSave(path);
    Get<QPushButton>("BitBtn2")->click();
  }

  FakeDialogs* dialogs = nullptr;
  std::unique_ptr<TQuorvel> window;
};

QString Q(const std::string& path) { return QFile::decodeName(path.c_str()); }

std::string CliOutput(const std::string& path) {
  const char* argv[] = {"quorvel-cli", path.c_str()};
  std::ostringstream out, err;
  if (quorvel::RunCli(2, argv, out, err) != 0) return "quorvel-cli failed: " + err.str();
  return out.str();
}

// Two scripts with two stray words before the second one's start.
std::vector<uint8_t> MisplacedStartCob() {
  return quorvel::test::BuildCob(R"(
script Create
  push_const 0
  RETURN
  word 0x11111111
  word 0x22222222
script Killed
  push_const 0
  RETURN
)");
}

std::vector<uint8_t> PiecesAndStaticsCob() {
  return quorvel::test::BuildCob(R"(
script Create
  push_const 1
  POP_STATIC 0
  push_static 1
  SLEEP
  push_const 0
  RETURN
)",
                                 {"base", "turret"}, 2);
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void startsAsCreated();
  void repaintNowShowsStatusAndLinesAtOnce();
  void openShowsWhatTheCoreReports_data();
  void openShowsWhatTheCoreReports();
  void errorPanelStaysUntilTheNextOpen();
  void openEndingEarlyChangesNothingElse_data();
  void openEndingEarlyChangesNothingElse();
  void failedOpenShowsReasonAndChangesNothing_data();
  void failedOpenShowsReasonAndChangesNothing();
  void saveWritesEveryLineWithCrLf_data();
  void saveWritesEveryLineWithCrLf();
  void saveNotConfirmedWritesNothing_data();
  void saveNotConfirmedWritesNothing();
  void failedSaveKeepsOldFileAndStatus_data();
  void failedSaveKeepsOldFileAndStatus();
  void corpusFilesSaveAsTheCliWrites();
  void outputListTakesTheRestOfTheWindow_data();
  void outputListTakesTheRestOfTheWindow();
  void statusWrapsAndNeverClips_data();
  void statusWrapsAndNeverClips();
  void outputListScrollsToTheEndOfTheLongestLine();
  void longTextsAreElidedWithTheWholeTextAsTooltip();
  void fileNamesShowAsTheSystemEncodesThem_data();
  void fileNamesShowAsTheSystemEncodesThem();
  void fileGivenAtStartIsOpened();
  void droppedCobFileIsOpened_data();
  void droppedCobFileIsOpened();
  void linesAreSelectedAndCopiedWithTheirTabs();
  void keysRunTheCommands();
  void saveProposesTheCobNameWithBos_data();
  void saveProposesTheCobNameWithBos();
  void structuredTextIsASwitchOffByDefault_data();
  void structuredTextIsASwitchOffByDefault();
  void structuredTextStaysShownThroughOpens();
  void findSelectsTheNextAndPreviousLine();
  void shortWindowShowsTheColumnWhole();
  void warningSaysWhichScriptToLookAt();
};

void WindowTest::startsAsCreated() {
  Window w;
  QCOMPARE(w.window->windowTitle(),
           QStringLiteral("QUORVEL  Ver 3.1 : COB to BOS translator   ") + QString::fromLatin1(quorvel::kAuthorCredit));
  QVERIFY(w.window->windowState() & Qt::WindowMaximized);
  QCOMPARE(w.window->windowIcon().availableSizes(),
           (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
  QCOMPARE(w.Status(), QString());  // "???" until FormCreate empties it
  for (const QString& info : w.Infos()) QCOMPARE(info, QStringLiteral("????????"));
  QVERIFY(!w.PanelShown());
  QCOMPARE(w.Rows(), QStringList());

  auto* gauge = w.Get<quorvel::ui::PieGauge>("Gauge1");
  QCOMPARE(gauge->minimum(), -100);
  QCOMPARE(gauge->maximum(), 0);
  QCOMPARE(gauge->progress(), -100);
  QCOMPARE(gauge->percentDone(), 0);

  QCOMPARE(w.Get<QPushButton>("BitBtn1")->text(), QStringLiteral("Open .COB"));
  QCOMPARE(w.Get<QPushButton>("BitBtn2")->text(), QStringLiteral("Save as .BOS"));
  QCOMPARE(w.Get("Label1")->text(), QStringLiteral("COB INFORMATIONS"));
  QCOMPARE(w.Get("Label13")->text(), QStringLiteral("File : "));
  QCOMPARE(w.Get("Label6")->text(), QStringLiteral("Ptr. to table of script code : "));
  QCOMPARE(w.Get("Label15")->text(), QStringLiteral("ERROR IN .COB FILE "));
  QCOMPARE(w.Get("Label17")->text(), QStringLiteral("WARNING THIS FILE CAN "));
  QCOMPARE(w.Get("Label16")->text(), QStringLiteral("CRASH TOTAL ANNIHILATION"));
  for (const char* list : {"Lscript", "Lpieces", "Pscript"}) QVERIFY(!w.Get<QWidget>(list)->isVisible());
}

void WindowTest::repaintNowShowsStatusAndLinesAtOnce() {
  Window w;
  QVERIFY(w.Exposed());
  QCoreApplication::processEvents();
  PaintedTexts status(w.Get("Label12"));
  PaintCounter list(w.Get<QListView>("unscript")->viewport());

  // As the core does it: edit the lines, set the status, repaint; no event
  // loop runs in between.
  w.window->outputLines() = {"Create()", "\t{", "\t\tSLEEP 10;", "\t}"};
  w.window->SetStatus("UNSCRIPT Create");
  w.window->RepaintNow();
  QCOMPARE(status.texts, QStringList{"UNSCRIPT Create"});
  QVERIFY(list.count > 0);
  QCOMPARE(w.Rows(), (QStringList{"Create()", "\t{", "\t\tSLEEP 10;", "\t}"}));

  w.window->outputLines().push_front("// caf\xe9");
  w.window->SetStatus("SEARCHING SMOKEUNIT");
  w.window->RepaintNow();
  QCOMPARE(status.texts.last(), QStringLiteral("SEARCHING SMOKEUNIT"));
  QCOMPARE(w.Rows().first(), QStringLiteral("// caf\u00e9"));
}

void WindowTest::openShowsWhatTheCoreReports_data() {
  QTest::addColumn<std::vector<uint8_t>>("cob");
  QTest::addColumn<bool>("panel");
  QTest::newRow("sample unit") << quorvel::test::SampleUnitCob() << false;
  QTest::newRow("misplaced script start") << MisplacedStartCob() << true;
  QTest::newRow("pieces and static variables") << PiecesAndStaticsCob() << false;
}

void WindowTest::openShowsWhatTheCoreReports() {
  QFETCH(std::vector<uint8_t>, cob);
  QFETCH(bool, panel);
  ScratchDir dir;
  const std::string path = dir.Write("unit.cob", cob);

  Window w;
  QVERIFY(w.Exposed());
  // As if an earlier file had shown the error panel: only this file's
  // translation may show it again.
  w.window->SetErrorPanelVisible(true);
  QCoreApplication::processEvents();
  PaintedTexts painted(w.Get("Label12"));
  w.Open(Q(path));

  Session core;
  QCOMPARE(core.OpenPath(path).outcome, quorvel::OpenOutcome::Translated);
  const quorvel::Recorder& r = core.recorder;

  QCOMPARE(w.dialogs->errors, QStringList());
  QCOMPARE(w.Get("Label14")->text(), Q(path));
  QStringList infos;
  for (const std::string& text : r.infoLabels) infos << Latin1(text);
  infos[0] = Q(path);
  QCOMPARE(w.Infos(), infos);
  QCOMPARE(w.Rows(), Latin1List(core.Lines()));
  QCOMPARE(w.PanelShown(), r.errorPanelVisible);
  QCOMPARE(w.PanelShown(), panel);
  QCOMPARE(w.Status(), Latin1(r.status));
  // The banner names the file as the dialog returned it.
  QVERIFY(!w.Rows().isEmpty());
  QVERIFY(w.Rows().first().startsWith("// " + Q(path) + " DECIPHERED BY QUORVEL Ver 3.1"));
  // Every status was painted as soon as it was set.
  QCOMPARE(Distinct(painted.texts), Distinct(Latin1List(r.statuses)));
  auto items = [](QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
  };
  QCOMPARE(items(w.Get<QListWidget>("Lscript")), Latin1List(r.lscript));
  QCOMPARE(items(w.Get<QListWidget>("Lpieces")), Latin1List(r.lpieces));
  QCOMPARE(items(w.Get<QListWidget>("Pscript")), Latin1List(r.pscript));
  auto* gauge = w.Get<quorvel::ui::PieGauge>("Gauge1");
  QCOMPARE(gauge->minimum(), r.gaugeMinimum);
  QCOMPARE(gauge->maximum(), r.gaugeMaximum);

  // What the window saves is what quorvel-cli writes for the same file.
  const std::string bos = dir.path() + "/unit.bos";
  w.Save(Q(bos));
  QCOMPARE(w.dialogs->errors, QStringList());
  QCOMPARE(w.Status(), QStringLiteral("File saved"));
  QCOMPARE(quorvel::test::ReadFile(bos), CliOutput(path));
}

void WindowTest::errorPanelStaysUntilTheNextOpen() {
  ScratchDir dir;
  const QString misplaced = Q(dir.Write("misplaced.cob", MisplacedStartCob()));
  const QString sample = Q(dir.Write("sample.cob", quorvel::test::SampleUnitCob()));

  Window w;
  w.Open(misplaced);
  QVERIFY(w.PanelShown());
  w.Save(Q(dir.path()) + "/misplaced.bos");
  QVERIFY(w.PanelShown());
  w.Get<QPushButton>("BitBtn1")->click();  // cancelled: the text keeps its warning
  QVERIFY(w.PanelShown());
  w.Open(misplaced);
  QVERIFY(w.PanelShown());
  w.Open(sample);
  QVERIFY(!w.PanelShown());
  QCOMPARE(w.Status(), QStringLiteral("UNSCRIPT COMPLETED"));
}

void WindowTest::openEndingEarlyChangesNothingElse_data() {
  QTest::addColumn<bool>("confirmed");
  QTest::addColumn<QString>("name");  // relative to a scratch folder
  QTest::newRow("dialog cancelled") << false << "unit.cob";
  QTest::newRow("file does not exist") << true << "missing.cob";
  QTest::newRow("a folder") << true << "folder.cob";
  QTest::newRow("empty name") << true << "";
}

void WindowTest::openEndingEarlyChangesNothingElse() {
  QFETCH(bool, confirmed);
  QFETCH(QString, name);
  ScratchDir dir;
  const std::string earlier = dir.Write("unit.cob", quorvel::test::SampleUnitCob());
  QVERIFY(QDir(Q(dir.path())).mkdir(QStringLiteral("folder.cob")));

  Window w;
  w.Open(Q(earlier));
  w.window->SetErrorPanelVisible(true);
  w.window->SetStatus("UNSCRIPT COMPLETED");
  const QStringList infos = w.Infos();
  const QStringList rows = w.Rows();

  w.dialogs->openAnswers.push_back({confirmed, name.isEmpty() ? name : Q(dir.path()) + "/" + name});
  w.Get<QPushButton>("BitBtn1")->click();
  QVERIFY(w.dialogs->openAnswers.empty());
  // The text keeps its verdict and warning.
  QVERIFY(w.PanelShown());
  QCOMPARE(w.Status(), QStringLiteral("UNSCRIPT COMPLETED"));
  QCOMPARE(w.Infos(), infos);
  QCOMPARE(w.Rows(), rows);
  QCOMPARE(w.dialogs->errors, QStringList());
}

void WindowTest::failedOpenShowsReasonAndChangesNothing_data() {
  QTest::addColumn<QString>("file");  // in a scratch folder unless absolute
  QTest::addColumn<std::vector<uint8_t>>("cob");
  QTest::addColumn<QString>("reason");  // in the message box
  quorvel::test::CobPlan noScripts;
  noScripts.listing = "script Create\n  push_const 0\n  RETURN\n";
  noScripts.scriptCount = 0;
  // A file that opens but fails to read, even for root: the start of this
  // process's memory is not mapped.
  QTest::newRow("read error") << "/proc/self/mem" << std::vector<uint8_t>{}
                              << QString::fromLocal8Bit(std::strerror(EIO));
  QTest::newRow("empty file") << "refused.cob" << std::vector<uint8_t>{} << "is empty";
  QTest::newRow("longer than the image") << "refused.cob" << std::vector<uint8_t>(131073, 0) << "too long";
  // The core has shown this file's header and emptied the list by then.
  QTest::newRow("header with no script") << "refused.cob" << quorvel::test::BuildCob(noScripts)
                                         << "the header counts 0 scripts";
}

void WindowTest::failedOpenShowsReasonAndChangesNothing() {
  QFETCH(QString, file);
  QFETCH(std::vector<uint8_t>, cob);
  QFETCH(QString, reason);
  if (file.startsWith('/') && !QFileInfo::exists(file)) QSKIP("no such file here");
  ScratchDir dir;
  const std::string earlier = dir.Write("earlier.cob", MisplacedStartCob());
  std::string path = QFile::encodeName(file).toStdString();
  if (!file.startsWith('/')) {
    QVERIFY(QDir(Q(dir.path())).mkpath(QFileInfo(file).path()));
    path = dir.Write(path, cob);
  }

  Window w;
  QVERIFY(w.Exposed());
  w.Open(Q(earlier));
  const QStringList infos = w.Infos();
  const QStringList rows = w.Rows();
  const QString status = w.Status();
  QVERIFY(w.PanelShown());
  QCoreApplication::processEvents();
  PaintedTexts painted(w.Get("Label12"));
  w.Open(Q(path));

  // The whole reason, with the path, in a box.
  QCOMPARE(w.dialogs->errors.size(), 1);
  QVERIFY2(w.dialogs->errors[0].contains(reason), qPrintable(w.dialogs->errors[0]));
  QVERIFY2(w.dialogs->errors[0].contains(Q(path)), qPrintable(w.dialogs->errors[0]));
  // What the core reports of a refusal is shown as it happens...
  Session core;
  core.OpenPath(earlier);
  const quorvel::OpenResult result = core.OpenPath(path);
  QVERIFY(result.outcome != quorvel::OpenOutcome::Translated);
  if (result.outcome == quorvel::OpenOutcome::Refused) {
    QCOMPARE(Latin1(core.recorder.status), Latin1(result.message));
    QVERIFY(painted.texts.contains(Latin1(result.message)));
  }
  // ...and then the window shows the earlier file again, whole: its name
  // beside its header, its text with its verdict and warning.
  QCOMPARE(w.Infos(), infos);
  QCOMPARE(w.Rows(), rows);
  QCOMPARE(w.Status(), status);
  QVERIFY(w.PanelShown());

  // Saving still saves the earlier file's text, under its name.
  w.dialogs->saveAnswers.push_back({true, Q(dir.path() + "/earlier.bos")});
  w.Get<QPushButton>("BitBtn2")->click();
  QCOMPARE(w.dialogs->proposals, QStringList{Q(dir.path() + "/earlier.bos")});
  QCOMPARE(quorvel::test::ReadFile(dir.path() + "/earlier.bos"), CliOutput(earlier));
}

void WindowTest::saveWritesEveryLineWithCrLf_data() {
  QTest::addColumn<std::vector<std::string>>("lines");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("before any open: an empty file") << std::vector<std::string>{} << QByteArray();
  QTest::newRow("declarations, one-tab line, tabs kept")
      << std::vector<std::string>{"piece base ,turret ;",
                                  "static-var Var_Static00 ;",
                                  "\t",
                                  "Create()",
                                  "\t{",
                                  "\t\tSLEEP 10;",
                                  "\t}"}
      << QByteArray(
             "piece base ,turret ;\r\nstatic-var Var_Static00 ;\r\n\t\r\nCreate()\r\n\t{\r\n"
             "\t\tSLEEP 10;\r\n\t}\r\n");
  QTest::newRow("banner, blank line, 8-bit bytes")
      << std::vector<std::string>{"// C:\\units\\caf\xe9.cob DECIPHERED", " ", ""}
      << QByteArray("// C:\\units\\caf\xe9.cob DECIPHERED\r\n \r\n\r\n");
}

void WindowTest::saveWritesEveryLineWithCrLf() {
  QFETCH(std::vector<std::string>, lines);
  QFETCH(QByteArray, bytes);
  ScratchDir dir;
  // An earlier, longer file of the same name is replaced whole.
  const std::string bos = dir.Write("unit.bos", std::string(4096, 'x'));

  Window w;
  w.window->outputLines().assign(lines.begin(), lines.end());
  w.Save(Q(bos));
  QCOMPARE(w.dialogs->errors, QStringList());
  QCOMPARE(w.Status(), QStringLiteral("File saved"));
  QCOMPARE(QByteArray::fromStdString(quorvel::test::ReadFile(bos)), bytes);
  QCOMPARE(QDir(Q(dir.path())).entryList(QDir::Files | QDir::Hidden), QStringList{"unit.bos"});

  // Saving again to the same name replaces it again.
  w.window->outputLines().push_back("\t}");
  w.Save(Q(bos));
  QCOMPARE(QByteArray::fromStdString(quorvel::test::ReadFile(bos)), bytes + "\t}\r\n");
}

void WindowTest::saveNotConfirmedWritesNothing_data() {
  QTest::addColumn<bool>("confirmed");
  QTest::addColumn<QString>("name");  // in the current folder, a scratch one
  QTest::addColumn<bool>("written");
  QTest::newRow("dialog cancelled") << false << "unit.bos" << false;
  QTest::newRow("empty name") << true << "" << false;
  QTest::newRow("the bare pattern") << true << "*.bos" << false;
  QTest::newRow("the pattern with its folder, as the dialog gives it") << true << "(folder)/*.bos" << false;
  QTest::newRow("pattern in other case is a name") << true << "*.BOS" << true;
}

void WindowTest::saveNotConfirmedWritesNothing() {
  QFETCH(bool, confirmed);
  QFETCH(QString, name);
  QFETCH(bool, written);
  ScratchDir dir;
  const std::string old = dir.Write("unit.bos", "old text\r\n");
  const QString cwd = QDir::currentPath();
  QVERIFY(QDir::setCurrent(Q(dir.path())));

  Window w;
  w.window->outputLines() = {"Create()"};
  w.window->SetStatus("UNSCRIPT COMPLETED");
  w.dialogs->saveAnswers.push_back({confirmed, QString(name).replace("(folder)", Q(dir.path()))});
  w.Get<QPushButton>("BitBtn2")->click();
  const QStringList files = QDir().entryList(QDir::Files | QDir::Hidden);
  QVERIFY(QDir::setCurrent(cwd));

  QVERIFY(w.dialogs->saveAnswers.empty());
  QCOMPARE(w.dialogs->errors, QStringList());
  QCOMPARE(quorvel::test::ReadFile(old), std::string("old text\r\n"));
  if (written) {
    QCOMPARE(files, (QStringList{name, "unit.bos"}));
    QCOMPARE(w.Status(), QStringLiteral("File saved"));
  } else {
    QCOMPARE(files, QStringList{"unit.bos"});
    QCOMPARE(w.Status(), QStringLiteral("UNSCRIPT COMPLETED"));
  }
}

void WindowTest::failedSaveKeepsOldFileAndStatus_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("sizeLimit");  // RLIMIT_FSIZE while saving; 0: none
  QTest::newRow("folder does not exist") << "no-such-folder/unit.bos" << 0;
  QTest::newRow("disk full midway") << "unit.bos" << 64;
}

void WindowTest::failedSaveKeepsOldFileAndStatus() {
  QFETCH(QString, name);
  QFETCH(int, sizeLimit);
  ScratchDir dir;
  const std::string old = dir.Write("unit.bos", "old text\r\n");
  const QString target = Q(dir.path()) + "/" + name;

  Window w;
  w.window->outputLines().assign(40, "\t\tSLEEP 100;");
  w.window->SetStatus("UNSCRIPT COMPLETED");
  w.dialogs->ChooseToSave(target);

  // A file size limit fails the write the way a full disk does (and, unlike
  // permissions, also for root). Writing past it raises SIGXFSZ, which would
  // end the test, so it is ignored meanwhile.
  rlimit saved{};
  void (*oldHandler)(int) = SIG_DFL;
  if (sizeLimit > 0) {
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = static_cast<rlim_t>(sizeLimit);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  w.Get<QPushButton>("BitBtn2")->click();
  if (sizeLimit > 0) {
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
  }

  QCOMPARE(w.dialogs->errors.size(), 1);
  QVERIFY2(w.dialogs->errors[0].contains(QDir::toNativeSeparators(target)), qPrintable(w.dialogs->errors[0]));
  QCOMPARE(w.Status(), QStringLiteral("UNSCRIPT COMPLETED"));
  QCOMPARE(quorvel::test::ReadFile(old), std::string("old text\r\n"));
  // Nothing half-written is left beside it.
  QCOMPARE(QDir(Q(dir.path())).entryList(QDir::Files | QDir::Hidden), QStringList{"unit.bos"});
}

void WindowTest::corpusFilesSaveAsTheCliWrites() {
  // Clean, as a file dialog returns it (the banner shows it).
  const QDir corpus(QDir::cleanPath(QStringLiteral(QUORVEL_CORPUS_DIR "/ba")));
  const QStringList files = corpus.entryList({QStringLiteral("*.cob")}, QDir::Files, QDir::Name);
  if (files.isEmpty()) QSKIP("no corpus of COB files at " QUORVEL_CORPUS_DIR "/ba");
  ScratchDir dir;
  const std::string bos = dir.path() + "/unit.bos";

  // One window for every file, as a user opening one after another.
  Window w;
  for (const QString& name : files) {
    const std::string path = QFile::encodeName(corpus.filePath(name)).toStdString();
    w.Open(Q(path));
    const char* argv[] = {"quorvel-cli", path.c_str()};
    std::ostringstream out, err;
    const int exit = quorvel::RunCli(2, argv, out, err);
    if (exit != 0) {  // refused: the reason is in a box
      QVERIFY2(!w.dialogs->errors.isEmpty() && w.dialogs->errors.last().contains(Q(path)), qPrintable(name));
      w.dialogs->errors.clear();
      continue;
    }
    QVERIFY2(err.str().rfind(path + ": " + w.Status().toStdString(), 0) == 0, qPrintable(name));
    w.Save(Q(bos));
    QVERIFY2(quorvel::test::ReadFile(bos) == out.str(), qPrintable(name));
  }
  QCOMPARE(w.dialogs->errors, QStringList());
}

void WindowTest::outputListTakesTheRestOfTheWindow_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<bool>("warning");
  for (const bool warning : {false, true}) {
    const char* with = warning ? " with the warning" : "";
    QTest::addRow("as designed%s", with) << QSize(1008, 705) << warning;
    QTest::addRow("a large screen%s", with) << QSize(1600, 1000) << warning;
    QTest::addRow("the smallest%s", with) << QSize(0, 0) << warning;  // the window's minimum
  }
}

void WindowTest::outputListTakesTheRestOfTheWindow() {
  QFETCH(QSize, size);
  QFETCH(bool, warning);
  Window w;
  w.window->showNormal();
  w.window->resize(size);
  w.window->SetErrorPanelVisible(warning);
  const QSize window = w.window->size();
  const QRect list = w.Get<QListView>("unscript")->geometry();
  QCOMPARE(list.right(), window.width() - 1 - 8);
  QCOMPARE(list.bottom(), window.height() - 1 - 8);
  // The error panel stands above the list, as wide, and hides none of it;
  // its labels show whole, in reading order.
  auto* panel = w.Get<QWidget>("Panel2");
  QCOMPARE(panel->isVisible(), warning);
  if (warning) {
    QCOMPARE(panel->geometry().topLeft(), QPoint(296, 24));
    QCOMPARE(panel->width(), list.width());
    QCOMPARE(list.top(), panel->geometry().bottom() + 1 + 8);
    QPoint previous(-1, -1);
    for (const char* name : {"Label15", "Label17", "Label16"}) {
      const QRect label = w.Get(name)->geometry();
      QVERIFY2(QRect(QPoint(0, 0), panel->size()).contains(label), name);
      QVERIFY2(label.top() > previous.y() || (label.top() == previous.y() && label.left() >= previous.x()), name);
      previous = QPoint(label.right(), label.top());
    }
  } else {
    QCOMPARE(list.topLeft(), QPoint(296, 24));
  }
  // Everything else stays where the form has it, whole inside the window.
  for (const char* name : {"Label12", "Gauge1", "BitBtn1", "Panel1", "BitBtn2"}) {
    const QRect control = w.Get<QWidget>(name)->geometry();
    QVERIFY2(QRect(QPoint(0, 0), window).contains(control), name);
    QVERIFY2(!control.intersects(list) && !control.intersects(panel->geometry()), name);
  }
}

void WindowTest::statusWrapsAndNeverClips_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QString>("status");
  const QString structured = QStringLiteral("STRUCTURED: 19 of 19 scripts round-trip");
  const QString longest = QStringLiteral(
      "STRUCTURED: 27 of 28 scripts round-trip in the rounding dialect; 37 words between scripts belong to no script");
  for (const QSize size : {QSize(1008, 705), QSize(1600, 1000), QSize(0, 0)}) {
    QTest::addRow("%dx%d, structured", size.width(), size.height()) << size << structured;
    QTest::addRow("%dx%d, longest", size.width(), size.height()) << size << longest;
    QTest::addRow("%dx%d, short", size.width(), size.height()) << size << QStringLiteral("UNSCRIPT COMPLETED");
  }
}

void WindowTest::statusWrapsAndNeverClips() {
  QFETCH(QSize, size);
  QFETCH(QString, status);
  Window w;
  w.window->showNormal();
  w.window->resize(size);
  auto* label = w.Get<quorvel::ui::ElidedLabel>("Label12");
  w.window->SetStatus(status.toStdString());
  // Every character shows (lines break at blanks or after hyphens), on lines
  // that each fit, and the label is as high as its lines: nothing is cut off
  // at its foot.
  const QStringList lines = label->shownLines();
  QCOMPARE(lines.join(QString()).remove(QLatin1Char(' ')), QString(status).remove(QLatin1Char(' ')));
  for (const QString& line : lines)
    QVERIFY2(label->fontMetrics().horizontalAdvance(line) <= label->width(), qPrintable(line));
  QVERIFY(label->height() >= static_cast<int>(lines.size()) * label->fontMetrics().height());
  const QRect gauge = w.Get<QWidget>("Gauge1")->geometry();
  QVERIFY(!label->geometry().intersects(gauge));
  QVERIFY(QRect(QPoint(0, 0), w.window->size()).contains(gauge));
  QVERIFY(!label->geometry().intersects(w.Get<QListView>("unscript")->geometry()));
}

void WindowTest::outputListScrollsToTheEndOfTheLongestLine() {
  ScratchDir dir;
  // The banner holds the path: a long one makes the longest line.
  const std::string shortPath = dir.Write("unit.cob", quorvel::test::SampleUnitCob());
  QVERIFY(QDir(Q(dir.path())).mkpath(QString(120, 'f')));
  const std::string longPath = dir.Write(std::string(120, 'f') + "/unit.cob", quorvel::test::SampleUnitCob());

  Window w;
  w.window->showNormal();
  w.window->resize(1008, 705);
  QVERIFY(w.Exposed());
  auto* list = w.Get<QListView>("unscript");
  QScrollBar* bar = list->horizontalScrollBar();
  w.Open(Q(shortPath));
  QTRY_COMPARE(bar->maximum(), 0);

  w.Open(Q(longPath));
  const QString banner = w.Rows().first();
  const int bannerWidth = QFontMetrics(list->font()).horizontalAdvance(banner);
  QVERIFY(bannerWidth > list->viewport()->width());
  QTRY_VERIFY(bar->maximum() > 0);
  QVERIFY(bar->maximum() + list->viewport()->width() >= bannerWidth);
  // A wider window needs less scrolling.
  const int before = bar->maximum();
  w.window->resize(1400, 705);
  QTRY_VERIFY(bar->maximum() < before);
}

void WindowTest::longTextsAreElidedWithTheWholeTextAsTooltip() {
  ScratchDir dir;
  const std::string folder = std::string(30, 'a') + "/" + std::string(30, 'b');
  QVERIFY(QDir(Q(dir.path())).mkpath(Q(folder)));
  const std::string path = dir.Write(folder + "/unit.cob", quorvel::test::SampleUnitCob());

  Window w;
  QVERIFY(w.Exposed());
  w.Open(Q(path));
  auto* fileLabel = w.Get<quorvel::ui::ElidedLabel>("Label14");
  QCOMPARE(fileLabel->text(), Q(path));
  QCOMPARE(fileLabel->toolTip(), Q(path));
  // Drawn in full where it fits, elided in the middle where not, and
  // inside the panel either way.
  const QString shown = fileLabel->shownText();
  QVERIFY2(
      shown.startsWith(Q(path).left(3)) && shown.endsWith(QStringLiteral("unit.cob")) && shown.contains(QChar(0x2026)),
      qPrintable(shown));
  QVERIFY(fileLabel->fontMetrics().horizontalAdvance(shown) <= fileLabel->width());
  QVERIFY(fileLabel->geometry().right() < w.Get<QWidget>("Panel1")->width());

  auto* status = w.Get<quorvel::ui::ElidedLabel>("Label12");
  const std::string longStatus = path + " is refused: the header counts 0 scripts; a COB file has at least one";
  w.window->SetStatus(longStatus);
  QCOMPARE(status->text(), Latin1(longStatus));
  QCOMPARE(status->toolTip(), Latin1(longStatus));
  // Wrapped onto its lines, the middle of the rest elided.
  const QStringList lines = status->shownLines();
  QVERIFY(lines.size() > 1);
  for (const QString& line : lines) QVERIFY(status->fontMetrics().horizontalAdvance(line) <= status->width());
  QVERIFY(lines.first().startsWith(Q(path).left(3)));
  QVERIFY2(lines.last().endsWith(QStringLiteral("has at least one")), qPrintable(lines.last()));
  w.window->SetStatus("UNSCRIPT COMPLETED");
  QCOMPARE(status->shownText(), QStringLiteral("UNSCRIPT COMPLETED"));
}

void WindowTest::fileNamesShowAsTheSystemEncodesThem_data() {
  QTest::addColumn<QString>("name");  // a folder and a file in a scratch folder
  QTest::newRow("ASCII") << "units/tank.cob";
  QTest::newRow("accents") << QString::fromUtf8("unités/char d'assaut é.cob");
  QTest::newRow("other scripts") << QString::fromUtf8("юниты/坦克.cob");
}

void WindowTest::fileNamesShowAsTheSystemEncodesThem() {
  QFETCH(QString, name);
  ScratchDir dir;
  QVERIFY(QDir(Q(dir.path())).mkpath(QFileInfo(name).path()));
  const std::string path = dir.Write(QFile::encodeName(name).toStdString(), quorvel::test::SampleUnitCob());
  const QString shown = Q(path);  // the name as the desktop shows it

  Window w;
  w.Open(shown);
  QCOMPARE(w.Get("Label14")->text(), shown);
  QVERIFY2(w.Rows().first().startsWith("// " + shown + " DECIPHERED BY"), qPrintable(w.Rows().first()));
  // The file gets the bytes as they are: the name as the system encodes it.
  const std::string bos = dir.path() + "/unit.bos";
  w.Save(Q(bos));
  QCOMPARE(quorvel::test::ReadFile(bos), CliOutput(path));

  // A refusal names the file the same way.
  const std::string empty = dir.Write(QFile::encodeName(name).toStdString() + ".empty.cob", std::string());
  w.Open(Q(empty));
  QCOMPARE(w.dialogs->errors.size(), 1);
  QVERIFY2(w.dialogs->errors[0].startsWith(shown + ".empty.cob "), qPrintable(w.dialogs->errors[0]));

  // Text from inside a COB file stays Latin-1, beside the name.
  QCOMPARE(quorvel::ui::ShowText("// " + path + " caf\xe9", path), "// " + shown + QString::fromUtf8(" café"));
}

void WindowTest::fileGivenAtStartIsOpened() {
  ScratchDir dir;
  const std::string path = dir.Write("unit.cob", quorvel::test::SampleUnitCob());
  const QString cwd = QDir::currentPath();
  QVERIFY(QDir::setCurrent(Q(dir.path())));

  Window w;
  // Relative, as typed after "quorvel"; shown and named in the banner as
  // the open dialog gives it: absolute and clean.
  w.window->OpenAtStart(QStringLiteral("./sub/../unit.cob"));
  QCOMPARE(w.Get("Label14")->text(), Q(path));
  const std::string bos = dir.path() + "/unit.bos";
  w.Save(Q(bos));
  QCOMPARE(quorvel::test::ReadFile(bos), CliOutput(path));
  QCOMPARE(w.dialogs->errors, QStringList());

  // A name of nothing typed on the command line is reported.
  w.window->OpenAtStart(QStringLiteral("missing.cob"));
  QVERIFY(QDir::setCurrent(cwd));
  QCOMPARE(w.dialogs->errors.size(), 1);
  QVERIFY2(w.dialogs->errors[0].contains(Q(dir.path() + "/missing.cob")), qPrintable(w.dialogs->errors[0]));
  QCOMPARE(w.Get("Label14")->text(), Q(path));
}

void WindowTest::droppedCobFileIsOpened_data() {
  QTest::addColumn<QList<QUrl>>("urls");  // "(dir)" stands for a scratch folder
  QTest::addColumn<bool>("opened");
  auto local = [](const char* name) { return QUrl::fromLocalFile(QStringLiteral("(dir)/") + name); };
  QTest::newRow("a .cob file") << QList<QUrl>{local("unit.cob")} << true;
  QTest::newRow("capitals") << QList<QUrl>{local("UNIT.COB")} << true;
  QTest::newRow("the .cob among others") << QList<QUrl>{local("notes.txt"), local("unit.cob")} << true;
  QTest::newRow("another kind of file") << QList<QUrl>{local("notes.txt")} << false;
  QTest::newRow("not a local file") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/unit.cob"))} << false;
}

void WindowTest::droppedCobFileIsOpened() {
  QFETCH(QList<QUrl>, urls);
  QFETCH(bool, opened);
  ScratchDir dir;
  dir.Write("unit.cob", quorvel::test::SampleUnitCob());
  dir.Write("UNIT.COB", quorvel::test::SampleUnitCob());
  dir.Write("notes.txt", std::string("notes"));
  QList<QUrl> dropped;
  for (const QUrl& url : urls)
    dropped << (url.isLocalFile() ? QUrl::fromLocalFile(url.toLocalFile().replace("(dir)", Q(dir.path()))) : url);

  Window w;
  QVERIFY(w.Exposed());
  QMimeData data;
  data.setUrls(dropped);
  const QPoint at(600, 300);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w.window.get(), &enter);
  QCOMPARE(enter.isAccepted(), opened);
  if (!opened) return;
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w.window.get(), &drop);
  QVERIFY(drop.isAccepted());
  const QString expected = quorvel::ui::DroppedCobFile(&data);
  QTRY_COMPARE(w.Get("Label14")->text(), expected);
  QCOMPARE(w.Status(), QStringLiteral("UNSCRIPT COMPLETED"));
  QVERIFY(w.dialogs->openAnswers.empty());  // no dialog was needed
}

void WindowTest::linesAreSelectedAndCopiedWithTheirTabs() {
  Window w;
  QVERIFY(w.Exposed());
  w.window->outputLines() = {"Create()", "\t{", "\t\tSLEEP 10;", "\t}"};
  w.window->RepaintNow();
  auto* list = w.Get<QListView>("unscript");
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(QStringLiteral("before"));

  // The context menu holds the two commands.
  QStringList menu;
  for (QAction* action : list->actions()) menu << action->text() + " " + action->shortcut().toString();
  QCOMPARE(menu, (QStringList{"Copy Ctrl+C", "Select All Ctrl+A"}));

  // Nothing selected: nothing copied.
  QTest::keyClick(w.window.get(), Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(clipboard->text(), QStringLiteral("before"));

  // Two rows picked out of order come in the list's order.
  list->selectionModel()->select(list->model()->index(2, 0), QItemSelectionModel::Select);
  list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
  QTest::keyClick(w.window.get(), Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(clipboard->text(), QStringLiteral("\t{\n\t\tSLEEP 10;"));

  // Ctrl+A wherever the focus is, then Ctrl+C in the list itself.
  w.Get<QPushButton>("BitBtn1")->setFocus();
  QTest::keyClick(w.window.get(), Qt::Key_A, Qt::ControlModifier);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(clipboard->text(), QStringLiteral("Create()\n\t{\n\t\tSLEEP 10;\n\t}"));
}

void WindowTest::keysRunTheCommands() {
  ScratchDir dir;
  const std::string path = dir.Write("unit.cob", quorvel::test::SampleUnitCob());
  Window w;
  QVERIFY(w.Exposed());
  w.dialogs->ChooseToOpen(Q(path));
  QTest::keyClick(w.window.get(), Qt::Key_O, Qt::ControlModifier);
  QCOMPARE(w.Get("Label14")->text(), Q(path));
  w.dialogs->ChooseToSave(Q(dir.path() + "/unit.bos"));
  QTest::keyClick(w.window.get(), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(w.Status(), QStringLiteral("File saved"));
  QCOMPARE(quorvel::test::ReadFile(dir.path() + "/unit.bos"), CliOutput(path));
}

void WindowTest::saveProposesTheCobNameWithBos_data() {
  QTest::addColumn<QString>("cob");
  QTest::addColumn<QString>("proposed");
  QTest::newRow("lower case") << "/mods/tank.cob"
                              << "/mods/tank.bos";
  QTest::newRow("capitals, as on the game's disks") << "/mods/ARMTANK.COB"
                                                    << "/mods/ARMTANK.BOS";
  QTest::newRow("mixed case") << "/mods/Tank.Cob"
                              << "/mods/Tank.bos";
  QTest::newRow("dots in the name") << "/mods/tank.v2.cob"
                                    << "/mods/tank.v2.bos";
  QTest::newRow("another extension") << "/mods/tank.dat"
                                     << "/mods/tank.dat.bos";
}

void WindowTest::saveProposesTheCobNameWithBos() {
  QFETCH(QString, cob);
  QFETCH(QString, proposed);
  QCOMPARE(quorvel::ui::ProposedBosName(cob), proposed);

  // In the window: the file whose text is shown, none before the first.
  ScratchDir dir;
  const std::string path =
      dir.Write(QFile::encodeName(QFileInfo(cob).fileName()).toStdString(), quorvel::test::SampleUnitCob());
  Window w;
  w.Get<QPushButton>("BitBtn2")->click();
  w.Open(Q(path));
  w.Get<QPushButton>("BitBtn2")->click();
  QCOMPARE(w.dialogs->proposals, (QStringList{QString(), Q(dir.path()) + "/" + QFileInfo(proposed).fileName()}));
  // The open dialog starts in the folder of the file opened last.
  w.Get<QPushButton>("BitBtn1")->click();
  QCOMPARE(w.dialogs->openFolders, (QStringList{QString(), Q(dir.path())}));
}

// The structured text of a file, as the list shows it.
QStringList StructuredRows(const std::vector<uint8_t>& cob) {
  const quorvel::CobRead read = quorvel::CobFile::FromBytes(cob);
  if (!read.file) return {"refused"};
  return Latin1List(quorvel::decompiler::Decompile(*read.file).lines);
}

std::string StructuredBytes(const std::vector<uint8_t>& cob) {
  const quorvel::CobRead read = quorvel::CobFile::FromBytes(cob);
  return read.file ? quorvel::decompiler::StructuredFileBytes(quorvel::decompiler::Decompile(*read.file)) : "";
}

void WindowTest::structuredTextIsASwitchOffByDefault_data() {
  QTest::addColumn<std::vector<uint8_t>>("cob");
  QTest::addColumn<QString>("status");  // while the structured text is shown
  QTest::newRow("every script given back") << PiecesAndStaticsCob() << "STRUCTURED: 1 of 1 scripts round-trip";
  // Two values pushed before a command that takes one: no statement lays that out.
  QTest::newRow("a shape no statement gives")
      << quorvel::test::BuildCob(
             "script Create\n push_const 0\n RETURN\n"
             "script Restore\n push_const 0\n push_const 0\n SET_SIGNAL_MASK\n push_const 0\n RETURN\n")
      << "STRUCTURED: 1 of 2 scripts round-trip";
}

// Checked, the list shows the structured text, the status says how many of
// its scripts compile back to the file's code and "Save as .BOS" saves it; cleared, the translation and
// its status are back as they were.
void WindowTest::structuredTextIsASwitchOffByDefault() {
  QFETCH(std::vector<uint8_t>, cob);
  QFETCH(QString, status);
  ScratchDir dir;
  const std::string path = dir.Write("unit.cob", cob);
  Window w;
  auto* box = w.Get<QCheckBox>("StructuredText");
  QVERIFY(!box->isChecked());
  w.Open(Q(path));
  const QStringList translation = w.Rows();
  const QString verdict = w.Status();

  box->click();
  QVERIFY(box->isChecked());
  QCOMPARE(w.Rows(), StructuredRows(cob));
  QCOMPARE(w.Status(), status);
  const std::string bos = dir.path() + "/unit.bos";
  w.Save(Q(bos));
  QCOMPARE(w.Status(), QStringLiteral("File saved"));
  QCOMPARE(quorvel::test::ReadFile(bos), StructuredBytes(cob));

  box->click();
  QCOMPARE(w.Rows(), translation);
  QCOMPARE(w.Status(), verdict);
  w.Save(Q(bos));
  QCOMPARE(quorvel::test::ReadFile(bos), CliOutput(path));
}

// Files opened while the box is checked show their structured text; one
// that cannot be opened leaves the earlier text and status shown.
void WindowTest::structuredTextStaysShownThroughOpens() {
  ScratchDir dir;
  const std::vector<uint8_t> first = quorvel::test::SampleUnitCob(), second = PiecesAndStaticsCob();
  const QString a = Q(dir.Write("a.cob", first)), b = Q(dir.Write("b.cob", second));
  const QString empty = Q(dir.Write("empty.cob", std::vector<uint8_t>{}));
  Window w;
  w.Get<QCheckBox>("StructuredText")->click();
  QCOMPARE(w.Rows(), QStringList());
  w.Open(a);
  QCOMPARE(w.Rows(), StructuredRows(first));
  w.Open(b);
  QCOMPARE(w.Rows(), StructuredRows(second));
  const QString status = w.Status();
  w.Open(empty);
  QCOMPARE(w.dialogs->errors.size(), 1);
  QCOMPARE(w.Rows(), StructuredRows(second));
  QCOMPARE(w.Status(), status);
  // The translation of b, with its own status, is still there behind it.
  w.Get<QCheckBox>("StructuredText")->click();
  Session core;
  core.OpenPath(QFile::encodeName(b).toStdString());
  QCOMPARE(w.Rows(), Latin1List(core.Lines()));
  QCOMPARE(w.Status(), Latin1(core.recorder.status));
}

// Ctrl+F, then F3 and Shift+F3: the lines that hold the text, in any
// letter case, going round at the ends; a text held nowhere says so.
void WindowTest::findSelectsTheNextAndPreviousLine() {
  ScratchDir dir;
  const QString misplaced = Q(dir.Write("misplaced.cob", MisplacedStartCob()));
  Window w;
  QVERIFY(w.Exposed());
  w.Open(misplaced);
  const QStringList rows = w.Rows();
  QList<int> holding;
  for (int r = 0; r < rows.size(); ++r)
    if (rows[r].contains(QStringLiteral("()"))) holding << r;
  QVERIFY2(holding.size() == 2, qPrintable(rows.join(QLatin1Char('|'))));  // each script's head
  QVERIFY(!w.Get<QWidget>("FindRow")->isVisible());
  QTest::keyClick(w.window.get(), Qt::Key_F, Qt::ControlModifier);
  auto* edit = w.Get<QLineEdit>("FindText");
  QVERIFY(edit->isVisible());
  QVERIFY(edit->hasFocus());
  QTest::keyClicks(edit, QStringLiteral("()"));
  auto* list = w.Get<QListView>("unscript");
  // The list makes room for the row, which hides none of it.
  QVERIFY(!list->geometry().intersects(w.Get<QWidget>("FindRow")->geometry()));
  const auto currentRow = [list] { return list->currentIndex().row(); };
  QTest::keyClick(edit, Qt::Key_Return);
  QCOMPARE(currentRow(), holding[0]);
  QTest::keyClick(w.window.get(), Qt::Key_F3);
  QCOMPARE(currentRow(), holding[1]);
  QTest::keyClick(w.window.get(), Qt::Key_F3);
  QCOMPARE(currentRow(), holding[0]);  // round to the first
  QTest::keyClick(w.window.get(), Qt::Key_F3, Qt::ShiftModifier);
  QCOMPARE(currentRow(), holding[1]);  // and back round to the last
  w.Get<QPushButton>("FindPrevious")->click();
  QCOMPARE(currentRow(), holding[0]);
  QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
  QVERIFY(w.Get("FindNote")->text().isEmpty());
  edit->setText(QStringLiteral("kILLED"));  // letters in any case
  QTest::keyClick(w.window.get(), Qt::Key_F3);
  QCOMPARE(currentRow(), holding[1]);
  edit->setText(QStringLiteral("no such text"));
  w.Get<QPushButton>("FindNext")->click();
  QCOMPARE(currentRow(), holding[1]);
  QCOMPARE(w.Get("FindNote")->text(), QStringLiteral("not found"));
  // The structured text is searched while it is shown.
  w.Get<QCheckBox>("StructuredText")->setChecked(true);
  edit->setText(QStringLiteral("Killed"));
  QTest::keyClick(w.window.get(), Qt::Key_F3);
  QVERIFY(w.Rows().value(currentRow()).contains(QStringLiteral("Killed")));
  QTest::keyClick(edit, Qt::Key_Escape);
  QVERIFY(!w.Get<QWidget>("FindRow")->isVisible());
  QCOMPARE(list->geometry().bottom(), w.window->height() - 1 - 8);
}

// 800 by 500: the column left of the list moves up and the gauge shrinks,
// and every control shows whole, the longest status and the warning too.
void WindowTest::shortWindowShowsTheColumnWhole() {
  ScratchDir dir;
  const QString misplaced = Q(dir.Write("misplaced.cob", MisplacedStartCob()));
  Window w;
  w.window->showNormal();
  w.window->resize(800, 500);
  QVERIFY(w.Exposed());
  QCOMPARE(w.window->size(), QSize(800, 500));
  w.Open(misplaced);
  w.window->SetStatus(
      "STRUCTURED: 27 of 28 scripts round-trip in the rounding dialect; 37 words between scripts belong to no script");
  const QRect window(QPoint(0, 0), w.window->size());
  QList<QRect> placed;
  for (const char* name : {"BitBtn1", "Panel1", "BitBtn2", "StructuredText", "Label12", "Gauge1"}) {
    const QRect control = w.Get<QWidget>(name)->geometry();
    QVERIFY2(window.contains(control), name);
    for (const QRect& other : placed) QVERIFY2(!control.intersects(other), name);
    placed << control;
  }
  const QRect gauge = w.Get<QWidget>("Gauge1")->geometry();
  QVERIFY(gauge.width() < 153);
  QCOMPARE(gauge.width(), gauge.height());
  // The information panel's rows show whole inside it.
  auto* panel = w.Get<QWidget>("Panel1");
  for (const char* name : kInfoNames)
    QVERIFY2(QRect(QPoint(0, 0), panel->size()).contains(w.Get(name)->geometry()), name);
  // Full height again: the form's places.
  w.window->resize(1008, 705);
  QCOMPARE(w.Get<QWidget>("Panel1")->y(), 72);
  QCOMPARE(w.Get<QWidget>("Gauge1")->width(), 153);
}

// Beside the fixed warning: which script did not start where the tables
// say; gone with the next file, and back with the text it belongs to.
void WindowTest::warningSaysWhichScriptToLookAt() {
  ScratchDir dir;
  const QString misplaced = Q(dir.Write("misplaced.cob", MisplacedStartCob()));
  const QString sample = Q(dir.Write("sample.cob", quorvel::test::SampleUnitCob()));
  Window w;
  w.Open(misplaced);
  auto* cause = w.Get("WarningCause");
  QVERIFY(cause->isVisible());
  QCOMPARE(cause->text(), QStringLiteral("the tables start script 'Killed' at code word 5, which follows no RETURN; it "
                                         "was read from word 3"));
  QVERIFY(QRect(QPoint(0, 0), w.Get<QWidget>("Panel2")->size()).contains(cause->geometry()));
  for (const char* name : {"Label15", "Label17", "Label16"})
    QVERIFY2(!cause->geometry().intersects(w.Get(name)->geometry()), name);
  w.Open(Q(dir.path() + "/missing.cob"));  // names nothing: the text keeps its line
  QVERIFY(cause->isVisible());
  w.Open(sample);
  QVERIFY(!w.PanelShown());
  QVERIFY(cause->text().isEmpty());
}

QTEST_MAIN(WindowTest)
#include "window_test.moc"
