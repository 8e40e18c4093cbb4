/*
 * Gives UI tests real packaged content on disk and the managers that load it. Setup makes a
 * temporary directory and a fresh package manager for each test; templates are then packed into
 * that directory, opened as an offline package, and the managers are created on top. The canvas is
 * built separately, so tests of the adaptation alone can do without content. Tests that use the UI
 * manager make the content first, then the canvas, and only then initialize the manager. Tasks run
 * by stepping frames until they finish or log an exception.
 */
#pragma once
// UI tests with content: object templates packed in-process into a package that is opened
// offline, the task and asset managers on "__Manager__", and the first scene's "UICanvas" with
// its camera, scaler and adaptation.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "Engine/Services.h"
#include "Engine/Packages/PackageBuilder.h"
#include "Engine/Packages/PackageManager.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/CanvasScaler.h"
#include "UITestSupport.h"
#include "Zarn_MainLibrary/Library/Manager/AssetBundleMgr/AssetbundleMgr.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTaskExtension.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineBase.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/CTaskMgr.h"
#include "Zarn_MainLibrary/Library/Manager/UIMgr/CanvasAdaptive.h"
#include "Zarn_MainLibrary/Library/Manager/UIMgr/UIMgr.h"
#include "Zarn_MainLibrary/Settings.h"
#include "tests/support/RunFrames.h"
#include "tests/support/TestContent.h"

namespace UITests {

namespace fs = std::filesystem;
using namespace Engine::Packages;

class ContentTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        static std::atomic<int> counter{0};
        // The process id keeps parallel test processes apart, and the counter separates setups
        // within one process, including a test that calls SetUp again itself.
        dir = fs::temp_directory_path() / ("zarn-ui-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(dir);
        fs::create_directories(dir);
        TestSupport::FreshPackageManager(dir);
    }

    void TearDown() override
    {
        Engine::Services::Restart();
        // With an error code, a directory that can't be removed doesn't throw out of the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
        UITest::TearDown();
    }

    // Packs the templates (location -> JSON) and opens the package offline; then the managers.
    void Content(const std::map<std::string, std::string>& templates)
    {
        auto source = dir / "src";
        fs::create_directories(source);
        // The stream is a temporary, so the manifest is flushed and closed at the end of this
        // statement, before the build reads it.
        std::ofstream(source / "package.json") << R"({"package": "DefaultPackage", "version": "1.0.0",
            "defaultTags": ["Main"], "bundles": [{"name": "ui", "paths": ["UI/"], "tags": ["Main"]}]})";
        PackageBuildOptions o;
        o.source = source;
        o.output = dir / "server";
        o.streaming = dir / "streaming";
        for (const auto& [location, json] : templates)
            o.generated.push_back({location + ".prefab", json});
        PackageBuilder::Build(o).value();
        auto package = PackageManager::CreatePackage("DefaultPackage");
        auto init = package->InitializeAsync(InitializeParameters::Offline(nullptr));
        // A failed ASSERT returns from this function only: the caller goes on, and ui is not
        // assigned.
        ASSERT_TRUE(TestSupport::RunFramesUntil(2000, [&] { return init->isDone(); }));
        ASSERT_TRUE(init->Succeeded()) << init->Error();
        Zarn::CTaskMgr::Create();
        Zarn::AssetbundleMgr::Create().Initialize();
        ui = &Zarn::UIMgr::Create();
    }

    // The first scene's canvas, as the scene authors it.
    CanvasAdaptive& Canvas(int cutoutsHeight = 0, int cutoutsBottom = 0)
    {
        auto& camera = SceneObject::Create("UICamera").AddComponent<Engine::Camera>();
        auto& object = SceneObject::Create(Zarn::UIMgr::CanvasObjectName);
        // The object stays inactive while it is put together, so its components first wake with
        // the camera, the scaler and the authored heights in place. Set the screen and the
        // cut-outs before calling this, because waking measures them.
        object.SetActive(false);
        auto& canvas = object.AddComponent<Engine::UI::Canvas>();
        canvas.renderMode = Engine::UI::RenderMode::ScreenSpaceCamera;
        canvas.worldCamera = &camera;
        auto& scaler = object.AddComponent<Engine::UI::CanvasScaler>();
        scaler.uiScaleMode = Engine::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler.referenceResolution = {1080, 1920};
        auto& adaptive = object.AddComponent<CanvasAdaptive>();
        adaptive.CutoutsHeight = cutoutsHeight;
        adaptive.CutoutsBottonHeight = cutoutsBottom;
        object.SetActive(true);
        return adaptive;
    }

    // Runs the task as a root and steps frames until `done` is set or an exception is logged.
    bool RunTask(Zarn::Tasks::CTask<> task, const std::shared_ptr<bool>& done, Engine::LogCapture& log)
    {
        Zarn::Tasks::CTaskExtension::Run(std::move(task));
        // An exception ends the wait too, so a failing task doesn't use up all 2000 frames. Pass a
        // flag that is false and a log without exceptions, or the wait ends at once.
        EXPECT_TRUE(TestSupport::RunFramesUntil(2000, [&] { return *done || log.Count(Engine::LogType::Exception) > 0; }));
        return *done;
    }

    fs::path dir;
    // Null until Content() has created the manager.
    Zarn::UIMgr* ui = nullptr;
};

} // namespace UITests
