#pragma once
// The interpreter domain: a Lua 5.4 state in which script classes run beside the compiled
// code. Before script code runs, the domain is told how to treat compiled things: binders for
// engine value types, delegate adapters for the shapes of script functions handed to
// compiled code, converters from those shapes to compiled delegate kinds, cross-binding
// adaptors for compiled interfaces that script classes implement, and redirections that
// replace compiled methods when script code calls them. Each registration takes effect on the
// code the domain runs from then on.
//
// Script code sees these globals besides Lua's base, string, table, math and utf8 libraries:
//   class(fullName, bases...)   defines a script class (see ScriptClass.h)
//   import(fullName)            a script class, a bound value type or a compiled type
//   Delegate(shape, f)          f wrapped in the named shape ("Action<Int32>", "Func<Single>")
// A compiled type's static methods are its fields (CLog.LogStackTrace("x")); a generic one
// is instantiated by indexing it with a type (ConfigUtils.ToObject[Row](cells)). Compiled
// objects are userdata whose methods are called with ':'.
//
// Create a domain with std::make_shared: adaptor objects keep a weak reference to it. One
// thread drives a domain and everything made from it; nothing here takes a lock.
#include <any>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "Engine/Core/Result.h"
#include "Engine/Interpreter/CrossBindingAdaptor.h"
#include "Engine/Interpreter/Delegate.h"
#include "Engine/Interpreter/LuaRef.h"
#include "Engine/Interpreter/Redirection.h"
#include "Engine/Interpreter/ScriptClass.h"
#include "Engine/Interpreter/Stack.h"
#include "Engine/Interpreter/Type.h"
#include "Engine/Interpreter/ValueTypeBinder.h"

namespace Engine::Interpreter {

namespace Internal {
struct DomainAccess;

// Splits a function shape's type list into its parameters and its result (the last).
template <class... T>
struct FunctionAdapterOf;
template <class R>
struct FunctionAdapterOf<R> {
    template <class... A>
    using With = DelegateAdapterOf<R, A...>;
    using type = DelegateAdapterOf<R>;
};
template <class A0, class... T>
struct FunctionAdapterOf<A0, T...> {
    template <class... A>
    using With = typename FunctionAdapterOf<T...>::template With<A..., A0>;
    using type = With<>;
};
} // namespace Internal

class Domain : public std::enable_shared_from_this<Domain> {
public:
    Domain();
    virtual ~Domain();
    Domain(const Domain&) = delete;
    Domain& operator=(const Domain&) = delete;

    // Runs a chunk of script source (only source: precompiled chunks are refused). A syntax
    // or run-time error fails the step with the script's message and stack trace.
    Status Run(std::string_view source, std::string_view chunkName = "chunk");

    std::shared_ptr<const ScriptClass> GetScriptClass(std::string_view fullName) const;
    // The type object of the script class, or the domain's wrapper of the compiled type, of
    // that name; none when the domain knows no such type.
    const Type* GetType(std::string_view fullName);
    // A new instance of the script class of that name (its constructor runs with the
    // arguments). Throws InterpreterError for a name that is no script class.
    ScriptObject Instantiate(std::string_view fullName, std::span<const std::any> args = {});
    // Runs a script method on the instance (none for a function without `self`) with the
    // arguments, and answers its first result (empty for nothing or nil). A missing method
    // raises InterpreterError; what the script raises comes out as ScriptError, or as the C++
    // exception a compiled call inside it threw.
    std::any Invoke(const Method* method, const ScriptObject& instance, std::span<const std::any> args);
    // The adaptor object compiled code sees the instance through: made by the cross-binding
    // adaptor of the compiled interface the instance's class implements, once per instance
    // while compiled code holds it. Throws InterpreterError when there is no such adaptor.
    std::shared_ptr<AdaptorObject> AdaptorFor(const ScriptObject& instance);

    // Registrations. Registering again for the same type, shape, target or method replaces.
    virtual void RegisterValueTypeBinder(const std::type_info& type, std::unique_ptr<ValueTypeBinderBase> binder);
    virtual void RegisterDelegateAdapter(std::unique_ptr<DelegateAdapter> adapter);
    virtual void RegisterDelegateConvertor(const std::type_info& target, const std::string& targetName,
                                           std::shared_ptr<const DelegateConvertor> convertor);
    virtual void RegisterCrossBindingAdaptor(std::unique_ptr<CrossBindingAdaptor> adaptor);
    virtual void RegisterMethodRedirection(const NativeMethod& method, Redirection redirection);

    // An action shape with these parameters.
    template <class... A>
    void RegisterMethodDelegate()
    {
        RegisterDelegateAdapter(std::make_unique<DelegateAdapterOf<void, A...>>());
    }
    // A function shape: the parameters, then the result.
    template <class... T>
        requires(sizeof...(T) > 0)
    void RegisterFunctionDelegate()
    {
        RegisterDelegateAdapter(std::make_unique<typename Internal::FunctionAdapterOf<T...>::type>());
    }
    template <class Target>
    void RegisterDelegateConvertor(std::shared_ptr<const DelegateConvertor> convertor)
    {
        RegisterDelegateConvertor(typeid(Target), TypeNameOf<Target>(), std::move(convertor));
    }

    // What the registrations left.
    const ValueTypeBinderBase* BinderFor(const std::type_info& type) const;
    const DelegateAdapter* AdapterFor(const std::type_info& signature) const;
    const DelegateAdapter* AdapterNamed(std::string_view shape) const;
    const DelegateConvertor* ConvertorFor(const std::type_info& target) const;
    // The redirection of the method, or of the generic definition it instantiates.
    Redirection RedirectionFor(const NativeMethod& method) const;
    // The generic method definition instantiated for the type argument (one per pair).
    const NativeMethod& MakeGenericMethod(const NativeMethod& definition, const Type& typeArgument);

    lua_State* State() const { return rt_->L; }

private:
    friend struct Internal::DomainAccess;

    const Type* TypeOfTable(lua_State* L, int index) const;

    std::shared_ptr<Runtime> rt_;

    std::map<std::string, std::shared_ptr<ScriptClass>, std::less<>> classes_;
    std::unordered_map<const void*, std::shared_ptr<ScriptClass>> classByTable_;
    std::unordered_map<const void*, std::shared_ptr<ScriptClass>> classByMetatable_;
    std::unordered_map<const void*, std::weak_ptr<ScriptInstance>> instances_;
    size_t instanceSweepAt_ = 64;

    struct BoundType {
        std::unique_ptr<ValueTypeBinderBase> binder;
        LuaRef typeTable;
    };
    std::unordered_map<std::type_index, BoundType> binders_;
    std::vector<std::unique_ptr<DelegateAdapter>> adapters_;
    std::unordered_map<std::type_index, std::shared_ptr<const DelegateConvertor>> convertors_;
    std::vector<std::unique_ptr<CrossBindingAdaptor>> crossBindings_;
    std::unordered_map<const NativeMethod*, Redirection> redirections_;
    std::map<std::pair<const NativeMethod*, const Type*>, std::unique_ptr<NativeMethod>> instantiations_;

    std::unordered_map<const NativeType*, std::unique_ptr<NativeTypeWrapper>> wrappers_;
    std::unordered_map<const NativeType*, LuaRef> nativeTables_;
    std::unordered_map<const void*, const NativeType*> nativeByTable_;
};

} // namespace Engine::Interpreter
