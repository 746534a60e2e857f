#pragma once

// The text-entry field: names, passwords, room titles, chat lines and replay names typed into
// an edit control while the keyboard device is released. The screen draws the field from
// editBuffer, which the main loop refreshes once per pass. Enter accepts, Escape cancels, and in
// the online lobby Tab and Shift+Tab move between its fields.
extern int textEntryActive;  // defined with the main window, whose loop translates while it is set
extern char editBuffer[1024];
extern int editLength;
extern int editMaxLength;
extern char editHistory[3][1024];  // the last accepted texts, newest first
extern int editFieldX, editFieldY;
extern int editExitKey;  // 20 by Enter or Tab, 10 by Shift+Tab

void resetEditBuffer(int maxCharacters);
void openEditField(int maxCharacters);
// Takes what was typed since the last pass, then copies the control's text into editBuffer.
void syncEditBuffer();
void closeEditField(int accept);
void pushEditHistory();
void resetKeyInput();
bool editFieldAlive();
// The window's end: a control that a screen change left behind goes with it.
void destroyEditField();
