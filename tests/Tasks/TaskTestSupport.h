#pragma once
// Shared fixture of the task runtime tests: a fixed 0.25 s clock, a fresh scene with the task
// manager on "__Manager__", and empty pools.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Services.h"
#include "Engine/Core/Log.h"
#include "Engine/Scene/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Core/Time.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTask.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTaskExtension.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineManager.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/CTaskMgr.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/FramePool.h"

namespace TaskTests {

using namespace Zarn::Tasks;
using Zarn::CTaskMgr;

// Runs a callback from a component's Start, Update or LateUpdate, so a test can act inside
// a frame. Hooks are added after the task manager, so their LateUpdate runs after its swap.
struct Hook : Engine::Component {
    std::function<void()> onStart;
    std::function<void()> onUpdate;
    std::function<void()> onLateUpdate;
    void Start() override
    {
        if (onStart)
            onStart();
    }
    void Update() override
    {
        if (onUpdate)
            std::exchange(onUpdate, nullptr)();
    }
    void LateUpdate() override
    {
        if (onLateUpdate)
            std::exchange(onLateUpdate, nullptr)();
    }
};

struct StopRecord {
    int calls = 0;
    int withError = 0;
    std::string what;
    RoutineManager::StopCallback Callback()
    {
        return [this](std::exception_ptr e) {
            ++calls;
            if (!e)
                return;
            ++withError;
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                what = ex.what();
            }
        };
    }
};

inline int Frame() { return Engine::Runtime::I().frame(); }

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::Services::Restart();
        Engine::Time::SetClock(std::make_shared<Engine::FixedStepClock>(0.25));
        mgr = &CTaskMgr::Create();
    }
    void TearDown() override
    {
        Engine::Time::setTimeScale(1);
        Engine::Services::Restart();
    }

    static void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            Engine::Runtime::I().Step();
    }
public:
    RoutineManager& rm() { return mgr->Manager(); }
    CTaskMgr& Mgr() { return *mgr; }

protected:
    static int Live() { return RoutineBase::RoutinePool().LiveCount(); }
    static int Idle() { return RoutineBase::RoutinePool().IdleCount(); }
    static int LiveBoxes() { return RoutineBase::StateMachinePool().LiveCount(); }
    static int LiveResumers() { return RoutineBase::ResumerPool().LiveCount(); }
    Hook& AddHook() { return Engine::SceneObject::Create("hook").AddComponent<Hook>(); }
    // Owned by the fixture: roots still alive at the end of a test are stopped by TearDown,
    // after the test's own locals are gone.
    StopRecord& NewStopRecord() { return stopRecords.emplace_back(); }

    CTaskMgr* mgr = nullptr;
    std::deque<StopRecord> stopRecords;
};

} // namespace TaskTests
