#pragma once
// Runs a tool of the build (zarn-pack, ...) to its end, as a build script would.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace TestSupport {

namespace Internal {

// The tool's exit status; -1 when it could not be run or did not exit.
inline int Spawn(const std::vector<std::string>& args, const posix_spawn_file_actions_t* actions)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace Internal

// The tool's exit status; -1 when it could not be run or did not exit.
inline int RunTool(const std::vector<std::string>& args) { return Internal::Spawn(args, nullptr); }

// What a run printed, with its exit status.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the tool with its standard output and error kept in files of `folder`.
inline ToolRun RunToolCaptured(const std::vector<std::string>& args, const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    auto out = folder / "tool.out", err = folder / "tool.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ToolRun run;
    run.status = Internal::Spawn(args, &actions);
    posix_spawn_file_actions_destroy(&actions);
    run.out = Internal::ReadAll(out);
    run.err = Internal::ReadAll(err);
    return run;
}

} // namespace TestSupport
