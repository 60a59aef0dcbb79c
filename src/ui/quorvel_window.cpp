#include "ui/quorvel_window.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <vector>

#include "decompiler/headers.h"
#include "decompiler/structured_open.h"
#include "open/open_command.h"
#include "ui/button_glyphs.h"
#include "ui/dialogs.h"
#include "ui/elided_label.h"
#include "ui/lines_view.h"
#include "ui/panel.h"
#include "ui/pie_gauge.h"

namespace quorvel::ui {

namespace {

const QColor kTeal(0, 128, 128);
const QColor kLime(0, 255, 0);
const QColor kWhite(255, 255, 255);
const QColor kLightYellow(255, 255, 128);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kBlue(0, 0, 255);

constexpr int kRowHeight = 13;

// The output list's place on the form; it keeps its top left corner and
// grows with the window, this far from its right and bottom edges.
constexpr QPoint kListCorner(296, 24);
constexpr int kEdgeMargin = 8;
// The status label's place; a long status wraps onto more lines, and the
// gauge below it moves down to make room.
constexpr QRect kStatusPlace(8, 408, 281, 16);
constexpr int kStatusLines = 4;
constexpr QPoint kGaugeCorner(72, 440);
constexpr int kGaugeSize = 153;
// In a short window the column left of the list moves up by as much as this
// (the room above the panel), and the gauge shrinks to what is left below
// the status, down to this size.
constexpr int kMostLift = 40;
constexpr int kButtonTop = 32, kInfoPanelTop = 72, kSaveTop = 344, kBoxTop = 376;
constexpr int kSmallestGauge = 48;
// The error panel's room around and between its rows of labels.
constexpr int kPanelPadding = 10;
constexpr int kPanelRowGap = 4;
// Small enough for any screen, large enough that the controls left of the
// list show whole, the longest status included, and the list keeps a width
// in which each of the warning's labels fits.
constexpr int kMinimumWidth = kListCorner.x() + 345 + 3 * kEdgeMargin;

QString Latin1(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The form's font, "MS Sans Serif", or the system's sans-serif where it is
// missing, at a height in pixels.
QFont FormFont(int pixels, bool bold = false, bool underline = false) {
  QFont font;
  if (QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif"))) {
    font.setFamily(QStringLiteral("MS Sans Serif"));
  } else {
    font.setFamily(QStringLiteral("sans-serif"));
    font.setStyleHint(QFont::SansSerif);
  }
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setUnderline(underline);
  return font;
}

// The font of the information panel's labels. The panel was laid out for a
// narrow font; where the fallback is wider, it is condensed just enough that
// the widest caption and an eight-digit offset fit side by side.
QFont InfoPanelFont(int panelWidth) {
  QFont font = FormFont(11, true);
  const QFontMetrics metrics(font);
  int widest = 0;
  for (const char* caption : kInfoCaptions)
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromLatin1(caption)));
  const int needed = 16 + widest + metrics.horizontalAdvance(QStringLiteral("0x00000000"));
  const int room = panelWidth - 4;  // inside the bevel, with a margin
  if (needed > room) font.setStretch(std::max(50, 100 * room / needed));
  return font;
}

void SetTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  widget->setPalette(palette);
}

// A label that sizes itself to its text, as the form's labels do.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, const QFont& font,
                  const QColor* color = nullptr) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(font);
  if (color != nullptr) SetTextColor(label, *color);
  label->move(x, y);
  label->adjustSize();
  return label;
}

QListWidget* MakeHiddenList(QWidget* parent, const char* name, int x, int y) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setGeometry(x, y, 161, 249);
  list->setUniformItemSizes(true);
  list->hide();
  return list;
}

bool EndsWithCob(const QString& name) { return name.endsWith(QStringLiteral(".cob"), Qt::CaseInsensitive); }

}  // namespace

QString ProposedBosName(const QString& cobFile) {
  const QFileInfo cob(cobFile);
  QString name = cob.fileName();
  const bool capitals = name.endsWith(QStringLiteral(".COB"));
  if (EndsWithCob(name)) name.chop(4);
  name += capitals ? QStringLiteral(".BOS") : QStringLiteral(".bos");
  return QDir(cob.absolutePath()).filePath(name);
}

QString DroppedCobFile(const QMimeData* data) {
  if (data == nullptr) return {};
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && EndsWithCob(url.toLocalFile())) return url.toLocalFile();
  return {};
}

TQuorvel::TQuorvel(std::unique_ptr<Dialogs> dialogs, QWidget* parent) : QWidget(parent), dialogs_(std::move(dialogs)) {
  setObjectName(QStringLiteral("Quorvel"));
  setWindowTitle(Latin1(kProductTitle) + QStringLiteral("   ") + Latin1(kAuthorCredit));
  setFont(FormFont(11));
  setGeometry(371, 18, 1008, 705);
  setWindowState(Qt::WindowMaximized);
  setWindowIcon(QuorvelIcon());
  setAcceptDrops(true);
  CreateControls();
  setMinimumSize(kMinimumWidth, kStatusPlace.top() - kMostLift + kStatusLines * Label12->fontMetrics().height() +
                                    kPanelRowGap + kSmallestGauge + kEdgeMargin);
  CreateActions();
  ConnectSignals();
  PlaceControls();
  FormCreate();
}

TQuorvel::~TQuorvel() = default;

void TQuorvel::CreateControls() {
  // In the order of the form's resource, which is also the stacking order.
  // The status label wraps a long status (the structured text's, a refusal
  // that names the whole path) onto a few lines, and elides in the middle
  // only what is left beyond them; the whole text is its tooltip.
  Label12 = new ElidedLabel(Qt::ElideMiddle, this);
  Label12->setText(QStringLiteral("???"));
  Label12->setObjectName(QStringLiteral("Label12"));
  Label12->setGeometry(kStatusPlace);
  Label12->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label12->setFont(FormFont(13, true));
  Label12->setMaximumLines(kStatusLines);

  Gauge1 = new PieGauge(this);
  Gauge1->setObjectName(QStringLiteral("Gauge1"));
  Gauge1->setGeometry(QRect(kGaugeCorner, QSize(kGaugeSize, kGaugeSize)));
  Gauge1->setForeColor(kRed);
  Gauge1->setBackColor(kYellow);
  Gauge1->setFont(FormFont(16, true));
  Gauge1->setMinimum(-100);
  Gauge1->setMaximum(0);
  Gauge1->setProgress(-100);

  BitBtn1 = new QPushButton(OpenCobGlyphs(), QStringLiteral("Open .COB"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setGeometry(96, kButtonTop, 97, 25);
  BitBtn1->setFont(FormFont(11, true));

  Panel1 = new Panel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(8, kInfoPanelTop, 273, 265);
  Panel1->setColor(kTeal);
  Panel1->setBevels(Panel::Bevel::Raised, Panel::Bevel::None, 1, 0, false);

  const QFont info = InfoPanelFont(Panel1->width());
  MakeLabel(Panel1, "Label1", QStringLiteral("COB INFORMATIONS"), 72, 16, FormFont(11, true, true));
  QLabel* fileCaption = MakeLabel(Panel1, "Label13", Latin1(kInfoCaptions[0]), 16, 48, info, &kLightYellow);
  struct Row {
    const char* caption;
    const char* value;
    int captionY, valueX;
  };
  // Label14 first, then the header values in word order (see InfoLabel).
  const Row rows[kInfoLabelCount] = {
      {nullptr, "Label14", 48, 48},   {"Label2", "INF01", 88, 104},  {"Label3", "inf02", 104, 104},
      {"Label10", "inf03", 120, 104}, {"Label4", "inf04", 136, 136}, {"Label5", "inf05", 152, 120},
      {"Label6", "inf06", 168, 184},  {"Label7", "inf07", 184, 184}, {"Label11", "inf08", 200, 184},
      {"Label8", "inf09", 216, 136},  {"Label9", "inf10", 232, 136},
  };
  for (int i = 0; i < kInfoLabelCount; ++i) {
    const Row& row = rows[i];
    QLabel* caption = row.caption != nullptr
                          ? MakeLabel(Panel1, row.caption, Latin1(kInfoCaptions[i]), 16, row.captionY, info, &kWhite)
                          : fileCaption;
    // The places suit the narrow original font; with a wider one the value
    // moves right of its caption instead of running over it.
    const int x = std::max(row.valueX, caption->x() + caption->width());
    if (row.caption == nullptr) {
      // The file label: the whole path, elided in the middle to the
      // panel's width, with the whole path as its tooltip.
      auto* label = new ElidedLabel(Qt::ElideMiddle, Panel1);
      label->setObjectName(QString::fromLatin1(row.value));
      label->setFont(info);
      SetTextColor(label, kLime);
      label->setText(QStringLiteral("????????"));
      label->setGeometry(x, row.captionY, Panel1->width() - x - 6, QFontMetrics(info).height());
      infoLabels_[static_cast<size_t>(i)] = label;
      continue;
    }
    infoLabels_[static_cast<size_t>(i)] =
        MakeLabel(Panel1, row.value, QStringLiteral("????????"), x, row.captionY, info, &kLime);
    infoLabels_[static_cast<size_t>(i)]->setTextFormat(Qt::PlainText);
  }

  Lscript = MakeHiddenList(this, "Lscript", 496, 16);
  Lpieces = MakeHiddenList(this, "Lpieces", 328, 16);
  Pscript = MakeHiddenList(this, "Pscript", 664, 16);

  outputModel_ = new LinesModel(lines_, this);
  unscript = new QListView(this);
  unscript->setObjectName(QStringLiteral("unscript"));
  unscript->setGeometry(296, 24, 697, 617);
  unscript->setFont(FormFont(11, true));
  unscript->setModel(outputModel_);
  outputModel_->SetFont(unscript->font());
  unscript->setItemDelegate(new TabStopDelegate(kRowHeight, unscript));
  unscript->setUniformItemSizes(true);
  unscript->setEditTriggers(QAbstractItemView::NoEditTriggers);
  unscript->setSelectionMode(QAbstractItemView::ExtendedSelection);
  unscript->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  unscript->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  unscript->setFocusPolicy(Qt::ClickFocus);  // not a tab stop

  BitBtn2 = new QPushButton(SaveBosGlyphs(), QStringLiteral("Save as .BOS"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn2->setGeometry(72, kSaveTop, 153, 25);
  BitBtn2->setFont(FormFont(11, true));

  structuredBox_ = new QCheckBox(QStringLiteral("Structured text"), this);
  structuredBox_->setObjectName(QStringLiteral("StructuredText"));
  structuredBox_->setGeometry(72, kBoxTop, 153, 20);
  structuredBox_->setFont(FormFont(11, true));
  structuredBox_->setToolTip(QStringLiteral("Show the structured text, which compiles back to the file's code"));

  Panel2 = new Panel(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setColor(kRed);
  Panel2->setBevels(Panel::Bevel::None, Panel::Bevel::Raised, 3, 3, true);
  // Read in this order as one warning; PlaceControls lays them out.
  const QFont warning = FormFont(13, true);
  warningLabels_ = {MakeLabel(Panel2, "Label15", Latin1(kErrorPanelTexts[0]), 0, 0, warning, &kBlue),
                    MakeLabel(Panel2, "Label17", Latin1(kErrorPanelTexts[1]), 0, 0, warning, &kBlue),
                    MakeLabel(Panel2, "Label16", Latin1(kErrorPanelTexts[2]), 0, 0, warning, &kBlue)};
  // Not one of the warning's texts: what to look at, set once the
  // translation is done.
  warningCause_ = new QLabel(Panel2);
  warningCause_->setObjectName(QStringLiteral("WarningCause"));
  warningCause_->setFont(FormFont(11, true));
  warningCause_->setTextFormat(Qt::PlainText);
  warningCause_->setWordWrap(true);
  warningCause_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  SetTextColor(warningCause_, kWhite);
  warningCause_->hide();
  Panel2->hide();

  // The find row, shown by Ctrl+F under the list.
  findRow_ = new QWidget(this);
  findRow_->setObjectName(QStringLiteral("FindRow"));
  auto* findLayout = new QHBoxLayout(findRow_);
  findLayout->setContentsMargins(0, 0, 0, 0);
  findEdit_ = new QLineEdit(findRow_);
  findEdit_->setObjectName(QStringLiteral("FindText"));
  findEdit_->setPlaceholderText(QStringLiteral("Find in the text"));
  findEdit_->setClearButtonEnabled(true);
  auto* previous = new QPushButton(QStringLiteral("Previous"), findRow_);
  previous->setObjectName(QStringLiteral("FindPrevious"));
  previous->setToolTip(QStringLiteral("The line before that holds the text (Shift+F3)"));
  auto* next = new QPushButton(QStringLiteral("Next"), findRow_);
  next->setObjectName(QStringLiteral("FindNext"));
  next->setToolTip(QStringLiteral("The next line that holds the text (F3)"));
  auto* close = new QPushButton(QStringLiteral("Close"), findRow_);
  close->setObjectName(QStringLiteral("FindClose"));
  findNote_ = new QLabel(findRow_);
  findNote_->setObjectName(QStringLiteral("FindNote"));
  findLayout->addWidget(findEdit_, 1);
  findLayout->addWidget(previous);
  findLayout->addWidget(next);
  findLayout->addWidget(findNote_);
  findLayout->addWidget(close);
  connect(previous, &QPushButton::clicked, this, &TQuorvel::FindPrevious);
  connect(next, &QPushButton::clicked, this, &TQuorvel::FindNext);
  connect(close, &QPushButton::clicked, this, [this] {
    findRow_->hide();
    PlaceControls();
  });
  connect(findEdit_, &QLineEdit::returnPressed, this,
          [this] { Find(!(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)); });
  connect(findEdit_, &QLineEdit::textChanged, this, [this] { findNote_->clear(); });
  findRow_->hide();

  setTabOrder(BitBtn1, BitBtn2);
  setTabOrder(BitBtn2, structuredBox_);
}

void TQuorvel::CreateActions() {
  auto action = [this](const QString& text, QKeySequence::StandardKey key, void (TQuorvel::*slot)()) {
    auto* a = new QAction(text, this);
    a->setShortcut(key);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  addAction(action(QStringLiteral("Open .COB"), QKeySequence::Open, &TQuorvel::BitBtn1Click));
  addAction(action(QStringLiteral("Save as .BOS"), QKeySequence::Save, &TQuorvel::BitBtn2Click));
  addAction(action(QStringLiteral("Find"), QKeySequence::Find, &TQuorvel::ShowFind));
  addAction(action(QStringLiteral("Find Next"), QKeySequence::FindNext, &TQuorvel::FindNext));
  addAction(action(QStringLiteral("Find Previous"), QKeySequence::FindPrevious, &TQuorvel::FindPrevious));
  auto* closeFind = new QAction(QStringLiteral("Close Find"), findRow_);
  closeFind->setShortcut(Qt::Key_Escape);
  closeFind->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(closeFind, &QAction::triggered, this, [this] {
    findRow_->hide();
    PlaceControls();
  });
  findRow_->addAction(closeFind);
  BitBtn1->setToolTip(QStringLiteral("Open a COB file and translate it (Ctrl+O)"));
  BitBtn2->setToolTip(QStringLiteral("Save the text as a BOS file (Ctrl+S)"));

  // Window-wide, since the list is no tab stop; also its context menu.
  QAction* selectAll = action(QStringLiteral("Select All"), QKeySequence::SelectAll, &TQuorvel::SelectAllLines);
  copyAction_ = action(QStringLiteral("Copy"), QKeySequence::Copy, &TQuorvel::CopyLines);
  copyAction_->setEnabled(false);
  unscript->addAction(copyAction_);
  unscript->addAction(selectAll);
  unscript->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TQuorvel::ConnectSignals() {
  connect(BitBtn1, &QPushButton::clicked, this, &TQuorvel::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TQuorvel::BitBtn2Click);
  connect(structuredBox_, &QCheckBox::toggled, this, &TQuorvel::ShowStructured);
  connect(unscript->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { copyAction_->setEnabled(unscript->selectionModel()->hasSelection()); });
}

void TQuorvel::PlaceControls() {
  QRect list(kListCorner, QPoint(width() - 1 - kEdgeMargin, height() - 1 - kEdgeMargin));
  const int panelHeight = LayOutWarning(list.width());
  Panel2->setGeometry(list.left(), list.top(), list.width(), panelHeight);
  if (Panel2->isVisibleTo(this)) list.setTop(list.top() + panelHeight + kEdgeMargin);
  if (findRow_->isVisibleTo(this)) {
    const int rowHeight = findRow_->sizeHint().height();
    findRow_->setGeometry(list.left(), list.bottom() - rowHeight + 1, list.width(), rowHeight);
    list.setBottom(list.bottom() - rowHeight - kEdgeMargin / 2);
  }
  unscript->setGeometry(list);
  PlaceStatus();
}

int TQuorvel::LayOutWarning(int width) {
  // Rows of the labels that fit side by side, each row centred.
  std::vector<std::vector<QLabel*>> rows(1);
  int rowWidth = 0;
  for (QLabel* label : warningLabels_) {
    if (!rows.back().empty() && rowWidth + label->width() > width - 2 * kPanelPadding) {
      rows.emplace_back();
      rowWidth = 0;
    }
    rows.back().push_back(label);
    rowWidth += label->width();
  }
  int y = kPanelPadding;
  for (const std::vector<QLabel*>& row : rows) {
    int rowTotal = 0, rowHeight = 0;
    for (const QLabel* label : row) {
      rowTotal += label->width();
      rowHeight = std::max(rowHeight, label->height());
    }
    int x = std::max(kPanelPadding, (width - rowTotal) / 2);
    for (QLabel* label : row) {
      label->move(x, y);
      x += label->width();
    }
    y += rowHeight + kPanelRowGap;
  }
  if (!warningCause_->text().isEmpty()) {
    const int causeWidth = std::max(1, width - 2 * kPanelPadding);
    const int causeHeight = warningCause_->heightForWidth(causeWidth);
    warningCause_->setGeometry(kPanelPadding, y, causeWidth, causeHeight);
    y += causeHeight + kPanelRowGap;
  }
  return y - kPanelRowGap + kPanelPadding;
}

void TQuorvel::PlaceStatus() {
  const int status = std::max(kStatusPlace.height(), Label12->heightAt(kStatusPlace.width()));
  // The column as the form has it when the gauge fits whole below the
  // status; otherwise up by what is missing, at most kMostLift.
  const int room = height() - kEdgeMargin - (kStatusPlace.top() + status + kPanelRowGap);
  const int lift = std::clamp(kGaugeSize - room, 0, kMostLift);
  BitBtn1->move(BitBtn1->x(), std::max(kEdgeMargin / 2, kButtonTop - lift));
  Panel1->move(Panel1->x(), kInfoPanelTop - lift);
  BitBtn2->move(BitBtn2->x(), kSaveTop - lift);
  structuredBox_->move(structuredBox_->x(), kBoxTop - lift);
  const int top = kStatusPlace.top() - lift;
  Label12->setGeometry(kStatusPlace.left(), top, kStatusPlace.width(), status);
  const int gaugeTop = std::max(kGaugeCorner.y() - lift, top + status + kPanelRowGap);
  const int size = std::clamp(height() - kEdgeMargin - gaugeTop, kSmallestGauge, kGaugeSize);
  Gauge1->setGeometry(kGaugeCorner.x() + (kGaugeSize - size) / 2, gaugeTop, size, size);
}

void TQuorvel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceControls();
}

void TQuorvel::FormCreate() { SetStatus(""); }

void TQuorvel::BitBtn1Click() {
  // The dialog starts in the folder of the file opened last.
  const FileChoice choice =
      dialogs_->OpenCob(this, lastOpened_.isEmpty() ? QString() : QFileInfo(lastOpened_).absolutePath());
  if (choice.confirmed) OpenFile(choice.fileName);
}

void TQuorvel::OpenFile(const QString& fileName) {
  // A name typed in the dialog may name nothing; that ends the command
  // without a word. A folder is not a file to open either.
  const QFileInfo file(fileName);
  if (fileName.isEmpty() || !file.exists() || file.isDir()) return;
  lastOpened_ = file.absoluteFilePath();
  Translate(QFile::encodeName(fileName).toStdString());
}

void TQuorvel::OpenAtStart(const QString& argument) {
  // As the open dialog gives names: absolute and clean.
  lastOpened_ = QDir::cleanPath(QFileInfo(argument).absoluteFilePath());
  Translate(QFile::encodeName(QDir::cleanPath(QFileInfo(argument).absoluteFilePath())).toStdString());
}

void TQuorvel::Translate(const std::string& path) {
  // The panel and the status stay as they are until a file is there to
  // open, so that a cancelled dialog leaves the text with its verdict.
  Shown before = Current();
  SetErrorPanelVisible(false);
  SetWarningCause(QString());
  SetStatus("");
  outputModel_->SetFileName(path);
  // The translation shows as it is made, whichever text is shown after.
  if (&outputModel_->Lines() != &lines_) outputModel_->SetLines(lines_);
  const OpenResult result = OpenCobFile(*this, lines_, path);
  // The banner goes in after the core's last repaint.
  SyncOutputList();
  if (result.outcome == OpenOutcome::Translated && result.file) {
    SetWarningCause(Latin1(MisplacedStartLine(*result.file, result.translation)));
    LineList().swap(structuredLines_);
    structuredStatus_.clear();
    structuredSource_ = std::make_shared<const CobFile>(*result.file);
    if (structuredBox_->isChecked()) ShowStructured(true);
    return;
  }

  // A file that cannot be read or is refused changes nothing: the panel
  // would otherwise show its name beside the header of the file before,
  // or that file's text without its verdict. The reason, whole and with
  // the path, goes in a box.
  Restore(std::move(before));
  const QString name = QFile::decodeName(QByteArray::fromStdString(path));
  QString reason = result.outcome == OpenOutcome::IoError
                       ? QString::fromLocal8Bit(QByteArray::fromStdString(result.message))
                       : ShowText(result.message, path);
  if (!reason.contains(name)) reason = name + QStringLiteral(": ") + reason;
  dialogs_->ShowError(this, reason);
}

TQuorvel::Shown TQuorvel::Current() const {
  Shown shown;
  shown.lines = lines_;
  shown.file = outputModel_->FileName();
  for (size_t i = 0; i < infoLabels_.size(); ++i) shown.infos[i] = infoLabels_[i]->text();
  shown.status = structuredBox_->isChecked() ? translationStatus_ : Label12->text();
  shown.warning = Panel2->isVisibleTo(this);
  shown.warningCause = warningCause_->text();
  shown.structuredLines = structuredLines_;
  shown.structuredStatus = structuredStatus_;
  shown.structuredSource = structuredSource_;
  return shown;
}

void TQuorvel::Restore(Shown shown) {
  lines_ = std::move(shown.lines);
  outputModel_->SetFileName(shown.file);
  SyncOutputList();
  for (size_t i = 0; i < infoLabels_.size(); ++i) {
    infoLabels_[i]->setText(shown.infos[i]);
    if (i == static_cast<size_t>(InfoLabel::Label14))
      infoLabels_[i]->setToolTip(shown.file.empty() ? QString() : shown.infos[i]);
    else
      infoLabels_[i]->adjustSize();
  }
  ShowStatusText(shown.status);
  SetWarningCause(shown.warningCause);
  SetErrorPanelVisible(shown.warning);
  structuredLines_ = std::move(shown.structuredLines);
  structuredStatus_ = std::move(shown.structuredStatus);
  structuredSource_ = std::move(shown.structuredSource);
  if (structuredBox_->isChecked()) ShowStructured(true);
}

void TQuorvel::MakeStructuredText() {
  // The mod's headers beside the file give their names.
  decompiler::StructuredOptions options;
  options.headers = decompiler::HeadersBeside(outputModel_->FileName(), {});
  const decompiler::StructuredResult result = decompiler::OpenStructured(*structuredSource_, options);
  structuredSource_.reset();
  structuredLines_.assign(result.text.lines.begin(), result.text.lines.end());
  // The words of the scripts that do not come back are in the text's comments.
  structuredStatus_ = ShowText(result.StatusLine(), "");
}

void TQuorvel::ShowStructured(bool shown) {
  if (structuredBox_->isChecked() != shown) {
    structuredBox_->setChecked(shown);  // toggles back into this slot
    return;
  }
  if (shown && structuredSource_) MakeStructuredText();
  const bool wasShown = &outputModel_->Lines() == &structuredLines_;
  if (shown && !wasShown) {
    translationStatus_ = Label12->text();
    ShowStatusText(structuredStatus_);
  } else if (!shown && wasShown) {
    ShowStatusText(translationStatus_);
  }
  outputModel_->SetLines(ShownLines());
  unscript->doItemsLayout();
}

const LineList& TQuorvel::ShownLines() const { return structuredBox_->isChecked() ? structuredLines_ : lines_; }

void TQuorvel::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedCobFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TQuorvel::dropEvent(QDropEvent* event) {
  const QString file = DroppedCobFile(event->mimeData());
  if (file.isEmpty()) return;
  event->acceptProposedAction();
  // Opened once the drop is done, so that the program the file came from
  // does not wait for the translation.
  QMetaObject::invokeMethod(
      this, [this, file] { OpenFile(file); }, Qt::QueuedConnection);
}

void TQuorvel::SelectAllLines() { unscript->selectAll(); }

void TQuorvel::CopyLines() {
  QList<int> rows;
  for (const QModelIndex& index : unscript->selectionModel()->selectedIndexes()) rows << index.row();
  if (rows.isEmpty()) return;
  QGuiApplication::clipboard()->setText(outputModel_->RowsText(rows));
}

void TQuorvel::BitBtn2Click() {
  const QString proposed =
      outputModel_->FileName().empty()
          ? QString()
          : ProposedBosName(QFile::decodeName(QByteArray::fromStdString(outputModel_->FileName())));
  const FileChoice choice = dialogs_->SaveBos(this, proposed);
  // "*.bos" left in the name field is the filter, not a name; the dialog
  // gives it with its folder.
  if (!choice.confirmed || choice.fileName.isEmpty() ||
      QFileInfo(choice.fileName).fileName() == QStringLiteral("*.bos"))
    return;

  // Written beside the target and renamed over it only when complete, so a
  // failed save leaves an earlier file as it was.
  const std::string bytes = BosFileBytes(ShownLines());
  const auto size = static_cast<qint64>(bytes.size());
  QSaveFile file(choice.fileName);
  // Unbuffered, so that a short write (a full disk) shows here: the buffered
  // QSaveFile of Qt 6.4 lets commit() succeed after a failed final flush.
  qint64 written = 0;
  if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    while (written < size) {
      const qint64 n = file.write(bytes.data() + written, size - written);
      if (n <= 0) break;
      written += n;
    }
  }
  const bool saved = file.isOpen() && written == size && file.commit();
  if (!saved) {
    const QString reason = file.errorString();
    file.cancelWriting();
    dialogs_->ShowError(this,
                        QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(choice.fileName), reason));
    return;
  }
  SetStatus("File saved");
}

void TQuorvel::SyncOutputList() {
  outputModel_->Sync();
  unscript->doItemsLayout();
}

QListWidget* TQuorvel::List(HiddenList list) const {
  switch (list) {
    case HiddenList::Lscript: return Lscript;
    case HiddenList::Lpieces: return Lpieces;
    case HiddenList::Pscript: return Pscript;
  }
  return Lscript;
}

void TQuorvel::SetStatus(const std::string& text) { ShowStatusText(ShowText(text, outputModel_->FileName())); }

void TQuorvel::ShowStatusText(const QString& text) {
  Label12->setText(text);
  Label12->setToolTip(text);
  PlaceStatus();
}

void TQuorvel::RepaintNow() {
  SyncOutputList();
  repaint();
}

void TQuorvel::SetGaugeMinimum(int32_t value) { Gauge1->setMinimum(value); }
void TQuorvel::SetGaugeMaximum(int32_t value) { Gauge1->setMaximum(value); }
void TQuorvel::SetGaugeProgress(int32_t value) { Gauge1->setProgress(value); }

void TQuorvel::SetErrorPanelVisible(bool visible) {
  if (Panel2->isVisibleTo(this) == visible) return;
  Panel2->setVisible(visible);
  PlaceControls();  // the list makes room for it, or takes the room back
}

void TQuorvel::ShowFind() {
  if (!findRow_->isVisibleTo(this)) {
    findRow_->show();
    PlaceControls();
  }
  findEdit_->setFocus();
  findEdit_->selectAll();
}

void TQuorvel::FindNext() { Find(true); }
void TQuorvel::FindPrevious() { Find(false); }

void TQuorvel::Find(bool forward) {
  if (!findRow_->isVisibleTo(this) || findEdit_->text().isEmpty()) {
    ShowFind();
    return;
  }
  // The lines are Latin-1 bytes: the text is sought as those bytes, its
  // letters a-z folded as everywhere else.
  auto fold = [](std::string text) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return text;
  };
  const std::string wanted = fold(findEdit_->text().toLatin1().toStdString());
  const LineList& lines = ShownLines();
  const auto count = static_cast<int64_t>(lines.size());
  if (count == 0) return;
  const QModelIndex current = unscript->currentIndex();
  const int64_t from = current.isValid() ? current.row() : (forward ? -1 : count);
  for (int64_t step = 1; step <= count; ++step) {
    const int64_t row = ((from + (forward ? step : -step)) % count + count) % count;
    if (fold(lines[static_cast<size_t>(row)]).find(wanted) == std::string::npos) continue;
    const QModelIndex index = outputModel_->index(static_cast<int>(row));
    unscript->setCurrentIndex(index);
    unscript->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    unscript->scrollTo(index, QAbstractItemView::PositionAtCenter);
    findNote_->clear();
    return;
  }
  findNote_->setText(QStringLiteral("not found"));
}

void TQuorvel::SetWarningCause(const QString& text) {
  warningCause_->setText(text);
  warningCause_->setVisible(!text.isEmpty());
  PlaceControls();
}

void TQuorvel::SetInfoLabel(InfoLabel label, const std::string& text) {
  QLabel* target = infoLabels_[static_cast<size_t>(label)];
  if (label == InfoLabel::Label14) {
    // A file name, as the file system encodes it; its width is the panel's.
    const QString name = QFile::decodeName(QByteArray::fromStdString(text));
    target->setText(name);
    target->setToolTip(name);
    return;
  }
  target->setText(Latin1(text));
  target->adjustSize();
}

void TQuorvel::ClearList(HiddenList list) { List(list)->clear(); }

void TQuorvel::AppendToList(HiddenList list, const std::string& item) { List(list)->addItem(Latin1(item)); }

}  // namespace quorvel::ui
