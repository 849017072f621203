#pragma once

#include <QString>
#include <QStringList>

// The texts of the benchmark's library, the same in every run and in both programs that show
// them (the player's window and the anchor): course titles and descriptions as a course site
// writes them, and the topics of contents. Chosen by a fixed mix of the number, not by chance.
namespace Names {

inline quint32 Mix(quint32 n) {
  n ^= n >> 16;
  n *= 0x7feb352dU;
  n ^= n >> 15;
  n *= 0x846ca68bU;
  n ^= n >> 16;
  return n;
}

inline const QString& Pick(const QStringList& from, quint32 n) {
  return from[int(n % quint32(from.size()))];
}

inline const QStringList& Subjects() {
  static const QStringList s = {
      "Linear Algebra",    "Organic Chemistry", "Persian Calligraphy", "Digital Photography",
      "Data Structures",   "Music Theory",      "Microeconomics",      "Watercolour Painting",
      "Public Speaking",   "Machine Learning",  "World History",       "Statistics",
      "Creative Writing",  "Web Design",        "Accounting",          "Astronomy",
      "Human Anatomy",     "Project Management", "Classical Guitar",   "Spanish Grammar",
      "Number Theory",     "Thermodynamics",    "Film Editing",        "Marketing",
      "Genetics",          "Philosophy of Mind", "Calculus",           "Interior Design",
      "Electronics",       "Nutrition"};
  return s;
}

// Course i's title: a subject in one of a course site's usual forms, with a level.
inline QString Course(int i) {
  static const QStringList forms = {
      "Introduction to %1", "%1 for Beginners", "Advanced %1",  "%1: A Practical Course",
      "Foundations of %1",  "%1 in Depth",      "Essentials of %1", "%1 Workshop"};
  const quint32 m = Mix(quint32(i) * 2654435761U + 17);
  return Pick(forms, m >> 8).arg(Pick(Subjects(), m)) + QString(" (Level %1)").arg(1 + (m >> 20) % 6);
}

inline const QStringList& Sentences() {
  static const QStringList s = {
      "Each lesson starts from an everyday example and ends with a short exercise.",
      "Recorded in a studio, with notes to download after every segment.",
      "The course follows the syllabus of a first university year.",
      "No prior knowledge is needed; a notebook and an hour a week are enough.",
      "Taught by a teacher with twenty years in the classroom.",
      "Includes worked problems, quizzes and a final exam.",
      "Updated this year with new examples and clearer sound.",
      "Suitable for self-study or beside a classroom course.",
      "Every topic is shown on the board first and then tried on real cases.",
      "Learners who finish it can go on to the next level at once."};
  return s;
}

// Course i's description: two or three sentences of rich text, as the service sends it.
inline QString Desc(int i) {
  const quint32 m = Mix(quint32(i) * 40503U + 5);
  QString text = "<p>" + Pick(Sentences(), m) + " <b>" + Pick(Sentences(), m >> 8) + "</b>";
  if (m & (1U << 30)) text += " " + Pick(Sentences(), m >> 16);
  return text + "</p>";
}

// Topics of contents; one of them, "tessellation", is rare on purpose (the course search).
inline QString Topic(int n) {
  static const QStringList t = {
      "first steps",  "the basic tools", "a worked example", "common mistakes", "practice",
      "review",       "a closer look",   "the main ideas",   "questions and answers",
      "a case study", "going further",   "summary",          "exercises",     "background",
      "history",      "measuring",       "drawing it out",   "in the field",  "step by step",
      "shortcuts",    "patterns",        "proofs",           "variations",    "a second look"};
  return n % 97 == 13 ? QString("tessellation") : Pick(t, Mix(quint32(n) + 99));
}

}  // namespace Names
