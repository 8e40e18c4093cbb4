#include "Zarn_MainLibrary/Library/Manager/ILRMgr/ILRRegister.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/Delegate.h"
#include "Engine/Core/IAsyncResult.h"
#include "Engine/Core/UIAction.h"
#include "Engine/Input/EventData.h"
#include "Engine/Interpreter/JsonMapperRedirections.h"
#include "Engine/Net/SocketAsyncEventArgs.h"
#include "Engine/Tween/TweenDelegates.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/Adapt_IMessage.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/IAsyncStateMachineClassInheritanceAdaptor.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/IDisposableClassInheritanceAdaptor.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"

namespace Zarn {

using namespace Engine;
using namespace Engine::Interpreter;

namespace {

using MessageAdaptor = std::shared_ptr<google::protobuf::Adapt_IMessage::Adaptor>;
using IntPair = std::pair<int32_t, int32_t>;
using IntObjectPair = std::pair<int32_t, ScriptObject>;
// The callback fields of the pointer-event listener that the hot-fix code assigns
// (EventListener.PointerDataDelegate and EventListener.AxisDataDelegate).
using PointerDataDelegate = std::function<void(Input::PointerEventData&)>;
using AxisDataDelegate = std::function<void(Input::AxisEventData&)>;
using Input::AxisEventData;
using Input::BaseEventData;
using Input::PointerEventData;
using Net::SocketAsyncEventArgs;
using Net::SocketError;

template <class Target>
struct FunctionOf {
    using type = Target;
};
template <NamedDelegateType Target>
struct FunctionOf<Target> {
    using type = typename Target::Function;
};

// The converter to the delegate kind Target: a new Target holding the domain's delegate,
// which it casts to its own shape at each call. A delegate of another shape fails at that
// call, not here.
template <class Target, class Shape = typename FunctionOf<Target>::type>
struct ConvertTo;
template <class Target, class R, class... A>
struct ConvertTo<Target, std::function<R(A...)>> {
    static std::shared_ptr<const DelegateConvertor> Make()
    {
        return std::make_shared<const DelegateConvertor>([](const Delegate& act) -> std::any {
            return std::any(Target([act](A... args) -> R {
                return act.As<std::function<R(A...)>>()(std::forward<A>(args)...);
            }));
        });
    }
};

struct Convertors {
    std::shared_ptr<const DelegateConvertor> uiAction = ConvertTo<UIAction<>>::Make();
    std::shared_ptr<const DelegateConvertor> uiActionInt = ConvertTo<UIAction<int32_t>>::Make();
    std::shared_ptr<const DelegateConvertor> uiActionBool = ConvertTo<UIAction<bool>>::Make();
    std::shared_ptr<const DelegateConvertor> uiActionBaseData = ConvertTo<UIAction<BaseEventData&>>::Make();
    std::shared_ptr<const DelegateConvertor> pointerData = ConvertTo<PointerDataDelegate>::Make();
    std::shared_ptr<const DelegateConvertor> axisData = ConvertTo<AxisDataDelegate>::Make();
    std::shared_ptr<const DelegateConvertor> tweenCallback = ConvertTo<TweenCallback<>>::Make();
    std::shared_ptr<const DelegateConvertor> objectPredicate = ConvertTo<Predicate<ScriptObject>>::Make();
    std::shared_ptr<const DelegateConvertor> uiActionVector2 = ConvertTo<UIAction<Vector2>>::Make();
    std::shared_ptr<const DelegateConvertor> floatSetter = ConvertTo<TweenSetter<float>>::Make();
    std::shared_ptr<const DelegateConvertor> pairComparison = ConvertTo<Comparison<IntPair>>::Make();
    std::shared_ptr<const DelegateConvertor> uiActionFloat = ConvertTo<UIAction<float>>::Make();
    std::shared_ptr<const DelegateConvertor> tweenCallbackInt = ConvertTo<TweenCallback<int32_t>>::Make();
    std::shared_ptr<const DelegateConvertor> floatGetter = ConvertTo<TweenGetter<float>>::Make();
    std::shared_ptr<const DelegateConvertor> intGetter = ConvertTo<TweenGetter<int32_t>>::Make();
    std::shared_ptr<const DelegateConvertor> intSetter = ConvertTo<TweenSetter<int32_t>>::Make();
    std::shared_ptr<const DelegateConvertor> uiActionText = ConvertTo<UIAction<std::string>>::Make();
    std::shared_ptr<const DelegateConvertor> objectComparison = ConvertTo<Comparison<ScriptObject>>::Make();
    std::shared_ptr<const DelegateConvertor> messagePredicate = ConvertTo<Predicate<MessageAdaptor>>::Make();
    std::shared_ptr<const DelegateConvertor> socketEventHandler = ConvertTo<EventHandler<SocketAsyncEventArgs>>::Make();
    std::shared_ptr<const DelegateConvertor> asyncCallback = ConvertTo<AsyncCallback>::Make();
    std::shared_ptr<const DelegateConvertor> threadStart = ConvertTo<ThreadStart>::Make();
};

// Made on the first registration, shared by every one after it.
const Convertors& SharedConvertors()
{
    static const Convertors convertors;
    return convertors;
}

} // namespace

void ILRRegister::InitInterpreter(Domain& appdomain)
{
    appdomain.RegisterValueTypeBinder(typeid(Vector2), std::make_unique<Vector2Binder>());
    appdomain.RegisterValueTypeBinder(typeid(Vector3), std::make_unique<Vector3Binder>());
    appdomain.RegisterValueTypeBinder(typeid(Vector4), std::make_unique<Vector4Binder>());
    appdomain.RegisterValueTypeBinder(typeid(Quaternion), std::make_unique<QuaternionBinder>());

    appdomain.RegisterMethodDelegate<std::vector<std::any>>();
    appdomain.RegisterMethodDelegate<ScriptObject>();
    appdomain.RegisterFunctionDelegate<MessageAdaptor>();
    appdomain.RegisterMethodDelegate<MessageAdaptor>();
    appdomain.RegisterFunctionDelegate<MessageAdaptor, int32_t>();
    appdomain.RegisterFunctionDelegate<bool>();
    appdomain.RegisterMethodDelegate<int32_t>();
    appdomain.RegisterMethodDelegate<bool>();
    appdomain.RegisterMethodDelegate<Vector2>();
    appdomain.RegisterMethodDelegate<Vector2Int>();
    appdomain.RegisterFunctionDelegate<Vector2, float>();
    appdomain.RegisterMethodDelegate<float>();
    appdomain.RegisterFunctionDelegate<ScriptObject, int32_t>();
    appdomain.RegisterFunctionDelegate<ScriptObject, float>();
    appdomain.RegisterFunctionDelegate<IntPair, IntPair, int32_t>();
    appdomain.RegisterFunctionDelegate<IntObjectPair, int32_t>();
    appdomain.RegisterFunctionDelegate<IntObjectPair, ScriptObject>();
    appdomain.RegisterFunctionDelegate<float>();
    appdomain.RegisterFunctionDelegate<int32_t>();
    appdomain.RegisterFunctionDelegate<ScriptObject, bool>();
    appdomain.RegisterFunctionDelegate<ScriptObject, std::string>();
    appdomain.RegisterFunctionDelegate<ScriptObject, ScriptObject, int32_t>();
    appdomain.RegisterMethodDelegate<BaseEventData&>();
    appdomain.RegisterMethodDelegate<PointerEventData&>();
    appdomain.RegisterMethodDelegate<AxisEventData&>();
    appdomain.RegisterMethodDelegate<std::string>();
    appdomain.RegisterMethodDelegate<std::string, std::string>();
    appdomain.RegisterMethodDelegate<int32_t, bool>();
    appdomain.RegisterMethodDelegate<int32_t, int32_t>();
    appdomain.RegisterMethodDelegate<int32_t, ScriptObject>();
    appdomain.RegisterFunctionDelegate<MessageAdaptor, bool>();

    const Convertors& c = SharedConvertors();
    appdomain.RegisterDelegateConvertor<UIAction<>>(c.uiAction);
    appdomain.RegisterDelegateConvertor<UIAction<int32_t>>(c.uiActionInt);
    appdomain.RegisterDelegateConvertor<UIAction<bool>>(c.uiActionBool);
    appdomain.RegisterDelegateConvertor<UIAction<BaseEventData&>>(c.uiActionBaseData);
    appdomain.RegisterDelegateConvertor<PointerDataDelegate>(c.pointerData);
    appdomain.RegisterDelegateConvertor<AxisDataDelegate>(c.axisData);
    appdomain.RegisterDelegateConvertor<TweenCallback<>>(c.tweenCallback);
    appdomain.RegisterDelegateConvertor<Predicate<ScriptObject>>(c.objectPredicate);
    appdomain.RegisterDelegateConvertor<UIAction<Vector2>>(c.uiActionVector2);
    appdomain.RegisterDelegateConvertor<TweenSetter<float>>(c.floatSetter);
    appdomain.RegisterDelegateConvertor<Comparison<IntPair>>(c.pairComparison);
    appdomain.RegisterDelegateConvertor<UIAction<float>>(c.uiActionFloat);
    appdomain.RegisterDelegateConvertor<TweenCallback<int32_t>>(c.tweenCallbackInt);
    appdomain.RegisterDelegateConvertor<TweenGetter<float>>(c.floatGetter);
    appdomain.RegisterDelegateConvertor<TweenGetter<int32_t>>(c.intGetter);
    appdomain.RegisterDelegateConvertor<TweenSetter<int32_t>>(c.intSetter);
    appdomain.RegisterDelegateConvertor<UIAction<std::string>>(c.uiActionText);
    appdomain.RegisterDelegateConvertor<Comparison<ScriptObject>>(c.objectComparison);
    appdomain.RegisterDelegateConvertor<Predicate<MessageAdaptor>>(c.messagePredicate);
    appdomain.RegisterMethodDelegate<std::any, SocketAsyncEventArgs&>();
    appdomain.RegisterDelegateConvertor<EventHandler<SocketAsyncEventArgs>>(c.socketEventHandler);
    appdomain.RegisterMethodDelegate<IAsyncResult&>();
    appdomain.RegisterDelegateConvertor<AsyncCallback>(c.asyncCallback);
    appdomain.RegisterDelegateConvertor<ThreadStart>(c.threadStart);
    appdomain.RegisterMethodDelegate<std::vector<uint8_t>>();
    appdomain.RegisterMethodDelegate<SocketError>();

    CLog::RegisterInterpreterRedirection(appdomain);

    appdomain.RegisterCrossBindingAdaptor(std::make_unique<google::protobuf::Adapt_IMessage>());
    appdomain.RegisterCrossBindingAdaptor(std::make_unique<IAsyncStateMachineClassInheritanceAdaptor>());
    appdomain.RegisterCrossBindingAdaptor(std::make_unique<IDisposableClassInheritanceAdaptor>());

    RegisterJsonMapperRedirections(appdomain);
}

std::any ILRRegister::CreateInterpreterInstance(const Type* type)
{
    if (!type)
        throw InterpreterError("CreateInterpreterInstance needs a type");
    if (const auto* script = dynamic_cast<const ScriptTypeObject*>(type))
        return std::any(script->Class().Instantiate());
    if (const auto* wrapper = dynamic_cast<const NativeTypeWrapper*>(type))
        type = &wrapper->RealType();
    return type->CreateInstance();
}

} // namespace Zarn
