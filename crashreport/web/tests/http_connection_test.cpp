#include "crashreport/web/tests/progress_log.h"
#include "crashreport/web/tests/web_peer_fixture.h"

#include "crashreport/web/http_connection.h"

#include <chrono>

namespace faulttrap {
namespace {

using test::BodyOf;
using test::HeadOf;
using Clock = std::chrono::steady_clock;

class HTTPConnectionTest : public test::WebPeerTest {
protected:
    std::unique_ptr<THTTPConnectionBase>
    Connect(const std::string& url, const std::string& proxy = "", TTransferLimits limits = {}) {
        return OpenHTTPConnection<THTTPConnectionBase>(url, proxy, limits);
    }
};

TEST_F(HTTPConnectionTest, FormPostReachesTheServerByteForByte) {
    auto connection = Connect("http://" + ServerAddress() + "/app");
    connection->SetRequest("login.php", THTTPMethod::PostForm);
    connection->AddField("return", "login_select_proj_page.php");
    connection->AddField("username", "ana maria");
    THTTPResponse response;
    ASSERT_TRUE(connection->ExecuteRequest(response, false)) << response.errorText;

    const std::string body = "return=login%5Fselect%5Fproj%5Fpage%2Ephp&username=ana%20maria";
    const auto received = Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(HeadOf(received[0]), "POST /app/login.php HTTP/1.1\r\n"
                                   "Host: " +
                                       ServerAddress() +
                                       "\r\n"
                                       "User-Agent: FaultTrap\r\n"
                                       "Accept: */*\r\n"
                                       "Content-Type: application/x-www-form-urlencoded\r\n"
                                       "Content-Length: " +
                                       std::to_string(body.size()) + "\r\n\r\n");
    EXPECT_EQ(BodyOf(received[0]), body);

    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.statusText, "OK");
    EXPECT_EQ(response.page, "login.php");
    EXPECT_EQ(response.body, "page:/app/login.php    cookie:");
    EXPECT_NE(response.headers.find("Content-Type: text/html"), std::string::npos);
    EXPECT_EQ(connection->LastResponse().body, response.body);
}

TEST_F(HTTPConnectionTest, GetQueryAndMultipartPostAreSentAsBuilt) {
    test::TTempFolder files;
    const std::string archive = files.Write("BugReport.zip", std::string("PK\0\x01\xff", 5));
    auto connection = Connect("http://127.0.0.1/bugs:" + std::to_string(server_->Port()));
    THTTPResponse response;
    connection->SetRequest("buglist.cgi", THTTPMethod::Get);
    connection->AddField("content", "1A2B (EAccessViolation)");
    ASSERT_TRUE(connection->ExecuteRequest(response, false));
    connection->SetRequest("attachment.cgi", THTTPMethod::PostMultipart);
    connection->AddField("action", "insert");
    connection->AddFile("data", archive);
    ASSERT_TRUE(connection->ExecuteRequest(response, false));

    const auto received = Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_TRUE(received[0].starts_with(
        "GET /bugs/buglist.cgi?content=1A2B%20%28EAccessViolation%29 HTTP/1.1\r\n"));
    EXPECT_EQ(BodyOf(received[0]), "");
    const std::string head = HeadOf(received[1]);
    const std::string marker = "Content-Type: multipart/form-data; boundary=";
    const std::size_t at = head.find(marker);
    ASSERT_NE(at, std::string::npos);
    const std::string boundary =
        head.substr(at + marker.size(), head.find("\r\n", at) - at - marker.size());
    EXPECT_EQ(boundary.size(), 39u);
    EXPECT_EQ(
        BodyOf(received[1]),
        "--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"action\";\r\n\r\n"
            "insert\r\n--" +
            boundary +
            "\r\nContent-Disposition: form-data; name=\"data\"; filename=\"BugReport.zip\";\r\n"
            "Content-Type: application/octet-stream\r\n\r\n" +
            std::string("PK\0\x01\xff", 5) + "\r\n--" + boundary + "--\r\n");
}

TEST_F(HTTPConnectionTest, KeepsCookiesForItsOwnSessionOnly) {
    auto connection = Connect("http://" + ServerAddress());
    THTTPResponse response;
    connection->SetRequest("cookie/set", THTTPMethod::Get);
    ASSERT_TRUE(connection->ExecuteRequest(response, false));
    connection->SetRequest("pages/next.php", THTTPMethod::Get);
    ASSERT_TRUE(connection->ExecuteRequest(response, false));
    EXPECT_EQ(response.body, "page:/pages/next.php    cookie:session=abc123");

    auto other = Connect("http://" + ServerAddress());
    other->SetRequest("pages/next.php", THTTPMethod::Get);
    ASSERT_TRUE(other->ExecuteRequest(response, false));
    EXPECT_EQ(response.body, "page:/pages/next.php    cookie:");
}

TEST_F(HTTPConnectionTest, FollowsFoundAndRefreshWithAGetOfTheNewPage) {
    auto connection = Connect("http://" + ServerAddress());
    for (const char* page : {"redirect/page", "refresh"}) {
        connection->SetRequest(page, THTTPMethod::PostForm);
        connection->AddField("username", "x");
        THTTPResponse response;
        ASSERT_TRUE(connection->ExecuteRequest(response, false)) << page;
        EXPECT_EQ(response.statusCode, 200);
        EXPECT_EQ(response.page, "landing.php");
        EXPECT_TRUE(connection->Check("LANDING.PHP", "PAGE:/pages/"));
        EXPECT_EQ(connection->Request().method, THTTPMethod::Get);
        EXPECT_TRUE(connection->Request().fields.empty());
    }
    const auto received = Received();
    ASSERT_EQ(received.size(), 4u);
    EXPECT_TRUE(received[1].starts_with("GET /pages/landing.php HTTP/1.1\r\n"));
    EXPECT_EQ(BodyOf(received[1]), "");
    EXPECT_TRUE(received[3].starts_with("GET /pages/landing.php HTTP/1.1\r\n"));
}

TEST_F(HTTPConnectionTest, MovedEndsTheExchangeAndBecomesTheNextRequest) {
    auto connection = Connect("http://" + ServerAddress());
    connection->SetRequest("moved", THTTPMethod::PostForm);
    connection->AddField("a", "b");
    THTTPResponse response;
    ASSERT_TRUE(connection->ExecuteRequest(response, false));
    EXPECT_EQ(response.statusCode, 301);
    EXPECT_EQ(response.page, "moved");
    EXPECT_EQ(connection->Request().path, "/pages/moved-here.php");
    EXPECT_EQ(connection->Request().method, THTTPMethod::Get);
    EXPECT_TRUE(connection->Request().fields.empty());
    ASSERT_TRUE(connection->ExecuteRequest(response, false));
    EXPECT_EQ(response.page, "moved-here.php");
}

TEST_F(HTTPConnectionTest, CheckComparesPageAndTextIgnoringCase) {
    auto connection = Connect("http://" + ServerAddress() + "/m");
    connection->SetRequest("view.php", THTTPMethod::Get);
    THTTPResponse response;
    ASSERT_TRUE(connection->ExecuteRequest(response, false));
    EXPECT_TRUE(connection->Check("VIEW.php"));
    EXPECT_TRUE(connection->Check("", "COOKIE:"));
    EXPECT_TRUE(connection->Check("view.php", "page:/m/", "reset_query_button"));
    EXPECT_FALSE(connection->Check("view_all.php"));
    EXPECT_FALSE(connection->Check("view.php", "missing marker"));
    EXPECT_FALSE(connection->Check("", "", "PAGE:"));
}

TEST_F(HTTPConnectionTest, SendsTheBasicAuthorizationOfTheAddress) {
    THTTPResponse response;
    auto anonymous = Connect("http://" + ServerAddress());
    anonymous->SetRequest("auth/page", THTTPMethod::Get);
    ASSERT_TRUE(anonymous->ExecuteRequest(response, false));
    EXPECT_EQ(response.statusCode, 401);

    auto known = Connect("http://user:secret@" + ServerAddress());
    known->SetRequest("auth/page", THTTPMethod::Get);
    ASSERT_TRUE(known->ExecuteRequest(response, false));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_NE(Received().back().find("\r\nAuthorization: Basic dXNlcjpzZWNyZXQ=\r\n"),
              std::string::npos);
}

TEST_F(HTTPConnectionTest, KeepsTheCredentialsFromServersARedirectNames) {
    const std::string port = std::to_string(server_->Port());
    auto connection = Connect("http://user:secret@127.0.0.1:" + port);
    connection->SetRequest("redirect/to?http://localhost:" + port + "/pages/other.php",
                           THTTPMethod::Get);
    THTTPResponse response;
    ASSERT_TRUE(connection->ExecuteRequest(response, false)) << response.errorText;
    EXPECT_EQ(response.page, "other.php");
    const auto received = Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_NE(received[0].find("\r\nAuthorization: Basic "), std::string::npos);
    EXPECT_TRUE(received[1].starts_with("GET /pages/other.php HTTP/1.1\r\nHost: localhost:"));
    EXPECT_EQ(received[1].find("Authorization"), std::string::npos);
}

TEST_F(HTTPConnectionTest, GoesThroughTheProxyWithItsCredentialsButNotForLocalNames) {
    const auto proxyRecords = folder_.Path() / "proxy-records";
    const auto proxy = StartProxy(proxyRecords, "pu:pp");
    const std::string proxyText = "pu:pp@127.0.0.1:" + std::to_string(proxy->Port());
    auto connection = Connect("http://" + ServerAddress() + "/app", proxyText);
    connection->SetRequest("page.php", THTTPMethod::Get);
    THTTPResponse response;
    ASSERT_TRUE(connection->ExecuteRequest(response, false)) << response.errorText;
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.page, "page.php");

    auto atProxy = test::RecordedRequests(proxyRecords);
    ASSERT_EQ(atProxy.size(), 1u);
    EXPECT_TRUE(
        atProxy[0].starts_with("GET http://" + ServerAddress() + "/app/page.php HTTP/1.1\r\n"));
    EXPECT_NE(atProxy[0].find("\r\nProxy-Authorization: Basic cHU6cHA=\r\n"), std::string::npos);
    EXPECT_EQ(Received().size(), 1u);

    auto local = Connect("http://localhost:" + std::to_string(server_->Port()), proxyText);
    local->SetRequest("page.php", THTTPMethod::Get);
    ASSERT_TRUE(local->ExecuteRequest(response, false)) << response.errorText;
    EXPECT_EQ(test::RecordedRequests(proxyRecords).size(), 1u);
    EXPECT_EQ(Received().size(), 2u);
}

TEST_F(HTTPConnectionTest, ConnectionShowsEveryStepInTheSendWindow) {
    TCustomizedTexts texts;
    test::TProgressLog log;
    {
        auto connection =
            OpenHTTPConnection<THTTPConnection>("http://" + ServerAddress(), "", texts, &log);
        connection->SetRequest("p.php", THTTPMethod::PostForm);
        connection->AddField("big", std::string(10000 - 4, 'x'));
        THTTPResponse response;
        ASSERT_TRUE(connection->ExecuteRequest(response, true));
    }
    const std::string sending = "status:Sending message...";
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"status:Connecting with server...", "bar:5",
                                        "status:Connected with server.", "bar:10", sending,
                                        "bar:56", sending, "bar:87", sending, "bar:100", sending,
                                        "bar:100", sending, "bar:100", "status:Message sent.",
                                        "status:Disconnecting...", "status:Disconnected."}));
}

TEST_F(HTTPConnectionTest, AnAddressWithoutHostCannotBeOpened) {
    try {
        Connect("http:///nowhere");
        FAIL() << "opened";
    } catch (const THTTPConnectionError& error) {
        EXPECT_STREQ(error.what(),
                     "Cannot create an HTTP connection with the host: http:///nowhere");
    }
}

TEST_F(HTTPConnectionTest, AServerThatIsNotThereFailsTheExchange) {
    auto connection = Connect("http://127.0.0.1:" + std::to_string(test::ClosedPort()));
    connection->SetRequest("p.php", THTTPMethod::Get);
    THTTPResponse response;
    EXPECT_FALSE(connection->ExecuteRequest(response, false));
    EXPECT_EQ(response.errorCode, 12029);
    EXPECT_EQ(response.errorText, "The attempt to connect to the server failed.");
    EXPECT_EQ(connection->LastResponse().errorCode, 12029);
}

// Hostile servers: each exchange ends with a failure, and soon.
TEST_F(HTTPConnectionTest, EndlessRedirectsFailAfterTheLimit) {
    auto connection = Connect("http://" + ServerAddress());
    connection->SetRequest("redirect/forever", THTTPMethod::Get);
    THTTPResponse response;
    const auto start = Clock::now();
    EXPECT_FALSE(connection->ExecuteRequest(response, false));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(response.errorCode, 12156);
    EXPECT_EQ(response.errorText,
              "The redirection failed because all 20 attempts made to redirect failed.");
    EXPECT_EQ(Received().size(), 21u);
}

TEST_F(HTTPConnectionTest, AnEndlessBodyFailsAtTheSizeLimit) {
    TTransferLimits limits;
    limits.maxResponseBytes = 1024 * 1024;
    auto connection = Connect("http://" + ServerAddress(), "", limits);
    connection->SetRequest("endless", THTTPMethod::Get);
    THTTPResponse response;
    const auto start = Clock::now();
    EXPECT_FALSE(connection->ExecuteRequest(response, true));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(response.errorCode, 12152);
    EXPECT_EQ(response.errorText, "The server response is larger than 1048576 bytes.");
}

TEST_F(HTTPConnectionTest, AServerThatNeverAnswersTimesOut) {
    TTransferLimits limits;
    limits.stallTimeout = std::chrono::milliseconds(1000);
    limits.totalTimeout = std::chrono::milliseconds(2000);
    auto connection = Connect("http://" + ServerAddress(), "", limits);
    connection->SetRequest("stall", THTTPMethod::Get);
    THTTPResponse response;
    const auto start = Clock::now();
    EXPECT_FALSE(connection->ExecuteRequest(response, false));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(response.errorCode, 12002);
    EXPECT_EQ(response.errorText, "The request has timed out.");
}

} // namespace
} // namespace faulttrap
