/*
 * Joins a TTelnetCnx to a screen buffer and a VT interpreter. Connection events write status lines
 * on the screen and then reach the owner's callbacks. Each received block goes to OnDataAvailable
 * first, then, when qpEnabled, through QpByte's quoted-printable decoding, whose state lasts from
 * block to block, and finally to FVt.ProcessBuffer. KeyPress sends keys, holding a Big5 lead byte
 * until its second byte arrives; SendLines sends pasted text. ConnectTo calls ResetInputState so
 * decoder and lead-byte state never carry over into a new connection.
 */
#include "net/core/TelnetSession.h"

#include "platform/core/Big5.h"
#include "platform/core/EditLines.h"

#include <algorithm>

namespace net {
namespace {

constexpr std::uint8_t CR = 13, LF = 10, ESC = 27;

int HexValue(std::uint8_t c) {
    // -1 for anything that is not a hex digit; both cases are accepted, e.g. 'c' and 'C' give 12.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

TTelnetSession::TTelnetSession(TScreenBuffer& screen, TVtInterpreter& vt)
    : FScreen(screen), FVt(vt) {
    FCnx.OnDataAvailable = [this](TTelnetCnx*, char* buf, int len) { HandleTelnetData(buf, len); };
    FCnx.OnSessionConnected = [this](TTelnetCnx*, WORD e) { HandleTelnetConnected(e); };
    FCnx.OnSessionClosed = [this](TTelnetCnx*, WORD e) { HandleTelnetClosed(e); };
}

void TTelnetSession::WriteStatus(const std::string& Big5Text) {
    // The program's own lines are written in the default attributes, not in
    // whatever the host left set (concealed or black on black would hide
    // them); the host's attributes are in force again afterwards.
    std::lock_guard guard(FScreen.Rendering);
    const std::uint8_t fg = FScreen.TextColor, bg = FScreen.BackColor;
    const bool blink = FScreen.Blink, underline = FScreen.Underline;
    FScreen.TextColor = 7;
    FScreen.BackColor = 0;
    FScreen.Blink = FScreen.Underline = false;
    FScreen.WriteLn(Big5Text);
    FScreen.TextColor = fg;
    FScreen.BackColor = bg;
    FScreen.Blink = blink;
    FScreen.Underline = underline;
}

void TTelnetSession::ResetInputState() {
    FQpAfterEquals = FQpHalfByte = FQpSkipEol = false;
    FQpDigitChar = 0;
    FQpFirstNibble = 0;
    FLeadHeld = false;
    FLeadByte = 0;
}

void TTelnetSession::Connect() {
    // With no host name nothing is written or connected.
    if (HostName.empty()) return;
    BeginConnect();
    ConnectTo(HostName);
}

void TTelnetSession::BeginConnect() {
    FIsConnecting = true;
    FScreen.ClearScreen();
    WriteStatus(win::Utf8ToBig5("正在連線到 '") + HostName + "'");
}

void TTelnetSession::ConnectTo(const std::string& Address) {
    try {
        FIsConnecting = true;
        FWasUp = false;
        ResetInputState();
        FCnx.Port = Port;
        FCnx.Host = Address;
        FCnx.Connect();
    } catch (...) {
        // A failed start clears the connecting flag before the exception goes on to the caller.
        FIsConnecting = false;
        throw;
    }
}

void TTelnetSession::Disconnect() {
    FCnx.Close();
    FIsConnecting = false;
}

void TTelnetSession::HandleTelnetConnected(WORD Error) {
    FVt.ResetScrollState();
    FError = Error;
    FIsConnecting = false;
    // Remembers whether the session came up, so HandleTelnetClosed knows whether to print its
    // line.
    FWasUp = Error == 0;
    if (Error == 0) {
        WriteStatus(win::Utf8ToBig5("連線成功"));
        if (OnSessionConnected) OnSessionConnected();
    } else {
        WriteStatus(win::Utf8ToBig5("連線失敗!"));
    }
}

void TTelnetSession::HandleTelnetClosed(WORD Error) {
    // After a failed connect the failure line says it all.
    if (FWasUp.exchange(false)) WriteStatus(win::Utf8ToBig5("\r*** 遠端主機已中斷連線 ***"));
    FError = Error;
    FIsConnecting = false;
    if (OnSessionClosed) OnSessionClosed();
}

void TTelnetSession::HandleTelnetData(char* Buffer, int Len) {
    if (!Buffer || Len <= 0) return;
    const int given = Len;
    if (OnDataAvailable) OnDataAvailable(Buffer, Len);
    // The handler may shorten the block, never lengthen it past its end.
    Len = std::clamp(Len, 0, given);
    auto* p = reinterpret_cast<std::uint8_t*>(Buffer);
    try {
        if (!qpEnabled) {
            FVt.ProcessBuffer(p, static_cast<std::size_t>(Len));
            return;
        }
        // Decoded first, then shown in one piece like plain data. The
        // storage is reused from block to block; a block handled while this
        // one is shown gets storage of its own.
        std::string out;
        out.swap(FQpOut);
        out.clear();
        for (int i = 0; i < Len; ++i)
            QpByte(p[i], out);
        FVt.ProcessBuffer(reinterpret_cast<const std::uint8_t*>(out.data()), out.size());
        FQpOut.swap(out);
    } catch (...) {
        // A fault while one byte is shown drops the rest of the block.
    }
}

void TTelnetSession::QpByte(std::uint8_t B, std::string& Out) {
    // A CR or LF right after a soft line break is dropped, but only while no '=' is pending.
    if (!FQpAfterEquals && FQpSkipEol && (B == CR || B == LF)) {
        FQpSkipEol = false;
        return;
    }
    if (!FQpAfterEquals && B == '=') {
        FQpAfterEquals = true;
        return;
    }
    if (FQpAfterEquals) {
        int v = HexValue(B);
        if (v >= 0) {
            // Example: "=41" gives 4 * 16 + 1 = 65, the byte 'A'.
            if (FQpHalfByte) {
                Out.push_back(static_cast<char>(FQpFirstNibble * 16 + v));
                FQpHalfByte = false;
                FQpAfterEquals = false;
            } else {
                FQpDigitChar = B;
                FQpFirstNibble = v;
                FQpHalfByte = true;
            }
            return;
        }
        // A CR after '=' is ignored, so both "=\n" and "=\r\n" are soft line breaks.
        if (B == CR) return;
        if (B == LF) {
            // Soft line break; a half byte before it stays pending.
            FQpAfterEquals = false;
            FQpSkipEol = true;
            return;
        }
        // An invalid escape is sent on as written: "=G" stays "=G" and "=4G" stays "=4G".
        Out.push_back('=');
        if (FQpHalfByte) {
            Out.push_back(static_cast<char>(FQpDigitChar));
            FQpHalfByte = false;
        }
        Out.push_back(static_cast<char>(B));
        FQpAfterEquals = false;
        return;
    }
    Out.push_back(static_cast<char>(B));
}

void TTelnetSession::KeyPress(std::uint8_t Key) {
    // NUL is sent only when SendNul is set.
    if (Key == 0 && !SendNul) return;
    if (FLeadHeld) {
        // The second byte of a pair is sent with its lead unchanged, with no CR translation or
        // head-string capture.
        FLeadHeld = false;
        std::string pair = {static_cast<char>(FLeadByte), static_cast<char>(Key)};
        FCnx.SendStr(pair);
        if (LocalEcho) FScreen.WriteStr(pair);
        return;
    }
    if (win::IsBig5Lead(Key)) {
        FLeadHeld = true;
        FLeadByte = Key;
        return;
    }
    std::string out;
    // CRLF 1 sends CR as LF, any other nonzero value sends CR LF, and 0 sends CR alone.
    if (Key == CR && CRLF == 1)
        out = "\n";
    else if (Key == CR && CRLF != 0)
        out = "\r\n";
    else
        out = std::string(1, static_cast<char>(Key));
    FCnx.SendStr(out);
    if (LocalEcho) FScreen.WriteStr(out);
    // Collects keys until the first CR after at least one key, then stops collecting and reports
    // the string; a CR on an empty string is ignored.
    if (HeadStringEnabled) {
        if (Key != CR) {
            FHeadString.push_back(static_cast<char>(Key));
        } else if (!FHeadString.empty()) {
            HeadStringEnabled = false;
            if (OnHeadString) OnHeadString(FHeadString);
        }
    }
}

void TTelnetSession::SetHeadString(const std::string& Value) {
    FHeadString = Value;
    // Only an empty value turns collection back on; any other value just replaces the text.
    if (Value.empty()) HeadStringEnabled = true;
}

void TTelnetSession::HeadStringBackspace() {
    if (!FHeadString.empty()) FHeadString.pop_back();
}

void TTelnetSession::SendLines(const std::string& Text, int AnsiMode) {
    if (!IsConnected()) return;
    const std::vector<std::string> lines = win::EditLines(Text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::string line;
        const std::string& src = lines[n];
        for (std::size_t i = 0; i < src.size(); ++i) {
            auto b = static_cast<std::uint8_t>(src[i]);
            // AnsiMode -1 sends every byte unchanged. Otherwise a Big5 pair is copied together, so
            // its second byte is never tested as ESC, and ESC is doubled in mode 0, replaced by
            // 0x15 in mode 1, dropped in mode 2 and kept in any other mode.
            if (AnsiMode >= 0 && win::IsBig5Lead(b)) {
                line.push_back(src[i]);
                if (i + 1 < src.size()) line.push_back(src[++i]);
            } else if (AnsiMode >= 0 && b == ESC) {
                if (AnsiMode == 0)
                    line += "\x1b\x1b";
                else if (AnsiMode == 1)
                    line.push_back('\x15');
                else if (AnsiMode != 2)
                    line.push_back(src[i]);
            } else {
                line.push_back(src[i]);
            }
        }
        // Lines are separated by CR, with none after the last; only an empty last line sends
        // nothing.
        if (n + 1 < lines.size()) line.push_back('\r');
        if (!line.empty()) FCnx.SendStr(line);
    }
}

void TTelnetSession::PasteText(const std::string& Text) {
    SendLines(Text, -1);
}

void TTelnetSession::PasteAnsiText(const std::string& Text, int Mode) {
    SendLines(Text, Mode);
}

} // namespace net
