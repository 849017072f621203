#pragma once

// What the side panel's pages ask of the window that holds them, and must have an answer to.
// The window implements it and hands it to the panel as it builds it; a test gives a fake. News
// that needs no answer goes up by signals instead. Called on the GUI thread only.
class Shell {
public:
  virtual ~Shell() = default;

  // Ends the playback, its position and ranges stored, for a step that replaces the running
  // program (a restart, a reset); the player view stays as it is. False, after telling the user
  // why, while an exam attempt runs: nothing has ended then.
  virtual bool Leave() = 0;
  // Leaves the open course for the course list: ends what plays as Leave does, and the player
  // view shows the logo beside the shown side panel. False when no course is open or Leave
  // refused; nothing has changed then.
  virtual bool CloseCourse() = 0;
};
