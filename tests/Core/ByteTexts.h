#pragma once
// Byte arrays written as texts in the tests: the bytes of a text, or a hexadecimal dump.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline std::vector<uint8_t> FromText(std::string_view text) { return {text.begin(), text.end()}; }

inline std::vector<uint8_t> FromHex(std::string_view hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}
