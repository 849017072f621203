#include "MError.h"

#include "app/Edition.h"
#include "window/CentredBox.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The platform number of this build, also the service address's "p".
constexpr int kPlatform = 2;

}  // namespace

MError::MError(QWidget* parent)
    : QFrame(parent),
      foot(new QWidget),
      message(new QLabel),
      icon(new QLabel),
      retry(new QPushButton(tr("Retry"))),
      redownload(new QPushButton(tr("Redownload"))),
      toExam(new QPushButton(tr("Go to Exam"))),
      link(new QPushButton),
      error(QIcon(":/img/error.svg").pixmap(80, 80)),
      warning(QIcon(":/img/errory.svg").pixmap(80, 80)) {
  QVBoxLayout* lay = CentredBox(this);

  // A ready message and a volume's name come from elsewhere: never read as markup.
  message->setTextFormat(Qt::PlainText);
  message->setWordWrap(true);
  message->setStyleSheet("font-size: 14px");
  message->setAlignment(Qt::AlignCenter);

  lay->addStretch(1);
  lay->addWidget(icon, 0, Qt::AlignHCenter);
  lay->addWidget(message);
  lay->addWidget(foot);
  lay->addStretch(1);

  foot->setObjectName("Foot");
  auto* row = new QHBoxLayout(foot);
  row->setContentsMargins(5, 0, 5, 0);
  auto* btns = new QWidget;
  btns->setObjectName("Btns");
  btns->setCursor(Qt::PointingHandCursor);
  row->addWidget(btns);
  auto* strip = new QHBoxLayout(btns);
  strip->setContentsMargins(0, 0, 0, 0);
  strip->setSpacing(1);
  for (QPushButton* b : {redownload, retry, toExam, link}) strip->addWidget(b);

  // Shown with its text by Show.
  link->hide();
  connect(link, &QPushButton::clicked, this, &MError::Link);
  hide();
}

void MError::Show(int code, int sub, const QString& text) {
  if (held) return;
  // 0 only hides: the next display finds everything as the last one left it.
  if (code == 0) {
    hide();
    return;
  }
  icon->setPixmap(code == 1 ? warning : error);
  const QString help = tr("Err Help");
  switch (code) {
    case 1:
      ShowUp(tr("App UpNew."));
      return;
    case 4:
      Show(tr("App Aduio %1.").arg(sub), "settings#aud-err", 0, help);
      return;
    case 5:
      Buttons(tr("App Exam."), EXAM);
      return;
    case 11:
      // A ready message says what retrying cannot mend (a course without a folder of its own).
      if (!text.isEmpty()) break;
      Show(tr("File Open %1.").arg(sub), "errors#fopen", RETRY, help);
      return;
    case 12:
      Show(tr("File Read %1.").arg(sub), "errors#fread", RETRY, help);
      return;
    case 13:
      Show(tr("File Write %1.").arg(sub), "errors#fwrite", RETRY, help);
      return;
    case 14:
      // In one pass: a "%2" in the volume's name stays as it is.
      Show(tr("File Space %1 < %2.").arg(text, QString::number(sub)), "errors#fspace", RETRY, help);
      return;
    case 15:
      // Too large for the cache's 32-bit offsets: no retry or new download changes that.
      Text(tr("File Size %1.").arg(sub));
      return;
    case 550:
      ShowUp(tr("App UpReq."));
      return;
    case 580:
      Text(tr("DL Unknown."));
      return;
    case 582:
      Text(tr("DL Incomplete."));
      return;
    default:
      break;
  }
  if (code >= 600)
    Buttons(tr("App Play %1.").arg(QString("%1-%2").arg(code).arg(-qint64(sub))),
            RETRY | REDOWNLOAD);
  else if (!text.isEmpty())
    Text(text);
  else
    Text(tr("Unknown Error %1-%2.").arg(code).arg(sub));
}

void MError::Show(const QString& text, const QString& a, int buttons, const QString& linkText) {
  if (held) return;
  Buttons(text, buttons);
  link->setText(linkText);
  link->show();
  anchor = a;
}

void MError::ShowUp(const QString& text) {
  Show(text, QString("../#p%1").arg(kPlatform), 0, tr("App DL"));
}

void MError::Hold() {
  held = true;
  show();
}

void MError::setVisible(bool visible) {
  QFrame::setVisible(visible || held);
}

void MError::Link() {
  QDesktopServices::openUrl(Help(anchor));
}

QUrl MError::Help(const QString& a) {
  return QUrl("https://" + domain + "/player/help/" + a);
}

void MError::Buttons(const QString& text, int buttons) {
  foot->show();
  message->setText(text);
  link->hide();
  retry->setVisible(buttons & RETRY);
  redownload->setVisible(buttons & REDOWNLOAD);
  toExam->setVisible(buttons & EXAM);
  show();
}

void MError::Text(const QString& text) {
  foot->hide();
  message->setText(text);
  link->hide();
  for (QPushButton* b : {retry, redownload, toExam}) b->hide();
  show();
}
