/*
 * Wraps a Windows socket library, loaded by name on first use, in a socket class whose
 * notifications arrive as messages on its own hidden window. The free functions turn host, port
 * and protocol strings into numbers; they share one library handle and one cached address per
 * library function, and a count of live sockets unloads the library when the last socket goes.
 * Setters store remote strings while closed, Connect or Listen resolves them, creates the handle
 * and asks for select messages, and WndProc hands each message, under FLock, to a handler that
 * fires the user's events. Outgoing data goes through a chunked queue drained on write events;
 * incoming data is read in bounded rounds, and reading is held back while that queue is over its
 * high mark.
 */
#include "net/core/AsyncSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace net {
namespace {

// ---- the socket library, bound by name on first use -------------------------

std::mutex& LibMutex() {
    // Allocated and never destroyed, so a socket destroyed during program exit still finds a
    // usable mutex.
    static auto* m = new std::mutex;
    return *m;
}
// Zero while the library is not loaded; read and written only under LibMutex.
win::HMODULE gLibHandle = 0;
// Counts constructed sockets; the destructor that brings it to zero unloads the library.
std::atomic<int> gLiveSockets{0};

// One cached address per function; UnloadWinsock forgets them all.
struct TProc {
    const char* Name;
    // Null means the address has not been looked up since the last unload.
    std::atomic<win::FARPROC> Addr{nullptr};
};

// clang-format off
#define BP_PROCS(X)                                                                      \
    X(WSACleanup) X(WSASetLastError) X(WSAGetLastError) X(WSACancelAsyncRequest)         \
    X(WSAAsyncGetHostByName) X(WSAAsyncGetHostByAddr) X(WSAAsyncSelect)                  \
    X(getservbyname) X(getprotobyname) X(gethostbyname) X(socket) X(shutdown)            \
    X(setsockopt) X(sendto) X(send) X(ntohs) X(listen) X(ioctlsocket) X(inet_ntoa)       \
    X(inet_addr) X(htons) X(getsockname) X(getpeername) X(connect) X(closesocket)        \
    X(bind) X(accept) X(recv) X(recvfrom)
// clang-format on

#define BP_DECLARE_PROC(n) TProc gProc_##n{#n};
// Expands to one global TProc per listed function, named after it, such as gProc_recv holding
// "recv".
BP_PROCS(BP_DECLARE_PROC)
#undef BP_DECLARE_PROC

template <class F> F Bound(TProc& p) {
    // Lock-free fast path: a cached address is used directly. On a miss, LoadWinsockProc loads the
    // library if needed and may throw ESocketException; two threads missing together both look up
    // and both store what they found.
    win::FARPROC a = p.Addr.load();
    if (!a) {
        a = LoadWinsockProc(p.Name);
        p.Addr.store(a);
    }
    return reinterpret_cast<F>(a);
}

// The cast takes the type of the matching wsock32 declaration, so WS(recv)(...) is checked against
// recv's own parameter list.
#define WS(n) (Bound<decltype(&win::wsock32::n)>(gProc_##n))

// Strips every byte up to and including the space from both ends, control characters too; an
// all-blank string gives an empty one.
std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

// The format must take a %s and then a %d, in that order; longer output is cut to the 512-byte
// buffer.
std::string Format(const char* fmt, const std::string& s, int n) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, s.c_str(), n);
    return buf;
}

// Only the first byte decides, so " 80" does not count as a number and is looked up as a name.
bool StartsWithDigit(const std::string& s) {
    return !s.empty() && std::isdigit(static_cast<unsigned char>(s[0]));
}

// Leading blanks, then decimal digits up to the first non-digit. False when
// the value does not fit in Max.
bool ReadNumber(const std::string& s, long Max, long& out) {
    // Stops at the first non-digit, so "80abc" reads 80, and a string with no digits reads 0 and
    // succeeds. Checking after each digit keeps v at most Max*10+9, so the long never overflows;
    // "70000" fails against 65535 when its last digit is added.
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    long v = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        v = v * 10 + (s[i] - '0');
        if (v > Max) return false;
    }
    out = v;
    return true;
}

// The byte counter of a long session wraps around rather than overflowing.
int AddWrapping(int count, int n) {
    // The addition is done in unsigned arithmetic, where wrapping is defined, so no signed
    // overflow can occur.
    return static_cast<int>(static_cast<unsigned>(count) + static_cast<unsigned>(n));
}

} // namespace

win::FARPROC LoadWinsockProc(const std::string& name) {
    // An empty name gives null without touching the library.
    if (name.empty()) return nullptr;
    std::lock_guard lock(LibMutex());
    // Loading and startup happen once per load; if startup fails the library is freed and the
    // handle stays zero, so the next call tries again from scratch.
    if (!gLibHandle) {
        win::HMODULE h = win::LoadLibraryA("wsock32.dll");
        if (!h)
            throw ESocketException("Unable to load wsock32.dll Error #" +
                                   std::to_string(win::GetLastError()));
        auto startup = reinterpret_cast<decltype(&win::wsock32::WSAStartup)>(
            win::GetProcAddress(h, "WSAStartup"));
        win::WSADATA data;
        // A library without a startup function counts as a failed startup, with code -1.
        int rc = startup ? startup(0x0101, &data) : -1;
        if (rc != 0) {
            win::FreeLibrary(h);
            throw ESocketException(Format("%s: WSAStartup error #%d", "wsock32.dll", rc));
        }
        gLibHandle = h;
    }
    // The look-up is done while the lock is held, so UnloadWinsock cannot free the library
    // underneath it; a missing function throws.
    win::FARPROC p = win::GetProcAddress(gLibHandle, name.c_str());
    if (!p)
        throw ESocketException("Procedure " + name + " not found in wsock32.dll Error #" +
                               std::to_string(win::GetLastError()));
    return p;
}

// Runs cleanup before freeing, then forgets every cached address, so the next WS call loads the
// library and starts it up again.
void UnloadWinsock() {
    std::lock_guard lock(LibMutex());
    if (gLibHandle) {
        auto cleanup = reinterpret_cast<decltype(&win::wsock32::WSACleanup)>(
            win::GetProcAddress(gLibHandle, "WSACleanup"));
        if (cleanup) cleanup();
        win::FreeLibrary(gLibHandle);
        gLibHandle = 0;
    }
#define BP_RESET_PROC(n) gProc_##n.Addr.store(nullptr);
    BP_PROCS(BP_RESET_PROC)
#undef BP_RESET_PROC
}

int LiveSocketCount() {
    return gLiveSockets.load();
}

// Maps library error codes to fixed English texts; any code not listed, negative ones included,
// gives "Not a WinSock error".
std::string WinsockErrorText(int code) {
    switch (code) {
    case 0:
        return "No Error";
    case 10004:
        return "Interrupted system call";
    case 10009:
        return "Bad file number";
    case 10013:
        return "Permission denied";
    case 10014:
        return "Bad address";
    case 10022:
        return "Invalid argument";
    case 10024:
        return "Too many open files";
    case 10035:
        return "Operation would block";
    case 10036:
        return "Operation now in progress";
    case 10037:
        return "Operation already in progress";
    case 10038:
        return "Socket operation on non-socket";
    case 10039:
        return "Destination address required";
    case 10040:
        return "Message too long";
    case 10041:
        return "Protocol wrong type for socket";
    case 10042:
        return "Protocol not available";
    case 10043:
        return "Protocol not supported";
    case 10044:
        return "Socket type not supported";
    case 10045:
        return "Operation not supported on socket";
    case 10046:
        return "Protocol family not supported";
    case 10047:
        return "Address family not supported by protocol family";
    case 10048:
        return "Address already in use";
    case 10049:
        return "Address not available";
    case 10050:
        return "Network is down";
    case 10051:
        return "Network is unreachable";
    case 10052:
        return "Network dropped connection on reset";
    case 10053:
        return "Connection aborted";
    case 10054:
        return "Connection reset by peer";
    case 10055:
        return "No buffer space available";
    case 10056:
        return "Socket is already connected";
    case 10057:
        return "Socket is not connected";
    case 10058:
        return "Can't send after socket shutdown";
    case 10059:
        return "Too many references: can't splice";
    case 10060:
        return "Connection timed out";
    case 10061:
        return "Connection refused";
    case 10062:
        return "Too many levels of symbolic links";
    case 10063:
        return "File name too long";
    case 10064:
        return "Host is down";
    case 10065:
        return "No route to host";
    case 10066:
        return "Directory not empty";
    case 10067:
        return "Too many processes";
    case 10068:
        return "Too many users";
    case 10069:
        return "Disc quota exceeded";
    case 10070:
        return "Stale NFS file handle";
    case 10071:
        return "Too many levels of remote in path";
    case 10091:
        return "Network sub-system is unusable";
    case 10092:
        return "WinSock DLL cannot support this application";
    case 10093:
        return "WinSock not initialized";
    case 11001:
        return "Host not found";
    case 11002:
        return "Non-authoritative host not found";
    case 11003:
        return "Non-recoverable error";
    case 11004:
        return "No Data";
    default:
        return "Not a WinSock error";
    }
}

bool IsDottedIp(const std::string& s) {
    std::string t = Trim(s);
    if (t.empty()) return false;
    int dots = 0;
    long part = 0;
    bool digit = false;
    for (char c : t) {
        if (c == '.') {
            if (!digit) return false;
            ++dots;
            part = 0;
            digit = false;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            part = part * 10 + (c - '0');
            if (part > 255) return false;
            digit = true;
        } else {
            return false;
        }
    }
    return dots == 3 && digit;
}

win::u_long SocketResolveHost(const std::string& name) {
    // Empty names and names of 257 bytes or more are refused before any look-up.
    if (name.empty() || name.size() >= 257)
        throw ESocketException("SocketResolveHost: '" + name + "' Invalid Hostname.");
    // The look-up would stop at a NUL byte and find another host.
    if (const auto nul = name.find('\0'); nul != std::string::npos)
        throw ESocketException("SocketResolveHost: '" + name.substr(0, nul) +
                               "' Invalid Hostname.");
    std::string t = Trim(name);
    // IsDottedIp trims on its own, and inet_addr gets the trimmed copy, so surrounding blanks are
    // accepted.
    if (IsDottedIp(name)) {
        win::u_long a = WS(inet_addr)(t.c_str());
        // inet_addr's failure value is the all-ones address, so the one text that really means it
        // is let through.
        if (a == INADDR_NONE && t != "255.255.255.255")
            throw ESocketException("SocketResolveHost: '" + name + "' Invalid IP address.");
        return a;
    }
    // A name look-up that blocks the calling thread; only the first address returned is used, in
    // network byte order.
    hostent* h = WS(gethostbyname)(t.c_str());
    if (!h || !h->h_addr_list || !h->h_addr_list[0])
        throw ESocketException(
            Format("SocketResolveHost: Cannot convert host address '%s', Error #%d", name,
                   WS(WSAGetLastError)()));
    win::u_long a;
    std::memcpy(&a, h->h_addr_list[0], sizeof a);
    return a;
}

// Returns the port in host byte order on both paths: a numeric port is read directly, and a
// service entry's port, stored in network order, goes through ntohs.
win::u_short SocketResolvePort(const std::string& port, const std::string& proto) {
    if (port.empty() || port.size() >= 32)
        throw ESocketException("SocketResolvePort: Invalid Port.");
    if (proto.empty() || proto.size() >= 32)
        throw ESocketException("SocketResolvePort: Invalid Proto.");
    // A numeric port of "0" is accepted and returns 0.
    if (StartsWithDigit(port)) {
        long v = 0;
        // A number beyond the 16-bit range would wrap to another port.
        if (!ReadNumber(port, 65535, v)) throw ESocketException("SocketResolvePort: Invalid Port.");
        return static_cast<win::u_short>(v);
    }
    servent* s = WS(getservbyname)(Trim(port).c_str(), Trim(proto).c_str());
    if (!s)
        throw ESocketException(Format("SocketResolvePort: Cannot convert port '%s', Error #%d",
                                      port, WS(WSAGetLastError)()));
    return WS(ntohs)(static_cast<win::u_short>(s->s_port));
}

// Numbers are accepted from 0 to 255; names go to the system's protocol table.
int SocketResolveProto(const std::string& proto) {
    if (proto.empty() || proto.size() >= 32)
        throw ESocketException("SocketResolveProto: Invalid Protocol.");
    if (StartsWithDigit(proto)) {
        long v = 0;
        if (!ReadNumber(proto, 255, v))
            throw ESocketException("SocketResolveProto: Invalid Protocol.");
        return static_cast<int>(v);
    }
    protoent* p = WS(getprotobyname)(Trim(proto).c_str());
    if (!p)
        throw ESocketException(Format("SocketResolveProto: Cannot convert protocol '%s', Error #%d",
                                      proto, WS(WSAGetLastError)()));
    return p->p_proto;
}

// ---- TCustomAsyncSocket ---------------------------------------------------------

TCustomAsyncSocket::TCustomAsyncSocket() {
    // The hidden window forwards every message to WndProc on this object; the 2048-byte buffer
    // receives the answers of asynchronous host look-ups and must live as long as one can be
    // pending.
    FWindowHandle = win::AllocateHWnd([this](win::TMessage& m) { WndProc(m); });
    FDnsLookupBuffer.resize(2048);
    ResetDefaults();
    ++gLiveSockets;
}

TCustomAsyncSocket::~TCustomAsyncSocket() {
    // Set first, so the cancel and close below fire neither the look-up-done nor the
    // session-closed event on a half-destroyed object.
    FDestroying = true;
    try {
        CancelDnsLookup();
        if (FState != wsClosed) Close();
    } catch (...) {
        // Nothing may leave a destructor; the handle is released below.
    }
    // Close may have failed or thrown while leaving a handle; it is closed here directly, with any
    // error ignored.
    if (FHSocket != win::INVALID_SOCKET) {
        try {
            WS(closesocket)(FHSocket);
        } catch (...) {
        }
        FHSocket = win::INVALID_SOCKET;
    }
    // Done before the window is released, after this socket's own handle is closed.
    if (--gLiveSockets <= 0) UnloadWinsock();
    FBufList.clear();
    win::DeallocateHWnd(FWindowHandle);
    FWindowHandle = 0;
}

void TCustomAsyncSocket::WndProc(win::TMessage& MsgRec) {
    // Handled before FLock is taken, because the lock is a member of the object being deleted.
    // Only objects created with new may be released this way.
    if (MsgRec.Msg == WM_WSOCKET_RELEASE) {
        // Only for components created with new and owned by no one.
        delete this;
        return;
    }
    // Every other message is handled under the same lock that Connect, Send, Close and Abort take;
    // any exception ends in HandleBgException, so none leaves the window procedure.
    std::lock_guard lock(FLock);
    try {
        switch (MsgRec.Msg) {
        case WM_ASYNCSELECT:
            HandleAsyncSelect(MsgRec);
            break;
        case WM_ASYNCGETHOSTBYNAME:
            HandleDnsLookupDone(MsgRec, false);
            break;
        case WM_ASYNCGETHOSTBYADDR:
            HandleDnsLookupDone(MsgRec, true);
            break;
        case WM_CLOSE_DELAYED:
            Close();
            break;
        case WM_TRIGGER_EXCEPTION:
            throw ESocketException("Test exception in AsyncSocket");
        default:
            break;
        }
    } catch (const std::exception& e) {
        HandleBgException(e);
    } catch (...) {
        HandleBgException(ESocketException("Unknown exception"));
    }
}

// The handler may set CanClose to false to keep the session; by default the socket is aborted.
// Exceptions from the handler or from Abort are swallowed.
void TCustomAsyncSocket::HandleBgException(const std::exception& E) {
    bool CanClose = true;
    try {
        if (OnBgException) OnBgException(this, E, CanClose);
    } catch (...) {
    }
    if (CanClose) {
        try {
            Abort();
        } catch (...) {
        }
    }
}

// Back to a closed socket with no remote port or address assigned and protocol "tcp" assigned but
// unresolved. The handle is set to invalid without being closed, so callers close it first; the
// remote strings stay, only their flags are cleared.
void TCustomAsyncSocket::ResetDefaults() {
    sin = sockaddr_in{};
    sin.sin_family = AF_INET;
    FAddrFormat = PF_INET;
    FPortAssigned = false;
    FAddrAssigned = false;
    FAddrResolved = false;
    FPortResolved = false;
    FProtoResolved = false;
    FLocalPortResolved = false;
    FProtoAssigned = true;
    FProto = IPPROTO_TCP;
    FProtoStr = std::string("tcp");
    FType = SOCK_STREAM;
    FLocalPortStr = std::string("0");
    FLocalAddr = std::string("0.0.0.0");
    FLingerOnOff = wsLingerOn;
    FLingerTimeout = 0;
    FHSocket = win::INVALID_SOCKET;
    FSelectEvent = 0;
    FState = wsClosed;
    bAllSent = true;
    FHeldEvents = 0;
    FHeldCloseError = 0;
    FPaused = false;
    FReadCount = 0;
    FCloseInvoked = false;
    FFlushTimeout = 60;
}

// Fires the event even when the new state equals the old one.
void TCustomAsyncSocket::ChangeState(TSocketState NewState) {
    TSocketState old = FState;
    FState = NewState;
    FireChangeState(old, NewState);
}

// ---- setters ------------------------------------------------------------------

// Address, port and protocol follow one rule: only while closed; the same
// value again changes nothing; a new one must be resolved at the next connect.
void TCustomAsyncSocket::AssignRemote(const char* What, const std::string& Value, std::string& Str,
                                      bool& Assigned, bool& Resolved) {
    // RaiseError returns when an OnError handler exists, so the return is needed. Values are
    // trimmed: " 23 " is stored as "23". The same value again keeps the earlier resolution; an
    // empty value clears Assigned, so Connect refuses until a new one is set.
    if (FState != wsClosed) {
        RaiseError(std::string("Cannot change ") + What + " if not closed");
        return;
    }
    std::string v = Trim(Value);
    if (Assigned && v == Str) return;
    Str = v;
    Assigned = !v.empty();
    Resolved = false;
}

void TCustomAsyncSocket::SetAddr(const std::string& Value) {
    AssignRemote("Addr", Value, FAddrStr, FAddrAssigned, FAddrResolved);
}

void TCustomAsyncSocket::SetPortValue(const std::string& Value) {
    AssignRemote("Port", Value, FPortStr, FPortAssigned, FPortResolved);
}

void TCustomAsyncSocket::SetProtoValue(const std::string& Value) {
    AssignRemote("Proto", Value, FProtoStr, FProtoAssigned, FProtoResolved);
}

void TCustomAsyncSocket::SetLocalAddr(const std::string& Value) {
    if (FState != wsClosed) {
        RaiseError("Cannot change LocalAddr if not closed");
        return;
    }
    std::string v = Trim(Value);
    // A blank address means any local address; host names are refused, only dotted addresses are
    // kept.
    if (v.empty()) v = "0.0.0.0";
    if (!IsDottedIp(v)) {
        RaiseError("SetLocalAddr(): Invalid IP address");
        return;
    }
    FLocalAddr = v;
}

void TCustomAsyncSocket::SetLocalPort(const std::string& Value) {
    if (FState != wsClosed) {
        RaiseError("Cannot change LocalPort if not closed");
        return;
    }
    std::string v = Trim(Value);
    // A changed local port is resolved again at the next Connect; Listen does not resolve it.
    if (v == FLocalPortStr) return;
    FLocalPortStr = v;
    FLocalPortResolved = false;
}

int TCustomAsyncSocket::SendFlags() const {
    if (FSendFlags != wsSendNormal && FSendFlags != wsSendUrgent) {
        // const_cast is needed only to report through the non-const RaiseError; the normal flag is
        // returned in its place.
        const_cast<TCustomAsyncSocket*>(this)->RaiseError("Invalid internal SendFlags");
        return wsSendNormal;
    }
    return FSendFlags;
}

void TCustomAsyncSocket::SetSendFlags(int Value) {
    if (Value != wsSendNormal && Value != wsSendUrgent) {
        RaiseError("Invalid SendFlags");
        return;
    }
    FSendFlags = Value;
}

// ---- errors ----------------------------------------------------------------------

void TCustomAsyncSocket::RaiseError(const std::string& Msg) {
    // With an OnError handler the text is dropped and the handler is called instead, and the
    // caller goes on to its own return; without one the text is thrown as ESocketException.
    if (OnError) {
        FireError();
        return;
    }
    throw ESocketException(Msg);
}

void TCustomAsyncSocket::RaiseErrorFmt(const char* Fmt, int Arg) {
    char buf[512];
    std::snprintf(buf, sizeof buf, Fmt, Arg);
    RaiseError(buf);
}

void TCustomAsyncSocket::SocketError(const std::string& FunctionName) {
    // The error is read first, before any other library call can replace it.
    int Code = WS(WSAGetLastError)();
    std::string Line = "Error " + std::to_string(Code) + " in function " + FunctionName + "\r\n" +
                       WinsockErrorText(Code);
    // After a reset or a lost connection the handle is closed and the state set to closed, but no
    // session-closed event fires and the defaults are not reset.
    if (Code == win::WSAECONNRESET || Code == win::WSAENOTCONN) {
        if (FHSocket != win::INVALID_SOCKET) WS(closesocket)(FHSocket);
        FHSocket = win::INVALID_SOCKET;
        if (FState != wsClosed) ChangeState(wsClosed);
    }
    // Stored before RaiseError so an OnError handler can see the code.
    FLastError = Code;
    RaiseError(Line);
}

// ---- events ----------------------------------------------------------------------

bool TCustomAsyncSocket::FireDataAvailable(WORD Error) {
    // Tells ReceiveRound whether anyone reads the data; without a handler it discards it itself.
    if (!OnDataAvailable) return false;
    OnDataAvailable(this, Error);
    return true;
}
void TCustomAsyncSocket::FireSessionAvailable(WORD Error) {
    if (OnSessionAvailable) OnSessionAvailable(this, Error);
}
void TCustomAsyncSocket::FireSessionConnected(WORD Error) {
    if (OnSessionConnected) OnSessionConnected(this, Error);
}
void TCustomAsyncSocket::FireSessionClosed(WORD Error) {
    if (OnSessionClosed) OnSessionClosed(this, Error);
}
void TCustomAsyncSocket::FireDataSent(WORD Error) {
    if (OnDataSent) OnDataSent(this, Error);
}
void TCustomAsyncSocket::FireChangeState(TSocketState OldState, TSocketState NewState) {
    if (OnChangeState) OnChangeState(this, OldState, NewState);
}
void TCustomAsyncSocket::FireDnsLookupDone(WORD Error) {
    if (OnDnsLookupDone) OnDnsLookupDone(this, Error);
}
void TCustomAsyncSocket::FireError() {
    if (OnError) OnError(this);
}

bool TCustomAsyncSocket::IsMethodAssigned(const TMethod& Method) {
    // A method counts as assigned when either its code or its data pointer is set.
    return Method.Code != nullptr || Method.Data != nullptr;
}
void TCustomAsyncSocket::ClearMethod(TMethod& Method) {
    Method = TMethod{};
}
bool TCustomAsyncSocket::CompareMethods(const TMethod& A, const TMethod& B, bool Unequal) {
    bool eq = A.Code == B.Code && A.Data == B.Data;
    // Unequal inverts the answer, so one function serves both comparisons.
    return Unequal ? !eq : eq;
}

// ---- connect and close -------------------------------------------------------------

void TCustomAsyncSocket::SetLingerOption() {
    // wsLingerNoSet leaves the system's own linger behaviour in place.
    if (FLingerOnOff == wsLingerNoSet) return;
    if (FHSocket == win::INVALID_SOCKET) {
        RaiseError("Cannot set linger option at this time");
        return;
    }
    linger l{};
    // Applies FLingerOnOff and FLingerTimeout as they stand; Abort sets the flag to off before
    // calling this.
    l.l_onoff = FLingerOnOff;
    l.l_linger = FLingerTimeout;
    if (WS(setsockopt)(FHSocket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l),
                       sizeof l) != 0)
        SocketError("setsockopt(SO_LINGER)");
}

// Resolves what is not resolved yet, in this order: protocol (and with it
// the socket type), remote port, local port (when asked), remote address.
// The address may block on a name look-up. Errors leave as ESocketException.
void TCustomAsyncSocket::ResolveEndpoint(bool LocalPortToo) {
    // Protocol first, since the socket type follows from it and both port look-ups use its name.
    // Each step is marked as it succeeds, so after a failure the next call resumes where it
    // stopped: a host look-up that throws leaves protocol and port resolved.
    if (!FProtoResolved) {
        FProto = SocketResolveProto(FProtoStr);
        FType = FProto == IPPROTO_UDP ? SOCK_DGRAM : SOCK_STREAM;
        FProtoResolved = true;
    }
    if (!FPortResolved) {
        // The remote port is kept in network order inside sin; the local port below is kept in
        // host order and converted in BindLocal.
        sin.sin_port = WS(htons)(SocketResolvePort(FPortStr, FProtoStr));
        FPortResolved = true;
    }
    if (LocalPortToo && !FLocalPortResolved) {
        FLocalPortNum = SocketResolvePort(FLocalPortStr, FProtoStr);
        FLocalPortResolved = true;
    }
    if (!FAddrResolved) {
        sin.sin_addr.s_addr = SocketResolveHost(FAddrStr);
        FAddrResolved = true;
    }
}

void TCustomAsyncSocket::Connect() {
    // A handle left over while the state is already closed does not block a new connect.
    if (FHSocket != win::INVALID_SOCKET && FState != wsClosed) {
        RaiseError("Connect: Socket already in use");
        return;
    }
    if (!FPortAssigned) {
        RaiseError("Connect: No Port Specified");
        return;
    }
    if (!FAddrAssigned) {
        RaiseError("Connect: No IP Address Specified");
        return;
    }
    if (!FProtoAssigned) {
        RaiseError("Connect: No Protocol Specified");
        return;
    }
    // Resolution may block on a name look-up: done before taking the lock,
    // so the owner thread keeps handling its messages meanwhile.
    try {
        // Only ESocketException is turned into a reported error with a "connect: " prefix; other
        // exceptions pass through.
        ResolveEndpoint(true);
    } catch (const ESocketException& e) {
        RaiseError(std::string("connect: ") + e.what());
        return;
    }

    std::lock_guard lock(FLock);
    // Data queued for an earlier session is dropped before the new handle exists.
    DeleteBufferedData();
    FHSocket = WS(socket)(FAddrFormat, FType, FProto);
    if (FHSocket == win::INVALID_SOCKET) {
        SocketError("Connect (socket)");
        return;
    }
    ChangeState(wsOpened);

    if (FType == SOCK_STREAM) {
        int on = 1;
        if (WS(setsockopt)(FHSocket, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on),
                           sizeof on) != 0) {
            SocketError("setsockopt(SO_REUSEADDR)");
            return;
        }
        SetLingerOption();
        if (WS(setsockopt)(FHSocket, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on),
                           sizeof on) != 0) {
            SocketError("setsockopt(SO_KEEPALIVE)");
            return;
        }
        // A stream socket binds only when a local port or address was chosen; otherwise the system
        // picks both at connect time.
        if (FLocalPortNum != 0 || FLocalAddr != "0.0.0.0") BindLocal();
    } else {
        // A datagram socket always binds, so it has a local port to receive on.
        BindLocal();
        // Sending to the broadcast address needs SO_BROADCAST set first.
        if (sin.sin_addr.s_addr == INADDR_BROADCAST) {
            int on = 1;
            if (WS(setsockopt)(FHSocket, SOL_SOCKET, SO_BROADCAST,
                               reinterpret_cast<const char*>(&on), sizeof on) != 0) {
                SocketError("setsockopt(SO_BROADCAST)");
                return;
            }
        }
    }

    // Asking for select messages also makes the socket non-blocking, which is why the connect
    // below normally ends with a would-block error.
    FSelectEvent = win::FD_READ | win::FD_WRITE | win::FD_ACCEPT | win::FD_CONNECT | win::FD_CLOSE;
    if (WS(WSAAsyncSelect)(FHSocket, FWindowHandle, WM_ASYNCSELECT, FSelectEvent) != 0) {
        SocketError("WSAAsyncSelect");
        return;
    }

    // Datagrams have no handshake: the socket counts as connected at once and the event fires
    // here.
    if (FType == SOCK_DGRAM) {
        ChangeState(wsConnected);
        FireSessionConnected(0);
        return;
    }
    // The connecting state is entered before the connect call: its outcome
    // is handled on the owner thread (under the same lock), and must find
    // the state the connect left, not be overwritten by it afterwards.
    ChangeState(wsConnecting);
    int rc = WS(connect)(FHSocket, reinterpret_cast<const sockaddr*>(&sin), sizeof sin);
    if (rc != 0) {
        int code = WS(WSAGetLastError)();
        // Would-block is the normal pending outcome, finished by an FD_CONNECT message; any other
        // error returns the state to opened before it is reported.
        if (code != win::WSAEWOULDBLOCK) {
            FLastError = code;
            ChangeState(wsOpened);
            SocketError("Connect");
        }
    }
}

// The local address goes through inet_addr, which SetLocalAddr has limited to dotted text.
void TCustomAsyncSocket::BindLocal() {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = WS(htons)(FLocalPortNum);
    local.sin_addr.s_addr = WS(inet_addr)(FLocalAddr.c_str());
    if (WS(bind)(FHSocket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        // Reported with RaiseErrorFmt, not SocketError, so the handle and state stay as they are.
        RaiseErrorFmt("winsock.bind failed, error #%d", WS(WSAGetLastError)());
        return;
    }
    int len = sizeof local;
    if (WS(getsockname)(FHSocket, reinterpret_cast<sockaddr*>(&local), &len) != 0) {
        RaiseErrorFmt("winsock.getsockname failed, error #%d", WS(WSAGetLastError)());
        return;
    }
    // Reads back the port the system chose: a requested port of 0 becomes the real port number,
    // and its digits replace FLocalPortStr.
    FLocalPortNum = WS(ntohs)(local.sin_port);
    FLocalPortStr = std::to_string(FLocalPortNum);
}

void TCustomAsyncSocket::Close() {
    // A graceful close: InternalClose shuts down sending before closing the handle.
    std::lock_guard lock(FLock);
    InternalClose(true, 0);
}

void TCustomAsyncSocket::CloseDelayed() {
    // Posted, so the close runs on a later turn of the message loop, outside the handler that
    // asked for it.
    win::PostMessage(FWindowHandle, WM_CLOSE_DELAYED, 0, 0);
}

void TCustomAsyncSocket::Release() {
    // The object is deleted when the message is handled; it must not be used after that.
    win::PostMessage(FWindowHandle, WM_WSOCKET_RELEASE, 0, 0);
}

void TCustomAsyncSocket::Abort() {
    std::lock_guard lock(FLock);
    CancelDnsLookup();
    DeleteBufferedData();
    // A connected TCP socket gets linger off before the close, and no shutdown of sending is done
    // first.
    if (FState == wsConnected && FProto == IPPROTO_TCP) {
        FLingerOnOff = wsLingerOff;
        SetLingerOption();
    }
    InternalClose(false, 0);
}

void TCustomAsyncSocket::InternalClose(bool bShut, WORD Error) {
    // A handle already gone with the state still open, as SocketError leaves it, only moves the
    // state to closed and resets; no session-closed event fires on this path.
    if (FHSocket == win::INVALID_SOCKET) {
        if (FState != wsClosed) {
            ChangeState(wsClosed);
            ResetDefaults();
        }
        return;
    }
    if (FState == wsClosed) return;
    // The shutdown result is not checked; the close below reports errors instead.
    if (bShut) WS(shutdown)(FHSocket, SHUT_WR);
    for (int attempt = 0;; ++attempt) {
        if (WS(closesocket)(FHSocket) == 0) break;
        FLastError = WS(WSAGetLastError)();
        // Up to 100 would-block failures are retried, pumping messages in between, so other
        // messages are handled meanwhile; the 101st failure is reported.
        if (FLastError == win::WSAEWOULDBLOCK && attempt < 100) {
            PumpMessages();
            continue;
        }
        // An uninitialised library or a handle that is no longer a socket counts as closed.
        if (FLastError == win::WSANOTINITIALISED || FLastError == win::WSAENOTSOCK) break;
        SocketError("Disconnect (closesocket)");
        return;
    }
    FHSocket = win::INVALID_SOCKET;
    ChangeState(wsClosed);
    // FCloseInvoked keeps the event to once per session; ResetDefaults clears it for the next one.
    if (!FDestroying && !FCloseInvoked) {
        FCloseInvoked = true;
        FireSessionClosed(Error);
    }
    ResetDefaults();
}

void TCustomAsyncSocket::Shutdown(int How) {
    // Does nothing without a handle; the result is ignored.
    if (FHSocket != win::INVALID_SOCKET) WS(shutdown)(FHSocket, How);
}

void TCustomAsyncSocket::PumpMessages() {
    win::ProcessMessages();
    // Only in multithreaded mode does a quit message mark the socket as terminated.
    if (MultiThreaded && win::TakeQuit()) FTerminated = true;
}

void TCustomAsyncSocket::Flush() {
    // Keeps sending and pumping messages until the queue is empty or the handle is gone, waiting
    // up to 10 per turn while data remains.
    while (FHSocket != win::INVALID_SOCKET && !bAllSent) {
        TryToSend();
        PumpMessages();
        if (!bAllSent) win::WaitMessage(10);
    }
}

void TCustomAsyncSocket::WaitForClose() {
    // Loops until the socket closes: waiting data is offered to the data handler, and a
    // zero-length receive probes for errors, ending the wait on anything but would-block.
    while (FHSocket != win::INVALID_SOCKET && FState != wsClosed) {
        PumpMessages();
        win::u_long n = 0;
        if (WS(ioctlsocket)(FHSocket, FIONREAD, &n) != 0) break;
        if (n > 0) FireDataAvailable(0);
        char dummy;
        if (FHSocket == win::INVALID_SOCKET) break;
        if (Receive(&dummy, 0) < 0 && FLastError != win::WSAEWOULDBLOCK) break;
        win::WaitMessage(10);
    }
}

// ---- events from the socket layer -------------------------------------------------

void TCustomAsyncSocket::HandleAsyncSelect(win::TMessage& Msg) {
    // Ignores messages for another handle, such as one queued for a socket since closed and
    // replaced.
    if (static_cast<win::SOCKET>(Msg.WParam) != FHSocket || FHSocket == win::INVALID_SOCKET) return;
    // While paused, events that still arrive are dropped, not held.
    if (FPaused) return;
    // The low word carries the event bits, the high word the error code.
    WORD Event = win::LOWORD(Msg.LParam);
    WORD Error = win::HIWORD(Msg.LParam);
    // A failed connect still passes through the connected state: the handler sees the error in its
    // event, then the socket is closed.
    if ((Event & win::FD_CONNECT) && FState != wsConnected) {
        ChangeState(wsConnected);
        FireSessionConnected(Error);
        if (Error != 0 && FState != wsClosed) Close();
    }
    if (Event & win::FD_READ) {
        // A read event before the connect event is treated as the connect.
        if (FState != wsConnected) {
            ChangeState(wsConnected);
            FireSessionConnected(Error);
        }
        if (!HoldWhileQueueFull(win::FD_READ, Error)) ReceiveRound(Error);
    }
    if (Event & win::FD_WRITE) {
        TryToSend();
        // The data-sent event fires only once the whole queue has gone out.
        if (bAllSent) FireDataSent(Error);
    }
    if (Event & win::FD_ACCEPT) FireSessionAvailable(Error);
    // A close while still connecting is ignored, and one held by HoldWhileQueueFull is posted
    // again later.
    if ((Event & win::FD_CLOSE) && FState != wsConnecting &&
        !HoldWhileQueueFull(win::FD_CLOSE, Error)) {
        // What is still pending comes first, one round per turn of the
        // message loop like any read: while a round takes bytes and more
        // wait, the close is handled again later.
        const auto readBefore = FReadCount;
        ReceiveRound(0);
        // An error in the round, or a socket closed by it, stops the repost and goes on to the
        // close; the repost carries the close's original error.
        if (FHSocket != win::INVALID_SOCKET && FState != wsClosed && FLastError == 0 &&
            FReadCount != readBefore) {
            win::u_long n = 0;
            if (WS(ioctlsocket)(FHSocket, FIONREAD, &n) == 0 && n > 0) {
                win::PostMessage(FWindowHandle, Msg.Msg, Msg.WParam,
                                 win::WSAMAKESELECTREPLY(win::FD_CLOSE, Error));
                return;
            }
        }
        if (!FCloseInvoked) {
            FCloseInvoked = true;
            FireSessionClosed(Error);
        }
        if (FState != wsClosed) Close();
    }
}

void TCustomAsyncSocket::ReceiveRound(WORD Error) {
    // One bounded round per event, however much is waiting: reads while
    // bytes wait, up to a byte and a time budget, then back to the owner
    // thread. A read that takes bytes re-arms FD_READ, so the rest comes
    // with the next event, after everything else the thread has to do
    // (paint, keys, timers, the other sessions). A peer that sends without
    // pause can slow its own session, never stall the thread; a fast one
    // is read in large rounds, not one buffer per turn of the loop.
    const auto start = std::chrono::steady_clock::now();
    unsigned taken = 0;
    for (;;) {
        if (FHSocket == win::INVALID_SOCKET) return;
        FLastError = 0;
        const int before = FReadCount;
        // Without a handler, up to 1024 bytes are read and discarded, and would-block is not kept
        // as an error.
        if (!FireDataAvailable(Error)) {
            char junk[1024];
            if (Receive(junk, sizeof junk) < 0 && FLastError == win::WSAEWOULDBLOCK) FLastError = 0;
            return;
        }
        // Computed in unsigned arithmetic so a wrapped counter still gives the right count: before
        // at INT_MAX and after wrapped to INT_MIN gives 1.
        const unsigned got = static_cast<unsigned>(FReadCount) - static_cast<unsigned>(before);
        // A handler that took nothing leaves the bytes for a later event.
        if (got == 0 || (ComponentOptions & wsoNoReceiveLoop)) return;
        if (FLastError != 0 || FHSocket == win::INVALID_SOCKET || FState != wsConnected) return;
        taken += got;
        // Stops at the byte budget, the time budget, or when the send queue reaches its high mark,
        // since reading can add answers to it.
        if (taken >= unsigned(ReceiveRoundBytes) || FQueuedBytes >= SendQueueHighMark ||
            std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(ReceiveRoundMs))
            return;
        win::u_long n = 0;
        // Stops when nothing more waits or the query fails.
        if (WS(ioctlsocket)(FHSocket, FIONREAD, &n) != 0 || n == 0) return;
    }
}

// A read can add answers to the queue (a telnet peer's requests are
// answered as they are read), so no read starts while the queue is over its
// bound: the event is remembered instead and nothing else is armed. Held
// like this the socket costs nothing: the system re-arms reading only when
// it is read, so no further read event comes, and the peer's bytes wait in
// the system's buffers. The queue drains on the write events the blocked
// send armed; ResumeReadingIfDrained then posts the held events again. A
// close waits as well: it comes behind the data still to be read. A peer
// that resets meanwhile is seen by the send, which fails.
bool TCustomAsyncSocket::HoldWhileQueueFull(WORD Event, WORD Error) {
    // Once anything is held, every later event is held too, even with the queue back under the
    // high mark, until ResumeReadingIfDrained clears them below the low mark; the gap between the
    // two marks keeps reading from switching on and off with every send.
    if (FHeldEvents == 0 && FQueuedBytes < SendQueueHighMark) return false;
    FHeldEvents |= Event;
    // Only the error of the latest held close is kept.
    if (Event == win::FD_CLOSE) FHeldCloseError = Error;
    return true;
}

void TCustomAsyncSocket::ResumeReadingIfDrained() {
    if (FHeldEvents == 0 || FQueuedBytes >= SendQueueLowMark) return;
    const WORD held = FHeldEvents;
    FHeldEvents = 0;
    // With the handle gone the held events are dropped, not posted.
    if (FHSocket == win::INVALID_SOCKET) return;
    // Posted, not handled here: this runs inside a send, possibly inside the
    // owner's own data handler. The close handling reads what is left first.
    if (held & win::FD_READ)
        win::PostMessageOnce(FWindowHandle, WM_ASYNCSELECT, FHSocket,
                             win::WSAMAKESELECTREPLY(win::FD_READ, 0));
    if (held & win::FD_CLOSE)
        win::PostMessageOnce(FWindowHandle, WM_ASYNCSELECT, FHSocket,
                             win::WSAMAKESELECTREPLY(win::FD_CLOSE, FHeldCloseError));
}

// ---- receiving -----------------------------------------------------------------------

int TCustomAsyncSocket::RecvRaw(void* Buffer, int BufferSize, int Flags) {
    return WS(recv)(FHSocket, static_cast<char*>(Buffer), BufferSize, Flags);
}

int TCustomAsyncSocket::RecvFromRaw(void* Buffer, int BufferSize, sockaddr_in& From, int& FromLen) {
    return WS(recvfrom)(FHSocket, static_cast<char*>(Buffer), BufferSize, 0,
                        reinterpret_cast<sockaddr*>(&From), &FromLen);
}

int TCustomAsyncSocket::Receive(void* Buffer, int BufferSize) {
    // A negative result keeps the library error in FLastError; bytes read are added to the
    // wrapping read counter.
    int n = RecvRaw(Buffer, BufferSize, 0);
    if (n < 0)
        FLastError = WS(WSAGetLastError)();
    else
        FReadCount = AddWrapping(FReadCount, n);
    return n;
}

std::string TCustomAsyncSocket::ReceiveStr() {
    // Asks how many bytes wait and reads that many, or up to 255 when none are reported; an error,
    // a closed socket or nothing read gives an empty string. The result may hold zero bytes.
    int want = GetRcvdCount();
    if (want < 0) return {};
    if (want == 0) want = 255;
    std::string s(static_cast<std::size_t>(want), '\0');
    int n = Receive(s.data(), want);
    if (n <= 0) return {};
    s.resize(static_cast<std::size_t>(n));
    return s;
}

int TCustomAsyncSocket::ReceiveFrom(void* Buffer, int BufferSize, sockaddr_in& From, int& FromLen) {
    int n = RecvFromRaw(Buffer, BufferSize, From, FromLen);
    if (n < 0)
        FLastError = WS(WSAGetLastError)();
    else
        FReadCount = AddWrapping(FReadCount, n);
    return n;
}

int TCustomAsyncSocket::GetRcvdCount() {
    // -1 without a handle, and also when the query fails after SocketError has reported it.
    if (FHSocket == win::INVALID_SOCKET) return -1;
    win::u_long n = 0;
    if (WS(ioctlsocket)(FHSocket, FIONREAD, &n) != 0) {
        SocketError("ioctlSocket");
        return -1;
    }
    return static_cast<int>(n);
}

// ---- sending ----------------------------------------------------------------------------

void TCustomAsyncSocket::DeleteBufferedData() {
    // Drops the queue and its byte count; bAllSent is left as it is.
    FBufList.clear();
    FQueuedBytes = 0;
}

void TCustomAsyncSocket::PutDataInSendQueue(const void* Data, int Len) {
    const char* p = static_cast<const char*>(Data);
    // The byte count goes up before any send, so it covers everything queued and not yet sent.
    if (Len > 0) FQueuedBytes += Len;
    while (Len > 0) {
        // A new chunk of FBufSize bytes is added when the list is empty or the last chunk is full.
        if (FBufList.empty() || FBufList.back()->WrCount() >= FBufList.back()->BufSize())
            FBufList.push_back(std::make_unique<TBuffer>(FBufSize));
        int n = FBufList.back()->Write(p, Len);
        if (n <= 0) {
            // A full chunk that is still being sent: open a new one.
            FBufList.push_back(std::make_unique<TBuffer>(FBufSize));
            continue;
        }
        p += n;
        Len -= n;
    }
}

int TCustomAsyncSocket::SendRaw(const void* Data, int Len) {
    // Datagram sockets send each chunk to the address in sin.
    if (FType == SOCK_DGRAM)
        return WS(sendto)(FHSocket, static_cast<const char*>(Data), Len, SendFlags(),
                          reinterpret_cast<const sockaddr*>(&sin), sizeof sin);
    return WS(send)(FHSocket, static_cast<const char*>(Data), Len, SendFlags());
}

void TCustomAsyncSocket::TryToSend() {
    if (FHSocket == win::INVALID_SOCKET || FBufList.empty()) return;
    for (;;) {
        if (FBufList.empty()) {
            bAllSent = true;
            return;
        }
        int len = 0;
        const char* p = FBufList.front()->Peek(len);
        // An empty front chunk is removed unless it is the only one, which is kept for reuse and
        // means everything is sent.
        if (len <= 0) {
            if (FBufList.size() == 1) {
                bAllSent = true;
                return;
            }
            FBufList.pop_front();
            continue;
        }
        int n = SendRaw(p, len);
        // Nothing taken: the rest waits for the next write event.
        if (n == 0) return;
        if (n < 0) {
            int code = WS(WSAGetLastError)();
            // These errors mean the connection is gone. FCloseInvoked is set before Close, so
            // InternalClose fires no event, and the event fires here with the send's error code
            // instead.
            if (code == win::WSAECONNRESET || code == win::WSAENOTSOCK ||
                code == win::WSAENOTCONN || code == win::WSAEINVAL ||
                code == win::WSAECONNABORTED) {
                FCloseInvoked = true;
                Close();
                FireSessionClosed(static_cast<WORD>(code));
                return;
            }
            // The system buffer is full; the next write event resumes sending.
            if (code == win::WSAEWOULDBLOCK) return;
            SocketError("TryToSend failed");
            return;
        }
        FBufList.front()->Remove(n);
        FQueuedBytes -= n;
        // The count drops before the check, so a send that brings the queue under the low mark
        // releases held reads at once.
        ResumeReadingIfDrained();
        if (OnSendData) OnSendData(this, n);
        // A partial send means the system took all it could for now.
        if (n < len) return;
    }
}

int TCustomAsyncSocket::Send(const void* Data, int Len) {
    std::lock_guard lock(FLock);
    if (FState != wsConnected) {
        // While connecting, the error is raised without SocketError, which would close the pending
        // handle.
        if (FState == wsConnecting) {
            // Refused the same way, but the connect under way is left alone:
            // closing its handle here would leave the owner waiting for an
            // outcome that never comes.
            FLastError = win::WSAENOTCONN;
            RaiseError("Error " + std::to_string(win::WSAENOTCONN) + " in function Send\r\n" +
                       WinsockErrorText(win::WSAENOTCONN));
            return -1;
        }
        // SocketError reads this code back, and for a lost connection it closes any handle and
        // sets the state to closed.
        WS(WSASetLastError)(win::WSAENOTCONN);
        SocketError("Send");
        return -1;
    }
    // Empty or null data queues nothing and returns 0.
    if (Len <= 0 || !Data) return 0;
    bAllSent = false;
    PutDataInSendQueue(Data, Len);
    TryToSend();
    // When everything went out at once, a write event is posted so HandleAsyncSelect finds the
    // queue empty and fires the data-sent event.
    if (bAllSent && FHSocket != win::INVALID_SOCKET)
        win::PostMessageOnce(FWindowHandle, WM_ASYNCSELECT, FHSocket,
                             win::WSAMAKESELECTREPLY(win::FD_WRITE, 0));
    // Returns the full length even when part of it is only queued.
    return Len;
}

int TCustomAsyncSocket::SendStr(const std::string& Str) {
    if (Str.empty()) return 0;
    return Send(Str.data(), static_cast<int>(Str.size()));
}

int TCustomAsyncSocket::SendTo(const sockaddr_in& Dest, int DestLen, const void* Data, int Len) {
    // Sends directly, past the queue and without a state check; the library's result is returned
    // as is.
    int n = WS(sendto)(FHSocket, static_cast<const char*>(Data), Len, SendFlags(),
                       reinterpret_cast<const sockaddr*>(&Dest), DestLen);
    if (n > 0 && OnSendData) OnSendData(this, n);
    return n;
}

// ---- listening ---------------------------------------------------------------------------

void TCustomAsyncSocket::Listen() {
    if (!FPortAssigned) {
        RaiseError("listen: port not assigned");
        return;
    }
    if (!FProtoAssigned) {
        RaiseError("listen: protocol not assigned");
        return;
    }
    if (!FAddrAssigned) {
        RaiseError("listen: address not assigned");
        return;
    }
    try {
        ResolveEndpoint(false);
    } catch (const ESocketException& e) {
        RaiseError(std::string("listen: ") + e.what());
        return;
    }
    std::lock_guard lock(FLock);
    FHSocket = WS(socket)(FAddrFormat, FType, FProto);
    if (FHSocket == win::INVALID_SOCKET) {
        SocketError("socket");
        return;
    }
    int on = 1;
    // The result of this option is not checked.
    WS(setsockopt)
    (FHSocket, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
    if (WS(bind)(FHSocket, reinterpret_cast<const sockaddr*>(&sin), sizeof sin) != 0) {
        SocketError("Bind");
        return;
    }
    // Stream sockets listen with a backlog of 5 and ask only for accept and close events; datagram
    // sockets ask for read and write and count as connected.
    if (FType == SOCK_STREAM) {
        if (WS(listen)(FHSocket, 5) != 0) {
            SocketError("Listen");
            return;
        }
        FSelectEvent = win::FD_ACCEPT | win::FD_CLOSE;
    } else {
        FSelectEvent = win::FD_READ | win::FD_WRITE;
    }
    if (WS(WSAAsyncSelect)(FHSocket, FWindowHandle, WM_ASYNCSELECT, FSelectEvent) != 0) {
        SocketError("WSAAsyncSelect");
        return;
    }
    ChangeState(FType == SOCK_STREAM ? wsListening : wsConnected);
}

// The new handle belongs to the caller, such as for passing to another socket's Dup; a failure is
// reported and gives the invalid handle.
win::SOCKET TCustomAsyncSocket::Accept() {
    if (FState != wsListening) {
        RaiseError("not a listening socket");
        return win::INVALID_SOCKET;
    }
    sockaddr_in from{};
    int len = sizeof from;
    win::SOCKET s = WS(accept)(FHSocket, reinterpret_cast<sockaddr*>(&from), &len);
    if (s == win::INVALID_SOCKET) SocketError("Accept");
    return s;
}

void TCustomAsyncSocket::Dup(win::SOCKET NewHSocket) {
    std::lock_guard lock(FLock);
    // Zero and the invalid handle are refused with an invalid-argument error.
    if (NewHSocket == 0 || NewHSocket == win::INVALID_SOCKET) {
        WS(WSASetLastError)(win::WSAEINVAL);
        SocketError("Dup");
        return;
    }
    // Any current handle is closed first; if that fails the new one is not taken.
    if (FHSocket != win::INVALID_SOCKET) {
        if (WS(closesocket)(FHSocket) != 0) {
            SocketError("Dup (closesocket)");
            return;
        }
        FHSocket = win::INVALID_SOCKET;
    }
    FHSocket = NewHSocket;
    SetLingerOption();
    FSelectEvent = win::FD_READ | win::FD_WRITE | win::FD_CLOSE | win::FD_CONNECT;
    if (WS(WSAAsyncSelect)(FHSocket, FWindowHandle, WM_ASYNCSELECT, FSelectEvent) != 0) {
        SocketError("WSAAsyncSelect");
        return;
    }
    // Adopting a handle fires no session-connected event, only the state change.
    ChangeState(wsConnected);
}

bool TCustomAsyncSocket::Pause() {
    // The flag is set even without a handle, so a later handle's events are ignored until Resume.
    FPaused = true;
    if (FHSocket == win::INVALID_SOCKET) return false;
    // Asking for no events stops select messages for this handle.
    return WS(WSAAsyncSelect)(FHSocket, FWindowHandle, 0, 0) == 0;
}

bool TCustomAsyncSocket::Resume() {
    FPaused = false;
    if (FHSocket == win::INVALID_SOCKET) return false;
    // Asks again for the events chosen by Connect, Listen or Dup.
    return WS(WSAAsyncSelect)(FHSocket, FWindowHandle, WM_ASYNCSELECT, FSelectEvent) == 0;
}

// ---- addresses -----------------------------------------------------------------------------

std::string TCustomAsyncSocket::GetPeerAddr() {
    // "error" when not connected or when the peer name cannot be read, which SocketError also
    // reports.
    if (FState != wsConnected) return "error";
    sockaddr_in a{};
    int len = sizeof a;
    if (WS(getpeername)(FHSocket, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        SocketError("GetPeerName");
        return "error";
    }
    return WS(inet_ntoa)(a.sin_addr);
}

std::string TCustomAsyncSocket::GetPeerPort() {
    if (FState != wsConnected) return "error";
    sockaddr_in a{};
    int len = sizeof a;
    if (WS(getpeername)(FHSocket, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        SocketError("GetPeerPort");
        return "error";
    }
    return std::to_string(WS(ntohs)(a.sin_port));
}

int TCustomAsyncSocket::GetPeerName(sockaddr_in& Name, int NameLen) {
    if (FState != wsConnected) return -1;
    // NameLen is passed by value, so the length written by the call is not returned to the caller.
    return WS(getpeername)(FHSocket, reinterpret_cast<sockaddr*>(&Name), &NameLen);
}

int TCustomAsyncSocket::GetSockName(sockaddr_in& Name, int& NameLen) {
    // No state or handle check: the library call reports any error itself.
    return WS(getsockname)(FHSocket, reinterpret_cast<sockaddr*>(&Name), &NameLen);
}

std::string TCustomAsyncSocket::GetSockAddr() {
    if (FHSocket == win::INVALID_SOCKET) return "error";
    sockaddr_in a{};
    int len = sizeof a;
    if (GetSockName(a, len) != 0) return "error";
    return WS(inet_ntoa)(a.sin_addr);
}

std::string TCustomAsyncSocket::GetSockPort() {
    if (FHSocket == win::INVALID_SOCKET) return "error";
    sockaddr_in a{};
    int len = sizeof a;
    if (GetSockName(a, len) != 0) return "error";
    return std::to_string(WS(ntohs)(a.sin_port));
}

// ---- asynchronous look-ups -------------------------------------------------------------------

void TCustomAsyncSocket::DnsLookup(const std::string& HostName) {
    if (HostName.empty()) {
        RaiseError("DNS lookup: invalid host name.");
        return;
    }
    // A pending look-up is cancelled first, which fires the look-up-done event with an
    // interrupted-call error.
    CancelDnsLookup();
    FDnsResult.clear();
    FDnsResultList.clear();
    // A dotted address is answered at once, without the library, and the event fires before this
    // returns.
    if (IsDottedIp(HostName)) {
        FDnsResult = Trim(HostName);
        FDnsResultList.push_back(FDnsResult);
        FireDnsLookupDone(0);
        return;
    }
    // The answer is written into FDnsLookupBuffer, and a completion message carrying this handle
    // arrives later.
    FDnsLookupHandle = WS(WSAAsyncGetHostByName)(FWindowHandle, WM_ASYNCGETHOSTBYNAME,
                                                 HostName.c_str(), FDnsLookupBuffer.data(),
                                                 static_cast<int>(FDnsLookupBuffer.size()));
    // A zero handle means the look-up did not start.
    if (FDnsLookupHandle == 0)
        RaiseError(
            Format("%s: can't start DNS lookup, error #%d", HostName, WS(WSAGetLastError)()));
}

void TCustomAsyncSocket::ReverseDnsLookup(const std::string& HostAddr) {
    // Only dotted addresses can be looked up in reverse; host names are refused.
    if (HostAddr.empty() || !IsDottedIp(HostAddr)) {
        RaiseError("ReverseDnsLookup: Invalid host name.");
        return;
    }
    CancelDnsLookup();
    FDnsResult.clear();
    FDnsResultList.clear();
    in_addr a{};
    a.s_addr = WS(inet_addr)(Trim(HostAddr).c_str());
    FDnsLookupHandle = WS(WSAAsyncGetHostByAddr)(
        FWindowHandle, WM_ASYNCGETHOSTBYADDR, reinterpret_cast<const char*>(&a), sizeof a, AF_INET,
        FDnsLookupBuffer.data(), static_cast<int>(FDnsLookupBuffer.size()));
    if (FDnsLookupHandle == 0)
        RaiseError(
            Format("%s: can't start DNS lookup, error #%d", HostAddr, WS(WSAGetLastError)()));
}

void TCustomAsyncSocket::CancelDnsLookup() {
    if (FDnsLookupHandle == 0) return;
    win::HANDLE h = FDnsLookupHandle;
    // Cleared before the cancel, so a completion already queued no longer matches and is ignored
    // by HandleDnsLookupDone.
    FDnsLookupHandle = 0;
    if (WS(WSACancelAsyncRequest)(h) != 0) {
        SocketError("WSACancelAsyncRequest");
        return;
    }
    // No event fires while the object is being destroyed.
    if (!FDestroying) FireDnsLookupDone(win::WSAEINTR);
}

void TCustomAsyncSocket::HandleDnsLookupDone(win::TMessage& Msg, bool Reverse) {
    // Ignores completions of cancelled or replaced look-ups.
    if (static_cast<win::HANDLE>(Msg.WParam) != FDnsLookupHandle || FDnsLookupHandle == 0) return;
    FDnsLookupHandle = 0;
    WORD Error = win::HIWORD(Msg.LParam);
    // On an error both results stay empty and the event fires with the error code.
    if (Error == 0) {
        auto* h = reinterpret_cast<const hostent*>(FDnsLookupBuffer.data());
        if (Reverse) {
            if (h->h_name) FDnsResultList.push_back(h->h_name);
        } else {
            // A forward look-up lists every returned address in dotted form, and the first one
            // becomes FDnsResult; a reverse look-up gives the host name.
            for (char** p = h->h_addr_list; p && *p; ++p) {
                in_addr a;
                std::memcpy(&a, *p, sizeof a);
                FDnsResultList.push_back(WS(inet_ntoa)(a));
            }
        }
        if (!FDnsResultList.empty()) FDnsResult = FDnsResultList.front();
    }
    FireDnsLookupDone(Error);
}

} // namespace net
