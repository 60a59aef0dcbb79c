#include "ui/quorvel_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <algorithm>

#include "ui/button_glyphs.h"
#include "ui/dialogs.h"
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

}  // namespace

TQuorvel::TQuorvel(std::unique_ptr<Dialogs> dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(std::move(dialogs)), translator_(*this) {
  setObjectName(QStringLiteral("Quorvel"));
  setWindowTitle(Latin1(kProductTitle) + QStringLiteral("   ") + Latin1(kAuthorCredit));
  setFont(FormFont(11));
  setGeometry(371, 18, 1008, 705);
  setWindowState(Qt::WindowMaximized);
  CreateControls();
  ConnectSignals();
  FormCreate();
}

TQuorvel::~TQuorvel() = default;

void TQuorvel::CreateControls() {
  // In the order of the form's resource, which is also the stacking order.
  Label12 = new QLabel(QStringLiteral("???"), this);
  Label12->setObjectName(QStringLiteral("Label12"));
  Label12->setGeometry(8, 408, 281, 16);
  Label12->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label12->setFont(FormFont(13, true));

  Gauge1 = new PieGauge(this);
  Gauge1->setObjectName(QStringLiteral("Gauge1"));
  Gauge1->setGeometry(72, 440, 153, 153);
  Gauge1->setForeColor(kRed);
  Gauge1->setBackColor(kYellow);
  Gauge1->setFont(FormFont(16, true));
  Gauge1->setMinimum(-100);
  Gauge1->setMaximum(0);
  Gauge1->setProgress(-100);

  BitBtn1 = new QPushButton(OpenCobGlyphs(), QStringLiteral("Open .COB"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setGeometry(96, 32, 97, 25);
  BitBtn1->setFont(FormFont(11, true));

  Panel1 = new Panel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(8, 72, 273, 265);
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
      {nullptr, "Label14", 48, 48},    {"Label2", "INF01", 88, 104},   {"Label3", "inf02", 104, 104},
      {"Label10", "inf03", 120, 104},  {"Label4", "inf04", 136, 136},  {"Label5", "inf05", 152, 120},
      {"Label6", "inf06", 168, 184},   {"Label7", "inf07", 184, 184},  {"Label11", "inf08", 200, 184},
      {"Label8", "inf09", 216, 136},   {"Label9", "inf10", 232, 136},
  };
  for (int i = 0; i < kInfoLabelCount; ++i) {
    const Row& row = rows[i];
    QLabel* caption = row.caption != nullptr
                          ? MakeLabel(Panel1, row.caption, Latin1(kInfoCaptions[i]), 16, row.captionY, info, &kWhite)
                          : fileCaption;
    // The places suit the narrow original font; with a wider one the value
    // moves right of its caption instead of running over it.
    const int x = std::max(row.valueX, caption->x() + caption->width());
    infoLabels_[static_cast<size_t>(i)] =
        MakeLabel(Panel1, row.value, QStringLiteral("????????"), x, row.captionY, info, &kLime);
  }

  Lscript = MakeHiddenList(this, "Lscript", 496, 16);
  Lpieces = MakeHiddenList(this, "Lpieces", 328, 16);
  Pscript = MakeHiddenList(this, "Pscript", 664, 16);

  outputModel_ = new LinesModel(translator_.OutputLines(), this);
  unscript = new QListView(this);
  unscript->setObjectName(QStringLiteral("unscript"));
  unscript->setGeometry(296, 24, 697, 617);
  unscript->setFont(FormFont(11, true));
  unscript->setModel(outputModel_);
  unscript->setItemDelegate(new TabStopDelegate(kRowHeight, unscript));
  unscript->setUniformItemSizes(true);
  unscript->setEditTriggers(QAbstractItemView::NoEditTriggers);
  unscript->setSelectionMode(QAbstractItemView::SingleSelection);
  unscript->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  unscript->setFocusPolicy(Qt::ClickFocus);  // not a tab stop

  BitBtn2 = new QPushButton(SaveBosGlyphs(), QStringLiteral("Save as .BOS"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn2->setGeometry(72, 344, 153, 25);
  BitBtn2->setFont(FormFont(11, true));

  Panel2 = new Panel(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setGeometry(608, 224, 345, 193);
  Panel2->setColor(kRed);
  Panel2->setBevels(Panel::Bevel::None, Panel::Bevel::Raised, 3, 3, true);
  const QFont warning = FormFont(13, true);
  MakeLabel(Panel2, "Label15", Latin1(kErrorPanelTexts[0]), 104, 24, warning, &kBlue);
  MakeLabel(Panel2, "Label17", Latin1(kErrorPanelTexts[1]), 88, 80, warning, &kBlue);
  MakeLabel(Panel2, "Label16", Latin1(kErrorPanelTexts[2]), 72, 112, warning, &kBlue);
  Panel2->hide();

  setTabOrder(BitBtn1, BitBtn2);
}

void TQuorvel::ConnectSignals() {
  connect(BitBtn1, &QPushButton::clicked, this, &TQuorvel::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TQuorvel::BitBtn2Click);
}

void TQuorvel::FormCreate() { translator_.FillFixedTables(); }

void TQuorvel::BitBtn1Click() {
  SetErrorPanelVisible(false);
  SetStatus("");

  const FileChoice choice = dialogs_->OpenCob(this);
  if (!choice.confirmed) return;
  // A name typed in the dialog may name nothing; that ends the command
  // without a word. A folder is not a file to open either.
  const QFileInfo file(choice.fileName);
  if (choice.fileName.isEmpty() || !file.exists() || file.isDir()) return;

  const OpenResult result = translator_.OpenCobFile(QFile::encodeName(choice.fileName).toStdString());
  // The banner goes in after the core's last repaint.
  SyncOutputList();
  if (result.outcome == OpenOutcome::IoError) dialogs_->ShowIoError(this, QFile::decodeName(result.message.c_str()));
  // A refusal is already in the status label.
}

void TQuorvel::BitBtn2Click() {
  const FileChoice choice = dialogs_->SaveBos(this);
  if (!choice.confirmed || choice.fileName.isEmpty() || choice.fileName == QStringLiteral("*.bos")) return;

  // Written beside the target and renamed over it only when complete, so a
  // failed save leaves an earlier file as it was.
  const std::string bytes = BosFileBytes(translator_.OutputLines());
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
    dialogs_->ShowIoError(this,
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

void TQuorvel::SetStatus(const std::string& text) { Label12->setText(Latin1(text)); }

void TQuorvel::RepaintNow() {
  SyncOutputList();
  repaint();
}

void TQuorvel::SetGaugeMinimum(int32_t value) { Gauge1->setMinimum(value); }
void TQuorvel::SetGaugeMaximum(int32_t value) { Gauge1->setMaximum(value); }
void TQuorvel::SetGaugeProgress(int32_t value) { Gauge1->setProgress(value); }

void TQuorvel::SetErrorPanelVisible(bool visible) { Panel2->setVisible(visible); }

void TQuorvel::SetInfoLabel(InfoLabel label, const std::string& text) {
  QLabel* target = infoLabels_[static_cast<size_t>(label)];
  target->setText(Latin1(text));
  target->adjustSize();
}

void TQuorvel::ClearList(HiddenList list) { List(list)->clear(); }

void TQuorvel::AppendToList(HiddenList list, const std::string& item) { List(list)->addItem(Latin1(item)); }

}  // namespace quorvel::ui
