/*
 * Parses the byte stream of an owned asynchronous socket into telnet commands and data, and
 * answers the peer's negotiation. SocketDataAvailable reads one block and passes it to
 * ProcessBytes. ProcessBytes copies runs of plain bytes straight into FBuffer and sends every
 * other byte to ProcessByte, whose state (FIacSeen, FVerb, FSubNegotiation) lasts from one read to
 * the next, so a command split across reads still parses. Option requests go to ReplyToOption and
 * finished sub-negotiations to ReplyToSubnegotiation. FlushData hands the collected data to
 * OnDataAvailable whenever FBuffer fills and at the end of each ProcessBytes call.
 */
#include "net/core/TelnetCnx.h"

#include "platform/core/DebugOutput.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace net {
namespace {

// Running number of trace lines; it advances only while debug output is enabled, so the numbers
// count the lines actually written.
std::atomic<unsigned> gTraceCount{0};

// A peer that answers every reply with the same request again would keep
// both ends negotiating for ever; past this many replies for one option with
// no data byte in between, requests for it are no longer answered. Any data
// starts the count again, so a host that toggles an option around its
// prompts (echo off for passwords) is answered however long the session.
constexpr int kMaxRepliesPerOption = 50;

// Two uppercase hex digits; the three-byte buffer holds them and the NUL, e.g. 0x18 gives "18".
std::string Hex2(std::uint8_t b) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", b);
    return buf;
}

} // namespace

// A verb without a name is traced as its decimal value, e.g. 250 gives "250".
std::string TelnetVerbName(std::uint8_t verb) {
    switch (verb) {
    case tn::WILL:
        return "WILL";
    case tn::WONT:
        return "WONT";
    case tn::DO:
        return "DO";
    case tn::DONT:
        return "DONT";
    default:
        return std::to_string(verb);
    }
}

std::string TelnetOptionName(std::uint8_t option) {
    switch (option) {
    case tn::BINARY:
        return "BINARY";
    case tn::ECHO:
        return "ECHO";
    case tn::SGA:
        return "SGA";
    case tn::SENDLOC:
        return "SEND-LOCATION";
    case tn::TERMTYPE:
        return "TERMINAL-TYPE";
    case tn::OPT_EOR:
        return "EOR";
    default:
        return std::to_string(option);
    }
}

void TnTrace(const std::string& Text) {
    if (!win::DebugOutputEnabled()) return;
    unsigned n = ++gTraceCount;
    char num[8];
    std::snprintf(num, sizeof num, "%04X", n & 0xFFFF);
    win::OutputDebugString(std::string(num) + " " + Text);
}

// Both buffers have DataBufferSize + 1 bytes so FlushData can put a NUL after a full block.
TTelnetCnx::TTelnetCnx() : FBuffer(DataBufferSize + 1), FHandedOver(DataBufferSize + 1) {
    // A utility window of its own; nothing is sent to it.
    FWindowHandle = win::AllocateHWnd([](win::TMessage&) {});
    FSocket = std::make_unique<TAsyncSocket>();
    FSocket->OnSessionConnected = [this](TCustomAsyncSocket*, WORD e) {
        SocketSessionConnected(e);
    };
    FSocket->OnDataAvailable = [this](TCustomAsyncSocket*, WORD e) { SocketDataAvailable(e); };
    FSocket->OnSessionClosed = [this](TCustomAsyncSocket*, WORD e) { SocketSessionClosed(e); };
}

TTelnetCnx::~TTelnetCnx() {
    // The socket, whose handlers capture this, goes first, before the window is released.
    FSocket.reset();
    win::DeallocateHWnd(FWindowHandle);
}

void TTelnetCnx::Connect() {
    if (!FSocket) return;
    if (FSocket->State() != wsClosed) FSocket->Close();
    // Clears parser and option state before the new endpoint is set, so bytes of the next session
    // never continue a command left half-parsed by the last one.
    ResetProtocol();
    FSocket->SetProto("tcp");
    FSocket->SetPort(Port);
    FSocket->SetAddr(Host);
    FSocket->Connect();
}

bool TTelnetCnx::IsConnected() const {
    return FSocket && FSocket->State() == wsConnected;
}

void TTelnetCnx::Close() {
    if (FSocket) FSocket->Close();
}

int TTelnetCnx::Send(const void* Buffer, int Len) {
    // -1 without a socket; otherwise the socket's own result.
    if (!FSocket) return -1;
    return FSocket->Send(Buffer, Len);
}

void TTelnetCnx::ResetProtocol() {
    FLocalBinary = FRemoteBinary = false;
    FLocalEcho = FSGA = FTermTypeOrEor = false;
    FBufferCnt = 0;
    FIacSeen = false;
    FVerb = 0;
    FSubNegotiation = false;
    FSubBuffer.clear();
    // Restarts the guard against negotiation loops for every option.
    FReplyCounts.fill(0);
    FRepliedSinceData = false;
}

void TTelnetCnx::SocketSessionConnected(WORD Error) {
    if (OnSessionConnected) OnSessionConnected(this, Error);
}

void TTelnetCnx::SocketSessionClosed(WORD Error) {
    // The socket is closed before the owner hears of it, so the owner already sees wsClosed.
    if (FSocket && FSocket->State() != wsClosed) FSocket->Close();
    if (OnSessionClosed) OnSessionClosed(this, Error);
}

void TTelnetCnx::Display(const std::string& Str) {
    if (OnDisplay) OnDisplay(this, Str);
}

void TTelnetCnx::SocketDataAvailable(WORD) {
    char buf[ReadSize];
    // One read per event, of at most ReadSize bytes into a 64 KiB stack buffer; 0 means the peer
    // closed, and a negative result with WSAEWOULDBLOCK means nothing to read yet, which is not
    // shown.
    int n = FSocket->Receive(buf, ReadSize);
    if (n == 0) {
        Display("\r\n**** Remote has closed ****\r\n");
    } else if (n < 0) {
        if (FSocket->LastError() != win::WSAEWOULDBLOCK)
            Display("\r\n**** ERROR: " + std::to_string(FSocket->LastError()) + " ****\r\n");
    } else {
        ProcessBytes(buf, n);
    }
}

void TTelnetCnx::ProcessBytes(const char* Buffer, int Len) {
    // A null buffer is ignored; Len of zero or less only flushes.
    if (!Buffer) return;
    const auto* p = reinterpret_cast<const std::uint8_t*>(Buffer);
    int i = 0;
    while (i < Len) {
        // In the middle of a command every byte goes through ProcessByte one at a time.
        if (FVerb != 0 || FSubNegotiation || FIacSeen) {
            ProcessByte(p[i++]);
            continue;
        }
        // Plain data up to the next byte that means something to the parser
        // (IAC and the command bytes 244..248, all from 244 up) goes into
        // the data buffer in one piece.
        int run = i;
        // Example: for "AB" FF FB 01 "C", the run covers A and B; FF sets FIacSeen, FB becomes
        // FVerb on the slow path, 01 triggers ReplyToOption(WILL, ECHO), and C starts a new run.
        while (run < Len && p[run] < tn::IP)
            ++run;
        if (run > i) DataSeen();
        while (i < run) {
            // Copies only what fits, so a run longer than the free room is split across blocks by
            // the flush below.
            int n = std::min(run - i, DataBufferSize - FBufferCnt);
            std::memcpy(FBuffer.data() + FBufferCnt, p + i, static_cast<std::size_t>(n));
            FBufferCnt += n;
            i += n;
            if (FBufferCnt >= DataBufferSize) FlushData();
        }
        if (i < Len) ProcessByte(p[i++]);
    }
    // Hands over what this call collected, so the data of one read reaches the handler without
    // waiting for the next.
    FlushData();
}

void TTelnetCnx::ProcessByte(std::uint8_t B) {
    // A pending verb comes first: the byte after it is the option, whatever its value.
    if (FVerb != 0) {
        std::uint8_t verb = FVerb;
        FVerb = 0;
        FSubBuffer.clear();
        ReplyToOption(verb, B);
        return;
    }
    if (FSubNegotiation) {
        // Any 240 byte ends the sub-negotiation; an IAC before it stays as the buffer's last byte.
        if (B == tn::SE) {
            FSubNegotiation = false;
            std::string sub;
            sub.swap(FSubBuffer);
            ReplyToSubnegotiation(sub);
        } else if (FSubBuffer.size() < MaxSubnegotiation) {
            FSubBuffer.push_back(static_cast<char>(B));
        }
        return;
    }
    if (!FIacSeen) {
        // Outside a command, bytes 244 to 248 are only traced; they and every other byte except
        // IAC still go into the data.
        switch (B) {
        case tn::IAC:
            FIacSeen = true;
            return;
        case tn::IP:
            TnTrace("TNCH_IP\r\n");
            break;
        case tn::AO:
            TnTrace("TNCH_AO\r\n");
            break;
        case tn::AYT:
            TnTrace("TNCH_AYT\r\n");
            break;
        case tn::EC:
            TnTrace("TNCH_EC\r\n");
            break;
        case tn::EL:
            TnTrace("TNCH_EL\r\n");
            break;
        default:
            break;
        }
        AppendData(B);
        return;
    }
    // The byte after IAC is handled once: EOR fires OnEndOfRecord, SB starts collecting, a verb
    // waits for its option, IAC IAC is a literal 255, and anything else is traced and dropped.
    FIacSeen = false;
    switch (B) {
    case tn::EOR:
        TnTrace("TNCH_EOR\r\n");
        if (OnEndOfRecord) OnEndOfRecord(this);
        break;
    case tn::SB:
        FSubNegotiation = true;
        FSubBuffer.clear();
        break;
    case tn::WILL:
    case tn::WONT:
    case tn::DO:
    case tn::DONT:
        FVerb = B;
        break;
    case tn::IAC:
        AppendData(B);
        break;
    default:
        TnTrace("Unknown " + Hex2(B) + " '" + std::string(1, static_cast<char>(B)) + "'\r\n");
        break;
    }
}

void TTelnetCnx::DataSeen() {
    // Clears the counts only after a reply went out, so plain data doesn't refill 256 counters for
    // every byte.
    if (!FRepliedSinceData) return;
    FRepliedSinceData = false;
    FReplyCounts.fill(0);
}

void TTelnetCnx::AppendData(std::uint8_t B) {
    // A full buffer is flushed at once, so FBufferCnt is below DataBufferSize here and the index
    // stays in range.
    DataSeen();
    FBuffer[static_cast<std::size_t>(FBufferCnt++)] = static_cast<char>(B);
    if (FBufferCnt >= DataBufferSize) FlushData();
}

void TTelnetCnx::FlushData() {
    if (FBufferCnt == 0) return;
    const int count = FBufferCnt;
    // The count is cleared before the handler runs, so bytes fed back from inside it start an
    // empty block.
    FBufferCnt = 0;
    if (!OnDataAvailable) return;
    // The handler gets its block NUL-terminated in storage of its own: it
    // may connect again or feed bytes back through ProcessBytes, and those
    // collect in the other buffer without disturbing this block. The two
    // buffers trade places instead of copying; a flush inside a running
    // handler (its block is in use) hands over a copy.
    if (FInFlush) {
        std::vector<char> nested(FBuffer.begin(), FBuffer.begin() + count);
        nested.push_back('\0');
        OnDataAvailable(this, nested.data(), count);
        return;
    }
    // FHandedOver now holds the data and FBuffer gets the old block's storage; index count is in
    // range because each vector has room for the NUL.
    FBuffer.swap(FHandedOver);
    FHandedOver[static_cast<std::size_t>(count)] = '\0';
    FInFlush = true;
    try {
        OnDataAvailable(this, FHandedOver.data(), count);
    } catch (...) {
        FInFlush = false;
        throw;
    }
    FInFlush = false;
}

void TTelnetCnx::SendOptionReply(std::uint8_t Verb, std::uint8_t Option) {
    TnTrace("SENT " + TelnetVerbName(Verb) + " " + TelnetOptionName(Option) + "\r\n");
    // Three bytes IAC, verb, option, e.g. DO ECHO is FF FD 01; the send result is not checked.
    const char reply[3] = {static_cast<char>(tn::IAC), static_cast<char>(Verb),
                           static_cast<char>(Option)};
    Send(reply, 3);
}

void TTelnetCnx::ReplyToOption(std::uint8_t Verb, std::uint8_t Option) {
    TnTrace("RCVD " + TelnetVerbName(Verb) + " " + TelnetOptionName(Option) + "\r\n");
    // Decided once per request; the option byte indexes the 256-entry array directly. Example: a
    // peer sending WILL ECHO 60 times with no data between gets 50 DO replies, and the later
    // requests still set the flags.
    bool mayReply = FReplyCounts[Option] < kMaxRepliesPerOption;
    auto reply = [&](std::uint8_t v) {
        if (!mayReply) return;
        ++FReplyCounts[Option];
        FRepliedSinceData = true;
        SendOptionReply(v, Option);
    };
    switch (Option) {
    case tn::BINARY:
        if (Verb == tn::WILL) {
            reply(tn::DO);
            FLocalBinary = FRemoteBinary = true;
        } else if (Verb == tn::WONT) {
            FLocalBinary = FRemoteBinary = false;
        }
        break;
    case tn::ECHO:
        if (Verb == tn::WILL) {
            reply(tn::DO);
            FLocalEcho = false;
        } else if (Verb == tn::WONT) {
            FLocalEcho = true;
        }
        // Fires for every ECHO verb, DO and DONT included, after the flag is updated.
        if (OnLocalEcho) OnLocalEcho(this);
        break;
    case tn::SGA:
        if (Verb == tn::WILL) {
            reply(tn::DO);
            FSGA = true;
        }
        break;
    case tn::SENDLOC:
        // Checks mayReply itself because the sub-negotiation below is sent outside the reply
        // lambda; OnSendLoc runs first, so it can still change Location.
        if (Verb == tn::DO && mayReply) {
            reply(tn::WILL);
            if (OnSendLoc) OnSendLoc(this);
            std::string sb = {static_cast<char>(tn::IAC), static_cast<char>(tn::SB),
                              static_cast<char>(tn::SENDLOC)};
            sb += Location;
            sb += {static_cast<char>(tn::IAC), static_cast<char>(tn::SE)};
            TnTrace("SENT SB SEND-LOCATION " + Location + "\r\n");
            SendStr(sb);
        }
        break;
    case tn::TERMTYPE:
    case tn::OPT_EOR:
        // Only DO is answered here; WILL, WONT and DONT for these two options get no reply.
        if (Verb == tn::DO) {
            reply(tn::WILL);
            FTermTypeOrEor = true;
        }
        break;
    default:
        // Every other option is refused: WILL gets DONT, and DO, WONT or DONT get WONT, e.g. DO 31
        // gets WONT 31.
        reply(Verb == tn::WILL ? tn::DONT : tn::WONT);
        break;
    }
}

void TTelnetCnx::ReplyToSubnegotiation(const std::string& Buffer) {
    std::string line = "RCVD SB";
    // The trace shows at most 16 bytes in hex, then " ..." when the sub-negotiation is longer.
    for (std::size_t i = 0; i < Buffer.size() && i < 16; ++i) {
        line.push_back(' ');
        line.append(Hex2(static_cast<std::uint8_t>(Buffer[i])));
    }
    if (Buffer.size() > 16) line.append(" ...");
    line.append("\r\n");
    TnTrace(line);
    // Only a terminal-type sub-negotiation whose second byte is 1 is answered; OnTermType runs
    // first, so it can still set TermType.
    if (Buffer.size() < 2 || static_cast<std::uint8_t>(Buffer[0]) != tn::TERMTYPE || Buffer[1] != 1)
        return;
    if (OnTermType) OnTermType(this);
    std::string sb = {static_cast<char>(tn::IAC), static_cast<char>(tn::SB),
                      static_cast<char>(tn::TERMTYPE), 0};
    sb += TermType;
    sb += {static_cast<char>(tn::IAC), static_cast<char>(tn::SE)};
    TnTrace("SENT SB TERMINAL-TYPE IS " + TermType + "\r\n");
    SendStr(sb);
}

} // namespace net
