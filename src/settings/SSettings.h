#pragma once

#include "library/WPane.h"

class BButton;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class SDownloads;
class Shell;
class WSlider;

// The settings page of the side panel: every persistent setting, each written the moment it
// changes. The controls show the stored values and are wired only afterwards, so building the
// page writes nothing. Most settings are read by their users when they next need them; the
// language takes effect at the next start (the restart prompt offers one). The night window
// goes to the download list, from the page's construction on.
class SSettings : public WPane {
  Q_OBJECT

public:
  // shell is the window asked before a restart or a reset (none: they go on at once).
  explicit SSettings(SDownloads* downloads, Shell* shell = nullptr);

  // Starts a new instance of the player and, once it runs, closes this one the normal way; an
  // exam attempt in progress refuses, a failed start is reported and this one stays.
  void Restart();
  // Deletes the database and starts anew (Configs::Reset); this one stays when that fails.
  void Reset();

  BButton* help;
  QComboBox* language;
  QCheckBox* pcont;
  QCheckBox* ppause;
  QComboBox* from;
  QComboBox* till;
  QLabel* buffer;
  WSlider* pcache;
  QCheckBox* vlow;
  QCheckBox* vgpu;
  QRadioButton* quality[3];
  QComboBox* device;
  QComboBox* sample;
  QComboBox* rate;
  QCheckBox* amono;
  QCheckBox* aamp;
  QPushButton* reset;
  // The start hour of the night window as last applied; -1 off.
  int start = -1;
  SDownloads* downloads;

protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  // Lists the audio outputs, the stored one chosen (the default entry when it is gone), writing
  // nothing. Run when the page is made and again whenever it is shown, so that a device
  // plugged in since then shows.
  void Outputs();
  // A section title; the first one has no space above it.
  void Section(const QString& text);
  // A word-wrapped note spanning both columns.
  QLabel* Note(const QString& text);
  QComboBox* Combo(const QStringList& items);
  QCheckBox* Check(const QString& text, bool on);
  // Applies a start hour: fills Till with the hours after it, takes the stored end hour when
  // it fits and hands the window to the download list; -1 turns the list's schedule off.
  // initial: the end hour is written only when it had to be corrected.
  void Night(int hour, bool initial);
  void Buffer(int megabytes);
  // Writes the buffer slider's value when it differs from the stored one.
  void StoreBuffer();
  // The Language box changed: stores the language and offers the restart.
  void Language(const QString& lang);
  // Whether the Restart or Reset may go on; ends what plays first, so that the next instance
  // finds its position and ranges stored.
  bool Leave();
  void Failed(const QString& message);

  QFormLayout* form;
  // A mouse button is down on the buffer slider: its changes wait for the release.
  bool held = false;
  bool first = true;
  Shell* shell;
};
