// zarn-serve's answers to the version paths: the entry of the platform asked for, from the
// replies file as it stands at the request.
#include "Engine/Net/HttpClient.h"
#include "StartupFixture.h"

namespace StartupTest {
namespace {

using Zarn::Tools::ContentServer;

TEST(VersionServer, TheVersionPathsNameTheirPlatform)
{
    const std::tuple<std::string, std::string, std::optional<std::string>> cases[] = {
        {"Version", "v=1.0.0&pf=Android&ch=HALVO&t=2024-05-01%2013:45:09Z", "Android"},
        {"Version", "pf=iOS", "iOS"},
        {"Version", "v=1&pf=&ch=x", ""},
        {"Version", "v=1&ch=x", ""},
        {"Version", "pf=Xbox%20One", "Xbox One"},
        {"AssetBundles/Version_WebGL.txt", "", "WebGL"},
        {"AssetBundles/Version_.txt", "", ""},
        {"AssetBundles/Version.txt", "", std::nullopt},
        {"DefaultPackage/Version", "pf=Android", std::nullopt},
    };
    for (const auto& [path, query, platform] : cases)
        EXPECT_EQ(ContentServer::VersionPlatform(path, query), platform) << path << "?" << query;
}

class VersionServerTest : public StartupFixture {
protected:
    Engine::Net::HttpResponse Get(const std::string& path)
    {
        auto op = Engine::Net::HttpClient::I().Get(server->url() + "/" + path, 10);
        EXPECT_TRUE(Engine::Net::HttpClient::I().Wait(*op, 10));
        return op->response();
    }
};

TEST_F(VersionServerTest, EachPlatformGetsItsEntryAndAPlatformWithoutOneGets404)
{
    Serve();
    std::ofstream(RepliesFile()) << R"({"Android": {"ResURL": "a/"}, "iOS": "{not json"})";
    EXPECT_EQ(nlohmann::json::parse(Get("Version?v=1&pf=Android&ch=x").body), nlohmann::json({{"ResURL", "a/"}}));
    EXPECT_EQ(Get("AssetBundles/Version_iOS.txt").body, "{not json");
    EXPECT_EQ(Get("Version?pf=WebGL").status, 404);
    // Read afresh for every request.
    std::ofstream(RepliesFile()) << R"({"WebGL": {"ResURL": "w/"}})";
    EXPECT_EQ(Get("Version?pf=WebGL").status, 200);
    std::ofstream(RepliesFile()) << "[]";
    EXPECT_EQ(Get("Version?pf=WebGL").status, 500);
}

} // namespace
} // namespace StartupTest
