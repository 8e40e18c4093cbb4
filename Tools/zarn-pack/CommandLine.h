#pragma once
// The command line of the content tools (zarn-pack, zarn-keygen): long options only, read with
// getopt_long, so "--opt value" and "--opt=value" both work and an unambiguous prefix of a name
// stands for it. Every tool has --help (the full usage on stdout) and --version; a mistake in
// the command line prints its reason and "Try '<tool> --help'." on stderr and exits with 2.
#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Result.h"

namespace ZarnTool {

// One option: its name without the dashes, the name of its value (empty: it takes none), and
// its help text, whose line breaks are kept.
struct Option {
    std::string name;
    std::string valueName;
    std::string help;
};

// Exit statuses: 0 done, 1 the work failed, 2 the command line was wrong.
constexpr int UsageStatus = 2;

// The options as usage lines, help texts aligned in one column.
inline std::string FormatOptions(const std::vector<Option>& options)
{
    auto head = [](const Option& o) { return "--" + o.name + (o.valueName.empty() ? "" : " " + o.valueName); };
    size_t width = 0;
    for (const auto& o : options)
        width = std::max(width, head(o).size());
    std::string indent(2 + width + 2, ' ');
    std::string text;
    for (const auto& o : options) {
        std::string first = head(o);
        text += "  " + first + std::string(width - first.size() + 2, ' ');
        for (char c : o.help)
            text += c == '\n' ? "\n" + indent : std::string(1, c);
        text += '\n';
    }
    return text;
}

// Reports a mistake in the command line; returns the exit status.
inline int UsageError(std::string_view tool, std::string_view reason)
{
    if (!reason.empty())
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(tool.size()), tool.data(),
            static_cast<int>(reason.size()), reason.data());
    std::fprintf(stderr, "Try '%.*s --help'.\n", static_cast<int>(tool.size()), tool.data());
    return UsageStatus;
}

inline void PrintVersion(std::string_view tool)
{
    std::printf("%.*s %s\n", static_cast<int>(tool.size()), tool.data(), ZARN_VERSION);
}

// Reads the command line. `take` receives each option's index in `options` and its value
// (empty for one without); a failure it returns is a mistake in the command line. The names "help" and "version" are the tool's own and answered here. The
// result: -1 to go on with the arguments that are not options (from argv[optind]), else the
// status to exit with.
template <class Take>
int ReadOptions(int argc, char** argv, std::string_view tool, const std::vector<Option>& options,
    const std::string& usage, Take&& take)
{
    std::vector<option> table;
    for (size_t i = 0; i < options.size(); ++i)
        table.push_back({options[i].name.c_str(), options[i].valueName.empty() ? no_argument : required_argument,
            nullptr, static_cast<int>(256 + i)});
    table.push_back({nullptr, 0, nullptr, 0});
    optind = 1;
    for (;;) {
        int c = getopt_long(argc, argv, "", table.data(), nullptr);
        if (c == -1)
            return -1;
        if (c < 256)
            return UsageError(tool, "");   // getopt has said what is wrong
        const Option& o = options[static_cast<size_t>(c - 256)];
        if (o.name == "help") {
            std::fputs(usage.c_str(), stdout);
            return 0;
        }
        if (o.name == "version") {
            PrintVersion(tool);
            return 0;
        }
        Engine::Status taken = take(static_cast<size_t>(c - 256), o.valueName.empty() ? std::string() : std::string(optarg));
        if (!taken)
            return UsageError(tool, taken.error());
    }
}

// The two options every tool ends its list with.
inline std::vector<Option> CommonOptions()
{
    return {{"help", "", "print this help and exit"}, {"version", "", "print the tool's version and exit"}};
}

} // namespace ZarnTool
