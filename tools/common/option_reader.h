// The command-line grammar every companion program shares: "--name value"
// and "--name=value", "-h" for "--help", "--" ending the options, "-" an
// argument (standard input or output), and an unknown option answered with
// the nearest known one.
#pragma once

#include <cstddef>
#include <string>

struct KnownOption {
    const char* name; // "--radius"
    int value;        // one of the values below
};

inline constexpr int NoValue = 0;
inline constexpr int NeedsValue = 1;
// The next argument is the value unless it starts with "-"; "=VALUE" always.
inline constexpr int MayTakeValue = 2;

enum class ArgumentKind { Option, Positional, End, Error };

class OptionReader {
  public:
    // Reads argv[first] onwards against the options known to the command.
    OptionReader(int argc, char** argv, int first, const KnownOption* table, std::size_t count);

    // The next argument: an Option with *name its known name ("-h" reads as
    // "--help") and *value its value (empty when it takes none), a
    // Positional in *value, End after the last, or an Error with one line
    // in *error ("unknown option --radus; did you mean --radius?", "--dir
    // needs a value", "--quiet takes no value").
    ArgumentKind Next(std::string* name, std::string* value, std::string* error);

    // Whether -h or --help stands among the options still to read, wherever
    // it is: help is given whatever else the line holds. Reads them all.
    bool AsksForHelp();

  private:
    const KnownOption* Find(const std::string& name) const;

    int argc_;
    char** argv_;
    int next_;
    const KnownOption* table_;
    std::size_t count_;
    bool optionsEnded_ = false;
};

// The known name nearest to an unknown one, or empty when none is near
// enough to be a likely slip.
std::string NearestOption(const std::string& unknown, const KnownOption* table, std::size_t count);

// "unknown option --radus; did you mean --radius?", or without the
// question when nothing is near.
std::string UnknownOptionMessage(const std::string& unknown, const KnownOption* table,
                                 std::size_t count);

// What follows a refused command line's one line: " (try --help)", unless
// the line already names --help or the option meant.
const char* TryHelpAfter(const std::string& error);
