/*
 * Walks the arguments from left to right and sorts each into option, positional, end or error
 * against a table of known names. Next holds the whole grammar and moves next_ forward.
 * AsksForHelp moves the same next_, so a caller that also wants the arguments needs another reader
 * for them.
 */
#include "option_reader.h"

#include "platform/nearest_name.h"

#include <algorithm>
#include <cstring>
#include <vector>

std::string NearestOption(const std::string& unknown, const KnownOption* table, std::size_t count) {
    std::vector<const char*> names(count);
    for (std::size_t i = 0; i < count; ++i) {
        names[i] = table[i].name;
    }
    return NearestName(unknown, names.data(), count);
}

std::string UnknownOptionMessage(const std::string& unknown, const KnownOption* table,
                                 std::size_t count) {
    const std::string nearest = NearestOption(unknown, table, count);
    return "unknown option " + unknown + (nearest.empty() ? "" : "; did you mean " + nearest + "?");
}

OptionReader::OptionReader(int argc, char** argv, int first, const KnownOption* table,
                           std::size_t count)
    : argc_(argc), argv_(argv), next_(first), table_(table), count_(count) {}

const KnownOption* OptionReader::Find(const std::string& name) const {
    for (std::size_t i = 0; i < count_; ++i) {
        if (name == table_[i].name) {
            return &table_[i];
        }
    }
    return nullptr;
}

ArgumentKind OptionReader::Next(std::string* name, std::string* value, std::string* error) {
    name->clear();
    value->clear();
    if (next_ >= argc_) {
        return ArgumentKind::End;
    }
    // Consumed before it is judged, so a loop that goes on after an Error, as AsksForHelp does,
    // still reaches End.
    const std::string argument = argv_[next_++];
    if (optionsEnded_ || argument == "-" || argument.empty() || argument[0] != '-') {
        *value = argument;
        return ArgumentKind::Positional;
    }
    if (argument == "--") {
        optionsEnded_ = true;
        // Goes one call deep at most: with optionsEnded_ set every later argument is positional, a
        // second "--" included.
        return Next(name, value, error);
    }
    const std::size_t equals = argument.find('=');
    // Only a long form splits, and at its first "=": "--dir=a=b" gives "--dir" and "a=b", while
    // "-x=1" is looked up whole.
    const bool inline_ = argument.rfind("--", 0) == 0 && equals != std::string::npos;
    std::string typed = inline_ ? argument.substr(0, equals) : argument;
    if (typed == "-h") {
        typed = "--help";
    }
    const KnownOption* found = Find(typed);
    if (found == nullptr) {
        *error = UnknownOptionMessage(typed, table_, count_);
        return ArgumentKind::Error;
    }
    *name = found->name;
    if (inline_) {
        if (found->value == NoValue) {
            *error = typed + " takes no value";
            return ArgumentKind::Error;
        }
        *value = argument.substr(equals + 1);
        return ArgumentKind::Option;
    }
    // A needed value is taken even when it starts with "-"; an optional one is not.
    if (found->value == NeedsValue) {
        if (next_ >= argc_) {
            *error = typed + " needs a value";
            return ArgumentKind::Error;
        }
        *value = argv_[next_++];
    } else if (found->value == MayTakeValue && next_ < argc_ && argv_[next_][0] != '-') {
        *value = argv_[next_++];
    }
    return ArgumentKind::Option;
}

// Help is found only when the table lists "--help"; otherwise it reads as an Error and the loop
// goes on. In "--dir --help", where --dir needs a value, "--help" is that value and not a request.
bool OptionReader::AsksForHelp() {
    std::string name;
    std::string value;
    std::string error;
    for (;;) {
        const ArgumentKind kind = Next(&name, &value, &error);
        if (kind == ArgumentKind::End) {
            return false;
        }
        if (kind == ArgumentKind::Option && name == "--help") {
            return true;
        }
    }
}

const char* TryHelpAfter(const std::string& error) {
    const bool named = error.find("--help") != std::string::npos ||
                       error.find("did you mean") != std::string::npos;
    return named ? "" : " (try --help)";
}
