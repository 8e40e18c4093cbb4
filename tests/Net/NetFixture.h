/*
 * Gives each test a fresh folder under the system's temporary directory and, once the test calls
 * Serve, an HTTP server over the content subfolder. SetUp makes the folders and restarts the
 * engine's services; TearDown stops the server before it deletes the folder being served. Url
 * reads the address from the running server, so a test has to call Serve first.
 */
#pragma once
// A content folder of its own and a content server on an ephemeral loopback port for each test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "Engine/Services.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/Scene/Runtime.h"
#include "Tools/zarn-serve/ContentServer.h"
#include "tests/support/TestContent.h"

namespace NetTest {

namespace fs = std::filesystem;

using TestSupport::Bytes;
using TestSupport::ReadBytes;
using TestSupport::WriteFile;

class NetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<int> counter{0};
        // The process id keeps test processes that run side by side apart, and the counter does
        // the same for the tests within one process.
        dir = fs::temp_directory_path() / ("zarn-net-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(dir);
        content = dir / "content";
        out = dir / "out";
        fs::create_directories(content);
        fs::create_directories(out);
        Engine::Services::Restart();
    }

    void TearDown() override
    {
        if (server)
            server->Stop();
        server.reset();
        std::error_code ec;
        // With the error code a failed deletion stays silent instead of throwing out of TearDown.
        fs::remove_all(dir, ec);
    }

    // Starts the server on the content folder; faults stall for at most `stall` seconds.
    void Serve(double stall = 3, double slowByte = 0.02)
    {
        Zarn::Tools::ContentServer::Options options;
        options.stallSeconds = stall;
        options.slowByteSeconds = slowByte;
        Serve(options);
    }

    void Serve(const Zarn::Tools::ContentServer::Options& options)
    {
        server = std::make_unique<Zarn::Tools::ContentServer>(content, options);
        server->Start(0);
    }

    std::string Url(const std::string& path) const { return server->url() + "/" + path; }

    fs::path dir, content, out;
    std::unique_ptr<Zarn::Tools::ContentServer> server;
};

} // namespace NetTest
