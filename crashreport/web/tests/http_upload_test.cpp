#include "crashreport/web/tests/progress_log.h"
#include "crashreport/web/tests/test_certificates.h"
#include "crashreport/web/tests/web_peer_fixture.h"

#include "crashreport/web/http_connection_base.h"
#include "crashreport/web/http_upload.h"

#include <chrono>
#include <cmath>

namespace faulttrap {
namespace {

using test::BodyOf;
using test::HeadOf;

class HTTPUploadTest : public test::WebPeerTest {
protected:
    void SetUp() override {
        WebPeerTest::SetUp();
        options_.SetWebSendMode(TFaultWebSendMode::HTTP);
        options_.SetWebURL("http://127.0.0.1/upload/ok");
        options_.SetWebPort(server_->Port());
        archive_ = folder_.Write("BugReport.zip", std::string("PK\x03\x04zip\0\r\n", 10));
        screenshot_ = folder_.Write("Screenshot.png", std::string(3000, '\x89'));
        files_ = {{archive_, "BugReport_PC1_2026-12-10.zip"},
                  {(folder_.Path() / "gone.txt").string(), "gone.txt"},
                  {screenshot_, "Screenshot.png"}};
    }

    static std::string BoundaryOf(const std::string& request) {
        const std::string marker = "Content-Type: multipart/form-data; boundary=";
        const std::size_t at = request.find(marker) + marker.size();
        return request.substr(at, request.find("\r\n", at) - at);
    }

    std::string ExpectedBody(const std::string& boundary) const {
        const std::string part = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"";
        return part + "user\";\r\n\r\nana\r\n" + part + "note\";\r\n\r\nline 1\r\nline 2\r\n" +
               part + "ft_upload_file_0\"; filename=\"BugReport_PC1_2026-12-10.zip\";\r\n" +
               "Content-Type: application/octet-stream\r\n\r\n" + test::FileBytes(archive_) +
               "\r\n" + part + "ft_upload_file_1\"; filename=\"Screenshot.png\";\r\n" +
               "Content-Type: application/octet-stream\r\n\r\n" + test::FileBytes(screenshot_) +
               "\r\n--" + boundary + "--\r\n";
    }

    // Starts the forwarding proxy and configures it, with the user "pu" and the password "pp".
    std::unique_ptr<test::TPeerProcess> UseProxy(const std::filesystem::path& records) {
        auto proxy = StartProxy(records, "pu:pp");
        options_.SetProxyHost("127.0.0.1");
        options_.SetProxyPort(static_cast<std::uint16_t>(proxy->Port()));
        options_.SetProxyUserID("pu");
        options_.SetProxyPassword("pp");
        return proxy;
    }

    TWebStepOutcome Upload(const TTransferLimits& limits = {}) {
        return UploadByHttp(options_, fields_, files_, &log_, limits);
    }

    // The proxy got one request starting with `requestLine`, with its credentials, and the
    // server got the whole upload through it.
    void ExpectForwarded(const std::filesystem::path& proxyRecords,
                         const std::string& requestLine) const {
        const auto atProxy = test::RecordedRequests(proxyRecords);
        ASSERT_EQ(atProxy.size(), 1u);
        EXPECT_TRUE(atProxy[0].starts_with(requestLine)) << atProxy[0];
        EXPECT_NE(atProxy[0].find("\r\nProxy-Authorization: Basic cHU6cHA=\r\n"),
                  std::string::npos);
        const auto received = Received();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(BodyOf(received[0]), ExpectedBody(BoundaryOf(received[0])));
    }

    TFaultModuleOptions options_{"", false};
    std::vector<THTTPField> fields_{{"user", "ana"}, {"note", "line 1\r\nline 2"}};
    std::string archive_;
    std::string screenshot_;
    std::vector<TWebUploadFile> files_;
    test::TProgressLog log_;
};

TEST_F(HTTPUploadTest, PostsCustomFieldsAndEveryPackagedFileByteForByte) {
    const TWebStepOutcome outcome = Upload();
    EXPECT_TRUE(outcome.Succeeded()) << outcome.errorText;
    EXPECT_FALSE(outcome.warning);

    const auto received = Received();
    ASSERT_EQ(received.size(), 1u);
    const std::string boundary = BoundaryOf(received[0]);
    const std::string body = ExpectedBody(boundary);
    EXPECT_EQ(HeadOf(received[0]),
              "POST /upload/ok HTTP/1.1\r\nHost: " + ServerAddress() +
                  "\r\nUser-Agent: FaultTrap\r\nAccept: */*\r\n"
                  "Content-Type: multipart/form-data; boundary=" +
                  boundary + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
    EXPECT_EQ(BodyOf(received[0]), body);
}

TEST_F(HTTPUploadTest, ShowsConnectingThenTheShareSentInPiecesOf1024Bytes) {
    ASSERT_TRUE(Upload().Succeeded());
    const std::size_t total = BodyOf(Received()[0]).size();
    ASSERT_GE(log_.events.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(log_.events.begin(), log_.events.begin() + 3),
              (std::vector<std::string>{"status:Connecting with server...", "bar:0",
                                        "status:Connected with server."}));
    const std::size_t pieces = (total + 1023) / 1024;
    ASSERT_EQ(log_.events.size(), 3 + 2 * pieces);
    for (std::size_t piece = 1; piece <= pieces; ++piece) {
        const std::size_t sent = std::min(piece * 1024, total);
        EXPECT_EQ(log_.events[1 + 2 * piece], "status:Sending message...");
        EXPECT_EQ(log_.events[2 + 2 * piece],
                  "bar:" + std::to_string(static_cast<int>(std::lround(100.0 * sent / total))));
    }
    EXPECT_EQ(log_.events.back(), "bar:100");
}

TEST_F(HTTPUploadTest, AServerErrorFailsWithTheStatusAndItsText) {
    options_.SetWebURL("http://127.0.0.1/upload/fail");
    const TWebStepOutcome outcome = Upload();
    EXPECT_EQ(outcome.code, 500);
    ASSERT_TRUE(outcome.warning);
    EXPECT_EQ(outcome.warning->code, TWebWarningCode::eeWebHTTPError);
    EXPECT_EQ(outcome.warning->text, "HTTP error code: 500 (Internal Server Error)");
    EXPECT_EQ(Received().size(), 1u);
}

TEST_F(HTTPUploadTest, AuthenticatesWithTheConfiguredUserNotTheAddresses) {
    options_.SetWebURL("http://nobody:wrong@127.0.0.1/auth/upload");
    options_.SetWebUserID("user");
    options_.SetWebPassword("secret");
    EXPECT_TRUE(Upload().Succeeded());
    EXPECT_NE(Received()[0].find("\r\nAuthorization: Basic dXNlcjpzZWNyZXQ=\r\n"),
              std::string::npos);

    options_.SetWebPassword("guess");
    const TWebStepOutcome refused = Upload();
    EXPECT_EQ(refused.code, 401);
    EXPECT_EQ(refused.warning->text, "HTTP error code: 401 (Unauthorized)");
}

TEST_F(HTTPUploadTest, WithoutPackagedFilesSendsNothingAndSucceeds) {
    files_.clear();
    options_.SetWebPort(test::ClosedPort());
    EXPECT_TRUE(Upload().Succeeded());
    EXPECT_TRUE(log_.events.empty());
}

TEST_F(HTTPUploadTest, GoesThroughTheProxyWithItsCredentials) {
    const auto proxyRecords = folder_.Path() / "proxy-records";
    const auto proxy = UseProxy(proxyRecords);
    const TWebStepOutcome outcome = Upload();
    EXPECT_TRUE(outcome.Succeeded()) << outcome.errorText;

    ExpectForwarded(proxyRecords, "POST http://" + ServerAddress() + "/upload/ok HTTP/1.1\r\n");

    options_.SetProxyPassword("wrong");
    EXPECT_EQ(Upload().warning->text, "HTTP error code: 407 (Proxy Authentication Required)");
}

TEST_F(HTTPUploadTest, HostileServersEndInAWarningSoon) {
    TTransferLimits limits;
    limits.stallTimeout = std::chrono::milliseconds(1000);
    limits.totalTimeout = std::chrono::milliseconds(3000);
    const auto start = std::chrono::steady_clock::now();

    options_.SetWebURL("http://127.0.0.1/redirect/forever");
    EXPECT_EQ(Upload(limits).warning->text, "HTTP error code: 302 (Found)");
    EXPECT_EQ(Received().size(), 1u);

    options_.SetWebURL("http://127.0.0.1/stall");
    EXPECT_EQ(Upload(limits).warning->text, "HTTP error code: 12002 (The request has timed out.)");

    // An endless answer to an accepted upload: the status is all the upload reads.
    options_.SetWebURL("http://127.0.0.1/endless");
    EXPECT_TRUE(Upload(limits).Succeeded());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    options_.SetWebPort(test::ClosedPort());
    EXPECT_EQ(Upload(limits).warning->text,
              "HTTP error code: 12029 (The attempt to connect to the server failed.)");
}

class HTTPSUploadTest : public HTTPUploadTest {
protected:
    void SetUp() override {
        HTTPUploadTest::SetUp();
        test::MakeTestCertificates(folder_.Path());
        const auto cert = (folder_.Path() / "server.pem").string();
        const auto key = (folder_.Path() / "server.key").string();
        server_ = std::make_unique<test::TPeerProcess>(
            "web_peer.py",
            std::vector<std::string>{"--record", records_.string(), "--tls", cert, key},
            folder_.Path() / "server.log");
        options_.SetWebSendMode(TFaultWebSendMode::HTTPS);
        options_.SetWebURL("https://127.0.0.1/upload/ok");
        options_.SetWebPort(server_->Port());
        limits_.certificateAuthorityFile = (folder_.Path() / "ca.pem").string();
    }
    TTransferLimits limits_;
};

TEST_F(HTTPSUploadTest, UploadsToAServerThatTheAddedAuthorityVouchesFor) {
    const TWebStepOutcome outcome = Upload(limits_);
    EXPECT_TRUE(outcome.Succeeded()) << outcome.errorText;
    const auto received = Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(BodyOf(received[0]), ExpectedBody(BoundaryOf(received[0])));

    options_.SetWebURL("https://127.0.0.1/upload/fail");
    EXPECT_EQ(Upload(limits_).warning->text, "HTTPS error code: 500 (Internal Server Error)");
}

TEST_F(HTTPSUploadTest, ATrackerConnectionTalksToTheSameServer) {
    auto connection = OpenHTTPConnection<THTTPConnectionBase>(
        "https://127.0.0.1/tracker:" + std::to_string(server_->Port()), "", limits_);
    connection->SetRequest("login.php", THTTPMethod::PostForm);
    connection->AddField("username", "ana");
    THTTPResponse response;
    ASSERT_TRUE(connection->ExecuteRequest(response, false)) << response.errorText;
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, "page:/tracker/login.php    cookie:");
    EXPECT_EQ(BodyOf(Received().at(0)), "username=ana");
}

TEST_F(HTTPSUploadTest, TunnelsThroughTheProxy) {
    const auto proxyRecords = folder_.Path() / "proxy-records";
    const auto proxy = UseProxy(proxyRecords);
    const TWebStepOutcome outcome = Upload(limits_);
    EXPECT_TRUE(outcome.Succeeded()) << outcome.errorText;

    ExpectForwarded(proxyRecords, "CONNECT " + ServerAddress() + " HTTP/1.1\r\n");
}

TEST_F(HTTPSUploadTest, RefusesAServerOfAnUnknownAuthority) {
    limits_.certificateAuthorityFile.clear();
    const TWebStepOutcome outcome = Upload(limits_);
    EXPECT_EQ(outcome.code, 12045);
    ASSERT_TRUE(outcome.warning);
    EXPECT_EQ(outcome.warning->code, TWebWarningCode::eeWebHTTPSError);
    EXPECT_EQ(outcome.warning->text,
              "HTTPS error code: 12045 (The function is unfamiliar with the Certificate "
              "Authority that generated the server's certificate.)");
    EXPECT_TRUE(Received().empty());
}

} // namespace
} // namespace faulttrap
