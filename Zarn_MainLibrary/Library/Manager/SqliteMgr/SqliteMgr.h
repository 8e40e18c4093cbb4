#pragma once
// The configuration table store. The game's tables ship inside the content as one SQLite
// database, packed as a zlib stream in the asset "Config/Config". At start-up the store unpacks
// it into the file "temp" of the temporary cache folder when the content has changed or the
// file can no longer be trusted, opens a connection on that file and checks that it holds a
// schema. The game then reads its tables through Connection.
//
// Whether the file can be trusted is told by two stored checksums: "CONFIG_SOURCES_MD5" of the
// packed asset the file came from, and "CONFIG_MD5" of the file as it was written. The file's
// checksum is stored only once the file is complete, so a file that an interrupted launch left
// behind never matches and is unpacked again.
//
// A store that cannot serve the tables (a missing asset, data that does not inflate, a file
// that cannot be read or written, a file that is no database or holds no schema) answers with
// the start-up text "Config_Error" (and what went wrong, on a line of its own), and asks the
// start-up screen to show that text in its dialog whose one button quits the application.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Engine/Core/Result.h"
#include "Engine/Resources/TextAsset.h"
#include "Engine/Sqlite/SqliteConnection.h"
#include "Zarn_MainLibrary/Library/Manager/BaseMgr.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTask.h"

namespace Zarn {

class SqliteMgr : public BaseMgr<SqliteMgr> {
public:
    // The start-up screen's confirm dialog, as the store asks for it: the confirm and cancel
    // callbacks (empty: none), the content, the title, and whether it is an alert (confirm
    // button only). The start-up screen fills it with its own dialog; while it is empty the
    // request is written as one error line.
    using ConfirmDialogFn = std::function<void(std::function<void()> onConfirm, std::function<void()> onCancel,
        std::string content, std::string title, bool isAlert)>;
    static inline ConfirmDialogFn ConfirmDialog;

    static constexpr std::string_view ConfigLocation = "Config/Config";

    // The open connection on the unpacked database; none before Initialize opens it and after
    // Dispose. It stays open after a failed check.
    const std::shared_ptr<Engine::Sqlite::SqliteConnection>& Connection() const { return Connection_; }

    // Unpacks (when needed), opens and checks the database. None on success, else the text the
    // start-up screen shows; the dialog has been asked for by then. Runs once per launch, after
    // the content update and the set-up of asset access.
    Tasks::CTask<std::optional<std::string>> Initialize();
    // Forgets the file's checksum (the removal is stored with the next save of the preference
    // store), so the next Initialize unpacks the database again.
    void ConfigHaveUpdate();
    // Closes the connection. The manager stays the instance.
    void Dispose() override;

    // Tests: no dialog.
    static void ResetForTests() { ConfirmDialog = nullptr; }

private:
    std::shared_ptr<Engine::Sqlite::SqliteConnection> Connection_;
    std::optional<std::string> ConfigMD5;
    std::optional<std::string> ConfigSourcesMD5;
    std::string DBPath;

    static constexpr std::string_view ConfigDBName = "temp";
    static constexpr std::string_view CONFIG_MD5 = "CONFIG_MD5";
    static constexpr std::string_view CONFIG_SOURCES_MD5 = "CONFIG_SOURCES_MD5";

    Engine::Status OpenDatabase(const Engine::TextAsset& asset);
    void Unpack(const Engine::TextAsset& asset, const std::string& sourcesMD5);
    void DeleteDatabase() const;
    std::optional<std::string> CheckDatabase();
    static void ShowError(const std::string& text);
};

} // namespace Zarn
