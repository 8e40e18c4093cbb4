/*
 * Orders two UTF-8 texts with an ICU en-US collator that each thread creates on its first
 * comparison and then keeps. Lengths are checked before the call and an ICU failure becomes an
 * exception, so a returned number is a real ordering and not an error code.
 */
#include "Engine/Text/Collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace Engine::Text {
namespace {

// A collator keeps scratch state while it compares: one per thread.
icu::Collator& EnUs()
{
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale("en", "US"), status));
        // ICU warnings, such as falling back to a parent locale's rules, do not count as failures.
        // When this throws, the thread's variable stays uninitialised and its next call tries
        // again.
        if (U_FAILURE(status) || !c)
            throw std::runtime_error(std::string("CompareCulture: no en-US collator (") + u_errorName(status) + ")");
        return c;
    }();
    return *collator;
}

} // namespace

int CompareCulture(std::string_view a, std::string_view b)
{
    // StringPiece takes 32-bit lengths, so a longer text would be mangled by the casts below.
    if (a.size() > INT32_MAX || b.size() > INT32_MAX)
        throw std::length_error("CompareCulture: the text is too long");
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = EnUs().compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                            icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("CompareCulture: ") + u_errorName(status));
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

} // namespace Engine::Text
