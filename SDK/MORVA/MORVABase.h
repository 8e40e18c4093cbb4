#pragma once
// The base of the maker's own platform SDK bridge (login, payment, sharing, account binding).
// Its operations only log and keep the callbacks; its receivers pass the native layer's
// results back to those callbacks. No derived bridge exists in this build.
#include <functional>
#include <string>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/SceneObject.h"

namespace SDK::MORVA {

class MORVABase : public Engine::Component {
public:
    using TextCallback = std::function<void(std::string)>;

protected:
    TextCallback OnInitCallback;
    TextCallback OnLoginCallback;
    TextCallback OnPayCallback;
    TextCallback OnShareCallback;
    TextCallback OnAccountBindCallback;

public:
    std::function<void()> OnLogoutCallback;
    TextCallback OnAccountBindQueryCallback;

    // No bridge in this build: none.
    static MORVABase* Create(Engine::SceneObject& object) { return nullptr; }

    virtual void Init(TextCallback callback);
    virtual void SetShowLog(bool isShow);
    virtual void Login(TextCallback callback);
    virtual void Logout();
    virtual void Exit();
    virtual void RealName();
    virtual void Pay(const std::string& json, TextCallback callback);
    virtual void SubmitData(const std::string& json);
    virtual void Share(const std::string& json, TextCallback callback);
    virtual void PushAuth();
    virtual void AccountBindQuery(const std::string& json, TextCallback callback);
    virtual void AccountBind(const std::string& json, TextCallback callback);

    // Receivers the native layer calls by name; a result for a callback never stored is dropped.
    void onInitCallback(const std::string& text) { Answer(OnInitCallback, text); }
    void onLoginCallback(const std::string& text) { Answer(OnLoginCallback, text); }
    void onPayCallback(const std::string& text) { Answer(OnPayCallback, text); }
    void onShareCallback(const std::string& text) { Answer(OnShareCallback, text); }
    void onLogoutCallback()
    {
        if (auto callback = OnLogoutCallback)
            callback();
    }
    void onAccountBindQueryCallback(const std::string& text) { Answer(OnAccountBindQueryCallback, text); }
    void onAccountBindCallback(const std::string& text) { Answer(OnAccountBindCallback, text); }

private:
    static void Answer(const TextCallback& stored, const std::string& text)
    {
        if (auto callback = stored)
            callback(text);
    }
};

} // namespace SDK::MORVA
