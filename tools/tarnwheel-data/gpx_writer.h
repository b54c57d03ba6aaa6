// GPX 1.1 of recorded flights: one track per flight, a point per position
// with its GPS altitude and time.
#pragma once

#include "flight_record.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Written as the fixes come, each piece handed to the sink, so that a
// recording of any length is written without being held.
class GpxStream {
  public:
    // False when a piece could not be written: the rest is not tried.
    using Sink = std::function<bool(const char* bytes, std::size_t size)>;

    // Writes the start of the document.
    explicit GpxStream(Sink sink);
    ~GpxStream();
    GpxStream(const GpxStream&) = delete;
    GpxStream& operator=(const GpxStream&) = delete;

    // Track number (from 1), named by it and the time of its first fix.
    void BeginTrack(std::size_t number, const FlightFix& first);
    void Point(const FlightFix& fix);
    void EndTrack();
    // Ends the document; false when any piece could not be written.
    bool Finish();

  private:
    struct Writer;
    std::unique_ptr<Writer> writer_;
};
