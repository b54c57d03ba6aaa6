// Real receiver captures (NMEA logs of several GPS receivers) and their cut
// into the texts that successive navigation cycles would read.
#pragma once

#include <string>
#include <vector>

// Maximum characters of one cycle's text.
inline constexpr std::size_t MaxCycleTextLength = 1023;

// Paths of the capture files in the shared captures directory, sorted; empty
// when the directory is absent.
std::vector<std::string> ListNmeaCaptures();

// The capture's sentences (its '#' header lines left out) as cycle texts,
// one character per byte: each text holds whole sentences with their line
// ends, at most MaxCycleTextLength characters, and a new text starts at every
// sentence whose identifier ends in "GGA", as a receiver's burst would begin.
// The sentences before the first GGA sentence, and those that overflow a
// text, begin texts of their own. Empty when the file cannot be read.
std::vector<std::wstring> CutIntoCycleTexts(const std::string& capturePath);
