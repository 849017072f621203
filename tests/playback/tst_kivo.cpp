// The kivo reader on files written byte by byte: header, derived timestamps, flags, the
// three seek modes, partly present packets and malformed input.

#include "KivoFile.h"
#include "MemSource.h"
#include "playback/FileSource.h"
#include "playback/Kivo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <memory>
#include <stdexcept>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavcodec/defs.h>
#include <libavutil/error.h>
#include <libavutil/macros.h>
}

Q_DECLARE_METATYPE(KivoFile)

namespace {

struct Packet {
  AVPacket* p = av_packet_alloc();
  ~Packet() { av_packet_free(&p); }
  AVPacket* operator->() const { return p; }
  QByteArray Payload() const { return QByteArray(reinterpret_cast<const char*>(p->data), p->size); }
};

// Audio at even positions, video at odd ones: a seek point every 15 audio packets, another
// key picture every 5. 400 audio packets over 40 s: step 100 000 us, window 50, 800 packets.
KivoFile Layout() {
  KivoFile f;
  f.seconds = 40;
  for (int k = 0; k < 400; ++k) {
    f.Audio();
    f.Video(k % 15 == 0 ? 2 : k % 5 == 0 ? 3 : 1);
  }
  return f;
}

KivoFile AudioOnly() {
  KivoFile f;
  f.seconds = 2;
  for (int k = 0; k < 50; ++k) f.Audio();
  return f;
}

// 101 packets whose only seek point lies within the last 100.
KivoFile LateKey() {
  KivoFile f;
  for (int k = 0; k < 96; ++k) f.Audio();
  f.Video(2);
  for (int k = 0; k < 4; ++k) f.Audio();
  return f;
}

KivoFile Tiny() {
  KivoFile f;
  f.Audio();
  f.Audio();
  f.Audio();
  f.Video(2);
  f.Audio();
  return f;
}

}  // namespace

class TestKivo : public QObject {
  Q_OBJECT

private slots:
  void header();
  void timestamps();
  void flags_data();
  void flags();
  void seek_data();
  void seek();
  void endAndRewind();
  void partial();
  void shortReads();
  void truncatedFile();
  void sourceFaults();
  void fileSource();
  void malformed_data();
  void malformed();
  void hugeDeclaredIndex_data();
  void hugeDeclaredIndex();
  void bufferSizes_data();
  void bufferSizes();
};

void TestKivo::header() {
  KivoFile f;
  f.seconds = 10;
  f.sampleFormat = 8;
  f.channels = 2;
  f.rate = 44100;
  f.pixelFormat = 0;
  f.width = 640;
  f.height = 360;
  for (int k = 0; k < 3; ++k) f.Audio();
  f.Video(2);
  f.Video(1);
  MemSource src(f.Bytes());
  Kivo k(&src);
  QCOMPARE(k.Open(), 0);
  QCOMPARE(k.Streams(), 2);
  QCOMPARE(k.Head().reserved, 7);
  QCOMPARE(k.Head().na, 3u);
  QCOMPARE(k.Head().nv, 2u);
  QCOMPARE(k.Total(), 5u);
  QCOMPARE(k.Step(), int64_t(3333333));  // floor(10 000 000 / 3)
  QCOMPARE(k.Window(), uint64_t(0));     // 5 * floor(3 / 10)
  QCOMPARE(k.Duration(), int64_t(10000000));

  const Kivo::Stream& a = k.Info(0);
  QCOMPARE(a.par->codec_type, AVMEDIA_TYPE_AUDIO);
  QCOMPARE(a.par->codec_id, AV_CODEC_ID_AAC);
  QCOMPARE(a.par->codec_tag, uint32_t(MKTAG('m', 'p', '4', 'a')));
  QCOMPARE(a.par->format, 8);
  QCOMPARE(a.par->sample_rate, 44100);
  QCOMPARE(a.par->ch_layout.nb_channels, 2);
  QCOMPARE(QByteArray(reinterpret_cast<char*>(a.par->extradata), a.par->extradata_size), f.acfg);
  QCOMPARE(a.timeBase.num, 1);
  QCOMPARE(a.timeBase.den, 1000000);
  QCOMPARE(a.start, int64_t(0));
  QCOMPARE(a.duration, int64_t(10000000));
  QCOMPARE(av_q2d(a.rate), 0.3);

  const Kivo::Stream& v = k.Info(1);
  QCOMPARE(v.par->codec_type, AVMEDIA_TYPE_VIDEO);
  QCOMPARE(v.par->codec_id, AV_CODEC_ID_H264);
  QCOMPARE(v.par->codec_tag, uint32_t(MKTAG('a', 'v', 'c', '1')));
  QCOMPARE(v.par->width, 640);
  QCOMPARE(v.par->height, 360);
  QCOMPARE(v.par->format, 0);
  QCOMPARE(QByteArray(reinterpret_cast<char*>(v.par->extradata), v.par->extradata_size), f.vcfg);
  QCOMPARE(av_q2d(v.rate), 0.2);
  QCOMPARE(v.duration, int64_t(10000000));

  KivoFile audio = AudioOnly();
  MemSource src2(audio.Bytes());
  Kivo k2(&src2);
  QCOMPARE(k2.Open(), 0);
  QCOMPARE(k2.Streams(), 1);
  QCOMPARE(k2.Head().nv, 0u);
  QCOMPARE(k2.Window(), uint64_t(125));  // 5 * floor(50 / 2)
}

void TestKivo::timestamps() {
  KivoFile f;
  f.seconds = 1;
  f.Audio(0, "a0");
  f.Audio(0, "a1");
  f.Audio(0, "a2");
  f.Video(2, 0, "v0");
  f.Audio(0, "a3");
  f.Video(1, 0, "v1");
  MemSource src(f.Bytes());
  Kivo k(&src);
  QCOMPARE(k.Open(), 0);
  QCOMPARE(k.Step(), int64_t(250000));
  const struct {
    int stream;
    int64_t ts;
    const char* payload;
  } want[] = {{0, 0, "a0"},      {0, 250000, "a1"}, {0, 500000, "a2"},
              {1, 750000, "v0"}, {0, 750000, "a3"}, {1, 1000000, "v1"}};
  Packet pkt;
  for (const auto& w : want) {
    QCOMPARE(k.Read(pkt.p), 0);
    QCOMPARE(pkt->stream_index, w.stream);
    QCOMPARE(pkt->pts, w.ts);
    QCOMPARE(pkt->dts, w.ts);
    QCOMPARE(pkt.Payload(), QByteArray(w.payload));
  }
  QCOMPARE(k.Read(pkt.p), AVERROR_EOF);
  // The audio index gives the file positions of the audio packets.
  QCOMPARE(k.Audio(), (std::vector<uint32_t>{0, 1, 2, 4}));
}

void TestKivo::flags_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("stored");
  QTest::addColumn<int>("flags");
  QTest::newRow("audio, flags 0") << 0 << 0 << AV_PKT_FLAG_KEY;
  QTest::newRow("plain picture, flags 0") << 1 << 0 << 0;
  QTest::newRow("seek point, flags 0") << 2 << 0 << AV_PKT_FLAG_KEY;
  QTest::newRow("other key picture, flags 0") << 3 << 0 << AV_PKT_FLAG_KEY;
  QTest::newRow("plain picture, corrupt+disposable") << 1 << 0x12 << 0x12;
  QTest::newRow("audio, discard") << 0 << 0x04 << (0x04 | AV_PKT_FLAG_KEY);
  QTest::newRow("plain picture, key flag stored") << 1 << 1 << 1;
}

void TestKivo::flags() {
  QFETCH(int, type);
  QFETCH(int, stored);
  QFETCH(int, flags);
  KivoFile f;
  if (type == 0)
    f.Audio(uint8_t(stored));
  else
    f.Video(type, uint8_t(stored));
  f.Audio();
  if (type != 2) f.Video(2);  // a video needs a seek point
  MemSource src(f.Bytes());
  Kivo k(&src);
  QCOMPARE(k.Open(), 0);
  Packet pkt;
  QCOMPARE(k.Read(pkt.p), 0);
  QCOMPARE(pkt->flags, flags);
  QCOMPARE(pkt->stream_index, type == 0 ? 0 : 1);
}

void TestKivo::seek_data() {
  QTest::addColumn<KivoFile>("file");
  QTest::addColumn<int>("next");
  QTest::addColumn<qint64>("ts");
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("want");
  const KivoFile av = Layout();
  // Nearest: the closer seek point around the target's audio packet; a tie goes forward.
  QTest::newRow("nearest, tie") << av << 0 << qint64(800000) << 0 << 31;
  QTest::newRow("nearest, back closer") << av << 0 << qint64(200000) << 0 << 1;
  QTest::newRow("nearest, forward closer") << av << 0 << qint64(1400000) << 0 << 31;
  QTest::newRow("mode 4 is nearest") << av << 0 << qint64(200000) << 4 << 1;
  QTest::newRow("mode 17 is nearest") << av << 0 << qint64(200000) << 17 << 1;
  // Forward: the point at or before the target only when more than a window ahead.
  QTest::newRow("forward, far ahead") << av << 0 << qint64(10000000) << 16 << 181;
  QTest::newRow("forward, within a window") << av << 150 << qint64(10000000) << 16 << 211;
  QTest::newRow("forward, none before") << av << 0 << qint64(0) << 16 << 1;
  // Backward: the point after the target only when more than a window behind.
  QTest::newRow("backward, near") << av << 0 << qint64(10000000) << 1 << 181;
  QTest::newRow("backward, far behind") << av << 300 << qint64(10000000) << 1 << 211;
  QTest::newRow("backward at the very start") << av << 0 << qint64(0) << 1 << 1;
  QTest::newRow("nearest at the very start") << av << 0 << qint64(0) << 0 << 1;
  // No seek lands within the last 100 packets when a point before the target exists.
  QTest::newRow("last 100, nearest") << av << 0 << qint64(36000000) << 0 << 691;
  QTest::newRow("last 100, forward") << av << 680 << qint64(36000000) << 16 << 691;
  QTest::newRow("past the end, with video") << av << 0 << qint64(1000000000) << 0 << 781;
  // next + W is unsigned; next - W is signed.
  QTest::newRow("forward from -1000, unsigned sum") << av << -1000 << qint64(10000000) << 16 << 211;
  QTest::newRow("forward from -1") << av << -1 << qint64(10000000) << 16 << 181;
  QTest::newRow("backward from -1, signed") << av << -1 << qint64(10000000) << 1 << 181;

  const KivoFile audio = AudioOnly();  // step 40 000 us
  QTest::newRow("audio only") << audio << 7 << qint64(123456) << 0 << 3;
  QTest::newRow("audio only, backward") << audio << 7 << qint64(123456) << 1 << 3;
  QTest::newRow("audio only, at the end") << audio << 0 << qint64(2000000) << 16 << 50;
  QTest::newRow("audio only, past the end") << audio << 0 << qint64(10000000) << 0 << 250;
  QTest::newRow("audio only, beyond 32 bits") << audio << 0 << qint64(-1) << 0 << INT_MAX;

  QTest::newRow("last 100, no point before") << LateKey() << 0 << qint64(5000000) << 0 << -1;
  QTest::newRow("fewer than 100 packets") << Tiny() << 0 << qint64(0) << 0 << 3;
}

void TestKivo::seek() {
  QFETCH(KivoFile, file);
  QFETCH(int, next);
  QFETCH(qint64, ts);
  QFETCH(int, mode);
  QFETCH(int, want);
  MemSource src(file.Bytes());
  Kivo k(&src);
  QCOMPARE(k.Open(), 0);
  k.SetNext(next);
  QCOMPARE(k.Seek(ts, mode), 0);
  QCOMPARE(k.Next(), want);

  Packet pkt;
  if (uint32_t(want) >= k.Total()) {
    QCOMPARE(k.Read(pkt.p), AVERROR_EOF);
  } else {
    QCOMPARE(k.Read(pkt.p), 0);
    QCOMPARE(pkt->pos, k.Order()[size_t(want)].pos);
    if (file.video) QCOMPARE(k.Order()[size_t(want)].type, 2u);
  }
}

void TestKivo::endAndRewind() {
  KivoFile f = Tiny();
  MemSource src(f.Bytes());
  Kivo k(&src);
  QCOMPARE(k.Open(), 0);
  Packet pkt;
  for (int i = 0; i < 5; ++i) QCOMPARE(k.Read(pkt.p), 0);
  QCOMPARE(k.Read(pkt.p), AVERROR_EOF);
  QCOMPARE(k.Read(pkt.p), AVERROR_EOF);
  QCOMPARE(k.Next(), 5);
  k.Seek(0, 16);  // back to the seek point: reading works again
  QCOMPARE(k.Next(), 3);
  QCOMPARE(k.Read(pkt.p), 0);
  QCOMPARE(pkt->stream_index, 1);
  k.SetNext(-1);
  QCOMPARE(k.Read(pkt.p), AVERROR_EOF);
}

// A packet still being fetched: try-again with the position kept, then the whole packet.
void TestKivo::partial() {
  KivoFile f;
  f.Audio(0, "first");
  f.Video(2, 0, QByteArray(300000, 'v'));  // larger than the read buffer
  f.Audio(0, "third");
  const QByteArray bytes = f.Bytes();
  const int64_t second = f.Head().size() + 6;
  MemSource src(bytes);
  src.avail = second + 1000;  // the declared size stays the whole file's
  Kivo k(&src);
  QCOMPARE(k.Open(), 0);
  Packet pkt;
  QCOMPARE(k.Read(pkt.p), 0);
  QCOMPARE(pkt.Payload(), QByteArray("first"));

  QCOMPARE(k.Read(pkt.p), AVERROR(EAGAIN));
  QCOMPARE(k.Next(), 1);
  src.avail = second;  // not a single byte of it yet
  QCOMPARE(k.Read(pkt.p), AVERROR(EAGAIN));
  QCOMPARE(k.Next(), 1);
  src.avail = bytes.size() - 3;
  QCOMPARE(k.Read(pkt.p), 0);
  QCOMPARE(pkt.Payload(), QByteArray(300000, 'v'));
  QCOMPARE(pkt->pts, int64_t(5000000));
  QCOMPARE(k.Read(pkt.p), AVERROR(EAGAIN));
  src.avail = bytes.size();
  QCOMPARE(k.Read(pkt.p), 0);
  QCOMPARE(pkt.Payload(), QByteArray("third"));
  QCOMPARE(k.Read(pkt.p), AVERROR_EOF);
}

// A source that hands out a few bytes at a time still yields whole packets and a whole index.
void TestKivo::shortReads() {
  KivoFile f = Layout();
  f.packets[5].bytes = char(0) + QByteArray(200000, 'x');
  f.packets[5].size = 200001;
  f.packets[5].lead = 3 << 4 | 1;
  MemSource src(f.Bytes());
  src.chunk = 7;
  Kivo k(&src);
  QCOMPARE(k.Open(), 0);
  QCOMPARE(k.Total(), 800u);
  // Through 7-byte windows most index entries straddle one's end: the index must be the one
  // read in place from a whole buffer.
  MemSource whole(f.Bytes());
  Kivo w(&whole);
  QCOMPARE(w.Open(), 0);
  for (size_t i = 0; i < 800; ++i) {
    const Kivo::Entry &a = k.Order()[i], &b = w.Order()[i];
    QVERIFY2(a.pos == b.pos && a.ts == b.ts && a.type == b.type && a.size == b.size &&
                 a.order == b.order,
             QByteArray::number(qulonglong(i)));
  }
  Packet pkt;
  for (int i = 0; i < 800; ++i) {
    QCOMPARE(k.Read(pkt.p), 0);
    QCOMPARE(pkt.Payload(), f.packets[i].bytes.mid(1));
  }
}

// A plain file cut short: its last packet can never complete, so it is an error, not a
// try-again that would be retried forever.
void TestKivo::truncatedFile() {
  KivoFile f = Tiny();
  const QByteArray bytes = f.Bytes();
  MemSource src(bytes.left(bytes.size() - 1));
  Kivo k(&src);
  QCOMPARE(k.Open(), 0);
  Packet pkt;
  for (int i = 0; i < 4; ++i) QCOMPARE(k.Read(pkt.p), 0);
  QCOMPARE(k.Read(pkt.p), AVERROR_INVALIDDATA);
  QCOMPARE(k.Next(), 4);
}

void TestKivo::sourceFaults() {
  KivoFile f = Tiny();
  MemSource src(f.Bytes());
  Kivo k(&src);
  QCOMPARE(k.Open(), 0);
  Packet pkt;
  QCOMPARE(k.Read(pkt.p), 0);

  // A failed seek to the packet's offset: its error, next kept.
  k.Seek(0, 0);
  k.Flush();
  src.seekError = AVERROR(EIO);
  QCOMPARE(k.Read(pkt.p), AVERROR(EIO));
  QCOMPARE(k.Next(), 3);
  src.seekError = 0;

  // A read error is passed on; try-again from the source too.
  k.Flush();
  src.readError = AVERROR(EIO);
  QCOMPARE(k.Read(pkt.p), AVERROR(EIO));
  src.readError = AVERROR(EAGAIN);
  QCOMPARE(k.Read(pkt.p), AVERROR(EAGAIN));
  QCOMPARE(k.Next(), 3);
  src.readError = 0;

  // An exception from the source (the cache layer's stop) passes through and leaves the
  // reader usable.
  k.Flush();
  src.throwRead = true;
  QVERIFY_EXCEPTION_THROWN(k.Read(pkt.p), std::runtime_error);
  QCOMPARE(k.Next(), 3);
  src.throwRead = false;
  QCOMPARE(k.Read(pkt.p), 0);
  QCOMPARE(pkt->stream_index, 1);
  QCOMPARE(pkt.Payload(), QByteArray("vvv"));
}

void TestKivo::fileSource() {
  QTemporaryDir dir;
  KivoFile f = Layout();
  QFile out(dir.filePath("a.kivo"));
  QVERIFY(out.open(QIODevice::WriteOnly));
  out.write(f.Bytes());
  out.close();
  FileSource src;
  QCOMPARE(src.Open(dir.filePath("a.kivo").toStdString()), 0);
  QCOMPARE(src.Seek(0, ByteSource::SizeQuery), int64_t(f.Bytes().size()));
  Kivo k(&src);
  QCOMPARE(k.Open(), 0);
  k.Seek(10000000, 16);
  Packet pkt;
  QCOMPARE(k.Read(pkt.p), 0);
  QCOMPARE(pkt->pts, int64_t(9100000));
  QCOMPARE(pkt->flags, AV_PKT_FLAG_KEY);
  FileSource none;
  QCOMPARE(none.Open(dir.filePath("none").toStdString()), AVERROR(ENOENT));
}

void TestKivo::malformed_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("code");
  const int exit = AVERROR_EXIT, bad = AVERROR_INVALIDDATA;
  KivoFile f = Tiny();

  QTest::newRow("empty") << QByteArray() << exit;
  KivoFile m = f;
  m.magic = "mp4x";
  QTest::newRow("wrong magic") << m.Bytes() << bad;
  QTest::newRow("header cut") << f.Bytes().left(12) << exit;
  QTest::newRow("audio configuration cut") << f.Bytes().left(19) << exit;
  QTest::newRow("video description cut") << f.Bytes().left(int(f.Head().size()) - 16) << exit;
  QTest::newRow("index cut") << f.Head().left(int(f.Head().size()) - 1) << exit;

  m = f;
  m.seconds = 0;
  QTest::newRow("zero duration") << m.Bytes() << bad;
  m = f;
  m.na = 0;
  m.nv = 5;
  QTest::newRow("zero audio packets") << m.Bytes() << bad;
  m = f;
  m.seconds = 1;
  m.na = 1000001;
  QTest::newRow("audio step of 0 us") << m.Bytes() << bad;

  m = f;  // A A A V A declared as 3 audio + 2 video
  m.na = 3;
  m.nv = 2;
  QTest::newRow("more audio entries than declared") << m.Bytes() << bad;
  m = f;
  m.na = 5;
  m.nv = 0;
  QTest::newRow("more video entries than declared") << m.Bytes() << bad;

  m = f;
  m.na = 1000;
  QTest::newRow("counts cannot fit in the file") << m.Bytes() << exit;
  m = f;
  m.na = 0x7fffffff;
  QTest::newRow("audio count past the format's limits") << m.Bytes() << bad;
  m = f;
  m.nv = 0xffffffff;
  QTest::newRow("video count cannot fit") << m.Bytes() << bad;

  for (int low : {4, 8, 12}) {
    m = f;
    m.packets[3].lead = 1 << 4 | low;
    QTest::addRow("video entry of type 0 (low nibble %d)", low) << m.Bytes() << bad;
  }
  // Nothing to seek to: the rewind at the end found no packet and started over, forever.
  for (int type : {1, 3}) {
    m = f;
    m.packets[3].lead = 1 << 4 | type;
    QTest::addRow("video without a seek point (type %d only)", type) << m.Bytes() << bad;
  }
  m = AudioOnly();
  m.video = 1;
  QTest::newRow("video flag without video packets") << m.Bytes() << bad;
  m = f;
  m.packets[1].size = 0;
  QTest::newRow("packet of size 0") << m.Bytes() << bad;
  m = f;
  m.packets[1].lead = 4 << 4;
  m.packets[1].size = 1u << 29;
  QTest::newRow("packet of 2^29 bytes") << m.Bytes() << bad;
  m = KivoFile();
  for (int i = 0; i < 9; ++i) m.packets.append({4 << 4, (1u << 29) - 1, QByteArray()});
  QTest::newRow("packets past 4 GiB") << m.Bytes() << bad;
}

void TestKivo::malformed() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, code);
  MemSource src(bytes);
  Kivo k(&src);
  QCOMPARE(k.Open(), code);
  QVERIFY(!k.IsOpen());
  QVERIFY(*k.Fault());
  QCOMPARE(k.Total(), 0u);
  Packet pkt;
  QCOMPARE(k.Read(pkt.p), AVERROR_EOF);
  QCOMPARE(k.Seek(1000000, 0), 0);
}

QTEST_GUILESS_MAIN(TestKivo)
#include "tst_kivo.moc"

// A cache file declares its whole size before it holds it: counts that fit the declared size
// but not the bytes present must not make the reader set aside tens of gigabytes (which
// aborted the process); the index simply ends where the bytes do.
void TestKivo::hugeDeclaredIndex_data() {
  QTest::addColumn<int64_t>("na");
  QTest::addColumn<int64_t>("nv");
  QTest::newRow("audio") << int64_t(1400000000) << int64_t(2);
  QTest::newRow("video") << int64_t(4) << int64_t(1400000000);
  QTest::newRow("both") << int64_t(700000000) << int64_t(700000000);
}

void TestKivo::hugeDeclaredIndex() {
  QFETCH(int64_t, na);
  QFETCH(int64_t, nv);
  KivoFile f = Tiny();
  f.na = na;
  f.nv = nv;
  f.seconds = 100000;  // a step of at least 1 us
  MemSource src(f.Head());
  src.declared = int64_t(Kivo::MaxFile);
  Kivo k(&src);
  QCOMPARE(k.Open(), AVERROR_EXIT);
  QVERIFY(!k.IsOpen());
}

// Packet buffers come from pools of power-of-two sizes up to 1 MiB; a larger packet gets a
// buffer of its own size, not the next power of two (2^29 bytes would have held 1 GiB).
void TestKivo::bufferSizes_data() {
  QTest::addColumn<int>("payload");
  QTest::addColumn<int>("capacity");  // the buffer's size, input padding included
  const int pad = AV_INPUT_BUFFER_PADDING_SIZE;
  QTest::newRow("small, pooled") << 100 << 1024;
  QTest::newRow("1 MiB with padding, pooled") << (1 << 20) - pad - 1 << (1 << 20);
  QTest::newRow("just over 1 MiB") << (1 << 20) << (1 << 20) + 1 + pad;
  QTest::newRow("3 MiB") << (3 << 20) << (3 << 20) + 1 + pad;
}

void TestKivo::bufferSizes() {
  QFETCH(int, payload);
  QFETCH(int, capacity);
  KivoFile f;
  f.Audio(0, QByteArray(payload, 'p'));
  MemSource src(f.Bytes());
  Kivo k(&src);
  QCOMPARE(k.Open(), 0);
  Packet pkt;
  QCOMPARE(k.Read(pkt.p), 0);
  QCOMPARE(pkt->size, payload);
  QCOMPARE(int(pkt->buf->size), capacity);
}
