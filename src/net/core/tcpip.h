// A small blocking TCP client family: T_NetComponent keeps a list of attached
// components, T_TcpIp holds one blocking connection with trace output, and
// T_HTTP fetches one URL over HTTP/1.0 into a memory stream.
#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Host name that could not be resolved.
class ETcpIpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// No connection could be opened; Code is the socket library's error.
class ESocketError : public std::runtime_error {
public:
    explicit ESocketError(int code) : std::runtime_error("Error creating socket"), Code(code) {}
    int Code;
};

// The server answered with an error status; the message is its status text.
class EProtocolError : public std::runtime_error {
public:
    EProtocolError(std::string protocol, int code, const std::string& text)
        : std::runtime_error(text), Protocol(std::move(protocol)), Code(code) {}
    std::string Protocol;
    int Code;
};

// A number in a text that is not one.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decimal integer (optional sign); EConvertError "'S' is not a valid integer
// value" otherwise.
int StrToInt(std::string_view s);

struct TUrlParts {
    std::string Proto, User, Password, Host, Port, Path;
};

// Splits proto://user:password@host:port/path (every part optional; also
// mailto:user@host). Path keeps its leading "/".
TUrlParts SplitUrl(std::string_view url);

// Where a request for url goes and the path it asks for: directly to the
// URL's host (port 80 when none is given), or through proxy "host[:port]"
// (port 8080 when none is given) asking for the whole URL.
struct THttpTarget {
    std::string Host;
    std::string Port;
    std::string Path;
};
THttpTarget HttpTarget(std::string_view url, std::string_view proxy);

// A status line "HTTP/1.x NNN text": true with code and text; false for any
// other line. A non-numeric code raises EConvertError.
bool ParseStatusLine(std::string_view line, int& code, std::string& text);

// "Name: value": true with the name in lower case and the value without the
// blanks after the colon; false for a line without a colon.
bool ParseHeaderLine(std::string_view line, std::string& name, std::string& value);
