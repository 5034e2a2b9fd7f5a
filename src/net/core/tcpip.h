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

#include "platform/core/Messages.h"
#include "platform/core/Winsock.h"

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

// A component that others attach to; each attached one hears of its end.
class T_NetComponent {
public:
    T_NetComponent() = default;
    T_NetComponent(const T_NetComponent&) = delete;
    T_NetComponent& operator=(const T_NetComponent&) = delete;
    virtual ~T_NetComponent();
    void Attach(T_NetComponent* other);
    void Detach(T_NetComponent* other);
    // Called by a component this one is attached to, as that one ends.
    virtual void NotifyDestroy(T_NetComponent* sender);

protected:
    std::vector<T_NetComponent*> Attached;
};

// Received body: the bytes and a read position.
struct TMemoryStream {
    std::string Data;
    std::size_t Position = 0;
    void Clear() {
        Data.clear();
        Position = 0;
    }
};

// Trace levels: 0 commands sent, 1 response header lines, 2 socket events.
using TTraceProc = std::function<void(const std::string& text, int level)>;

// One blocking TCP connection to Host:Port.
class T_TcpIp : public T_NetComponent {
public:
    static constexpr int ReceiveBufferSize = 32512;
    static constexpr win::UINT WM_DATA_READY = 0x500;

    T_TcpIp();
    ~T_TcpIp() override;

    virtual void WndProc(win::TMessage& msg);
    virtual void OpenSocketOut(win::SOCKET& handle, std::uint16_t port, std::uint32_t address);
    // Connects and reads everything the peer sends into Stream.
    virtual void Get();
    virtual void SendCommand(const std::string& s);
    virtual void Login();
    virtual void Logout();
    virtual bool AtEnd(win::SOCKET handle);

    std::string Host;
    std::uint16_t Port = 0;
    TMemoryStream Stream;
    TTraceProc OnTrace;
    // A peer silent for this long ends the data (milliseconds, 0 = no limit).
    int ReceiveTimeout = 60000;

    bool Connected() const { return Connected_; }
    win::SOCKET Socket() const { return Socket_; }
    win::HWND Handle() const { return Wnd_; }

protected:
    enum class EStatus { NotConnected, NotYetConnected, Connected, Broken };
    void Trace(const std::string& text, int level);
    void ConnectSocket(win::SOCKET& handle, std::uint16_t port, std::uint32_t address);
    void CloseSocket(win::SOCKET& handle);
    EStatus ConnectionStatus(win::SOCKET handle);
    void WriteBuf(win::SOCKET handle, const char* data, int& len);
    void WriteString(win::SOCKET handle, const std::string& s);
    // Reads what is there (at least one byte) unless the data ended.
    void ReadVar(win::SOCKET handle, char* buffer, int& count, int size);
    // One line without its CR LF; false (line untouched) when the data ended first.
    bool ReadLine(win::SOCKET handle, std::string& line);
    void ReadBody();

    win::SOCKET Socket_ = win::INVALID_SOCKET;
    std::uint32_t Address_ = 0xFFFFFFFFu;
    bool EndOfData_ = false;
    bool DataReady_ = false;
    bool AsyncWait_ = false;
    bool Connected_ = false;
    win::HWND Wnd_ = 0;
    std::vector<char> Buffer_;
};

// Fetches one URL over HTTP/1.0 (directly or through a proxy) into Stream.
class T_HTTP : public T_TcpIp {
public:
    T_HTTP();
    void Get() override;

    std::string URL;
    std::string Proxy; // "host:port", empty = direct
    std::string Sender;
    std::string Reference;
    std::string Agent;
    bool NoCache = false;
    std::string ContentTypePost = "application/x-www-form-urlencoded";

    int StatusCode() const { return StatusCode_; }
    const std::string& StatusText() const { return StatusText_; }
    long long ContentLength() const { return ContentLength_; }
    const std::string& ContentType() const { return ContentType_; }
    const std::vector<std::string>& Challenges() const { return Challenges_; }
    const std::string& Path() const { return Path_; }
    std::string Authorization;

protected:
    void RequestHead();
    void RequestGet();
    void WriteRequestHeaders(const std::string& method, const std::string& version);
    void ReadResponseHeaders();

    std::string Path_;
    int StatusCode_ = 0;
    std::string StatusText_;
    long long ContentLength_ = 0;
    std::string ContentType_;
    std::vector<std::string> Challenges_;
};
