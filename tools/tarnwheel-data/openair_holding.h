// What one OpenAir file may make the reader hold: its airspaces, their
// boundary points and names bounded, and twenty problems of a kind over the
// whole file, the rest counted after the twentieth.
#pragma once

#include "input_lines.h"
#include "message_gate.h"
#include "openair_reader.h"

#include <cstddef>
#include <string>
#include <vector>

// What one file's airspaces hold so far, kept bounded: the points of those
// done, and the problems let through.
struct OpenAirHolding {
    std::size_t pointsDone = 0;
    std::size_t problemsSeen = 0; // of the airspace being read
    MessageGate gate;
};

// The name cut to MaxOpenAirNameBytes, at the start of a character.
std::string KeptOpenAirName(const std::string& text);

// Empty while the airspaces and their boundary points fit one import;
// otherwise the refusal naming what is over the most, "held" (such as
// " together") right after it.
std::string OpenAirTooMuch(std::size_t airspaces, std::size_t points, const std::string& held);

// After each record: the problem it added to the last airspace let through
// or dropped; false, the reading stopped, when the file holds more than
// the most it may.
bool HoldOpenAir(std::vector<Airspace>& airspaces, OpenAirHolding* holding, InputLines& lines);

// A new airspace begins: the last one's points counted and its spare room
// given back.
void BeginOpenAirAirspace(std::vector<Airspace>& airspaces, OpenAirHolding* holding);

// Each kind's count of problems past 20 right after its 20th.
void AddOpenAirCounts(std::vector<Airspace>& airspaces, const MessageGate& gate);
