#include "Engine/Interpreter/Domain.h"

#include <cstring>

#include "Engine/Interpreter/Internal/ScriptRuntime.h"

namespace Engine::Interpreter {

using Internal::ToView;

Domain::Domain() : rt_(std::make_shared<Runtime>())
{
    rt_->self = rt_;
    rt_->domain = this;
    rt_->construct = Internal::InstallScriptFunctions(rt_->L);

    // The parameterless action needs no registration.
    adapters_.push_back(std::make_unique<DelegateAdapterOf<void>>());
}

Domain::~Domain() { rt_->domain = nullptr; }

Status Domain::Run(std::string_view source, std::string_view chunkName)
{
    lua_State* L = rt_->L;
    StackGuard guard(L);
    try {
        Internal::LendingScope lending(L);
        Internal::PushMessageHandler(L);
        int handler = lua_gettop(L);
        std::string name = "=" + std::string(chunkName);
        if (luaL_loadbufferx(L, source.data(), source.size(), name.c_str(), "t") != LUA_OK)
            return Fail("Script " + std::string(chunkName) + " does not load: " + std::string(ToView(L, -1)));
        Internal::ProtectedCall(L, 0, 0, handler);
        return {};
    } catch (const std::exception& e) {
        return Fail("Script " + std::string(chunkName) + " failed: " + e.what());
    }
}

std::shared_ptr<const ScriptClass> Domain::GetScriptClass(std::string_view fullName) const
{
    auto it = classes_.find(fullName);
    return it == classes_.end() ? nullptr : it->second;
}

const Type* Domain::GetType(std::string_view fullName)
{
    if (auto cls = GetScriptClass(fullName))
        return &cls->TypeObject();
    const NativeType* native = NativeTypes::Find(fullName);
    if (!native)
        return nullptr;
    auto& wrapper = wrappers_[native];
    if (!wrapper)
        wrapper = std::make_unique<NativeTypeWrapper>(*native);
    return wrapper.get();
}

const Type* Domain::TypeOfTable(lua_State* L, int index) const
{
    if (!lua_istable(L, index))
        return nullptr;
    const void* table = lua_topointer(L, index);
    if (auto it = classByTable_.find(table); it != classByTable_.end())
        return &it->second->TypeObject();
    if (auto it = nativeByTable_.find(table); it != nativeByTable_.end())
        return const_cast<Domain*>(this)->GetType(it->second->FullName());
    return nullptr;
}

ScriptObject Domain::Instantiate(std::string_view fullName, std::span<const std::any> args)
{
    auto cls = GetScriptClass(fullName);
    if (!cls)
        throw InterpreterError("No script class is named " + std::string(fullName));
    return cls->Instantiate(args);
}

std::any Domain::Invoke(const Method* method, const ScriptObject& instance, std::span<const std::any> args)
{
    std::string on = instance ? " on an instance of " + instance->Type().FullName() : std::string();
    if (!method)
        throw InterpreterError("The domain was asked to call a method that was not found" + on);
    const auto* script = dynamic_cast<const ScriptMethod*>(method);
    if (!script)
        throw InterpreterError("The domain calls script methods; " + method->FullName() + " is compiled");
    lua_State* L = rt_->L;
    return Internal::CallScriptWith(
        L,
        [&] {
            script->Push(L);
            Internal::PushScriptObject(L, instance);
            return 1;
        },
        args);
}

std::shared_ptr<AdaptorObject> Domain::AdaptorFor(const ScriptObject& instance)
{
    if (!instance)
        throw InterpreterError("There is no script instance to adapt");
    if (auto adaptor = instance->adaptor.lock())
        return adaptor;
    for (const NativeType* base : instance->Type().NativeBases())
        for (const auto& crossBinding : crossBindings_)
            if (base->IsAssignableTo(crossBinding->BaseType())) {
                auto adaptor = crossBinding->CreateAdaptor(*this, instance);
                instance->adaptor = adaptor;
                return adaptor;
            }
    throw InterpreterError("No cross-binding adaptor is registered for the compiled bases of " +
                           instance->Type().FullName());
}

void Domain::RegisterValueTypeBinder(const std::type_info& type, std::unique_ptr<ValueTypeBinderBase> binder)
{
    lua_State* L = rt_->L;
    StackGuard guard(L);
    binder->Register(L);
    binders_[type] = BoundType{std::move(binder), LuaRef(L, -1)};
}

void Domain::RegisterDelegateAdapter(std::unique_ptr<DelegateAdapter> adapter)
{
    for (auto& known : adapters_)
        if (known->Signature() == adapter->Signature()) {
            known = std::move(adapter);
            return;
        }
    adapters_.push_back(std::move(adapter));
}

void Domain::RegisterDelegateConvertor(const std::type_info& target, const std::string&,
                                       std::shared_ptr<const DelegateConvertor> convertor)
{
    convertors_[target] = std::move(convertor);
}

void Domain::RegisterCrossBindingAdaptor(std::unique_ptr<CrossBindingAdaptor> adaptor)
{
    for (auto& known : crossBindings_)
        if (&known->BaseType() == &adaptor->BaseType()) {
            known = std::move(adaptor);
            return;
        }
    crossBindings_.push_back(std::move(adaptor));
}

void Domain::RegisterMethodRedirection(const NativeMethod& method, Redirection redirection)
{
    redirections_[&method] = redirection;
}

const ValueTypeBinderBase* Domain::BinderFor(const std::type_info& type) const
{
    auto it = binders_.find(type);
    return it == binders_.end() ? nullptr : it->second.binder.get();
}

const DelegateAdapter* Domain::AdapterFor(const std::type_info& signature) const
{
    for (const auto& adapter : adapters_)
        if (adapter->Signature() == signature)
            return adapter.get();
    return nullptr;
}

const DelegateAdapter* Domain::AdapterNamed(std::string_view shape) const
{
    for (const auto& adapter : adapters_)
        if (adapter->Shape() == shape)
            return adapter.get();
    return nullptr;
}

const DelegateConvertor* Domain::ConvertorFor(const std::type_info& target) const
{
    auto it = convertors_.find(target);
    return it == convertors_.end() ? nullptr : it->second.get();
}

Redirection Domain::RedirectionFor(const NativeMethod& method) const
{
    auto it = redirections_.find(&method);
    if (it == redirections_.end() && method.GenericDefinition())
        it = redirections_.find(method.GenericDefinition());
    return it == redirections_.end() ? nullptr : it->second;
}

const NativeMethod& Domain::MakeGenericMethod(const NativeMethod& definition, const Type& typeArgument)
{
    auto& made = instantiations_[{&definition, &typeArgument}];
    if (!made)
        made = std::make_unique<NativeMethod>(definition, std::vector<const Type*>{&typeArgument});
    return *made;
}

std::string Interpreter::StackTrace() const
{
    std::string trace;
    lua_Debug frame{};
    for (int level = 0; lua_getstack(L_, level, &frame); ++level) {
        lua_getinfo(L_, "Sln", &frame);
        if (std::strcmp(frame.what, "C") == 0)
            continue;
        if (!trace.empty())
            trace += '\n';
        trace += frame.short_src;
        trace += ':' + std::to_string(frame.currentline) + ": in ";
        if (frame.namewhat && *frame.namewhat)
            trace += std::string(std::strcmp(frame.namewhat, "method") == 0 ? "method '" : "function '") +
                     frame.name + "'";
        else if (std::strcmp(frame.what, "main") == 0)
            trace += "main chunk";
        else
            trace += "function <" + std::string(frame.short_src) + ":" + std::to_string(frame.linedefined) + ">";
    }
    return trace;
}

} // namespace Engine::Interpreter