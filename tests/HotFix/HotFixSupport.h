#pragma once
// Files and modules for the hot-fix tests.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace HotFixTest {

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The test module of the given form (0 good, 1 without registration, 2 wrong registration).
inline std::vector<uint8_t> TestModule(int variant)
{
    return ReadBytes(std::filesystem::path(ZARN_TEST_MODULE_DIR) /
                     ("libhotfix_test_module_" + std::to_string(variant) + ".so"));
}

} // namespace HotFixTest
