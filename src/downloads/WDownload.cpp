/*
 * Lays out one row of the download list and switches what it shows as the transfer changes. The
 * constructor builds the first line and a hidden second one; the ring is made by the first Pause
 * and the error icon by the first Warn, so the other methods test those pointers before use. The
 * stored code governs the icon: Fail sets it, Clear zeroes it, and Refused shows or hides the icon
 * without changing it.
 */
#include "WDownload.h"

#include "app/Configs.h"
#include "downloads/SDownloader.h"
#include "library/Format.h"
#include "window/BButton.h"
#include "window/Rows.h"
#include "window/Tip.h"
#include "window/WLoad.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

WDownload::WDownload(int id, const QByteArray& lid, const QByteArray& cid, const QByteArray& mid,
                     bool low, qint64 size, const QString& name)
    : id(id), size(size), low(low), lid(lid), cid(cid), mid(mid), name(name) {
  Rows::Make(this, name);
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(2);
  auto* line = new QHBoxLayout;
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(0);
  remove = new BButton("close", tr("Delete"), 10, 14);
  label = new QLabel;
  label->setObjectName("name");
  label->setTextFormat(Qt::PlainText);
  label->setText(label->fontMetrics().elidedText(name, Qt::ElideRight, 200));
  label->setToolTip(::Tip(name));
  status = new QLabel;
  status->setObjectName("size");
  line->addWidget(remove);
  line->addSpacing(5);
  line->addWidget(label);
  line->addStretch();
  line->addWidget(status);
  // Must stay the first item of the row's layout: Pause and Warn fetch this line again as item 0
  // and cast it to QHBoxLayout without a check.
  rows->addLayout(line);
  detail = new QLabel;
  detail->setObjectName("time");
  // Under the name, past the delete button, on the side the panel reads from.
  if (CONFS->ltr)
    detail->setContentsMargins(19, 0, 0, 0);
  else
    detail->setContentsMargins(0, 0, 19, 0);
  detail->hide();
  rows->addWidget(detail);
  connect(remove, &QPushButton::clicked, this, &WDownload::Delete);
}

void WDownload::keyPressEvent(QKeyEvent* e) {
  // Nothing opens a file of the list, and it has no menu: its one action is its button.
  if (!Rows::Key(this, e, {}, {})) QWidget::keyPressEvent(e);
}

void WDownload::Pause(bool stopped) {
  if (error) error->hide();
  if (!ring) {
    ring = new WLoad(this, 14, 3, 0, &colour);
    static_cast<QHBoxLayout*>(layout()->itemAt(0)->layout())->addWidget(ring);
  }
  if (stopped) {
    ring->Show(1);
    Detail({});
  } else {
    ring->Show(0);
  }
}

void WDownload::Fail(int c, int sub) {
  if (ring) ring->Show(1);
  Detail({});
  code = c;
  // Codes 0 and -1 stop the ring but leave an icon that Refused has shown; Clear, Pause or
  // Refused(false) hides it.
  if (c <= 0) return;
  Warn(Tip(c, sub));
}

// Hiding is limited to codes up to 0, so that the icon of a lasting failure stays until Clear or
// Pause.
void WDownload::Refused(bool refused) {
  if (refused)
    Warn(Tip(SDownloader::Refused, 0));
  else if (error && code <= 0)
    error->hide();
}

void WDownload::Unreached(bool local) {
  if (ring) ring->Show(1);
  Detail(tr("Waiting for the network: %1")
             .arg(local ? tr("You are offline") : tr("The course service cannot be reached")));
}

void WDownload::Warn(const QString& tip) {
  if (!error) {
    error = new QLabel;
    error->setPixmap(QIcon(":/img/error.svg").pixmap(16, 16));
    error->setContentsMargins(0, 0, 0, 2);
    auto* line = static_cast<QHBoxLayout*>(layout()->itemAt(0)->layout());
    // Placed by the position of status instead of appended, so the icon stands before the ring
    // even when Pause made the ring first.
    line->insertWidget(line->indexOf(status) + 1, error);
  }
  error->setToolTip(tip);
  error->show();
}

void WDownload::Clear() {
  code = 0;
  if (error) error->hide();
}

void WDownload::Percent(double progress) {
  // The conversion cuts the fraction off: 0.999 shows 99%, and 100% appears only once progress
  // reaches 1.
  status->setText(QString::number(int(progress * 100)) + "%");
}

void WDownload::Detail(const QString& text) {
  // The figures lead the line; the mark keeps it reading the panel's way.
  detail->setText(text.isEmpty() ? text : Format::Mark(CONFS->ltr) + text);
  detail->setVisible(!text.isEmpty());
}

QString WDownload::Tip(int c, int sub) {
  switch (c) {
    case SDownloader::Space:
      return tr("File Space.");
    case SDownloader::Open:
      return tr("File Open %1.").arg(sub);
    case SDownloader::Write:
      return tr("File Write %1.").arg(sub);
    case SDownloader::Nowhere:
      return tr("File Nowhere.");
    case SDownloader::Refused:
      return tr("File Refused.");
    case SDownloader::Size:
      return tr("File Size %1.").arg(sub);
    // A code without a case gives an empty text, and Warn then shows the icon with no tooltip.
    default:
      return {};
  }
}
