#include "flight_model.h"

#include "flat_earth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

constexpr double TaxiKnots = 15.0;
constexpr double RotateKnots = 55.0;
constexpr double ClimbKnots = 75.0;
constexpr double ApproachKnots = 65.0;
constexpr double RunwayAcceleration = 3.0; // knots per second, take-off run and rollout
constexpr double AirAcceleration = 1.0;    // knots per second
constexpr double ClimbFeetPerSecond = 700.0 / 60.0;
constexpr double GlideFeetPerNm = 300.0; // a 3-degree path
constexpr double TurnDegreesPerSecond = 3.0;
constexpr double ClimbOutFeet = 400.0; // runway track until this high above the field
constexpr double FinalNm = 3.0;        // final approach fix before the threshold
constexpr double LandingNm = 1.5;      // the landing begins this far from touchdown
constexpr double SlowDownNm = 5.0;     // approach speed from here to touchdown
constexpr double OverheadNm = 0.05;    // a point this close counts as flown over
constexpr double NoRunwayTaxiNm = 0.1; // taxi distance where the field gives no runway
constexpr int LongestFlightSeconds = 24 * 3600;

Place PlaceOf(const RoutePoint& point) {
    return {point.latitude, point.longitude};
}

Place RunwayEnd(const RoutePoint& field, int end) {
    return {field.runwayLatitude[end], field.runwayLongitude[end]};
}

double FieldElevation(const RoutePoint& point) {
    return point.airfield ? point.elevationFeet : 0.0;
}

// The runway end to roll from so that the runway points most nearly along
// the bearing.
int RunwayStartFor(const RoutePoint& field, double bearing) {
    const double alongFirst = BearingDegrees(RunwayEnd(field, 0), RunwayEnd(field, 1));
    return std::fabs(AngleBetween(alongFirst, bearing)) <= 90.0 ? 0 : 1;
}

// Whether the aircraft, on its way from one point to the next, has passed
// the next one: it stands beyond the perpendicular to the leg through that
// point (the test the system's leg sequencing makes), or right over it.
bool HasPassed(Place from, Place to, Place aircraft) {
    const double fromSquared = std::pow(DistanceNm(from, aircraft), 2);
    const double toSquared = std::pow(DistanceNm(aircraft, to), 2);
    const double legSquared = std::pow(DistanceNm(from, to), 2);
    return fromSquared > toSquared + legSquared || DistanceNm(aircraft, to) < OverheadNm;
}

// Ground speed along a track for an airspeed in a wind, the heading
// corrected for drift so that the track holds.
double GroundSpeedInWind(double airspeed, double trackDegrees, const FlightOptions& options) {
    // The wind's own velocity, towards the opposite of where it comes from.
    const double towards = (options.windFromDegrees + 180.0) * Pi / 180.0;
    const double windNorth = options.windKnots * std::cos(towards);
    const double windEast = options.windKnots * std::sin(towards);
    const double track = trackDegrees * Pi / 180.0;
    const double tailwind = windNorth * std::cos(track) + windEast * std::sin(track);
    const double crosswindSquared = options.windKnots * options.windKnots - tailwind * tailwind;
    const double along = airspeed * airspeed - crosswindSquared;
    return tailwind + std::sqrt(std::max(along, 0.0));
}

double Toward(double value, double target, double step) {
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

class Flight {
  public:
    Flight(const std::vector<RoutePoint>& route, const FlightOptions& options)
        : route_(route), options_(options), departure_(route.front()), destination_(route.back()),
          last_(static_cast<int>(route.size()) - 1) {
        position_ = PlaceOf(departure_);
        altitude_ = FieldElevation(departure_);
        LayOutDeparture();
        LayOutTargets();
    }

    std::vector<FlightSample> Fly() {
        Stand(FlightPhase::Still, options_.stillSeconds, 1);
        TaxiTo(takeOffStart_, 1);
        TakeOffRun();
        FlyTheLegs();
        Rollout();
        if (destination_.hasRunway) {
            TaxiTo(PlaceOf(destination_), last_);
        }
        Stand(FlightPhase::Stop, options_.stopSeconds, last_);
        return samples_;
    }

  private:
    struct Target {
        Place place;
        int routeIndex;
    };

    // Where the take-off run starts and which way it goes.
    void LayOutDeparture() {
        const double towardsFirst = BearingDegrees(position_, PlaceOf(route_[1]));
        if (departure_.hasRunway) {
            const int start = RunwayStartFor(departure_, towardsFirst);
            takeOffStart_ = RunwayEnd(departure_, start);
            takeOffTrack_ = BearingDegrees(takeOffStart_, RunwayEnd(departure_, 1 - start));
        } else {
            takeOffStart_ = Moved(position_, towardsFirst + 180.0, NoRunwayTaxiNm);
            takeOffTrack_ = towardsFirst;
        }
        track_ = BearingDegrees(position_, takeOffStart_);
    }

    // The points flown over in the air: the route's own, then the final
    // approach fix and the threshold of the runway landed on, or the
    // destination itself where it gives no runway.
    void LayOutTargets() {
        for (int k = 1; k < last_; ++k) {
            targets_.push_back({PlaceOf(route_[k]), k});
        }
        const Place arrivingFrom = PlaceOf(route_[last_ - 1]);
        if (destination_.hasRunway) {
            const double arrival = BearingDegrees(arrivingFrom, PlaceOf(destination_));
            const int threshold = RunwayStartFor(destination_, arrival);
            const Place touchdown = RunwayEnd(destination_, threshold);
            landingTrack_ = BearingDegrees(touchdown, RunwayEnd(destination_, 1 - threshold));
            targets_.push_back({Moved(touchdown, landingTrack_ + 180.0, FinalNm), last_});
            targets_.push_back({touchdown, last_});
        } else {
            targets_.push_back({PlaceOf(destination_), last_});
        }
        fromPlace_ = PlaceOf(departure_);
    }

    void Record(FlightPhase phase, int nextPoint) {
        samples_.push_back({phase, position_.latitude, position_.longitude, altitude_, groundSpeed_,
                            track_, nextPoint});
    }

    void Stand(FlightPhase phase, int seconds, int nextPoint) {
        groundSpeed_ = 0.0;
        for (int s = 0; s < seconds; ++s) {
            Record(phase, nextPoint);
        }
    }

    void TaxiTo(Place place, int nextPoint) {
        groundSpeed_ = TaxiKnots;
        while (DistanceNm(position_, place) > TaxiKnots / 3600.0) {
            track_ = BearingDegrees(position_, place);
            position_ = Moved(position_, track_, TaxiKnots / 3600.0);
            Record(FlightPhase::Taxi, nextPoint);
        }
        position_ = place;
    }

    void TakeOffRun() {
        track_ = takeOffTrack_;
        groundSpeed_ = 0.0;
        while (groundSpeed_ < RotateKnots) {
            groundSpeed_ = std::min(groundSpeed_ + RunwayAcceleration, RotateKnots);
            position_ = Moved(position_, track_, groundSpeed_ / 3600.0);
            Record(FlightPhase::TakeOff, 1);
        }
    }

    // Nautical miles still to fly to touchdown over the remaining targets.
    double RemainingNm() const {
        double miles = DistanceNm(position_, targets_[next_].place);
        for (std::size_t k = next_ + 1; k < targets_.size(); ++k) {
            miles += DistanceNm(targets_[k - 1].place, targets_[k].place);
        }
        return miles;
    }

    void FlyTheLegs() {
        const double departureElevation = FieldElevation(departure_);
        const double touchdownElevation = FieldElevation(destination_);
        const double climbSpeed = std::min(ClimbKnots, options_.cruiseKnots);
        const double approachSpeed = std::min(ApproachKnots, options_.cruiseKnots);
        double airspeed = RotateKnots;
        bool climbingOut = true;
        bool descending = false;
        for (int second = 0; next_ < targets_.size() && second < LongestFlightSeconds; ++second) {
            const double remaining = RemainingNm();
            const double glidePath = touchdownElevation + remaining * GlideFeetPerNm;
            climbingOut = climbingOut && altitude_ - departureElevation < ClimbOutFeet;

            // Vertical: up to cruise altitude, never above the glide path to
            // touchdown; once on that path, down along it.
            if (!descending && altitude_ + ClimbFeetPerSecond >= glidePath && !climbingOut) {
                descending = true;
            }
            if (descending) {
                altitude_ = std::max(touchdownElevation, std::min(altitude_, glidePath));
            } else {
                altitude_ = std::min(altitude_ + ClimbFeetPerSecond, options_.cruiseAltitudeFeet);
            }
            const bool cruising = !descending && altitude_ >= options_.cruiseAltitudeFeet;

            double targetSpeed = cruising || descending ? options_.cruiseKnots : climbSpeed;
            if (descending && remaining < SlowDownNm) {
                targetSpeed = approachSpeed;
            }
            airspeed = Toward(airspeed, targetSpeed, AirAcceleration);

            // Lateral: the runway track in the climb-out, then each target in
            // turn at a standard-rate turn at most.
            const double wanted =
                climbingOut ? takeOffTrack_ : BearingDegrees(position_, targets_[next_].place);
            const double turn = std::clamp(AngleBetween(track_, wanted), -TurnDegreesPerSecond,
                                           TurnDegreesPerSecond);
            track_ = std::fmod(track_ + turn + 360.0, 360.0);
            groundSpeed_ = GroundSpeedInWind(airspeed, track_, options_);
            position_ = Moved(position_, track_, groundSpeed_ / 3600.0);

            FlightPhase phase = FlightPhase::Climb;
            if (descending) {
                phase = remaining < LandingNm ? FlightPhase::Landing : FlightPhase::Descent;
            } else if (cruising) {
                phase = FlightPhase::Cruise;
            }
            Record(phase, targets_[next_].routeIndex);

            if (!climbingOut && HasPassed(fromPlace_, targets_[next_].place, position_)) {
                fromPlace_ = targets_[next_].place;
                ++next_;
            }
        }
        altitude_ = touchdownElevation;
    }

    // From touchdown down to taxi speed along the runway, or to a stop where
    // the destination gives no runway.
    void Rollout() {
        if (destination_.hasRunway) {
            track_ = landingTrack_;
        }
        const double endSpeed = destination_.hasRunway ? TaxiKnots : 0.0;
        while (groundSpeed_ > endSpeed) {
            groundSpeed_ = std::max(groundSpeed_ - RunwayAcceleration, endSpeed);
            position_ = Moved(position_, track_, groundSpeed_ / 3600.0);
            Record(FlightPhase::Landing, last_);
        }
    }

    const std::vector<RoutePoint>& route_;
    const FlightOptions& options_;
    const RoutePoint& departure_;
    const RoutePoint& destination_;
    const int last_;

    Place position_{};
    double altitude_ = 0.0;
    double groundSpeed_ = 0.0;
    double track_ = 0.0;
    Place takeOffStart_{};
    double takeOffTrack_ = 0.0;
    double landingTrack_ = 0.0;
    std::vector<Target> targets_;
    std::size_t next_ = 0;
    Place fromPlace_{};
    std::vector<FlightSample> samples_;
};

} // namespace

const char* PhaseName(FlightPhase phase) {
    switch (phase) {
    case FlightPhase::Still:
        return "still";
    case FlightPhase::Taxi:
        return "taxi";
    case FlightPhase::TakeOff:
        return "take-off";
    case FlightPhase::Climb:
        return "climb";
    case FlightPhase::Cruise:
        return "cruise";
    case FlightPhase::Descent:
        return "descent";
    case FlightPhase::Landing:
        return "landing";
    case FlightPhase::Stop:
        return "stop";
    }
    return "?";
}

double LowestCruiseAltitude(const std::vector<RoutePoint>& route) {
    constexpr double AboveHighestFieldFeet = 1000.0;
    double highest = 0.0;
    for (const RoutePoint& point : route) {
        highest = std::max(highest, FieldElevation(point));
    }
    return highest + AboveHighestFieldFeet;
}

std::vector<FlightSample> PlanFlight(const std::vector<RoutePoint>& route,
                                     const FlightOptions& options) {
    if (route.size() < 2) {
        return {};
    }
    FlightOptions flown = options;
    flown.cruiseAltitudeFeet = std::max(options.cruiseAltitudeFeet, LowestCruiseAltitude(route));
    return Flight(route, flown).Fly();
}
