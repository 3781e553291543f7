#include "crashreport/web/http_url.h"
#include "crashreport/web/tracker_endpoint.h"

#include <gtest/gtest.h>

#include <ostream>

namespace faulttrap {
namespace {

struct TUrlCase {
    const char* text;
    bool secure;
    const char* userName;
    const char* password;
    const char* host;
    int port;
    const char* basePath;
};

void PrintTo(const TUrlCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class ParseHTTPUrlTest : public testing::TestWithParam<TUrlCase> {};

TEST_P(ParseHTTPUrlTest, SplitsTheAddressIntoItsParts) {
    const TUrlCase& c = GetParam();
    const THTTPUrl url = ParseHTTPUrl(c.text);
    EXPECT_EQ(url.secure, c.secure);
    EXPECT_EQ(url.userName, c.userName);
    EXPECT_EQ(url.password, c.password);
    EXPECT_EQ(url.host, c.host);
    EXPECT_EQ(url.port, c.port);
    EXPECT_EQ(url.basePath, c.basePath);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ParseHTTPUrlTest,
    testing::Values(
        TUrlCase{"http://bugs.example.com/mantis", false, "", "", "bugs.example.com", 80,
                 "/mantis"},
        TUrlCase{"  HTTPS://bugs.example.com/mantis/  ", true, "", "", "bugs.example.com", 443,
                 "/mantis"},
        // The port written at the very end, as the tracker address is built.
        TUrlCase{"http://host/mantis:8080", false, "", "", "host", 8080, "/mantis"},
        TUrlCase{"http://host:8081/mantis", false, "", "", "host", 8081, "/mantis"},
        TUrlCase{"http://john:s3cret@host/bugzilla:81", false, "john", "s3cret", "host", 81,
                 "/bugzilla"},
        // Percent-encoded credentials may carry any character.
        TUrlCase{"http://a%40b:p%3Aw%2Fd%40@host/", false, "a@b", "p:w/d@", "host", 80, ""},
        TUrlCase{"http://host/upload.php?token=1", false, "", "", "host", 80, "/upload.php"},
        TUrlCase{"host", false, "", "", "host", 80, ""},
        TUrlCase{"ftp://files.example.com/incoming", false, "", "", "files.example.com", 80,
                 "/incoming"},
        // A host with characters no host has stays empty; the rest is read as the path.
        TUrlCase{"http://bad_host/x", false, "", "", "", 80, "bad_host/x"},
        // A port beyond 16 bits is no port.
        TUrlCase{"http://host/x:70000", false, "", "", "host", 80, "/x:70000"}));

TEST(ParseHTTPProxyTest, DefaultsToPort8080AndNamesNoProxyWithoutHost) {
    const THTTPProxy plain = ParseHTTPProxy("proxy.local");
    EXPECT_EQ(plain.server, "proxy.local");
    EXPECT_EQ(plain.port, 8080);
    EXPECT_TRUE(plain.UseProxy());

    const THTTPProxy full = ParseHTTPProxy("u:p@proxy.local:3128");
    EXPECT_EQ(full.server, "proxy.local");
    EXPECT_EQ(full.port, 3128);
    EXPECT_EQ(full.userName, "u");
    EXPECT_EQ(full.password, "p");

    EXPECT_FALSE(ParseHTTPProxy("").UseProxy());
    EXPECT_FALSE(ParseHTTPProxy(":8080").UseProxy());
    EXPECT_FALSE(ParseHTTPProxy("u:p@:8080").UseProxy());
}

TEST(ConfiguredPortTest, KeepsOnlyPortsA16BitPortCanHold) {
    EXPECT_EQ(ConfiguredPort(0), 0);
    EXPECT_EQ(ConfiguredPort(8080), 8080);
    EXPECT_EQ(ConfiguredPort(65535), 65535);
    EXPECT_EQ(ConfiguredPort(65536 + 80), 0);
    EXPECT_EQ(ConfiguredPort(-1), 0);
}

TEST(TrackerEndpointTest, AppendsPortAndInsertsCredentialsAfterTheScheme) {
    EXPECT_EQ(TrackerEndpointText("http://host/mantis", 0, "", ""), "http://host/mantis");
    EXPECT_EQ(TrackerEndpointText("http://host/mantis/", 8080, "", ""), "http://host/mantis:8080");
    EXPECT_EQ(TrackerEndpointText("http://host/mantis", 81, "john", "pw"),
              "http://john:pw@host/mantis:81");
    EXPECT_EQ(TrackerEndpointText("host/mantis", 0, "john", ""), "john:@host/mantis");
    EXPECT_EQ(TrackerEndpointText("http://host/m", 0, "j@x", "p:/@w"),
              "http://j%40x:p%3A%2F%40w@host/m");
}

TEST(TrackerEndpointTest, ParsesBackToTheConfiguredValues) {
    const THTTPUrl url = ParseHTTPUrl(
        TrackerEndpointText("https://bugs.example.com/fogbugz/", 8443, "j.doe@x", "p@ss word/:1"));
    EXPECT_TRUE(url.secure);
    EXPECT_EQ(url.host, "bugs.example.com");
    EXPECT_EQ(url.port, 8443);
    EXPECT_EQ(url.userName, "j.doe@x");
    EXPECT_EQ(url.password, "p@ss word/:1");
    EXPECT_EQ(url.basePath, "/fogbugz");

    const THTTPProxy proxy = ParseHTTPProxy(TrackerProxyText("proxy.lan", 3128, "pu", "p:w"));
    EXPECT_EQ(proxy.server, "proxy.lan");
    EXPECT_EQ(proxy.port, 3128);
    EXPECT_EQ(proxy.userName, "pu");
    EXPECT_EQ(proxy.password, "p:w");
    EXPECT_EQ(TrackerProxyText("", 8080, "pu", "pw"), "");
}

} // namespace
} // namespace faulttrap
