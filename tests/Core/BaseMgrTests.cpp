/*
 * Checks how manager components are created on, found on and detached from a scene object named
 * "__Manager__". Two empty manager types are used, so that the static instance of one is seen to
 * be separate from the other while both share the object. Those instances outlive a test, so the
 * fixture restarts the engine services and clears both of them before each one.
 */
#include <gtest/gtest.h>

#include "Engine/Services.h"
#include "Engine/Scene/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "Zarn_MainLibrary/Library/Manager/BaseMgr.h"
#include "Zarn_MainLibrary/Library/Manager/NetMgr.h"

namespace {

struct FirstMgr : Zarn::BaseMgr<FirstMgr> {};
struct SecondMgr : Zarn::BaseMgr<SecondMgr> {};

class BaseMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::Services::Restart();
        FirstMgr::I = nullptr;
        SecondMgr::I = nullptr;
    }
    void TearDown() override { Engine::Services::Restart(); }
};

TEST_F(BaseMgrTest, EveryManagerSitsOnTheOneSharedObject)
{
    // The object must be absent here, or the checks below would not prove that Create made it.
    ASSERT_FALSE(Engine::SceneObject::Find("__Manager__"));
    FirstMgr& first = FirstMgr::Create();
    Engine::SceneObject* holder = Engine::SceneObject::Find("__Manager__").get();
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->keepAcrossScenes());
    EXPECT_EQ(&first.gameObject(), holder);
    EXPECT_EQ(FirstMgr::I.get(), &first);

    SecondMgr& second = SecondMgr::Create();
    EXPECT_EQ(&second.gameObject(), holder);
    EXPECT_EQ(&Zarn::NetMgr::Create().gameObject(), holder);

    Engine::Runtime::I().LoadScene("Other");
    EXPECT_TRUE(FirstMgr::I) << "the shared object survives scene loads";
}

TEST_F(BaseMgrTest, CreateFindsTheComponentAlreadyThere)
{
    Engine::SceneObject& holder = Engine::SceneObject::Create("__Manager__");
    FirstMgr& existing = holder.AddComponent<FirstMgr>();
    EXPECT_EQ(&FirstMgr::Create(), &existing);
    EXPECT_EQ(holder.GetComponents<FirstMgr>().size(), 1u);
    EXPECT_EQ(FirstMgr::I.get(), &existing);
    EXPECT_FALSE(holder.keepAcrossScenes()) << "only an object Create makes is marked to survive scene loads";
}

TEST_F(BaseMgrTest, DisposeEmptiesTheInstanceAndKeepsTheComponent)
{
    FirstMgr& first = FirstMgr::Create();
    // Dispose clears the static handle but leaves the component on its object, which is why the
    // next Create returns the same address.
    first.Dispose();
    EXPECT_FALSE(FirstMgr::I);
    Engine::SceneObject* holder = Engine::SceneObject::Find("__Manager__").get();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetComponent<FirstMgr>(), &first);
    EXPECT_EQ(&FirstMgr::Create(), &first);
    EXPECT_EQ(FirstMgr::I.get(), &first);
}

} // namespace
