/*
 * Runs one attempt of a transfer on a curl easy handle and turns what comes back into a status, a
 * body and an error text. Begin clears the last attempt's state, opens the file if there is one
 * and configures the handle. While curl drives it, OnHeader collects facts of the reply and OnBody
 * stores the bytes, after StartBody has settled what becomes of those kept for a resume. Outcome
 * reads the flags these callbacks left, so it has to run before the next Begin clears them.
 */
#include "Engine/Net/Internal/Transfer.h"

#include <cctype>
#include <chrono>
#include <ctime>
#include <string_view>

#include <fmt/format.h>

#include "Engine/Net/HttpClient.h"
#include "Engine/Net/Internal/Transport.h"

namespace Engine::Net {

namespace {

std::string SecondsText(double seconds)
{
    return fmt::format("{:g}", seconds);
}

std::string_view TrimLine(std::string_view text)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return text;
}

bool HeaderIs(std::string_view line, std::string_view name)
{
    if (line.size() <= name.size() || line[name.size()] != ':')
        return false;
    // tolower is undefined for negative values, which a plain char may hold; hence the casts.
    for (size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

bool IsHttp(std::string_view url)
{
    return url.starts_with("http://") || url.starts_with("https://");
}

} // namespace

// Compression is off for a resumable request: the file holds decoded bytes, so its size would be
// no valid offset into an encoded body.
Transfer::Transfer(uint64_t id_, const HttpRequest& r, std::string url_, std::string fallbackUrl_)
    : id(id_), url(std::move(url_)), fallbackUrl(std::move(fallbackUrl_)), method(r.method), requestBody(r.body),
      requestHeaders(r.headers), timeoutSeconds(r.timeoutSeconds), stallSeconds(r.stallSeconds), retry(r.retry),
      group(r.group), acceptCompressed(r.acceptCompressed && !r.resume), maxBodyBytes(r.maxBodyBytes), verify(r.verify)
{
}

Transfer::~Transfer()
{
    EndAttempt();
}

// An earlier attempt needs its EndAttempt first, since the handle is overwritten here and
// Configure appends to headers_. A failed Open returns before a handle is made.
Status Transfer::Begin(TransferEvents& events)
{
    events_ = &events;
    // Attempts alternate between the address and the fallback, the address first.
    const std::string& address = attempts % 2 == 0 && !fallbackUrl.empty() ? fallbackUrl : url;
    status = 0;
    timedOut = false;
    body.clear();
    received = 0;
    resumedFrom = 0;
    retryAfterSeconds = -1;
    reason_.clear();
    contentRange_.clear();
    bodyStarted_ = false;
    discardBody_ = false;
    rangeMismatch_ = false;
    tooLarge_ = false;
    encoded_ = false;
    announced_ = -1;
    // curl may end an attempt without writing here, and an old message would then show up in this
    // attempt's error text.
    errbuf_[0] = '\0';
    if (sink) {
        auto kept = sink->Open();
        if (!kept)
            return Fail(kept.error());
        resumedFrom = kept.value();
        // Only a server can send part of a file; anything else starts the file again.
        if (resumedFrom > 0 && !IsHttp(address)) {
            sink->Restart();
            resumedFrom = 0;
        }
    }
    easy = curl_easy_init();
    if (!easy)
        return Fail("cannot start a transfer");
    Configure(address, resumedFrom);
    return Ok();
}

void Transfer::Configure(const std::string& address, uint64_t rangeFrom)
{
    CURL* e = easy;
    curl_easy_setopt(e, CURLOPT_URL, address.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, this);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf_);
    // Keeps curl from using signals for its time-outs, which do not suit a process with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // A server may redirect to another server, never to a file on this device.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 128L * 1024);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    if (acceptCompressed)
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    if (rangeFrom > 0) {
        // curl copies the string, so a local will do. With 500 bytes kept it reads "500-": from
        // byte 500 to the end.
        std::string range = fmt::format("{}-", rangeFrom);
        curl_easy_setopt(e, CURLOPT_RANGE, range.c_str());
    }
    for (const auto& [name, value] : requestHeaders)
        headers_ = curl_slist_append(headers_, (name + ": " + value).c_str());
    if (headers_)
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers_);
    if (method == "GET")
        return;
    if (method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        return;
    }
    if (method != "POST")
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (method == "POST" || !requestBody.empty()) {
        // The explicit size lets a body contain zero bytes. curl keeps only the pointer to the
        // data, which stays valid because requestBody is a const member.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(requestBody.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, requestBody.data());
    }
}

// The handle goes first: curl does not copy the header list, so the list has to outlive it. With
// both pointers nulled, a second call does nothing, as when the destructor follows.
void Transfer::EndAttempt()
{
    if (easy) {
        curl_easy_cleanup(easy);
        easy = nullptr;
    }
    if (headers_) {
        curl_slist_free_all(headers_);
        headers_ = nullptr;
    }
}

size_t Transfer::OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    size_t n = size * count;
    t.events_->Heard(t);
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
        // A new reply (after a redirect, or the final one): "HTTP/1.1 404 Not Found", whose
        // reason phrase follows the second blank.
        t.reason_.clear();
        t.contentRange_.clear();
        t.retryAfterSeconds = -1;
        t.encoded_ = false;
        // In "HTTP/1.1 404 Not Found" the blanks are at 8 and 12, so the reason starts at 13.
        // Without a first blank, npos + 1 would wrap to 0 and search from the start; hence the
        // test.
        size_t first = line.find(' ');
        size_t second = first == line.npos ? line.npos : line.find(' ', first + 1);
        if (second != line.npos)
            t.reason_ = std::string(TrimLine(line.substr(second + 1)));
    } else if (HeaderIs(line, "Content-Range")) {
        t.contentRange_ = std::string(TrimLine(line.substr(14)));
    } else if (HeaderIs(line, "Content-Encoding")) {
        // The announced length is then that of the encoded bytes, not of the body handed on.
        t.encoded_ = TrimLine(line.substr(17)) != "identity";
    } else if (HeaderIs(line, "Retry-After")) {
        // Wall-clock time, because the header may hold a calendar date, which a steady clock
        // cannot be compared with.
        auto now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        t.retryAfterSeconds = RetryPolicy::ParseRetryAfter(line.substr(12), now);
    }
    return n;
}

bool Transfer::StartBody()
{
    bodyStarted_ = true;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (!sink)
        return true;
    // An error reply's body is no part of the file.
    if (status >= 300) {
        discardBody_ = true;
        return true;
    }
    if (resumedFrom == 0)
        return true;
    if (status == 206) {
        // A partial reply may start elsewhere than asked, and appending it would corrupt the file.
        // With resumedFrom at 500, "bytes 500-999/1000" passes and "bytes 0-999/1000" does not.
        if (contentRange_.starts_with(fmt::format("bytes {}-", resumedFrom)))
            return true;
        rangeMismatch_ = true;
        return false;
    }
    // The server ignored the range and sends the whole body.
    resumedFrom = 0;
    return sink->Restart();
}

size_t Transfer::OnBody(char* data, size_t size, size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    size_t n = size * count;
    t.events_->Heard(t);
    if (!t.bodyStarted_ && !t.StartBody())
        return 0;
    // Claiming the bytes as taken lets the error reply finish, so that its status becomes the
    // outcome.
    if (t.discardBody_)
        return n;
    curl_off_t length = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // A partial reply announces only the rest: 500 bytes kept and a length of 1500 make 2000
    // expected.
    int64_t expected = length >= 0 ? static_cast<int64_t>(t.resumedFrom) + static_cast<int64_t>(length) : -1;
    // The announced length is that of the encoded bytes, not of the body handed on.
    if (!t.events_->Admit(t, n, t.encoded_ ? -1 : expected))
        return 0;
    if (t.sink) {
        if (!t.sink->Write(data, n))
            return 0;
    } else {
        t.body.append(data, n);
    }
    t.received += n;
    t.events_->Received(t, t.resumedFrom + t.received, expected);
    return n;
}

Status Transfer::Outcome(CURLcode code, bool stalled)
{
    // A reply without a body never reached StartBody, so the status is read here too.
    if (easy)
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // A whole reply without a body still replaces what a resumed file held.
    if (code == CURLE_OK && !stalled && !bodyStarted_ && sink && resumedFrom > 0 && status >= 200 && status < 300
        && status != 206) {
        resumedFrom = 0;
        sink->Restart();
    }
    std::string error = ErrorText(code, stalled);
    if (error.empty())
        return Ok();
    return Fail(std::move(error));
}

// The order of the tests matters. When OnBody returns 0, curl reports CURLE_WRITE_ERROR whatever
// the reason, so the limit and range flags are looked at before the code; what remains of that
// code, with a file, is put down to the sink.
std::string Transfer::ErrorText(CURLcode code, bool stalled)
{
    // Expired passes CURLE_OK for a stall, so the flag has to be tested before the code.
    if (stalled) {
        timedOut = true;
        return fmt::format("timed out: no data for {} s", SecondsText(stallSeconds));
    }
    if (code == CURLE_OPERATION_TIMEDOUT) {
        timedOut = true;
        if (timeoutSeconds > 0)
            return fmt::format("timed out after {} s", SecondsText(timeoutSeconds));
        return fmt::format("timed out: {}", errbuf_[0] ? errbuf_ : curl_easy_strerror(code));
    }
    auto statusText = [this] {
        return reason_.empty() ? fmt::format("HTTP {}", status) : fmt::format("HTTP {} {}", status, reason_);
    };
    // An error reply's own status says more than the length of its page.
    if (tooLarge_ && status >= 400)
        return statusText();
    if (tooLarge_ && announced_ >= 0)
        return fmt::format("the body is larger than the limit of {} bytes ({} bytes announced)", maxBodyBytes,
            announced_);
    if (tooLarge_)
        return fmt::format("the body is larger than the limit of {} bytes", maxBodyBytes);
    if (rangeMismatch_)
        return fmt::format("the server sent another range ({}) than the one asked for (from byte {})", contentRange_,
            resumedFrom);
    if (code == CURLE_WRITE_ERROR && sink)
        return sink->ErrorText();
    if (code != CURLE_OK)
        return errbuf_[0] ? std::string(errbuf_) : std::string(curl_easy_strerror(code));
    // curl reports an HTTP error as a completed transfer, since Configure does not set
    // CURLOPT_FAILONERROR.
    if (status >= 400)
        return statusText();
    return {};
}

} // namespace Engine::Net
