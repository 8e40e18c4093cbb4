// zarn-serve: serves a content folder on 127.0.0.1 for the demo and the tests.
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

constexpr const char* kHelp = R"(usage: zarn-serve [options] FOLDER

Serves the files of FOLDER by GET and HEAD (with single byte ranges) on 127.0.0.1
until SIGINT or SIGTERM.
The first line on stdout is "listening 127.0.0.1:<port>". Paths that would leave
FOLDER (a ".." segment, a link pointing outside) answer 403; missing files 404.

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
  --help                 show this text
)";

int Usage(const std::string& problem)
{
    std::fprintf(stderr, "zarn-serve: %s\n(zarn-serve --help shows the options)\n", problem.c_str());
    return 2;
}

bool ParseInt(const std::string& text, long low, long high, long& out)
{
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < low || value > high)
        return false;
    out = value;
    return true;
}

bool ParseSeconds(const std::string& text, double& out)
{
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(value >= 0) || value > 86400)
        return false;
    out = value;
    return true;
}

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

struct FaultArg {
    std::string path;
    ServeFault fault;
    int times;
};

// PATH=KIND or PATH=KIND:N
bool ParseFault(const std::string& text, FaultArg& out)
{
    size_t eq = text.rfind('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    std::string kind = text.substr(eq + 1);
    long times = -1;
    if (size_t colon = kind.find(':'); colon != std::string::npos) {
        if (!ParseInt(kind.substr(colon + 1), 1, 1000000, times))
            return false;
        kind.resize(colon);
    }
    out.path = text.substr(0, eq);
    out.times = static_cast<int>(times);
    return ParseKind(kind, out.fault);
}

} // namespace

int main(int argc, char** argv)
{
    long port = 0;
    std::string folder;
    ContentServer::Options options;
    std::vector<FaultArg> faults;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (arg == "--port" && hasValue) {
            if (!ParseInt(argv[++i], 0, 65535, port))
                return Usage("bad port: " + std::string(argv[i]));
        } else if (arg == "--threads" && hasValue) {
            long threads = 0;
            if (!ParseInt(argv[++i], 1, 1024, threads))
                return Usage("bad thread count: " + std::string(argv[i]));
            options.threads = static_cast<size_t>(threads);
        } else if (arg == "--client-cap" && hasValue) {
            long cap = 0;
            if (!ParseInt(argv[++i], 1, 100000, cap))
                return Usage("bad client cap: " + std::string(argv[i]));
            options.clientCap = static_cast<int>(cap);
        } else if (arg == "--retry-after" && hasValue) {
            long seconds = 0;
            if (!ParseInt(argv[++i], 0, 86400, seconds))
                return Usage("bad retry-after seconds: " + std::string(argv[i]));
            options.retryAfterSeconds = static_cast<int>(seconds);
        } else if (arg == "--versions" && hasValue) {
            options.versionReplies = argv[++i];
        } else if (arg == "--fault" && hasValue) {
            FaultArg fault;
            if (!ParseFault(argv[++i], fault))
                return Usage("bad fault (PATH=KIND[:N]): " + std::string(argv[i]));
            faults.push_back(std::move(fault));
        } else if (arg == "--stall-seconds" && hasValue) {
            if (!ParseSeconds(argv[++i], options.stallSeconds))
                return Usage("bad seconds: " + std::string(argv[i]));
        } else if (arg == "--slow-byte-seconds" && hasValue) {
            if (!ParseSeconds(argv[++i], options.slowByteSeconds))
                return Usage("bad seconds: " + std::string(argv[i]));
        } else if (folder.empty() && !arg.starts_with("-")) {
            folder = arg;
        } else {
            return Usage("unexpected argument: " + arg);
        }
    }
    if (folder.empty())
        return Usage("no folder given");

    // Block the stop signals before any thread starts, so that only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    try {
        ContentServer server(folder, options);
        for (const auto& f : faults)
            server.SetFault(f.path, f.fault, f.times);
        int bound = server.Start(static_cast<int>(port));
        std::printf("listening 127.0.0.1:%d\n", bound);
        std::fflush(stdout);
        int received = 0;
        sigwait(&stopSignals, &received);
        server.Stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zarn-serve: %s\n", e.what());
        return 1;
    }
    return 0;
}
