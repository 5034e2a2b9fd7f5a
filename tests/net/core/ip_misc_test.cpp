#include "net/core/ip_misc.h"
#include "net/core/tcpip.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(IpMisc, FindNthOccurrence) {
    EXPECT_EQ(FindNthOccurrence(":", "a:b:c", 1), 2);
    EXPECT_EQ(FindNthOccurrence(":", "a:b:c", 2), 4);
    EXPECT_EQ(FindNthOccurrence(":", "a:b:c", 3), 6) << "one past the end";
    EXPECT_EQ(FindNthOccurrence(":", "a:b:c", 5), 8);
    EXPECT_EQ(FindNthOccurrence(":", "a:b:c", 0), 0);
    EXPECT_EQ(FindNthOccurrence(":", "a:b:c", -1), 4);
    EXPECT_EQ(FindNthOccurrence(":", "a:b:c", -2), 2);
    EXPECT_EQ(FindNthOccurrence(":", "a:b:c", -3), 0);
    EXPECT_EQ(FindNthOccurrence("aa", "aaaa", 3), 3) << "overlapping occurrences count";
    EXPECT_EQ(FindNthOccurrence("aa", "aaaa", -2), 2);
    EXPECT_EQ(FindNthOccurrence("", "abc", 1), 4);
    EXPECT_EQ(FindNthOccurrence("", "abc", -1), 0);
    EXPECT_EQ(FindNthOccurrence("abcd", "abc", -1), 0);
}

TEST(IpMisc, DottedText) {
    const std::uint8_t b[4] = {192, 168, 0, 1};
    std::uint32_t a;
    std::memcpy(&a, b, 4);
    EXPECT_EQ(IpToDottedText(a), "192.168.0.1");
    EXPECT_EQ(IpToDottedText(0xFFFFFFFFu), "255.255.255.255");
}

TEST(Url, SplitUrlParts) {
    TUrlParts p = SplitUrl("http://joe:secret@host.example:8000/a/b?c=d");
    EXPECT_EQ(p.Proto, "http");
    EXPECT_EQ(p.User, "joe");
    EXPECT_EQ(p.Password, "secret");
    EXPECT_EQ(p.Host, "host.example");
    EXPECT_EQ(p.Port, "8000");
    EXPECT_EQ(p.Path, "/a/b?c=d");

    p = SplitUrl("MailTo:joe@host.example");
    EXPECT_EQ(p.Proto, "mailto");
    EXPECT_EQ(p.User, "joe");
    EXPECT_EQ(p.Host, "host.example");
    EXPECT_EQ(p.Path, "");

    p = SplitUrl("host.example:81");
    EXPECT_EQ(p.Proto, "");
    EXPECT_EQ(p.Host, "host.example");
    EXPECT_EQ(p.Port, "81");
    EXPECT_EQ(p.User, "");

    p = SplitUrl("user:pw@host"); // the last ':' is before '@': no port
    EXPECT_EQ(p.Host, "host");
    EXPECT_EQ(p.Port, "");
    EXPECT_EQ(p.User, "user");
    EXPECT_EQ(p.Password, "pw");

    p = SplitUrl("/only/path");
    EXPECT_EQ(p.Host, "");
    EXPECT_EQ(p.Path, "/only/path");
    p = SplitUrl("");
    EXPECT_EQ(p.Host, "");
}

TEST(Url, RequestTargets) {
    THttpTarget t = HttpTarget("http://host.example/x.html", "");
    EXPECT_EQ(t.Host, "host.example");
    EXPECT_EQ(t.Port, "80");
    EXPECT_EQ(t.Path, "/x.html");
    t = HttpTarget("host.example:99", "");
    EXPECT_EQ(t.Port, "99");
    EXPECT_EQ(t.Path, "/");
    t = HttpTarget("host.example/x", "proxy.example");
    EXPECT_EQ(t.Host, "proxy.example");
    EXPECT_EQ(t.Port, "8080");
    EXPECT_EQ(t.Path, "http://host.example/x");
    t = HttpTarget("ftp://host.example/x", "proxy.example:3128");
    EXPECT_EQ(t.Port, "3128");
    EXPECT_EQ(t.Path, "ftp://host.example/x");
}

TEST(Http, StatusAndHeaderLines) {
    int code = -1;
    std::string text;
    EXPECT_TRUE(ParseStatusLine("HTTP/1.0 200 OK", code, text));
    EXPECT_EQ(code, 200);
    EXPECT_EQ(text, "OK");
    EXPECT_TRUE(ParseStatusLine("HTTP/1.1 404 Not Found", code, text));
    EXPECT_EQ(code, 404);
    EXPECT_EQ(text, "Not Found");
    EXPECT_FALSE(ParseStatusLine("HTTP/2 200", code, text));
    EXPECT_FALSE(ParseStatusLine("Server: HTTP/1.0", code, text));
    EXPECT_THROW(ParseStatusLine("HTTP/1.0 abc", code, text), EConvertError);
    EXPECT_THROW(ParseStatusLine("HTTP/1.0", code, text), EConvertError);

    std::string name, value;
    EXPECT_TRUE(ParseHeaderLine("Content-Length: 12", name, value));
    EXPECT_EQ(name, "content-length");
    EXPECT_EQ(value, "12");
    EXPECT_TRUE(ParseHeaderLine("Location:/next", name, value));
    EXPECT_EQ(value, "/next");
    EXPECT_TRUE(ParseHeaderLine("X-Time: 12:30", name, value));
    EXPECT_EQ(value, "12:30");
    EXPECT_FALSE(ParseHeaderLine("no colon here", name, value));

    EXPECT_EQ(StrToInt("-12"), -12);
    EXPECT_THROW(StrToInt("99999999999"), EConvertError);
    EXPECT_THROW(StrToInt(""), EConvertError);
}
