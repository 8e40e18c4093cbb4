#pragma once
// The JSON object mapper in script code. Script code reaches the mapper as the compiled type
// "Engine.Json.JsonMapper", whose generic ToObject maps a JSON object onto a new record:
//
//     local row = JsonMapper.ToObject[Game.Row](text)
//
// The compiled mapper reads compiled records only; once its redirections are registered, a
// script class as the type argument gets a new instance (its constructor run) whose fields
// are the object's keys: numbers, texts, booleans, and nested arrays and objects as Lua
// tables; null leaves the field nil. Text that is not a JSON object raises the mapper's
// JsonError.
namespace Engine::Interpreter {

class Domain;

void RegisterJsonMapperRedirections(Domain& domain);

} // namespace Engine::Interpreter
