#include "previews/WPreview.h"

#include "previews/Preview.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>

WPreview::WPreview(QWidget* parent) : QFrame(parent) {
  setObjectName("preview");
  setStyleSheet(
      // Opaque: the foot bar's title under it must not show through.
      "#preview {background: #111; border: 1px solid #555; border-radius: 3px;}"
      "QLabel {color: #FFF; background: transparent;}");
  // The pointer stays the seek bar's: the preview never takes a hover or a click from it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(3, 3, 3, 3);
  lay->setSpacing(2);
  picture = new QLabel;
  picture->setAlignment(Qt::AlignCenter);
  picture->hide();
  time = new QLabel;
  time->setAlignment(Qt::AlignCenter);
  time->setStyleSheet("font-size: 13px");
  title = new QLabel;
  title->setAlignment(Qt::AlignCenter);
  // Chapter names come from the network: shown as written, never as markup.
  title->setTextFormat(Qt::PlainText);
  title->setStyleSheet("font-size: 12px; font-weight: bold");
  title->hide();
  lay->addWidget(picture, 0, Qt::AlignHCenter);
  lay->addWidget(time);
  lay->addWidget(title);
  hide();
}

void WPreview::Texts(const QString& t, const QString& name) {
  time->setText(t);
  title->setText(
      title->fontMetrics().elidedText(QChar(0x200F) + name, Qt::ElideRight, Preview::Width));
  title->setVisible(!name.isEmpty());
}

void WPreview::Picture(const QImage& image) {
  if (image.isNull()) {
    picture->hide();
    picture->clear();
    return;
  }
  picture->setPixmap(QPixmap::fromImage(image));
  picture->setFixedSize(image.size());
  picture->show();
}

void WPreview::Place(const QPoint& point) {
  adjustSize();
  const QWidget* area = parentWidget();
  const int x = std::clamp(point.x() - width() / 2, 0, std::max(0, area->width() - width()));
  move(x, std::max(0, point.y() - height()));
  raise();
  show();
}
