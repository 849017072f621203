/*
 * Builds a complete demo course in a content store from six media files and a few drawn pictures.
 * Write measures the media first, then stores the enrolment, its code, the media, the images and
 * last the courses, and it stops at the first failure with a message, leaving earlier steps in
 * place. The Media records carry the data through: Measure fills in sizes and playing time, Items
 * turns them into the JSON item list, and Write uses the same records to name the files and choose
 * their hosts.
 */
#include "DemoCourse.h"

#include "Content.h"
#include "Pictures.h"
#include "playback/FileSource.h"
#include "playback/Kivo.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace DemoCourse {

namespace {

// Turns 24 hex digits into the 12 bytes the store is given. fromHex skips characters that are not
// hex digits, so a typing slip gives a shorter identifier and no error.
QByteArray Id(const char* hex) {
  return QByteArray::fromHex(hex);
}

// These stay as hex text because the item list carries them that way, while Write passes the media
// ones through Id for the store. Both forms must come from the same constant, or an item would
// name media stored under another identifier.
const char* const kWelcome = "d3e000000000000000000101";
const char* const kText = "d3e000000000000000000102";
const char* const kMelody = "d3e000000000000000000103";
const char* const kExam = "d3e000000000000000000104";
const char* const kBunny = "d3e000000000000000000105";

// One media content: its two files and where the download hosts keep them.
struct Media {
  const char* file;  // base name in the media folder
  const char* id;
  int cdn[2];  // host masks of the normal and the low variant
  // Index 0 is the normal variant and 1 the low one, as in cdn. The zeros stand until Measure has
  // run.
  qint64 size[2] = {0, 0};
  qint64 ms = 0;  // playing time
};

// Sizes and playing time from the files themselves, so the description always fits them.
QString Measure(const QString& dir, Media& media) {
  // low serves as both array index and name switch: for "welcome", 0 reads welcome.kivo and 1
  // reads welcomeL.kivo. Write builds the same names again when it copies the files, so the two
  // must change together.
  for (int low = 0; low < 2; ++low) {
    const QString path = dir + "/" + media.file + (low ? "L" : "") + ".kivo";
    FileSource source;
    if (source.Open(path.toStdString()) < 0) return "cannot read " + path;
    // The container reads through a pointer to source, so source is declared first and is
    // destroyed after it.
    Kivo kivo(&source);
    if (kivo.Open() < 0) return path + ": " + kivo.Fault();
    media.size[low] = QFileInfo(path).size();
    // The playing time comes from the normal file alone; the low variant is opened and sized, but
    // its duration is not compared.
    if (!low) media.ms = kivo.Duration() / 1000;
  }
  return {};
}

// Descriptions begin with inline text: the player puts a direction mark in front, and a block
// element after it would open with an empty line.
QJsonObject Item(const char* type, const char* id, const QString& name, const QString& desc) {
  QJsonObject item{{"type", type}, {"name", name}, {"desc", desc}, {"stat", 1}};
  // Segment headings pass a null id and so get no "_id" key at all.
  if (id) item["_id"] = id;
  return item;
}

QJsonObject MediaItem(const char* type, const Media& media, const QString& name,
                      const QString& desc, const QString& img) {
  // Measure must have filled media before this, otherwise the item would announce sizes and a
  // playing time of 0.
  QJsonObject item = Item(type, media.id, name, desc);
  item["time"] = media.ms;
  item["size"] = QJsonArray{media.size[0], media.size[1]};
  item["cdn"] = QJsonArray{media.cdn[0], media.cdn[1]};
  item["img"] = img;
  return item;
}

QJsonObject Chapter(const QString& name, int seconds) {
  return {{"name", name}, {"time", seconds}};
}

// A question: the first option is the right one; the player shuffles them.
QJsonObject Question(const char* id, const QString& text, const QStringList& options) {
  return {{"_id", id}, {"desc", text}, {"opts", QJsonArray::fromStringList(options)}};
}

// Builds one flat list: a segment is an item of its own, followed by its contents, so the order of
// the returned array is what groups them. The images are referred to by name only, and each name
// must match one that Write stores.
QJsonArray Items(const Media& welcome, const Media& melody, const Media& bunny) {
  QJsonObject video = MediaItem(
      "vid", welcome, "Welcome to the demo",
      "A generated test picture with a steady tone. Try the speed and volume controls, and "
      "jump between the chapters.",
      "welcome.png");
  // The chapter starts are written by hand while the playing time is measured, so another welcome
  // clip needs these numbers checked against its length.
  video["items"] = QJsonArray{Chapter("The test picture", 0), Chapter("Counting on", 8),
                              Chapter("Last seconds", 16)};

  QJsonObject text = Item("txt", kText, "How this course is built",
                          "Segments, contents and the hosts that serve them.");
  text["time"] = 2;
  text["text"] =
      // The text view sets the title above the body.
      "<p>A course is a list of segments, and each segment holds its contents: videos, "
      "audios, texts and exams.</p>"
      "<p><img src='/img/layout.png'></p>"
      "<p>Every media file comes in two variants, a normal one and a smaller one of low "
      "complexity for slow computers. Each variant lives on a few numbered download hosts; "
      "the player tries them in turn and keeps what it fetched in its cache, so a file that "
      "played once plays again without the network.</p>"
      "<p><img src='/img/hosts.png'></p>";
  // Lists the pictures used in the body above; a picture added to the text belongs here and in
  // Write's image list too.
  text["imgs"] = QJsonArray{"layout.png", "hosts.png"};

  QJsonObject audio =
      MediaItem("aud", melody, "A short melody",
                "Four notes going round. Its cover shows while it plays.", "melody.png");

  QJsonObject exam = Item("exm", kExam, "Checkpoint quiz",
                          "Answer two of the three questions to unlock the film.");
  // The description promises that two right answers out of three are enough, so a change to the
  // mark or to the number of questions needs that sentence checked as well.
  exam["exam"] = QJsonObject{{"mark", 60}, {"time", 5}, {"wait", 1}, {"preq", 1}, {"online", 1}};
  // Built apart from the others because Question takes no picture; "img" is added afterwards.
  QJsonObject picture = Question("d3e000000000000000000203", "Which figure does the picture show?",
                                 {"A circle", "A square", "A triangle"});
  picture["img"] = "quiz.png";
  exam["items"] = QJsonArray{
      Question("d3e000000000000000000201", "In which container does the player keep its media?",
               {"The kivo container", "A zip archive", "A folder of pictures", "A playlist"}),
      Question("d3e000000000000000000202", "What does a prerequisite exam do?",
               {"It unlocks the contents after it once it is passed", "It shortens the videos",
                "It changes the language", "It deletes the cache"}),
      picture};

  QJsonObject film = MediaItem("vid", bunny, "Big Buck Bunny (excerpt)",
                               "One minute of an open film. &copy; Blender Foundation, CC BY 3.0, "
                               "<a href='https://peach.blender.org'>peach.blender.org</a>.",
                               "bunny.png");

  // The exam has to stand before the film, because it is the contents after it that a prerequisite
  // exam unlocks.
  return {Item("seg", nullptr, "Getting started", "A video, a text with pictures and an audio."),
          video,
          text,
          audio,
          Item("seg", nullptr, "The film", "Pass the quiz to unlock the film."),
          exam,
          film};
}

}  // namespace

QByteArray Lid() {
  return Id("d3e0000000000000000000a1");
}

QByteArray Cid() {
  return Id("d3e0000000000000000000c1");
}

QString Write(const QString& root, const QString& media, int copies) {
  // Each variant sits on one or two host pairs (bit b of a mask: hosts 2b and 2b + 1), the
  // low one on other hosts than the normal one.
  Media welcome{"welcome", kWelcome, {3, 4}};
  // Masks 1 and 2 put the normal files on hosts 0 and 1 and the low ones on 2 and 3. For bunny
  // below, 6 has bits 1 and 2 set, which gives hosts 2 to 5, and 1 gives hosts 0 and 1.
  Media melody{"melody", kMelody, {1, 2}};
  Media bunny{"bunny", kBunny, {6, 1}};
  // Goes through pointers so that Measure fills the records themselves. Running before the store
  // is used, it lets a missing or unreadable file end the call before any content is written.
  for (Media* m : {&welcome, &melody, &bunny})
    if (QString error = Measure(media, *m); !error.isEmpty()) return error;

  svc::Content store(root);
  const QJsonObject user{{"exams", QJsonArray()}};
  if (!store.AddEnrolment(Lid(), "orvane-demo-access-key", user,
                          QJsonObject{{"name", "Orvane demo"}}))
    return "cannot write the enrolment into " + root;
  if (!store.AddCode(Lid(), kCode)) return "cannot write the enrolment code into " + root;

  QList<QByteArray> courses{Cid()};
  for (int copy = 1; copy <= copies; ++copy) {
    QByteArray cid = Cid();
    // Only the last byte is counted on, with no carry: copy 1 gives c2 and copy 62 gives ff. A
    // 63rd would wrap to 00, so callers must keep copies at 62 or less.
    cid[cid.size() - 1] = char(cid.back() + copy);
    courses << cid;
  }
  // Media is registered per course, so each course takes six calls (three contents, two variants);
  // with two copies that makes 18.
  for (const QByteArray& cid : courses)
    for (Media* m : {&welcome, &melody, &bunny})
      for (int low = 0; low < 2; ++low)
        if (!store.AddMediaFile(Lid(), cid, Id(m->id), low,
                                media + "/" + m->file + (low ? "L" : "") + ".kivo",
                                svc::Content::Hosts(m->cdn[low])))
          return QString("cannot copy ") + m->file + " into " + root;

  const QColor teal("#2a9d8f"), plum("#6a4c93"), amber("#e09f3e"), blue("#277da1");
  const QList<QPair<QString, QByteArray>> images{
      {"cover.png", Pictures::Cover("Orvane demo", "A short course from the local stand-in", blue)},
      {"welcome.png", Pictures::Cover("Welcome", "Test picture and tone", teal)},
      {"melody.png", Pictures::Cover("A short melody", "Four notes going round", amber)},
      {"bunny.png", Pictures::Cover("Big Buck Bunny", "An open film, one minute of it", plum)},
      {"layout.png", Pictures::Boxes({"Course", "Segment", "Content"}, blue)},
      {"hosts.png", Pictures::Boxes({"dl0 ... dl9", "Cache file", "Player"}, teal)},
      {"quiz.png", Pictures::Circle()},
  };
  // Empty bytes mean that the picture could not be drawn or encoded, and are reported like a
  // failed write.
  for (const auto& [name, bytes] : images)
    if (bytes.isEmpty() || !store.AddImage(name, bytes)) return "cannot write the image " + name;

  QJsonObject info{
      {"name", "Orvane demo course"},
      {"desc",
       "A short course served by the local stand-in: two videos, an audio, a text with "
       "pictures and a quiz that unlocks the film."
       "<p dir='rtl'>دوره‌ای کوتاه با دو ویدیو، یک صدا، یک متن و "
       "یک "
       "آزمون.</p>"},
      {"img", "cover.png"}};
  // The stamp of this writing: a course written anew is sent again to players that have it.
  const quint64 stamp = quint64(QDateTime::currentMSecsSinceEpoch());
  // Courses come last, after the media and images they refer to, so a failure above means this run
  // has written no course. All of them share one stamp.
  for (int i = 0; i < courses.size(); ++i) {
    // info is reused from course to course and only its name changes. Index 1 becomes "Orvane demo
    // course 2", in step with the identifier ending in c2.
    if (i > 0) info["name"] = QString("Orvane demo course %1").arg(i + 1);
    if (!store.AddCourse(Lid(), courses[i], info, Items(welcome, melody, bunny), stamp))
      return "cannot write the course into " + root;
  }
  return {};
}

}  // namespace DemoCourse
