// Opening the display as the program starts. Qt ends a program that finds
// no display with an abort and advice to reinstall it; this says in one line
// what is missing and ends with the code a lost display gives.
#pragma once

// Around the construction of the QApplication: while it connects to the
// display, a fatal message of Qt's becomes that one line on standard error
// and the process exits with exitCode; the other messages of the start are
// held and passed on once the display is open (or dropped with the line).
void BeginOpeningDisplay(const char* program, int exitCode);
void EndOpeningDisplay();

// The line for a start without a display, without the program's name: the
// variables as they are set decide what it names.
const char* NoDisplayText();
