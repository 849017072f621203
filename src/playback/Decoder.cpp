#include "playback/Decoder.h"

#include "playback/Downloader.h"
#include "playback/Player.h"

Decoder::Decoder() : player(new Player(this)), downloader(new Downloader(this, &file)) {
  downloader->moveToThread(&dlThread);
  connect(&dlThread, &QThread::finished, downloader, &QObject::deleteLater);
  dlThread.start(QThread::InheritPriority);
  QMetaObject::invokeMethod(downloader, &Downloader::Init, Qt::QueuedConnection);
}

Decoder::~Decoder() {
  stop = true;
  player->Halt();
  player->wait();
  delete player;
  dlThread.quit();
  dlThread.wait();
}
