#include "exams/MExam.h"

#include "app/Edition.h"
#include "exams/BLoad.h"
#include "exams/Exam.h"
#include "exams/ExamStore.h"
#include "exams/WQuestion.h"
#include "library/WExam.h"
#include "service/ReplyBound.h"
#include "service/Uploads.h"
#include "window/TabOrder.h"

#include <QDateTime>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QScrollBar>
#include <QScroller>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

namespace {

const char* const kStyle =
    "QLabel {color: #333; font-size: 15px}"
    "QRadioButton {color: #555; font-size: 13px}"
    "QRadioButton::indicator {border: 2px solid #AAA; border-radius: 7px; width: 10px; "
    "height: 10px}"
    "QRadioButton::indicator:checked {background: #409}"
    "BLoad {background: #409; border-radius: 5px}"
    "BLoad QLabel {color: white; font-weight: bold}"
    "#question {border-top: 1px dotted #666}"
    "#image {border: 1px solid #999}"
    "#feature {color: #555; font-weight: bold; font-size: 14px; padding-top: 10px}"
    "#result {font-size: 14px; font-weight: bold}"
    "#error {color: #B05; font-size: 14px; font-weight: bold}"
    "#head {background: #EEE; border-radius: 3px}";

// A line of the view in the direction of its own words (the view stays right to left): "› "
// and the text after the text's own direction mark; in a div of style when one is given.
void Say(QLabel* label, const QString& text, const QString& style = QString()) {
  label->setLayoutDirection(Exam::RightToLeft(text) ? Qt::RightToLeft : Qt::LeftToRight);
  const QString line = Exam::Mark(text) + "› " + text;
  label->setTextFormat(style.isEmpty() ? Qt::PlainText : Qt::RichText);
  label->setText(style.isEmpty() ? line
                                 : "<div style='" + style + "'>" + line.toHtmlEscaped() + "</div>");
}

QLabel* Notice(const QString& text, const char* name) {
  auto* label = new QLabel;
  if (!text.isEmpty()) Say(label, text);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->hide();
  return label;
}

}  // namespace

MExam::MExam(QWidget* parent)
    : QScrollArea(parent),
      now([] { return QDateTime::currentSecsSinceEpoch(); }),
      clock(new QLabel("00:00:00", this)) {
  setStyleSheet("QScrollArea {background: #FFF}QScrollBar::handle {background: #61D}");
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setWidgetResizable(true);
  setLayoutDirection(Qt::RightToLeft);
  QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);

  clock->setObjectName("timer");
  clock->setStyleSheet(
      "background: rgba(0,0,0,0.4); color: #FFF; font-size: 15px; font-weight: bold; "
      "border-radius: 3px");
  clock->setFixedHeight(34);
  clock->setContentsMargins(15, 0, 15, 0);
  clock->hide();
}

void MExam::Show(WExam* e) {
  if (e && e == exam) {
    Clear();
    show();
    return;
  }
  Build(e);
  show();
  if (!e) return;

  clockTimer = new QTimer(content);
  retakeTimer = new QTimer(content);
  for (QTimer* t : {clockTimer, retakeTimer}) {
    t->setTimerType(Qt::VeryCoarseTimer);
    t->setInterval(1000);
  }
  connect(end, &BLoad::Clicked, this, &MExam::End);
  connect(start, &BLoad::Clicked, this, &MExam::Start);

  // A passed exam never waits: only a failure before the pass could have left a moment.
  const qint64 remaining =
      e->passed ? 0 : Exam::Remaining(ExamStore::Failed(e->id), std::max(e->wait, 0), now());
  if (remaining > 0) {
    start->hide();
    retake->show();
    Wait(remaining);
  } else {
    start->show();
  }
}

void MExam::Build(WExam* e) {
  clock->hide();
  Cancel();
  if (content) {
    // Its timers go now: a tick still due would count on the new exam's widgets.
    delete clockTimer;
    delete retakeTimer;
    takeWidget()->deleteLater();
  }
  clockTimer = retakeTimer = nullptr;
  questions.clear();
  exam = e;

  content = new QWidget;
  content->setStyleSheet(kStyle);
  auto* lay = new QVBoxLayout(content);
  // Below the last line, room for the clock and the player's side button, which float over the
  // view's bottom 48 pixels: scrolled to the end, End Exam and the result line stand clear.
  lay->setContentsMargins(20, 20, 20, 20 + 48);
  lay->setSpacing(5);

  head = new QWidget;
  head->setObjectName("head");
  auto* headLay = new QVBoxLayout(head);
  headLay->setContentsMargins(20, 20, 20, 20);
  headLay->setSpacing(0);
  // The name comes from the service and is no markup.
  auto* title = new QLabel("<div style='font-size: 18px; font-weight: bold; text-align: center'>" +
                           (e ? e->lname.toHtmlEscaped() : QString()) + "</div>");
  title->setTextFormat(Qt::RichText);
  title->setWordWrap(true);
  headLay->addWidget(title);
  feature = nullptr;
  if (e) {
    const QString line = Exam::Features(e->passed, e->prerequisite, e->mark,
                                        std::max(e->minutes, 0), std::max(e->wait, 0));
    if (!line.isEmpty()) {
      feature = new QLabel(line);
      feature->setLayoutDirection(Exam::RightToLeft(line) ? Qt::RightToLeft : Qt::LeftToRight);
      feature->setObjectName("feature");
      feature->setTextFormat(Qt::RichText);
      feature->setWordWrap(true);
      headLay->addWidget(feature);
    }
  }
  lay->addWidget(head);

  box = new QWidget;
  auto* boxLay = new QVBoxLayout(box);
  boxLay->setContentsMargins(0, 0, 0, 0);
  boxLay->setSpacing(0);
  if (e) {
    for (int i = 0; i < e->questions.size(); ++i) {
      auto* q =
          new WQuestion(e->questions[i].toObject(), i + 1, folder, *QRandomGenerator::global());
      // The dotted line separates questions: none above the first.
      if (i == 0) q->setObjectName(QString());
      q->setAttribute(Qt::WA_StyledBackground);
      boxLay->addWidget(q);
      questions << q;
    }
  }
  box->hide();
  lay->addWidget(box);

  end = new BLoad(tr("End Exam"));
  end->hide();
  lay->addWidget(end);
  start = new BLoad(tr("Start Exam"));
  start->hide();
  lay->addWidget(start);
  lay->addSpacing(5);

  failure = Notice(tr("Exam Server Failed."), "error");
  timeUp = Notice(tr("Exam Time Up."), "error");
  result = Notice(QString(), "result");
  retake = Notice(QString(), "error");
  for (QLabel* l : {failure, timeUp, result, retake}) lay->addWidget(l);
  lay->addStretch();

  setWidget(content);
  // With the player's keys, not after the side panel.
  TabOrder::Follow(this, content);
}

void MExam::Start() {
  if (!exam) return;
  if (exam->passed || !exam->online) return Begin();
  start->Busy(true);
  failure->hide();
  QNetworkRequest request{QUrl(API)};
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
  QNetworkReply* reply = nam->post(request, Exam::Check(lid, exam->id));
  // Only its header is read; a body past the bound makes it no answer.
  ReplyBound* bound = ReplyBound::On(reply, ReplyBound::kBare);
  pending = reply;
  connect(reply, &QNetworkReply::finished, this,
          [this, reply, bound] { Checked(reply, bound->Refused()); });
}

void MExam::Checked(QNetworkReply* reply, bool refused) {
  if (reply != pending) return;
  pending = nullptr;
  start->Busy(false);
  // The user has gone to another content meanwhile: an attempt nobody sees is no attempt, and
  // a wait is asked for again at the next Start.
  if (isHidden() || !exam) return;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (refused || !Uploads::Accepted(reply->error(), status)) {
    failure->show();
    return;
  }
  const qint64 wait = Exam::XWait(reply->rawHeader("x-wait"));
  if (wait == 0) return Begin();
  // The moment that leaves exactly this wait to the retake gate.
  emit DbError(ExamStore::Fail(exam->id, now() + wait - qint64(std::max(exam->wait, 0)) * 60));
  start->hide();
  retake->show();
  Wait(wait);
}

void MExam::Cancel() {
  if (!pending) return;
  QNetworkReply* reply = pending;
  pending = nullptr;
  reply->abort();
}

void MExam::Clear() {
  for (WQuestion* q : questions) q->Clear();
}

void MExam::Begin() {
  Clear();
  exam->running = true;
  box->show();
  result->hide();
  timeUp->hide();
  end->show();
  start->hide();
  // A time below 0 from the service is no limit, not a clock that never runs out.
  if (exam->minutes <= 0) return;
  counter = qint64(exam->minutes) * 60;
  clock->setText(Exam::Clock(counter));
  clock->adjustSize();
  clock->show();
  clock->raise();
  clockTimer->disconnect();
  connect(clockTimer, &QTimer::timeout, this, &MExam::Tick);
  clockTimer->start();
}

void MExam::Tick() {
  if (counter <= 0) return;
  clock->setText(Exam::Clock(--counter));
  if (counter > 0) return;
  timeUp->show();
  emit end->Clicked();
}

void MExam::End() {
  if (!exam || !exam->running) return;
  exam->running = false;
  clockTimer->stop();
  clock->hide();
  box->hide();
  end->hide();
  result->show();

  int correct = 0;
  QList<Exam::Answer> answers;
  for (WQuestion* q : questions) {
    const int chosen = q->Chosen();
    if (chosen == 0) ++correct;
    if (chosen >= 0) answers << Exam::Answer(q->id, chosen);
  }
  const int count = questions.size();
  const bool pass = Exam::Passes(correct, count, exam->mark);
  const bool before = exam->passed;
  if (pass) {
    Say(result, tr("Exam Passed %1 of %2.").arg(correct).arg(count), "color:#098");
    box->setStyleSheet("#answer {color: #098}");
    box->show();
  } else {
    Say(result, tr("Exam Failed %1 of %2.").arg(correct).arg(count), "color:#B05");
    // A wait below 0 is none: its countdown would never reach 1.
    if (!before && exam->wait > 0) {
      emit DbError(ExamStore::Fail(exam->id, now()));
      start->hide();
      retake->show();
      Wait(qint64(exam->wait) * 60);
    } else {
      start->show();
    }
  }

  if (!before && (pass || exam->online)) {
    exam->passed = pass;
    emit Report(Exam::Report(exam->id, correct, answers));
    if (pass) emit DbError(ExamStore::Passed(lid, exam->id));
  }
  emit Ended();
}

void MExam::Wait(qint64 seconds) {
  left = seconds;
  retakeTimer->stop();
  retakeTimer->disconnect();
  connect(retakeTimer, &QTimer::timeout, this, &MExam::Count);
  Count();
  if (left > 0) retakeTimer->start();
}

void MExam::Count() {
  if (left <= 0) return;
  Say(retake, tr("Exam Retake In: %1").arg(Exam::Countdown(left)));
  if (left-- != 1) return;
  retakeTimer->stop();
  retakeTimer->disconnect();
  result->hide();
  timeUp->hide();
  retake->hide();
  start->show();
}

void MExam::resizeEvent(QResizeEvent* e) {
  clock->move(18, height() - 48);
  QScrollArea::resizeEvent(e);
}
