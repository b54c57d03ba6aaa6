#include "option_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Edits (insert, delete, replace, swap of neighbours) from one name to the
// other.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    std::vector<std::size_t> d((n + 1) * (m + 1));
    auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return d[i * (m + 1) + j]; };
    for (std::size_t i = 0; i <= n; ++i) {
        at(i, 0) = i;
    }
    for (std::size_t j = 0; j <= m; ++j) {
        at(0, j) = j;
    }
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            std::size_t best =
                std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                best = std::min(best, at(i - 2, j - 2) + 1);
            }
            at(i, j) = best;
        }
    }
    return at(n, m);
}

} // namespace

std::string NearestOption(const std::string& unknown, const KnownOption* table, std::size_t count) {
    // A single dash before a long name ("-dir") is a slip of the same kind.
    std::string typed = unknown;
    if (typed.size() > 2 && typed[0] == '-' && typed[1] != '-') {
        typed = "-" + typed;
    }
    std::string nearest;
    std::size_t best = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = table[i].name;
        std::size_t distance = EditDistance(typed, name);
        // A known name that the unknown one starts ("--rad") is near too.
        if (typed.size() > 3 && name.rfind(typed, 0) == 0) {
            distance = std::min<std::size_t>(distance, 1);
        }
        if (nearest.empty() || distance < best) {
            nearest = name;
            best = distance;
        }
    }
    // Past a third of the name's letters, it is another word, not a slip.
    const std::size_t letters = nearest.size() > 2 ? nearest.size() - 2 : 0;
    if (nearest.empty() || best > std::max<std::size_t>(2, letters / 3)) {
        return "";
    }
    return nearest;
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
    const std::string argument = argv_[next_++];
    if (optionsEnded_ || argument == "-" || argument.empty() || argument[0] != '-') {
        *value = argument;
        return ArgumentKind::Positional;
    }
    if (argument == "--") {
        optionsEnded_ = true;
        return Next(name, value, error);
    }
    const std::size_t equals = argument.find('=');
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
