// zarn-serve: serves a content folder on 127.0.0.1 for the demo and the tests.
#include <getopt.h>
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "Tools/zarn-serve/ContentServer.h"

namespace {

using Zarn::Tools::ContentServer;
using Zarn::Tools::ServeFault;

// Printed whole by --help on stdout. The defaults quoted here (32 threads, 10, 0.05 and 30
// seconds) repeat the initial values of ContentServer::Options, and the KIND list repeats the
// table in ParseKind, so a change in either place has to be made here too.
constexpr const char* kHelp = R"(usage: zarn-serve [options] FOLDER

Serves the files of FOLDER by GET and HEAD (with single byte ranges) on 127.0.0.1
until SIGINT or SIGTERM.
The first line on stdout is "listening 127.0.0.1:<port>". Repeated "/" in a path
count as one. Paths that would leave FOLDER (a ".." segment, a link pointing
outside) answer 403; missing files 404.

options:
  --port N               port to bind; 0 (the default) picks a free one
  --threads N            connections served at once (default 32)
  --client-cap N         requests one client address may have in progress at once;
                         past it the reply is 503 (default: no cap)
  --retry-after S        send "Retry-After: S" with every 503 reply
  --versions FILE        answer the version request ("Version?...&pf=P&...") and the
                         simulation version file ("AssetBundles/Version_P.txt") with the
                         entry P of FILE, a JSON object of replies by platform, read
                         afresh for every request (an entry that is a JSON text is sent
                         as it stands). Without it both are plain files of FOLDER.
  --fault PATH=KIND[:N]  the next N requests of PATH (every one without N) get the
                         fault KIND; PATH is relative to FOLDER ("DefaultPackage/x.bundle").
                         May be given more than once. KIND is one of:
                           404       answer 404 Not Found
                           503       answer 503 Service Unavailable
                           truncate  announce the whole length, send half, close
                           corrupt   the whole body with its middle byte inverted
                           stall     send the headers, then nothing for --stall-seconds
                           slow      send the body one byte every --slow-byte-seconds
                           half-stall  send half the body, then nothing for --stall-seconds
                           ignore-range  answer a range request with the whole body (200)
                           gzip      send the body gzip-compressed, asked or not
  --stall-seconds S      how long a stalled reply holds the connection (default 10)
  --slow-byte-seconds S  pause between the bytes of a slow reply (default 0.05)
  --request-seconds S    a request (head and body) must arrive whole within S seconds
                         of its first byte; past it the reply is 408 and the connection
                         closes (default 30)
  -h, --help             show this text and exit
  --version              show the version and exit

An option's value follows it as "--port 8080" or "--port=8080".
)";

// Returns 2, the exit status of every command line error, so that main can return the call
// directly; a failure while serving exits with 1 instead.
int Hint()
{
    std::fputs("Try 'zarn-serve --help' for more information.\n", stderr);
    return 2;
}

// Names the problem on stderr, then ends with the same hint and status 2. Stdout stays untouched,
// since its first line is meant to be the listening address.
int Usage(const std::string& problem)
{
    std::fprintf(stderr, "zarn-serve: %s\n", problem.c_str());
    return Hint();
}

// A whole number from low to high.
template <typename Number>
bool ParseInt(const std::string& text, long low, long high, Number& out)
{
    // strtol leaves end at the first character it could not use, so "80x" stops at the "x" and is
    // refused below. Base 10 is fixed: "010" is ten, not eight.
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // Empty text needs its own test, because end then already points at the terminator. A number
    // too large for long comes back clamped to the limit of long, which the range test refuses for
    // the bounds used in this program.
    if (text.empty() || *end != '\0' || value < low || value > high)
        return false;
    // The cast loses nothing as long as the caller's low and high fit Number. On failure out keeps
    // its former value.
    out = static_cast<Number>(value);
    return true;
}

// Accepts 0 to 86400 seconds, fractions included, and leaves out unchanged on failure.
bool ParseSeconds(const std::string& text, double& out)
{
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // Written as !(value >= 0) rather than value < 0 because strtod also reads "nan", for which
    // every comparison is false; this form refuses it. "inf" fails the upper bound.
    if (text.empty() || *end != '\0' || !(value >= 0) || value > 86400)
        return false;
    out = value;
    return true;
}

// Looks the word up by exact, case-sensitive match; fault is written only when a name matches.
bool ParseKind(const std::string& text, ServeFault& fault)
{
    static const std::pair<const char*, ServeFault> kKinds[] = {
        {"404", ServeFault::NotFound}, {"503", ServeFault::Unavailable},
        {"truncate", ServeFault::Truncate}, {"corrupt", ServeFault::Corrupt},
        {"stall", ServeFault::Stall}, {"slow", ServeFault::Slow}, {"half-stall", ServeFault::HalfThenStall},
        {"ignore-range", ServeFault::IgnoreRange}, {"gzip", ServeFault::Gzip},
    };
    for (const auto& [name, value] : kKinds)
        if (text == name) {
            fault = value;
            return true;
        }
    return false;
}

// One parsed --fault, held until the server exists to receive it. A times of -1 means every
// request, as SetFault takes it.
struct FaultArg {
    std::string path;
    ServeFault fault;
    int times;
};

// PATH=KIND or PATH=KIND:N
bool ParseFault(const std::string& text, FaultArg& out)
{
    // The last "=" splits the text, so a path may itself contain one: "a=b=404:3" gives path
    // "a=b", kind "404" and 3 times. An empty path is refused.
    size_t eq = text.rfind('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    std::string kind = text.substr(eq + 1);
    // Stays -1 when no count is given. A written count must be at least 1, so "x=stall:0" and
    // "x=stall:" are both errors rather than an endless fault.
    long times = -1;
    if (size_t colon = kind.find(':'); colon != std::string::npos) {
        if (!ParseInt(kind.substr(colon + 1), 1, 1000000, times))
            return false;
        // Cuts the count off, leaving the bare word that ParseKind compares.
        kind.resize(colon);
    }
    out.path = text.substr(0, eq);
    out.times = static_cast<int>(times);
    // The kind is checked last, so out may be partly filled when this returns false; the caller
    // must then drop it.
    return ParseKind(kind, out.fault);
}

// The long options without a short form, numbered past every character.
enum Option {
    kPort = 256,
    kThreads,
    kClientCap,
    kRetryAfter,
    kVersions,
    kFault,
    kStallSeconds,
    kSlowByteSeconds,
    kRequestSeconds,
    kVersion,
};

} // namespace

int main(int argc, char** argv)
{
    static const option kOptions[] = {
        {"port", required_argument, nullptr, kPort},
        {"threads", required_argument, nullptr, kThreads},
        {"client-cap", required_argument, nullptr, kClientCap},
        {"retry-after", required_argument, nullptr, kRetryAfter},
        {"versions", required_argument, nullptr, kVersions},
        {"fault", required_argument, nullptr, kFault},
        {"stall-seconds", required_argument, nullptr, kStallSeconds},
        {"slow-byte-seconds", required_argument, nullptr, kSlowByteSeconds},
        {"request-seconds", required_argument, nullptr, kRequestSeconds},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    long port = 0;
    ContentServer::Options options;
    std::vector<FaultArg> faults;
    int index = 0;
    // getopt_long sets index only when it matches a long option. The message built by invalid
    // relies on that, and holds because each option that takes a value has a long form only.
    for (int c; (c = getopt_long(argc, argv, "h", kOptions, &index)) != -1;) {
        // optarg is null for options without a value, and a std::string must not be built from
        // null.
        const std::string value = optarg ? optarg : "";
        auto invalid = [&](const std::string& expected) {
            return Usage("invalid --" + std::string(kOptions[index].name) + " '" + value + "' (" + expected + ")");
        };
        switch (c) {
        case 'h':
            std::fputs(kHelp, stdout);
            return 0;
        case kVersion:
            std::puts("zarn-serve " ZARN_SERVE_VERSION);
            return 0;
        case kPort:
            if (!ParseInt(value, 0, 65535, port))
                return invalid("0 to 65535");
            break;
        case kThreads:
            if (!ParseInt(value, 1, 1024, options.threads))
                return invalid("1 to 1024");
            break;
        case kClientCap:
            // 0 is refused although Options uses it for "no cap"; leaving the option out is how to
            // get that.
            if (!ParseInt(value, 1, 100000, options.clientCap))
                return invalid("1 to 100000");
            break;
        case kRetryAfter:
            // 0 is a real value here and is sent as "Retry-After: 0"; the default of -1 is what
            // keeps the header out.
            if (!ParseInt(value, 0, 86400, options.retryAfterSeconds))
                return invalid("0 to 86400");
            break;
        case kVersions:
            options.versionReplies = value;
            break;
        case kFault:
            // The entry is added before it is parsed. A half-filled one left by a failure is never
            // used, since main returns at once.
            if (!ParseFault(value, faults.emplace_back()))
                return invalid("PATH=KIND[:N], N from 1");
            break;
        case kStallSeconds:
            if (!ParseSeconds(value, options.stallSeconds))
                return invalid("0 to 86400");
            break;
        case kSlowByteSeconds:
            if (!ParseSeconds(value, options.slowByteSeconds))
                return invalid("0 to 86400");
            break;
        case kRequestSeconds:
            // ParseSeconds allows 0, which is fine for a pause but would leave a request no time
            // to arrive, so it is refused here.
            if (!ParseSeconds(value, options.requestSeconds) || options.requestSeconds <= 0)
                return invalid("above 0, up to 86400");
            break;
        default:   // getopt_long has said what is wrong
            return Hint();
        }
    }
    // By default getopt_long moves plain arguments behind the options, so "FOLDER --port 80" works
    // too and optind ends at the first plain argument.
    if (optind == argc)
        return Usage("no folder given");
    if (optind + 1 < argc)
        return Usage("one folder only; unexpected argument '" + std::string(argv[optind + 1]) + "'");
    const std::string folder = argv[optind];

    // Block the stop signals before any thread starts, so that only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed raises SIGPIPE, whose default action ends the
    // process; ignored, the write fails with an error instead.
    signal(SIGPIPE, SIG_IGN);

    try {
        ContentServer server(folder, options);
        // Faults are set before Start, so that even the first request meets them.
        for (const auto& f : faults)
            server.SetFault(f.path, f.fault, f.times);
        // With port 0 the system picks the port, so the number printed must be the returned one,
        // not the one asked for.
        int bound = server.Start(static_cast<int>(port));
        std::printf("listening 127.0.0.1:%d\n", bound);
        // Stdout is fully buffered when it is a pipe; without the flush a script waiting for this
        // line to learn the port would hang.
        std::fflush(stdout);
        int received = 0;
        // The main thread sleeps here while the server's own threads answer requests; either
        // blocked signal wakes it and leads to an orderly Stop and status 0.
        sigwait(&stopSignals, &received);
        server.Stop();
    } catch (const std::exception& e) {
        // Reached for a missing folder or a port that cannot be bound, among others; the
        // exception's text carries the reason.
        std::fprintf(stderr, "zarn-serve: %s\n", e.what());
        return 1;
    }
    return 0;
}
