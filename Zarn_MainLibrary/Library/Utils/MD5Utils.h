#pragma once
// MD5 checksums as hexadecimal texts, and DES-CBC (PKCS#7 padding) of bytes, Base64 texts and
// files with a key built at run time from an integer argument.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTask.h"

namespace Zarn {

class MD5Utils {
public:
    using Bytes = std::vector<uint8_t>;

    MD5Utils() = default;

    // Checksums. They catch nothing: a missing or unreadable file raises std::runtime_error.
    static std::string MD5ByteFile(std::span<const uint8_t> data);
    static std::string MD5File(const std::string& file);
    static std::string MD5File(const std::string& file, int64_t& size);
    // GETs the address (no time-out) and tells whether the body's lower-case checksum equals
    // `md5` exactly. A failed request is written as one error line and gives false.
    static Tasks::CTask<bool> MD5FileURL(std::string fileURL, std::string md5);
    static std::string MD5Server(std::string_view str, bool isLower = true);
    static std::string MD5(std::string_view source);

    // DES on bytes: every failure (short key text, none input, damaged data, wrong key) is
    // written as one error line and gives none.
    static std::optional<Bytes> EncryptDES(const std::optional<Bytes>& srcBs, int32_t key);
    static std::optional<Bytes> DecryptDES(const std::optional<Bytes>& srcBs, int32_t key);
    // DES on texts. EncryptDES of none throws std::invalid_argument; DecryptDES returns none or
    // the empty text unchanged and throws Engine::Text::FormatError for text that is not Base64.
    static std::optional<std::string> EncryptDES(const std::optional<std::string>& srcBs, int32_t key);
    static std::optional<std::string> DecryptDES(const std::optional<std::string>& srcBs, int32_t key);
    // Encrypts a file into another (or onto itself). The whole input is read before anything is
    // written, and the output appears complete or not at all; failures (a missing input, an
    // output in a folder that does not exist) are logged and create nothing.
    static void EncryptDESFile(const std::string& inFilePath, const std::string& outFilePath, int32_t key);

    // Tests: encrypt with known keys so that vectors made by other tools apply, then go back to
    // the build's keys.
    static void UseKeysForTests(std::array<uint8_t, 8> iv, int32_t addend);
    static void ResetForTests();

private:
    // The initialisation vector of every DES operation and the addend that turns the integer
    // argument into the key: build settings shared with the tool that encrypts the hot-fix
    // images.
    static std::array<uint8_t, 8> rgbIV;
    static int32_t keyAddend;
};

} // namespace Zarn
