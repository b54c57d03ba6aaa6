// The platform's OK message box on Qt: plain text, a caption, one OK button.
#pragma once

class QWidget;

// Shows the box, owned by owner (or none), and returns when it is closed.
void RunMessageBox(QWidget* owner, const wchar_t* text, const wchar_t* caption);
