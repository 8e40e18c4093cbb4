#include "Zarn_MainLibrary/Library/Manager/SqliteMgr/SqliteMgr.h"

#include <exception>
#include <filesystem>
#include <stdexcept>

#include "Engine/IO/AtomicFile.h"
#include "Engine/Platform/Application.h"
#include "Zarn_MainLibrary/Library/Manager/AssetBundleMgr/AssetbundleMgr.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VerCheckLang.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"
#include "Zarn_MainLibrary/Library/Utils/MD5Utils.h"
#include "Zarn_MainLibrary/Library/Utils/Utils.h"
#include "Zarn_MainLibrary/Library/Utils/ZipUtils.h"
#include "Zarn_MainLibrary/Library/WXExtend/PlayerPrefsUtils.h"
#include "Zarn_MainLibrary/Settings.h"

namespace Zarn {

namespace fs = std::filesystem;
using Engine::Sqlite::SqliteConnection;

namespace {

// What SQLite keeps beside a database while it works on it. A rollback journal or a
// write-ahead log left from an old file would be played into a new file of the same name.
constexpr std::string_view Companions[] = {"-journal", "-wal", "-shm"};

std::optional<std::string> StoredText(std::string_view key)
{
    if (!PlayerPrefsUtils::HasKey(key))
        return std::nullopt;
    return PlayerPrefsUtils::GetString(key);
}

} // namespace

Tasks::CTask<std::optional<std::string>> SqliteMgr::Initialize()
{
    std::string location(ConfigLocation);
    Engine::Status opened = Engine::Fail("asset access is not set up, so " + location + " cannot be loaded");
    if (AssetbundleMgr::I && AssetbundleMgr::I->defaultPackage()) {
        auto asset = co_await AssetbundleMgr::I->LoadAsset<Engine::TextAsset>(location);
        opened = asset ? OpenDatabase(*asset)
                       : Engine::Fail("the configuration asset " + location + " is not in the content");
        asset.reset();
        if (AssetbundleMgr::I)
            AssetbundleMgr::I->UnloadAssetBundle(location, 0, 1);
    }

    std::optional<std::string> result;
    if (opened) {
        result = CheckDatabase();
    } else {
        // The next launch starts again from the packed asset.
        ConfigHaveUpdate();
        result = VerCheckLang::ConfigInit_Error() + "\n" + opened.error();
    }
    if (result)
        ShowError(*result);
    co_return result;
}

Engine::Status SqliteMgr::OpenDatabase(const Engine::TextAsset& asset)
{
    try {
        ConfigMD5 = StoredText(CONFIG_MD5);
        ConfigSourcesMD5 = StoredText(CONFIG_SOURCES_MD5);
        DBPath = (fs::path(Engine::Application::temporaryCachePath()) / ConfigDBName).string();

        std::string sourcesMD5 = MD5Utils::MD5ByteFile(asset.bytes());
        bool sourcesMatch = ConfigSourcesMD5 == sourcesMD5;
        bool fileMD5Missing = !ConfigMD5 || ConfigMD5->empty();

        bool unpack = true;
        if (fs::exists(DBPath)) {
            std::string fileMD5 = MD5Utils::MD5File(DBPath);
            if (sourcesMatch && ConfigMD5 == fileMD5)
                unpack = fileMD5Missing;
        }
        if (unpack) {
            DeleteDatabase();
            Unpack(asset, sourcesMD5);
        }

        auto connection = SqliteConnection::Open(DBPath);
        if (!connection)
            return Engine::Fail(connection.error());
        Connection_ = std::move(connection.value());
        return Engine::Ok();
    } catch (const std::exception& e) {
        return Engine::Fail(e.what());
    }
}

void SqliteMgr::Unpack(const Engine::TextAsset& asset, const std::string& sourcesMD5)
{
    PlayerPrefsUtils::SetString(CONFIG_SOURCES_MD5, sourcesMD5);
    // A stream past the limit fails like a broken one: the start-up answers with "Config_Error".
    ZipUtils::Bytes database = ZipUtils::Decompress(asset.bytes(), Settings::ConfigUnpackLimit);
    std::string_view bytes(reinterpret_cast<const char*>(database.data()), database.size());
    if (auto written = Engine::IO::WriteFileAtomic(DBPath, bytes, Engine::IO::MissingFolders::Create); !written)
        throw std::runtime_error(written.error());
    PlayerPrefsUtils::SetString(CONFIG_MD5, MD5Utils::MD5ByteFile(database));
}

void SqliteMgr::DeleteDatabase() const
{
    fs::remove(DBPath);
    for (std::string_view suffix : Companions)
        fs::remove(DBPath + std::string(suffix));
}

std::optional<std::string> SqliteMgr::CheckDatabase()
{
    auto count = Connection_->CreateCommand("select count(*) from sqlite_master").ExecuteScalar();
    if (count && *count != 0)
        return std::nullopt;
    ConfigHaveUpdate();
    if (!count)
        return VerCheckLang::ConfigInit_Error() + "\n" + count.error();
    return VerCheckLang::ConfigInit_Error();
}

void SqliteMgr::ShowError(const std::string& text)
{
    ConfirmDialogFn dialog = ConfirmDialog;
    if (!dialog) {
        CLog::Error(text);
        return;
    }
    dialog(Utils::ApplicationQuit, nullptr, text, "", true);
}

void SqliteMgr::ConfigHaveUpdate()
{
    PlayerPrefsUtils::DeleteKey(CONFIG_MD5);
    ConfigMD5.reset();
}

void SqliteMgr::Dispose()
{
    if (Connection_)
        Connection_->Dispose();
    Connection_.reset();
}

} // namespace Zarn
