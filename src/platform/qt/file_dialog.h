// The platform's open-file dialog on QFileDialog.
#pragma once

#include "platform/win_ui.h"

#include <QStringList>

#include <string>

class QWidget;

// The record's filter pairs (description, patterns separated by ';'; the
// list ends with an empty string) as Qt name filters: "Route (B*.txt)".
QStringList NameFiltersOf(const wchar_t* filter);

// Shows the dialog, modal to owner, in the record's initial directory or
// else in defaultDirectory (a POSIX path). The chosen file goes into
// lpstrFile in platform form; FALSE on cancel or when it does not fit
// nMaxFile.
BOOL RunOpenFileDialog(QWidget* owner, OPENFILENAMEW* record, const std::string& defaultDirectory);
