#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace faulttrap {

// A web address as the connections read it: "scheme://user:password@host/path", with the port
// written either after the host or at the very end ("http://host/path:8080").
struct THTTPUrl {
    bool secure = false; // the scheme is "https", in any case
    std::string userName;
    std::string password;
    std::string host;
    std::uint16_t port = 80;
    bool explicitPort = false; // the text named the port
    // Without its final "/" and without a query: "" for the server's root.
    std::string basePath;
};

// The port of a scheme when the address names none.
inline constexpr std::uint16_t DefaultHTTPPort = 80;
inline constexpr std::uint16_t DefaultHTTPSPort = 443;
inline constexpr std::uint16_t DefaultFTPPort = 21;
inline constexpr std::uint16_t DefaultProxyPort = 8080;

// Parses `text`. A part that is not well formed stays empty and the rest is read as the path, so
// that a broken address fails at the exchange with the server's answer instead of here. User
// name and password are percent-decoded.
THTTPUrl ParseHTTPUrl(std::string_view text);

// A proxy: "user:password@host:port", every part but the host optional.
struct THTTPProxy {
    std::string server;
    std::uint16_t port = DefaultProxyPort;
    std::string userName;
    std::string password;
    bool UseProxy() const { return !server.empty(); }
};

THTTPProxy ParseHTTPProxy(std::string_view text);

// A configured 32-bit port as a 16-bit one: 0, or a value no port can have, means the scheme's
// default and gives 0.
std::uint16_t ConfiguredPort(std::int32_t port);

} // namespace faulttrap
