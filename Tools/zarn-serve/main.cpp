// zarn-serve: serves a content folder on 127.0.0.1 for the demo and the tests.
//   zarn-serve [--port N] FOLDER
// The first line on stdout is "listening 127.0.0.1:<port>" (port 0 or none picks a free one);
// the server runs until SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "Tools/zarn-serve/ContentServer.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: zarn-serve [--port N] FOLDER\n");
    return 2;
}

bool ParsePort(const std::string& text, int& port)
{
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 0 || value > 65535)
        return false;
    port = static_cast<int>(value);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int port = 0;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            if (!ParsePort(argv[++i], port))
                return Usage();
        } else if (folder.empty() && !arg.starts_with("-")) {
            folder = arg;
        } else {
            return Usage();
        }
    }
    if (folder.empty())
        return Usage();

    // Block the stop signals before any thread starts, so that only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    try {
        Zarn::Tools::ContentServer server(folder);
        int bound = server.Start(port);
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
