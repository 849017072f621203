#include "exams/WQuestion.h"

#include "exams/Exam.h"
#include "exams/LImage.h"
#include "library/CourseFolder.h"
#include "library/Format.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QRadioButton>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

WQuestion::WQuestion(const QJsonObject& question, int number, const QDir& folder,
                     QRandomGenerator& random)
    : id(Format::Id(question.value("_id").toString())), group(new QButtonGroup(this)) {
  setObjectName("question");
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 20, 0, 20);
  lay->setSpacing(15);

  // The question's and the options' texts are rich text by design. Each reads in the
  // direction of its own words, whatever the exam's language.
  const QString desc = question.value("desc").toString();
  auto* text = new QLabel(
      Format::Inert("<div>" + Exam::Mark(desc) + QString::number(number) + ". " + desc + "</div>"));
  text->setLayoutDirection(Exam::RightToLeft(desc) ? Qt::RightToLeft : Qt::LeftToRight);
  text->setTextFormat(Qt::RichText);
  text->setWordWrap(true);
  lay->addWidget(text);

  const QString img = question.value("img").toString();
  if (!img.isEmpty()) {
    // A name from the service names a file of the course's picture folder, nothing else.
    auto* image = new LImage(CourseFolder::PlainName(img) ? folder.filePath(img) : QString());
    image->setObjectName("image");
    image->setScaledContents(true);
    image->setMinimumSize(1, 1);
    lay->addWidget(image, 0, Qt::AlignHCenter);
  }

  auto* answers = new QWidget;
  answers->setObjectName("answers");
  auto* grid = new QGridLayout(answers);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(10);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  const QJsonArray opts = question.value("opts").toArray();
  const QVector<int> position = Exam::Placement(opts.size(), random);
  for (int j = 0; j < opts.size(); ++j) {
    const QString opt = opts[j].toString();
    // The radio beside its text, on the side the text begins.
    auto* row = new QWidget;
    row->setLayoutDirection(Exam::RightToLeft(opt) ? Qt::RightToLeft : Qt::LeftToRight);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    auto* radio = new QRadioButton;
    radio->setFixedWidth(20);
    group->addButton(radio, j);
    // The option's text is a label beside the radio, which alone is told to assistive
    // technology.
    radio->setAccessibleName(QTextDocumentFragment::fromHtml(opt).toPlainText());
    auto* label = new QLabel(Format::Inert("<div>" + Exam::Mark(opt) + opt + "</div>"));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    if (j == 0) label->setObjectName("answer");
    line->addWidget(radio);
    line->addWidget(label, 1);
    grid->addWidget(row, position[j] / 2, position[j] % 2);
  }
  lay->addWidget(answers);
}

void WQuestion::Clear() {
  group->setExclusive(false);
  if (QAbstractButton* b = group->checkedButton()) b->setChecked(false);
  group->setExclusive(true);
}

int WQuestion::Chosen() const {
  return group->checkedId();
}
