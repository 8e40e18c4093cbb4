/*
 * Each request logs itself, and those that expect an answer store the caller's callback in a slot
 * for that operation. The answer comes later and by another path: the native layer calls a
 * registered receiver by name, and the receiver passes the text to the stored callback. A slot
 * holds one callback, so a second Login before the first answer replaces the first caller's.
 * Answering does not empty the slot, so a repeated native message reaches the same callback again.
 */
#include "SDK/MORVA/MORVABase.h"

#include "Engine/Platform/NativeMessages.h"
#include "Engine/Text/Format.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"

namespace SDK::MORVA {

using Zarn::CLog;

// The quoted names are the contract with the native layer; changing one here cuts off its
// messages, although the code still compiles.
ZARN_REGISTER_RECEIVER(MORVABase, "onInitCallback", &MORVABase::onInitCallback);
ZARN_REGISTER_RECEIVER(MORVABase, "onLoginCallback", &MORVABase::onLoginCallback);
ZARN_REGISTER_RECEIVER(MORVABase, "onPayCallback", &MORVABase::onPayCallback);
ZARN_REGISTER_RECEIVER(MORVABase, "onShareCallback", &MORVABase::onShareCallback);
ZARN_REGISTER_RECEIVER(MORVABase, "onLogoutCallback", &MORVABase::onLogoutCallback);
ZARN_REGISTER_RECEIVER(MORVABase, "onAccountBindQueryCallback", &MORVABase::onAccountBindQueryCallback);
ZARN_REGISTER_RECEIVER(MORVABase, "onAccountBindCallback", &MORVABase::onAccountBindCallback);

void MORVABase::Init(TextCallback callback)
{
    CLog::Log("[SDK] Init");
    OnInitCallback = std::move(callback);
}

void MORVABase::SetShowLog(bool isShow) { CLog::Log(Engine::Text::Format("[SDK] SetShowLog {0}", isShow)); }

void MORVABase::Login(TextCallback callback)
{
    CLog::Log("[SDK] Login");
    OnLoginCallback = std::move(callback);
}

// Takes no callback: the logout answer goes to OnLogoutCallback, a public field.
void MORVABase::Logout() { CLog::Log("[SDK] Logout"); }
void MORVABase::Exit() { CLog::Log("[SDK] Exit"); }
void MORVABase::RealName() { CLog::Log("[SDK] RealName"); }

void MORVABase::Pay(const std::string& json, TextCallback callback)
{
    CLog::Log("[SDK]  Pay:" + json);
    OnPayCallback = std::move(callback);
}

void MORVABase::SubmitData(const std::string& json) { CLog::Log("[SDK]  SubmitData:" + json); }

void MORVABase::Share(const std::string& json, TextCallback callback)
{
    CLog::Log("[SDK]  Share:" + json);
    OnShareCallback = std::move(callback);
}

void MORVABase::PushAuth() { CLog::Log("[SDK]  PushAuth"); }

void MORVABase::AccountBindQuery(const std::string& json, TextCallback callback)
{
    CLog::Log("[SDK]  AccountBindQuery:" + json);
    // A query without a callback keeps the one stored before, so a listener set earlier still gets
    // the answer.
    if (callback)
        OnAccountBindQueryCallback = std::move(callback);
}

void MORVABase::AccountBind(const std::string& json, TextCallback callback)
{
    CLog::Log("[SDK]  AccountBind:" + json);
    OnAccountBindCallback = std::move(callback);   // a missing callback clears the stored one
}

} // namespace SDK::MORVA
