// `kivo pack` on generated and real media, checked against the source as libavformat
// demuxes it and libavcodec decodes it; the info, dump and seek commands against the reader.

#include "support/Need.h"
#include "playback/FileSource.h"
#include "playback/Kivo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

namespace {

// Time base of the derived kivo timestamps. Source times are rescaled to it before the two are
// compared.
constexpr AVRational kMicro{1, 1000000};

// What one run of the tool left behind. The code is the exit code, -1 after a crash, or -2 when
// the wait did not end with a finished process.
struct Run {
  int code;
  QByteArray out, err;
};

// Runs the tool to its end with the input on its standard input. The write channel is closed after
// the input, since a command that reads lines until end of file would otherwise wait forever. The
// limit is 300 000 ms, five minutes.
Run Tool(const QStringList& args, const QByteArray& input = QByteArray()) {
  QProcess p;
  p.start(KIVO_TOOL, args);
  p.write(input);
  p.closeWriteChannel();
  if (!p.waitForFinished(300000)) return {-2, {}, "timed out"};
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
          p.readAllStandardError()};
}

// Packets of one file per stream (0 audio, 1 video), with the decoder parameters.
struct Streams {
  // Null means the file has no such stream; Demux and pack() test for that.
  AVCodecParameters* par[2] = {nullptr, nullptr};
  // Demux replaces these with the source's own time bases. Read leaves them, as kivo times are
  // already in microseconds.
  AVRational tb[2] = {kMicro, kMicro};
  // Owned clones, freed by the destructor.
  std::vector<AVPacket*> pkts[2];
  // Runs parallel to pkts: pos[s][i] is the index in Kivo::Order() of pkts[s][i]. Demux leaves it
  // empty.
  std::vector<uint32_t> pos[2];  // kivo files: file-order positions

  Streams() = default;
  // A copy would free the same packets and parameters twice.
  Streams(const Streams&) = delete;
  ~Streams() {
    for (int s = 0; s < 2; ++s) {
      avcodec_parameters_free(&par[s]);
      for (AVPacket*& p : pkts[s]) av_packet_free(&p);
    }
  }
};

// The source as libavformat delivers it; side data is dropped because a kivo file has no
// place for it (encoder delay and padding of the first and last audio packets).
bool Demux(const QString& path, Streams& m) {
  // Fills m with the AAC stream as 0 and the H.264 stream as 1, and drops packets of other
  // streams. If several streams match, the last one wins. The result is true only when there is
  // audio; video is optional.
  AVFormatContext* fc = nullptr;
  if (avformat_open_input(&fc, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
    return false;
  avformat_find_stream_info(fc, nullptr);
  int index[2] = {-1, -1};
  for (unsigned i = 0; i < fc->nb_streams; ++i) {
    const AVStream* st = fc->streams[i];
    if (st->codecpar->codec_id == AV_CODEC_ID_AAC) index[0] = int(i);
    // Cover art is exposed as a video stream too, but it is a single still picture and not the
    // film.
    if (st->codecpar->codec_id == AV_CODEC_ID_H264 &&
        !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
      index[1] = int(i);
  }
  for (int s = 0; s < 2; ++s) {
    if (index[s] < 0) continue;
    m.par[s] = avcodec_parameters_alloc();
    // Copied, because closing the input frees the stream's own parameters.
    avcodec_parameters_copy(m.par[s], fc->streams[index[s]]->codecpar);
    m.tb[s] = fc->streams[index[s]]->time_base;
  }
  AVPacket* pkt = av_packet_alloc();
  while (av_read_frame(fc, pkt) >= 0) {
    for (int s = 0; s < 2; ++s) {
      if (pkt->stream_index != index[s]) continue;
      // The clone holds its own reference to the data, so it outlives the unref below and the
      // closing of the input.
      AVPacket* c = av_packet_clone(pkt);
      av_packet_free_side_data(c);
      m.pkts[s].push_back(c);
    }
    av_packet_unref(pkt);
  }
  av_packet_free(&pkt);
  avformat_close_input(&fc);
  return m.par[0] != nullptr;
}

// Reads an opened kivo file from its current position, which must be 0 for the loop to cover all
// Total() packets. It succeeds only if the next read then reports the end.
bool Read(Kivo& k, Streams& m) {
  for (int s = 0; s < k.Streams(); ++s) {
    m.par[s] = avcodec_parameters_alloc();
    avcodec_parameters_copy(m.par[s], k.Info(s).par);
  }
  AVPacket* pkt = av_packet_alloc();
  bool ok = true;
  for (uint32_t i = 0; ok && i < k.Total(); ++i) {
    // Taken before the read, because a successful read moves Next() on to the following packet.
    const uint32_t at = uint32_t(k.Next());
    ok = k.Read(pkt) == 0;
    if (!ok) break;
    m.pkts[pkt->stream_index].push_back(av_packet_clone(pkt));
    m.pos[pkt->stream_index].push_back(at);
  }
  av_packet_free(&pkt);
  // No packet is passed, as this call is expected to find the end and have nothing to deliver.
  return ok && k.Read(nullptr) == AVERROR_EOF;
}

// Decodes packets: the MD5 of each picture, or the number of audio samples.
QByteArrayList Decode(const AVCodecParameters* par, const std::vector<AVPacket*>& pkts,
                      int64_t* samples) {
  // A non-null samples pointer selects audio: the counter is raised and the returned list stays
  // empty. With null, each frame is taken as a picture and hashed.
  QByteArrayList out;
  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(ctx, par);
  ctx->thread_count = 1;
  if (avcodec_open2(ctx, codec, nullptr) < 0) {
    avcodec_free_context(&ctx);
    // pack() notices this result: one entry fails its check for more than 10 pictures, and a
    // sample count still at 0 fails the audio check.
    return {"cannot open decoder"};
  }
  AVFrame* f = av_frame_alloc();
  std::vector<uint8_t> buf;
  // Takes out every frame that is ready, until the decoder wants more input or has ended. Running
  // it after each packet keeps room for the next send.
  auto drain = [&] {
    while (avcodec_receive_frame(ctx, f) == 0) {
      if (samples) {
        *samples += f->nb_samples;
      } else {
        const auto fmt = AVPixelFormat(f->format);
        // Alignment 1 packs the rows without padding, so the hash depends on the pixels alone and
        // not on the decoder's line size.
        buf.resize(size_t(av_image_get_buffer_size(fmt, f->width, f->height, 1)));
        av_image_copy_to_buffer(buf.data(), int(buf.size()), f->data, f->linesize, fmt, f->width,
                                f->height, 1);
        out << QCryptographicHash::hash(
                   QByteArray::fromRawData(reinterpret_cast<const char*>(buf.data()),
                                           int(buf.size())),
                   QCryptographicHash::Md5)
                   .toHex();
      }
      av_frame_unref(f);
    }
  };
  for (AVPacket* p : pkts) {
    avcodec_send_packet(ctx, p);
    drain();
  }
  // A null packet starts the flush: the decoder hands out the pictures it still holds back for
  // reordering.
  avcodec_send_packet(ctx, nullptr);
  drain();
  av_frame_free(&f);
  avcodec_free_context(&ctx);
  return out;
}

QByteArray Bytes(const AVPacket* p) {
  return QByteArray(reinterpret_cast<const char*>(p->data), p->size);
}

// Walks the NAL units of a packet, each preceded by its length as a big-endian number of
// lengthSize bytes. With lengthSize 4 and the bytes 00 00 00 02 65 88, len is 2, i moves to 4, and
// 0x65 & 0x1f is 5, an IDR slice, so the result is true.
bool HasIdr(const AVPacket* p, int lengthSize) {
  for (int i = 0; i + lengthSize < p->size;) {
    int len = 0;
    for (int k = 0; k < lengthSize; ++k) len = len << 8 | p->data[i + k];
    i += lengthSize;
    // A zero length, a four-byte length that turns negative in an int, or one running past the
    // packet ends the walk. This also keeps the read below inside the data.
    if (len <= 0 || len > p->size - i) return false;
    if ((p->data[i] & 0x1f) == 5) return true;
    i += len;
  }
  return false;
}

QString Source(const QString& name) {
  return name.startsWith("bbb") ? QString(REAL_MEDIA "/") + name : QString(KIVO_MEDIA "/") + name;
}

}  // namespace

// pack, refuse and badFile run the tool on files in a temporary directory and check what it leaves
// there. info, dump and seek run it on ready-made kivo files and expect the same answers that the
// Kivo class gives in this process.
class TestKivoPack : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { av_log_set_level(AV_LOG_QUIET); }
  void pack_data();
  void pack();
  void info();
  void dump();
  void seek();
  void refuse_data();
  void refuse();
  void badFile_data();
  void badFile();
};

void TestKivoPack::pack_data() {
  QTest::addColumn<QString>("source");
  QTest::addColumn<bool>("same");  // payloads byte-identical to the source's
  QTest::newRow("H.264 + AAC, closed GOPs") << "av.mp4" << true;
  QTest::newRow("H.264 + AAC, open GOPs") << "ogop.mp4" << true;
  QTest::newRow("AAC only") << "a.m4a" << true;
  // Start codes and ADTS headers give way to length prefixes and bare AAC frames, so the payload
  // bytes must differ; flags, order and decoded output are still compared.
  QTest::newRow("MPEG-TS: Annex B and ADTS") << "ab.ts" << false;
  QTest::newRow("Matroska") << "av.mkv" << true;
  QTest::newRow("real media") << "bbb-640x360-60s.mp4" << true;
}

void TestKivoPack::pack() {
  QFETCH(QString, source);
  QFETCH(bool, same);
  const QString in = Source(source);
  NEED(QFile::exists(in), "the real media");
  QTemporaryDir dir;
  const QString out = dir.filePath("out.kivo");
  Run r = Tool({"pack", in, out});
  QCOMPARE(r.err, QByteArray());
  QCOMPARE(r.code, 0);
  // Hidden files are listed too, so a temporary file left beside the output fails the test.
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.kivo"});

  Streams src, kv;
  QVERIFY(Demux(in, src));
  FileSource file;
  QCOMPARE(file.Open(out.toStdString()), 0);
  Kivo k(&file);
  QCOMPARE(k.Open(), 0);
  QVERIFY(Read(k, kv));
  const bool video = src.par[1] != nullptr;
  QCOMPARE(k.Streams(), video ? 2 : 1);
  QCOMPARE(kv.pkts[0].size(), src.pkts[0].size());
  QCOMPARE(kv.pkts[1].size(), src.pkts[1].size());

  // Payloads in decoding order, and the flags byte as stored.
  for (int s = 0; s < 2; ++s) {
    for (size_t i = 0; i < kv.pkts[s].size(); ++i) {
      const AVPacket* a = src.pkts[s][i];
      const AVPacket* b = kv.pkts[s][i];
      if (same) QCOMPARE(Bytes(b), Bytes(a));
      // Only the low byte of the source's flags is kept. The reader adds the key flag for each
      // type but 1, so audio (type 0) comes back as a key packet even when the source did not mark
      // it.
      const int type = int(k.Order()[kv.pos[s][i]].type);
      QCOMPARE(b->flags, (a->flags & 0xff) | (type != 1 ? AV_PKT_FLAG_KEY : 0));
    }
  }

  // Seek points exactly at the IDR pictures; other key pictures are type 3.
  if (video) {
    const AVCodecParameters* vp = k.Info(1).par;
    // An avcC record starts with version 1. The low two bits of its byte 4 hold the NAL length
    // size less one: 0xff gives 3 + 1 = 4 bytes.
    QVERIFY(vp->extradata_size >= 7 && vp->extradata[0] == 1);
    const int lengthSize = (vp->extradata[4] & 3) + 1;
    int idr = 0, otherKeys = 0;
    for (size_t i = 0; i < kv.pkts[1].size(); ++i) {
      const bool isIdr = HasIdr(kv.pkts[1][i], lengthSize);
      const bool key = src.pkts[1][i]->flags & AV_PKT_FLAG_KEY;
      const uint32_t type = k.Order()[kv.pos[1][i]].type;
      QCOMPARE(type, isIdr ? 2u : key ? 3u : 1u);
      idr += isIdr;
      otherKeys += key && !isIdr;
    }
    QVERIFY(idr > 0);
    // Without such a picture in the open-GOP file, the type 3 case above would pass untested.
    if (source == "ogop.mp4") QVERIFY(otherKeys > 0);
  }

  // Each video packet stands before the first audio packet whose derived time is not
  // earlier than its decoding time; times count from the first audio packet.
  const int64_t step = k.Step();
  const AVPacket* a0 = src.pkts[0][0];
  // The first audio packet's time is the zero point, since kivo audio times start at 0. The
  // decoding time stands in when there is no presentation time.
  const int64_t origin =
      av_rescale_q(a0->pts != AV_NOPTS_VALUE ? a0->pts : a0->dts, src.tb[0], kMicro);
  for (size_t i = 0; i < kv.pkts[1].size(); ++i) {
    const AVPacket* s = src.pkts[1][i];
    if (s->dts == AV_NOPTS_VALUE) continue;  // decoding time unknown to the source itself
    const int64_t due = av_rescale_q(s->dts, src.tb[1], kMicro) - origin;
    const uint32_t at = kv.pos[1][i];
    const auto audioBefore =
        std::lower_bound(k.Audio().begin(), k.Audio().end(), at) - k.Audio().begin();
    // audioBefore counts the audio packets stored ahead of this one. In the order A A V A the
    // audio index is 0, 1, 3 and the video stands at 2, so the count is 2 and its time is 2 *
    // step.
    QCOMPARE(kv.pkts[1][i]->pts, audioBefore * step);
    // Together these two checks pin the place from both sides: the next audio packet is not
    // earlier than due, and the previous one is. Each is skipped where that neighbour does not
    // exist, after the last audio packet or before the first.
    if (size_t(audioBefore) < kv.pkts[0].size()) QVERIFY(audioBefore * step >= due);
    if (audioBefore > 0) QVERIFY((audioBefore - 1) * step < due);
  }

  // D_s: no other whole second gives a step closer to the true frame duration.
  const AVCodecParameters* ap = src.par[0];
  // The true length of an audio frame in microseconds, with 1024 samples assumed if the source
  // gives no frame size: at 44100 Hz about 23220.
  const double frame = 1e6 * (ap->frame_size ? ap->frame_size : 1024) / ap->sample_rate;
  const int64_t na = int64_t(k.Head().na);
  // Testing both neighbours is enough, as the error only grows further away. For 100 packets of
  // 23220 us, 2 s gives a step of 20000, off by 3220; 1 s gives 10000 and 3 s gives 30000, both
  // further off.
  for (int64_t d : {int64_t(k.Head().seconds) - 1, int64_t(k.Head().seconds) + 1})
    if (d > 0)
      QVERIFY(std::fabs(double(d * 1000000 / na) - frame) >= std::fabs(double(step) - frame));

  // Decoding gives the same pictures and the same amount of sound.
  int64_t srcSamples = 0, kvSamples = 0;
  Decode(src.par[0], src.pkts[0], &srcSamples);
  Decode(kv.par[0], kv.pkts[0], &kvSamples);
  QVERIFY(srcSamples > 0);
  QCOMPARE(kvSamples, srcSamples);
  if (video) {
    const QByteArrayList want = Decode(src.par[1], src.pkts[1], nullptr);
    const QByteArrayList got = Decode(kv.par[1], kv.pkts[1], nullptr);
    // Guards against two empty or failed decodes comparing equal.
    QVERIFY(want.size() > 10);
    QCOMPARE(got.size(), want.size());
    QVERIFY(got == want);
  }
}

void TestKivoPack::info() {
  const QString path = KIVO_MEDIA "/av.kivo";
  Run r = Tool({"info", path});
  QCOMPARE(r.code, 0);
  FileSource file;
  QCOMPARE(file.Open(path.toStdString()), 0);
  Kivo k(&file);
  QCOMPARE(k.Open(), 0);
  const Kivo::Header& h = k.Head();
  // The whole output is compared, so the names, their order and the line ends are all fixed by
  // this text.
  const QByteArray want =
      QString(
          "has_video=1\nduration_s=%1\nna=%2\nnv=%3\nsample_format=8\nchannels=2\nsample_rate="
          "44100\n"
          "pixel_format=0\nwidth=160\nheight=90\naudio_step=%4\nwindow=%5\ntotal=%6\n")
          .arg(h.seconds)
          .arg(h.na)
          .arg(h.nv)
          .arg(k.Step())
          .arg(k.Window())
          .arg(k.Total())
          .toUtf8();
  QCOMPARE(r.out, want);
  QCOMPARE(h.seconds, 4u);

  r = Tool({"info", KIVO_MEDIA "/a.kivo"});
  QCOMPARE(r.code, 0);
  QVERIFY(r.out.startsWith("has_video=0\nduration_s=3\n"));
  QVERIFY(r.out.contains("\nnv=0\n"));
  QVERIFY(r.out.contains("\nwidth=0\nheight=0\n"));
}

void TestKivoPack::dump() {
  const QString path = KIVO_MEDIA "/ogop.kivo";
  Run r = Tool({"dump", path});
  QCOMPARE(r.code, 0);
  QCOMPARE(r.err, QByteArray());
  FileSource file;
  QCOMPARE(file.Open(path.toStdString()), 0);
  Kivo k(&file);
  QCOMPARE(k.Open(), 0);
  const QList<QByteArray> lines = r.out.split('\n');
  // The output ends in a newline, so the split yields one empty piece after the last packet's
  // line.
  QCOMPARE(lines.size(), int(k.Total()) + 1);
  QCOMPARE(lines.last(), QByteArray());
  AVPacket* pkt = av_packet_alloc();
  // Reading starts at packet 0 and nothing seeks, so the i-th read belongs to the i-th entry.
  for (uint32_t i = 0; i < k.Total(); ++i) {
    const Kivo::Entry& e = k.Order()[i];
    QCOMPARE(k.Read(pkt), 0);
    const QByteArray want = QString("%1 %2 %3 %4 %5 %6 %7")
                                .arg(i)
                                .arg(pkt->stream_index)
                                .arg(e.ts)
                                .arg(e.pos)
                                .arg(e.size)
                                .arg(e.type)
                                .arg(pkt->flags)
                                .toUtf8();
    QCOMPARE(lines[int(i)], want);
  }
  av_packet_free(&pkt);
}

void TestKivoPack::seek() {
  const QString path = KIVO_MEDIA "/av.kivo";
  FileSource file;
  QCOMPARE(file.Open(path.toStdString()), 0);
  Kivo k(&file);
  QCOMPARE(k.Open(), 0);
  QByteArray input, want;
  // 64 queries in all. Each sets its own next first, so no answer depends on the one before; 99 s
  // lies far past the end of this 4 s file.
  for (int next : {-1, 0, 40, 200})
    for (qint64 ts : {qint64(0), qint64(1500000), qint64(2900000), qint64(99000000)})
      for (int mode : {0, 1, 4, 16}) {
        input += QString("%1 %2 %3\n").arg(next).arg(ts).arg(mode).toUtf8();
        k.SetNext(next);
        k.Seek(ts, mode);
        want += QByteArray::number(k.Next()) + '\n';
      }
  // The extra newline adds an empty line, which must give neither an answer nor an error.
  Run r = Tool({"seek", path}, input + "\n");
  QCOMPARE(r.err, QByteArray());
  QCOMPARE(r.code, 0);
  QCOMPARE(r.out, want);
}

void TestKivoPack::refuse_data() {
  QTest::addColumn<QString>("source");
  QTest::newRow("another audio codec") << "mp2.mkv";
  QTest::newRow("another video codec") << "mpeg4.mp4";
  QTest::newRow("no audio") << "noaudio.mp4";
  QTest::newRow("audio with a gap") << "gap.mp4";
  QTest::newRow("video without a seek point") << "nokey.mp4";
  QTest::newRow("no such file") << "none.mp4";
}

void TestKivoPack::refuse() {
  QFETCH(QString, source);
  QTemporaryDir dir;
  Run r = Tool({"pack", Source(source), dir.filePath("out.kivo")});
  QCOMPARE(r.code, 1);
  // Exactly one line, ended by a newline, with the tool's prefix.
  QVERIFY2(r.err.startsWith("kivo: ") && r.err.endsWith('\n') && r.err.count('\n') == 1, r.err);
  QCOMPARE(r.out, QByteArray());
  // A refused source must leave no output behind, not even a partial or hidden one.
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestKivoPack::badFile_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QByteArray>("bytes");  // the file's content
  QTest::addColumn<QByteArray>("input");
  QTest::addColumn<qint64>("size");  // the file's size when larger than its content (sparse)
  QFile f(KIVO_MEDIA "/av.kivo");
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QByteArray good = f.readAll();
  // 1.4e9 audio packets declared, which a 4 GiB file could just hold: the tool must say it
  // cannot read it, not abort for want of memory.
  QByteArray huge = good.left(40);
  // Big-endian 0x53727c00 is 1 400 011 776. The length is passed to replace() explicitly because
  // the last byte is 0.
  const char na[4] = {0x53, 0x72, 0x7c, 0x00};
  huge.replace(10, 4, na, 4);
  QTest::newRow("info, huge declared index") << QStringList{"info"} << huge << QByteArray()
                                             << qint64(Kivo::MaxFile);
  QTest::newRow("info, header cut") << QStringList{"info"} << good.left(30) << QByteArray() << qint64(0);
  QTest::newRow("info, not kivo") << QStringList{"info"} << QByteArray("hello\n") << QByteArray() << qint64(0);
  QTest::newRow("dump, last packet cut")
      << QStringList{"dump"} << good.left(good.size() - 10) << QByteArray() << qint64(0);
  // The first line is valid, so the tool must still fail when the bad one comes later.
  QTest::newRow("seek, bad line") << QStringList{"seek"} << good << QByteArray("0 100 0\n1 x 2\n") << qint64(0);
  // 4294967296 is 2^32, one more than 32 bits can hold.
  QTest::newRow("seek, next out of range")
      << QStringList{"seek"} << good << QByteArray("4294967296 0 0\n") << qint64(0);
  QTest::newRow("play, header cut") << QStringList{"play"} << good.left(30) << QByteArray() << qint64(0);
  // The file itself is good, so only the command can cause the failure.
  QTest::newRow("unknown command") << QStringList{"frob"} << good << QByteArray() << qint64(0);
}

void TestKivoPack::badFile() {
  QFETCH(QStringList, args);
  QFETCH(QByteArray, bytes);
  QFETCH(QByteArray, input);
  QFETCH(qint64, size);
  QTemporaryDir dir;
  QFile f(dir.filePath("x.kivo"));
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  // Extends the file past its content without writing the gigabytes between; 0 leaves the size
  // alone.
  if (size > 0) QVERIFY(f.resize(size));
  f.close();
  // The file name follows the command, as the last argument.
  Run r = Tool(args << f.fileName(), input);
  QCOMPARE(r.code, 1);
  QVERIFY2(r.err.startsWith("kivo") && r.err.count('\n') == 1 && r.err.endsWith('\n'), r.err);
  // The tool reads what it is given and never mends it: a file it cannot play is left as it was.
  QVERIFY(f.open(QIODevice::ReadOnly));
  // For an extended file only the size and the written part are compared, which avoids reading 4
  // GiB back.
  QCOMPARE(f.size(), size > 0 ? size : qint64(bytes.size()));
  QCOMPARE(f.read(bytes.size()), bytes);
}

QTEST_GUILESS_MAIN(TestKivoPack)
#include "tst_kivopack.moc"
