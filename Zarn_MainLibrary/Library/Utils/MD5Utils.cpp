#include "Zarn_MainLibrary/Library/Utils/MD5Utils.h"

#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/md5.h>

#include <stdexcept>

#include "Engine/IO/AtomicFile.h"
#include "Engine/IO/FileReader.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/Text/Base64.h"
#include "Engine/Text/Hex.h"
#include "Engine/Text/NumberFormat.h"
#include "Engine/Text/Utf8.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"
#include "Zarn_MainLibrary/Library/Utils/ContentKeys.h"

namespace Zarn {
namespace {

using Bytes = MD5Utils::Bytes;

class CryptographicError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string Finish(md5_ctx& ctx, bool upper)
{
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, sizeof digest, digest);
    return Engine::Text::ToHex(digest, upper ? Engine::Text::HexCase::Upper : Engine::Text::HexCase::Lower);
}

std::string Digest(std::span<const uint8_t> data, bool upper = false)
{
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, data.size(), data.data());
    return Finish(ctx, upper);
}

std::span<const uint8_t> AsBytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string DigestFile(const std::string& file, int64_t* size)
{
    md5_ctx ctx;
    md5_init(&ctx);
    auto read = Engine::IO::ReadFileBlocks(file, [&](std::string_view block) {
        md5_update(&ctx, block.size(), reinterpret_cast<const uint8_t*>(block.data()));
    });
    if (!read)
        throw std::runtime_error(read.error());
    if (size)
        *size = static_cast<int64_t>(*read);
    return Finish(ctx, false);
}

// The key is the first eight characters of the decimal text of key + addend, summed in 32-bit
// two's complement like the tool that encrypts the images.
std::array<uint8_t, 8> BuildKey(int32_t key, int32_t addend)
{
    auto sum = static_cast<int32_t>(static_cast<uint32_t>(key) + static_cast<uint32_t>(addend));
    std::string text = Engine::Text::FormatInteger(sum);
    if (text.size() < 8)
        throw std::out_of_range("DES key: the key text is shorter than 8 characters");
    std::array<uint8_t, 8> out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<uint8_t>(text[i]);
    return out;
}

des_ctx MakeCipher(const std::array<uint8_t, 8>& key)
{
    des_ctx ctx;
    if (!des_set_key(&ctx, key.data()))
        throw CryptographicError("DES: the key is a known weak key");
    return ctx;
}

void EncryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src)
{
    des_encrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

void DecryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src)
{
    des_decrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

// The vector is taken by value: CBC advances the one it is given.
Bytes Encrypt(std::span<const uint8_t> plain, const std::array<uint8_t, 8>& key, std::array<uint8_t, 8> iv)
{
    des_ctx ctx = MakeCipher(key);
    size_t pad = DES_BLOCK_SIZE - plain.size() % DES_BLOCK_SIZE;
    Bytes data(plain.begin(), plain.end());
    data.insert(data.end(), pad, static_cast<uint8_t>(pad));
    cbc_encrypt(&ctx, EncryptBlocks, DES_BLOCK_SIZE, iv.data(), data.size(),
                data.data(), data.data());
    return data;
}

Bytes Decrypt(std::span<const uint8_t> cipher, const std::array<uint8_t, 8>& key, std::array<uint8_t, 8> iv)
{
    if (cipher.empty() || cipher.size() % DES_BLOCK_SIZE != 0)
        throw CryptographicError("DES: the length of the data to decrypt is not a positive multiple of 8");
    des_ctx ctx = MakeCipher(key);
    Bytes data(cipher.size());
    cbc_decrypt(&ctx, DecryptBlocks, DES_BLOCK_SIZE, iv.data(), data.size(),
                data.data(), cipher.data());
    uint8_t pad = data.back();
    bool valid = pad >= 1 && pad <= DES_BLOCK_SIZE;
    for (size_t i = 0; valid && i < pad; ++i)
        valid = data[data.size() - 1 - i] == pad;
    if (!valid)
        throw CryptographicError("DES: padding is invalid and cannot be removed");
    data.resize(data.size() - pad);
    return data;
}

// Runs one DES operation the way the utilities promise: any failure becomes one error line.
template <class F>
auto Guarded(F&& run) -> std::optional<decltype(run())>
{
    try {
        return run();
    } catch (const std::exception& e) {
        CLog::Error(e.what());
    } catch (...) {
        CLog::Error("DES: unknown failure");
    }
    return std::nullopt;
}

} // namespace

std::array<uint8_t, 8> MD5Utils::rgbIV = ContentKeys::DesIV();
int32_t MD5Utils::keyAddend = ContentKeys::DesKeyAddend();

std::string MD5Utils::MD5ByteFile(std::span<const uint8_t> data) { return Digest(data); }

std::string MD5Utils::MD5File(const std::string& file) { return DigestFile(file, nullptr); }

Tasks::CTask<bool> MD5Utils::MD5FileURL(std::string fileURL, std::string md5)
{
    std::shared_ptr<Engine::Net::HttpOperation> request = Engine::Net::HttpClient::I().Get(fileURL);
    co_await Tasks::RoutineBase::WaitForAsyncOperation(request);
    const Engine::Net::HttpResponse& response = request->response();
    if (!response.ok()) {
        CLog::Error(response.error() + " URL:" + fileURL);
        co_return false;
    }
    const auto* body = reinterpret_cast<const uint8_t*>(response.body.data());
    co_return MD5ByteFile(std::span<const uint8_t>(body, response.body.size())) == md5;
}

std::string MD5Utils::MD5File(const std::string& file, int64_t& size) { return DigestFile(file, &size); }

std::string MD5Utils::MD5Server(std::string_view str, bool isLower) { return Digest(AsBytes(str), !isLower); }

std::string MD5Utils::MD5(std::string_view source) { return Digest(AsBytes(source)); }

std::optional<Bytes> MD5Utils::EncryptDES(const std::optional<Bytes>& srcBs, int32_t key)
{
    return Guarded([&] {
        auto desKey = BuildKey(key, keyAddend);
        if (!srcBs)
            throw std::invalid_argument("DES: the data to encrypt is none");
        return Encrypt(*srcBs, desKey, rgbIV);
    });
}

std::optional<Bytes> MD5Utils::DecryptDES(const std::optional<Bytes>& srcBs, int32_t key)
{
    return Guarded([&] {
        auto desKey = BuildKey(key, keyAddend);
        if (!srcBs)
            throw std::invalid_argument("DES: the data to decrypt is none");
        return Decrypt(*srcBs, desKey, rgbIV);
    });
}

std::optional<std::string> MD5Utils::EncryptDES(const std::optional<std::string>& srcBs, int32_t key)
{
    if (!srcBs)
        throw std::invalid_argument("EncryptDES: the text to encrypt is none");
    auto bytes = AsBytes(*srcBs);
    auto cipher = EncryptDES(std::optional<Bytes>(Bytes(bytes.begin(), bytes.end())), key);
    if (!cipher)
        return std::nullopt;
    return Engine::Text::Base64Encode(*cipher);
}

std::optional<std::string> MD5Utils::DecryptDES(const std::optional<std::string>& srcBs, int32_t key)
{
    if (!srcBs || srcBs->empty())
        return srcBs;
    auto plain = DecryptDES(std::optional<Bytes>(Engine::Text::Base64Decode(*srcBs)), key);
    if (!plain)
        return std::nullopt;
    return Engine::Text::DecodeUtf8(std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()));
}

void MD5Utils::EncryptDESFile(const std::string& inFilePath, const std::string& outFilePath, int32_t key)
{
    Guarded([&] {
        auto desKey = BuildKey(key, keyAddend);
        // Read all of the input before the output is touched: the output may be the input.
        auto plain = Engine::IO::ReadFile(inFilePath);
        if (!plain)
            throw std::runtime_error("EncryptDESFile: " + plain.error());
        Bytes cipher = Encrypt(AsBytes(*plain), desKey, rgbIV);
        // The output's folder must exist: a path that cannot be written is the caller's error.
        auto written = Engine::IO::WriteFileAtomic(
            outFilePath, std::string_view(reinterpret_cast<const char*>(cipher.data()), cipher.size()),
            Engine::IO::MissingFolders::Fail);
        if (!written)
            throw std::runtime_error("EncryptDESFile: " + written.error());
        return true;
    });
}

void MD5Utils::UseKeysForTests(std::array<uint8_t, 8> iv, int32_t addend)
{
    rgbIV = iv;
    keyAddend = addend;
}

void MD5Utils::ResetForTests() { UseKeysForTests(ContentKeys::DesIV(), ContentKeys::DesKeyAddend()); }

} // namespace Zarn
