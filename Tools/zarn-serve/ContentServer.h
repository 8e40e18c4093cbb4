#pragma once
// A static content server bound to 127.0.0.1: serves the files of one folder by GET (and HEAD)
// over kept-alive HTTP/1.1 connections, with single byte ranges, sending file bodies straight
// from the page cache. Repeated "/" in a request path count as one, so "<address>//<package>/x"
// and "<address>/<package>/x" name the same file. The tool runs one; tests run one in-process on an ephemeral port and
// inject faults into the replies of chosen paths, or cap what one client may ask at once, to
// see how clients cope.
//
// The version request of the start-up check ("Version?v=...&pf=<platform>&ch=...&t=...") and
// the simulation build's version file ("AssetBundles/Version_<platform>.txt") are plain files
// of the folder, as any static server or CDN serves them (the query is ignored). Given a file
// of replies per platform, {"Android": {...reply...}, "iOS": ...}, the server answers both
// paths with the entry of the platform instead (404 when it has none), read afresh for every
// request so that it can be edited while the server runs. An entry that is a JSON text is
// sent as it stands, so that a reply which is no JSON object can be served too.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Zarn::Tools {

enum class ServeFault {
    None,
    NotFound,     // 404
    Unavailable,  // 503
    Truncate,     // the whole Content-Length is announced, half the body is sent, then the connection closes
    Corrupt,      // the whole body with one byte (the middle one) inverted
    Stall,        // the headers, then nothing until stallSeconds have passed or the server stops; then the connection closes
    Slow,         // the body one byte at a time, slowByteSeconds apart
    HalfThenStall,// half the body, then nothing until stallSeconds have passed or the server stops; then the connection closes
    IgnoreRange,  // a range request gets the whole body (200), as a server without ranges answers
    Gzip,         // the body gzip-compressed (Content-Encoding: gzip), whether the client asked for it or not
    Status,       // a short text reply with the status given to SetStatus
};

class ContentServer {
public:
    struct Options {
        double stallSeconds = 10;
        double slowByteSeconds = 0.05;
        // A request (head and body) must arrive whole within this many seconds of its first
        // byte; past it the reply is 408 and the connection closes.
        double requestSeconds = 30;
        size_t threads = 32;   // connections served at once (kept-alive ones hold one each)
        // Requests one client address may have in progress at once; past it the reply is 503,
        // as at a server that caps connections per client. 0 means no cap.
        int clientCap = 0;
        // Sent as Retry-After with every 503 when 0 or more.
        int retryAfterSeconds = -1;
        // The replies of the version paths per platform; empty: those paths are plain files.
        std::filesystem::path versionReplies;
    };

    explicit ContentServer(std::filesystem::path root);
    ContentServer(std::filesystem::path root, Options options);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Binds 127.0.0.1 on the port (0 for any free one), serves on a thread of its own and
    // returns the bound port. Throws std::runtime_error when the folder (or the version replies
    // file it was given) is missing or the port cannot be bound (with the system's reason).
    int Start(int port = 0);
    // Wakes stalled replies, closes the connections and joins the serving threads.
    void Stop();
    int port() const;
    std::string url() const;   // "http://127.0.0.1:<port>"

    // The next `times` requests of the path (every one when negative) get the fault; then the
    // path is served normally. Paths are relative to the folder ("DefaultPackage/a.bundle";
    // a leading "/" and doubled "/" do not matter).
    void SetFault(std::string_view path, ServeFault fault, int times = -1);
    // As SetFault: the next `times` requests of the path are answered with the status (any of
    // 200 to 599) and a short text (none with 204 and 304), whatever the folder holds.
    void SetStatus(std::string_view path, int status, int times = -1);
    void ClearFaults();
    // Requests seen for a path (faulty ones included), and the most requests served at once.
    int requests(std::string_view path) const;
    int maxActive() const;
    // The Range header of the path's last request ("" when it had none).
    std::string lastRange(std::string_view path) const;
    // The query of the path's last request as it was sent, without the "?" ("" when it had none).
    std::string lastQuery(std::string_view path) const;
    // Connections accepted, 503 replies sent, and body bytes sent since the start.
    int connections() const;
    int busyReplies() const;
    uint64_t bytesSent() const;

    // What the server reads of a request head (the text before its blank line).
    struct RequestHead {
        std::string method;
        std::string path;    // percent-decoded, without the query
        std::string query;   // as sent, without the "?"
        std::string range;   // the Range header as sent
        bool keepAlive = true;
        uint64_t contentLength = 0;   // of the body, which is read past
    };
    // None when the request line is malformed or names a protocol other than HTTP/1.0 and
    // HTTP/1.1.
    static std::optional<RequestHead> ParseHead(std::string_view head);

    // The bytes [first, last] of a body of `size` bytes that a Range header asks for. Not
    // asked when there is no header, when it is invalid ("bytes=5-2") or when it asks for
    // several ranges: the whole body is sent, which a client must accept. Not satisfiable
    // when it starts past the end.
    struct ByteRange {
        bool asked = false;
        bool satisfiable = true;
        uint64_t first = 0;
        uint64_t last = 0;
    };
    static ByteRange ParseRange(std::string_view header, uint64_t size);

    // The file a decoded request path names under the folder, repeated "/" counting as one
    // ("a//b" is "a/b"); none when the path would leave it (a ".." segment, a NUL byte, a link
    // that points outside).
    static std::optional<std::filesystem::path> Resolve(const std::filesystem::path& root, std::string_view requestPath);
    // The path with its empty and "." segments dropped, as faults and counts are keyed.
    static std::string Normalise(std::string_view path);
    // The platform a version path asks for: the "pf" parameter of "Version" (percent-decoded),
    // the <platform> of "AssetBundles/Version_<platform>.txt"; none for any other path.
    static std::optional<std::string> VersionPlatform(std::string_view normalisedPath, std::string_view query);
    // The reply body of the platform from a replies file; none when the file has no entry for
    // it. Throws std::runtime_error when the file cannot be read or is no JSON object.
    static std::optional<std::string> VersionReply(const std::filesystem::path& repliesFile, const std::string& platform);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Zarn::Tools
