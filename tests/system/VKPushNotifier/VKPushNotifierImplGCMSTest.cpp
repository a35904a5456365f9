#include "HttpServer.h"
#include "PushInstallation.h"
#include "RecordingLogger.h"
#include "VKJson.h"
#include "VKPushNotifierImplGCMS.h"

#include <gtest/gtest.h>

using vktest::HttpServer;
using Request = HttpServer::Request;
using Response = HttpServer::Response;

namespace {

Response Taken(const Request&) { return {200, R"({"success":1})"}; }

class PushGcmsTest : public testing::Test
{
protected:
    void Use(const std::string& url, const std::string& proxy = "")
    {
        m_installation.Configure([&](VKMXPManagerSettings& settings) {
            settings.m_bGcmsEnabled = true;
            settings.m_strGcmsServerKey = "very-secret-key";
            settings.m_strGcmsUrl = url;
            settings.m_strPushProxyHost = proxy;
            settings.m_strPushProxyUser = "me";
            settings.m_strPushProxyPasswd = "proxy-secret";
        });
        m_gcms.SetLogger(&m_logger);
        ASSERT_TRUE(m_gcms.Initialize());
    }
    void TearDown() override
    {
        EXPECT_FALSE(m_logger.Has("very-secret-key"));
        EXPECT_FALSE(m_logger.Has("proxy-secret"));
    }
    bool Send(const std::string& message = "wake up", int timeToLive = 0)
    {
        Json::Value data(Json::objectValue);
        data["m"] = message;
        return m_gcms.SendTo("device-1", data, timeToLive);
    }

    vktest::PushInstallation m_installation;
    vktest::RecordingLogger m_logger;
    VKPushNotifierImplGCMS m_gcms;
};

TEST_F(PushGcmsTest, PostsTheNotificationWithTheKeyInAHeader)
{
    vktest::TestAuthority stranger;
    HttpServer server(Taken, vktest::LoopbackServer::Tls{stranger.Issue("unknown", "", "DNS:elsewhere")});
    Use(server.Url("/gcm/send"));
    EXPECT_TRUE(Send());
    Request last = server.Last();
    EXPECT_EQ(last.method + last.target, "POST/gcm/send");
    EXPECT_EQ(last.Header("authorization"), "key=very-secret-key");
    EXPECT_EQ(last.Header("content-type"), "application/json");
    EXPECT_EQ(last.body, R"({"data":{"m":"wake up"},"registration_ids":["device-1"]})");
    EXPECT_TRUE(Send("x", 330));
    EXPECT_EQ(server.Last().body, R"({"data":{"m":"x"},"registration_ids":["device-1"],"time_to_live":330})");
    EXPECT_EQ(m_logger.CountContaining("legacy service"), 1);
    EXPECT_TRUE(m_logger.Has("Request to GCMS Chacho returns code:200"));
    EXPECT_TRUE(m_logger.Has("Request to GCMS Chacho returns output:'{\"success\":1}'"));
}

TEST_F(PushGcmsTest, JudgesEveryAnswer)
{
    Response response;
    HttpServer server([&](const Request&) { return response; });
    Use(server.Url());
    const struct
    {
        int status;
        const char* body;
        bool taken;
        const char* log;
        std::size_t errors = 2; ///< lines: what is wrong, and that it could not be sent
    } cases[] = {
        {200, R"({"success":1,"results":[{"message_id":"1"}]})", true, "", 0},
        {200, R"({"success":0,"results":[{"error":"NotRegistered"},{"error":7}]})", false,
         "GCMS Request failed due to 'NotRegistered'", 3},
        {200, R"({"success":0})", false, "Failed to send payload.", 1},
        {200, R"({"success":)", false, "Failed to send payload.", 1},
        {200, R"(["success"])", false, "Failed to send payload.", 1},
        {200, R"({"success":"1","results":"none"})", false, "Failed to send payload.", 1},
        {400, "no such field", false, "Malformed request. Response 'no such field'"},
        {400, "you sent very-secret-key", false, "Malformed request. Response 'you sent ***'"},
        {401, "", false, "There was an error authenticating the sender account."},
        {404, "", false, "Error sending GCMS Request 'No error'"},
        {503, "", false, "GCMS Server Unavailable. Code: 503"},
    };
    for (const auto& c : cases) {
        response = {c.status, c.body};
        const std::size_t before = m_logger.Messages(VKLogInterface::ERROR).size();
        EXPECT_EQ(Send(), c.taken) << c.body;
        EXPECT_EQ(m_logger.Messages(VKLogInterface::ERROR).size() - before, c.errors) << c.body;
        EXPECT_TRUE(m_logger.Has(c.log)) << c.log;
        EXPECT_FALSE(m_gcms.GetLastAnswer().empty());
    }
    Use("http://127.0.0.1:1/");
    EXPECT_FALSE(Send());
    EXPECT_TRUE(m_logger.Has("Error sending GCMS Request 'Couldn't connect to server'"));
}

TEST_F(PushGcmsTest, SendsFourThousandBytesAndNotOneMore)
{
    HttpServer server(Taken);
    Use(server.Url());
    const std::size_t frame = std::string(R"({"data":{"m":""},"registration_ids":["device-1"]})").size();
    EXPECT_TRUE(Send(std::string(4000 - frame, 'x')));
    EXPECT_EQ(server.Last().body.size(), 4000U);
    EXPECT_FALSE(Send(std::string(4001 - frame, 'x')));
    EXPECT_TRUE(m_logger.Has("size:'4001'."));
    EXPECT_EQ(server.Requests().size(), 1U);
}

TEST_F(PushGcmsTest, GoesThroughTheProxyOfEitherSettings)
{
    HttpServer proxy([](const Request& request) {
        return Response{request.Header("proxy-authorization").empty() ? 407 : 200, R"({"success":1})"};
    });
    const std::string address = "127.0.0.1:" + std::to_string(proxy.Port());
    Use("http://far.invalid/send", address);
    EXPECT_TRUE(Send());
    EXPECT_EQ(proxy.Last().target, "http://far.invalid/send");
    EXPECT_EQ(proxy.Last().Header("proxy-authorization"), "Basic bWU6cHJveHktc2VjcmV0");

    VK_GLOBAL_SETTINGS& global = *m_installation.Configuration().getGlobalSettings(false);
    address.copy(global.proxy_host, sizeof global.proxy_host - 1);
    std::string("you").copy(global.proxy_user, sizeof global.proxy_user - 1);
    Use("http://further.invalid/send");
    EXPECT_TRUE(Send());
    EXPECT_EQ(proxy.Last().target, "http://further.invalid/send");
    EXPECT_EQ(proxy.Last().Header("proxy-authorization"), "Basic eW91Og==");
}

} // namespace
