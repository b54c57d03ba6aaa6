/*
 * Turns argv into a CommandLine in one pass from left to right, ending at the first argument it
 * cannot accept. ParseCommandLine compares the words without a value first, then offers the
 * argument to TakeValue once for each option that has one; TakeValue may move the loop index on,
 * and ParseZoom checks the number. Errors are put into *error and not printed here. Fields set
 * before a failure keep their values, so after false the struct may be half filled.
 */
#include "platform/command_line.h"

#include "platform/nearest_name.h"

#include <cstdlib>
#include <cstring>

namespace {

// "--name VALUE" or "--name=VALUE": true with *value set when argument i is
// the option; i moves past a separate value.
bool TakeValue(int argc, char** argv, int* i, const char* name, std::string* value, bool* missing) {
    const std::size_t length = std::strlen(name);
    const char* argument = argv[*i];
    if (std::strncmp(argument, name, length) != 0) {
        return false;
    }
    // "--dir=" also ends up here and gives an empty value, which the caller refuses.
    if (argument[length] == '=') {
        *value = argument + length + 1;
        return true;
    }
    // A longer word that only begins with the name is another option: "--zoomed" has an 'e' at
    // index 6, where "--zoom" ends.
    if (argument[length] != '\0') {
        return false;
    }
    // Still true when argv ends here, because the option was recognised; missing tells the caller
    // that value was not set. A following argument is taken as it stands, even with a dash in
    // front: "--dir --help" gives the directory "--help".
    if (*i + 1 >= argc) {
        *missing = true;
        return true;
    }
    *value = argv[++*i];
    return true;
}

bool ParseZoom(const std::string& text, int* zoom) {
    // Three digits at most keep atoi far from overflow. Leading zeros count as digits, so "016" is
    // 16 and "0016" is refused.
    if (text.empty() || text.size() > 3) {
        return false;
    }
    // Checked by hand because atoi would accept a sign, leading blanks and trailing text, reading
    // "4x" as 4.
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    const int value = std::atoi(text.c_str());
    // A typed 0 is refused as well, since 0 in CommandLine means that the zoom fits the screen.
    if (value < 1 || value > MaxWindowZoom) {
        return false;
    }
    *zoom = value;
    return true;
}

} // namespace

bool ParseCommandLine(int argc, char** argv, CommandLine* commandLine, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--") {
            // The end of the options; the program takes no other arguments.
            if (i + 1 < argc) {
                *error = std::string("unexpected argument ") + argv[i + 1] + " (try --help)";
                return false;
            }
            return true;
        }
        // Returning here makes the order matter: "--help --bogus" succeeds, "--bogus --help" fails
        // at its first word.
        if (argument == "--help" || argument == "-h") {
            commandLine->help = true;
            return true;
        }
        if (argument == "--version") {
            commandLine->version = true;
            return true;
        }
        std::string value;
        bool missing = false;
        if (TakeValue(argc, argv, &i, "--dir", &value, &missing)) {
            if (missing || value.empty()) {
                *error = "--dir needs a directory";
                return false;
            }
            commandLine->directory = value;
            continue;
        }
        if (TakeValue(argc, argv, &i, "--zoom", &value, &missing)) {
            if (missing || !ParseZoom(value, &commandLine->zoom)) {
                *error = "--zoom needs a whole number from 1 to " + std::to_string(MaxWindowZoom);
                return false;
            }
            continue;
        }
        if (argument.rfind("-", 0) == 0 && argument != "-") {
            // Only the part before '=' is looked up and shown, so "--zom=4" is treated as "--zom";
            // without '=' the whole word is kept.
            const std::string typed = argument.substr(0, argument.find('='));
            static const char* const known[] = {"--dir", "--zoom", "--help", "--version"};
            // The 4 is the number of names in known, so a new option changes both.
            const std::string nearest = NearestName(typed, known, 4);
            *error = "unknown option " + typed +
                     (nearest.empty() ? " (try --help)" : "; did you mean " + nearest + "?");
            return false;
        }
        *error = "unknown argument " + argument + " (try --help)";
        return false;
    }
    return true;
}

// The zoom range is written out in this text, so a change of MaxWindowZoom has to be repeated
// here.
const char* CommandLineUsage() {
    return "Usage: tarnwheel [--dir DIR] [--zoom N]\n"
           "A moving-map flight display: a GPS receiver on a serial port, the view\n"
           "heading-up in perspective, with waypoints, airspace zones and the route.\n"
           "\n"
           "Options:\n"
           "  --dir DIR    use DIR as the program directory (port.txt, waypoints.txt,\n"
           "               zones.txt, the route files B*.txt, status.txt, logbook.txt,\n"
           "               raw-data.txt and the receiver's link COMn)\n"
           "  --zoom N     show the 240 x 320 screen N times its size (1 to 16); by\n"
           "               default the largest size that fits the screen's height\n"
           "  --help       show this text and exit\n"
           "  --version    show the version and exit\n"
           "\n"
           "Keys:\n"
           "  + or =       zoom in, as the + button (also + on the keypad)\n"
           "  -            zoom out, as the -- button (also - on the keypad)\n"
           "  S            Start: open the receiver's port and load the data\n"
           "  R            Route: choose a route file\n"
           "  Escape       close a message box, as its OK button does\n"
           "\n"
           "The program directory is the directory of the executable (or of a link\n"
           "to it), so a link in a flight directory uses the files beside it. An\n"
           "installed copy whose directory is not writable and holds no port.txt\n"
           "uses $XDG_DATA_HOME/tarnwheel (by default ~/.local/share/tarnwheel),\n"
           "laid out on its first run as `tarnwheel-data init` does.\n"
           "\n"
           "Port n is the file or link COMn in the program directory, for example\n"
           "  ln -s /dev/ttyACM0 ~/.local/share/tarnwheel/COM6\n"
           "\n"
           "Exit status: 1 after the ok button, 0 after closing the window or when\n"
           "another copy already runs, 2 for a wrong command line.\n";
}
