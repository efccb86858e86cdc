// The calendar server: every way a server can answer badly, against a scripted server on
// loopback; the calendar contract against a real Radicale (started by ctest, see CMakeLists.txt).

#include "hostapi/HostError.h"
#include "hosts/caldav/CalDavCalendar.h"
#include "hosts/calendar/MemoryCalendarApplication.h"
#include "tests/contract/CalendarContract.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace zelvant {
namespace {

using namespace std::chrono_literals;

// Answers each request on loopback with what its script says and keeps what it was asked.
class ScriptedServer {
public:
    using Script = std::function<std::string(const std::string& request)>;

    ScriptedServer(std::string response, std::chrono::milliseconds delay = 0ms)
        : ScriptedServer([response](const std::string&) { return response; }, delay)
    {
    }
    explicit ScriptedServer(Script script, std::chrono::milliseconds delay = 0ms)
        : script_(std::move(script)), delay_(delay)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(listener_, 8);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedServer()
    {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/cal/"; }
    // The request lines so far ("PROPFIND /cal/ HTTP/1.1").
    const std::vector<std::string>& requests() const { return requests_; }

private:
    void serve()
    {
        while (!stop_) {
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0)
                return;
            std::string request;
            char buffer[4096];
            const auto complete = [&] {
                const auto end = request.find("\r\n\r\n");
                const auto length = request.find("Content-Length: ");
                return end != std::string::npos &&
                       (length == std::string::npos ||
                        request.size() >= end + 4 + std::stoul(request.substr(length + 16)));
            };
            while (!complete()) {
                const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                request.append(buffer, std::size_t(got));
            }
            requests_.push_back(request.substr(0, request.find("\r\n")));
            const std::string response = script_(request);
            std::this_thread::sleep_for(delay_);
            ::send(connection, response.data(), response.size(), MSG_NOSIGNAL);
            ::close(connection);
        }
    }

    Script script_;
    std::chrono::milliseconds delay_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<std::string> requests_;
};

std::string answer(const std::string& status, const std::string& body, const std::string& headers = "")
{
    return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

std::string multistatus(const std::string& inner)
{
    return "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">" + inner + "</D:multistatus>";
}

TEST(CalDavProtocol, EveryBadAnswerIsAGermanErrorNamingTheUrlAndNothingIsRead)
{
    const std::string folder = "<D:response><D:href>/cal/</D:href><D:propstat><D:prop><D:resourcetype>"
                               "<D:collection/></D:resourcetype></D:prop><D:status>HTTP/1.1 200 OK</D:status>"
                               "</D:propstat></D:response>";
    std::string deep;
    for (int i = 0; i < 60; ++i)
        deep = "<D:x>" + deep + "</D:x>";
    struct Case {
        const char* what;
        std::string response;
        std::vector<std::string> expected; // fragments of the message
        std::chrono::milliseconds delay = 0ms;
    };
    const std::vector<Case> cases{
        {"wrong password", answer("401 Unauthorized", ""), {"401", "~/.netrc"}},
        {"no right", answer("403 Forbidden", ""), {"403"}},
        {"no such collection", answer("404 Not Found", ""), {"404", "list calendars"}},
        {"moved",
         answer("301 Moved", "", "Location: https://neu.example/cal/\r\n"),
         {"https://neu.example/cal/"}},
        {"server broken", answer("503 Unavailable", ""), {"503", "sp\u00E4ter"}},
        {"not WebDAV", answer("207 Multi-Status", "<html>hallo</html>"), {"keine lesbare WebDAV-Antwort"}},
        {"not a calendar", answer("207 Multi-Status", multistatus(folder)), {"keine Kalendersammlung"}},
        {"nested too deep", answer("207 Multi-Status", multistatus(deep)), {"verschachtelt"}},
        {"far too large", answer("207 Multi-Status", std::string(3 << 20, ' ')), {"zu gro\u00DF"}},
        {"never answers", answer("207 Multi-Status", ""), {"nicht innerhalb von 1 s"}, 2500ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server(c.response, c.delay);
        HttpOptions http{.timeout = std::chrono::seconds(1), .maxResponseBytes = std::size_t(1) << 20};
        try {
            CalDavCalendar::open({.url = server.url(), .timeZone = "Europe/Berlin", .http = http});
            ADD_FAILURE() << "no error";
        } catch (const HostError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(server.url()), std::string::npos) << message;
            for (const std::string& fragment : c.expected)
                EXPECT_NE(message.find(fragment), std::string::npos) << message;
        }
    }
}

TEST(CalDavProtocol, CredentialsTravelOnlyEncryptedOrOnThisMachine)
{
    for (const char* url : {"http://kalender.example/cal/", "ftp://127.0.0.1/cal/",
                            "https://anna:geheim@k.example/", "http://127.0.0.1.example.com/cal/"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(HttpClient::isAllowedUrl(url));
        try {
            CalDavCalendar::open({.url = url, .timeZone = "Europe/Berlin"});
            ADD_FAILURE() << "no error";
        } catch (const HostError& error) {
            EXPECT_EQ(std::string(error.what()).find("geheim"), std::string::npos);
        }
    }
    for (const char* url : {"https://kalender.example/cal/", "http://127.0.0.1:5232/", "http://localhost/x/"})
        EXPECT_TRUE(HttpClient::isAllowedUrl(url)) << url;
}

// A server without sync tokens: each run compares the members' ETags with the cache's and fetches
// only what changed, so its requests grow with the changes, not with the calendar. Hrefs spelt
// differently in two answers are still the same member.
TEST(CalDavProtocol, WithoutSyncTokensOnlyChangedEventsAreFetched)
{
    std::map<std::string, std::string> etags; // href -> ETag; the calendar's state
    for (int i = 0; i < 50; ++i)
        etags["/cal/" + std::to_string(i) + ".ics"] = "\"v1\"";
    const auto event = [](const std::string& href) { // the third in a zone nobody knows
        return "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:" + href + "\nDTSTART" +
               (href == "/cal/3.ics" ? ";TZID=Mars/Olympus:20270104T080000" : ":20270104T080000Z") +
               "\nDTEND:20270104T090000Z\nSUMMARY:T\nEND:VEVENT\nEND:VCALENDAR\n";
    };
    const auto response = [](const std::string& href, const std::string& props) {
        return "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop>" + props +
               "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
    };
    std::size_t fetched = 0;
    ScriptedServer server([&](const std::string& request) {
        std::string body;
        if (request.starts_with("PROPFIND") && request.find("Depth: 0") != std::string::npos) {
            body = response(
                "/cal/",
                "<D:resourcetype><D:collection/><C:calendar xmlns:C=\"urn:ietf:params:xml:ns:caldav\"/>"
                "</D:resourcetype>");
        } else if (request.starts_with("PROPFIND")) {
            body = response("/cal/", "");
            for (const auto& [href, etag] : etags)
                body += response(href, "<D:getetag>" + etag + "</D:getetag>");
        } else if (request.starts_with("REPORT") && request.find("calendar-multiget") != std::string::npos) {
            for (const auto& [href, etag] : etags)
                if (request.find("<d:href>" + href + "</d:href>") != std::string::npos) {
                    // spelt as servers may: the dot percent-encoded, unlike in the listing
                    body += response(
                        href.substr(0, href.size() - 4) + "%2Eics",
                        "<D:getetag>" + etag +
                            "</D:getetag><C:calendar-data xmlns:C=\"urn:ietf:params:xml:ns:caldav\">" +
                            event(href) + "</C:calendar-data>");
                    ++fetched;
                }
        } else {
            return answer("403 Forbidden", ""); // no sync-collection here
        }
        return answer("207 Multi-Status", multistatus(body));
    });
    testing::TempDir cache;
    const auto open = [&] {
        return CalDavCalendar::open(
            {.url = server.url(), .timeZone = "Europe/Berlin", .cacheFolder = cache.path()});
    };
    const auto first = open();
    EXPECT_EQ(first->calendar().appointments().size(), 49u);
    ASSERT_EQ(first->warnings().size(), 1u); // named by its resource and its own line
    EXPECT_TRUE(first->warnings()[0].starts_with(server.url() + "3.ics: Zeile 5: ")) << first->warnings()[0];
    EXPECT_EQ(fetched, 50u);
    fetched = 0;
    etags["/cal/7.ics"] = "\"v2\"";
    etags.erase("/cal/8.ics");
    const std::size_t before = server.requests().size();
    EXPECT_EQ(open()->calendar().appointments().size(), 48u);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(server.requests().size() - before, 3u); // the collection, its ETags, the one changed event
}

// A server with a certificate of its own (Radicale over TLS with a self-signed certificate): it
// is refused until the user names its certificate with --cacert; the check is never switched off.
TEST(CalDavProtocol, ASelfSignedServerNeedsItsCertificateNamed)
{
    testing::TempDir folder;
    const std::string dir = folder.path().string();
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                           "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
                           dir + "/key.pem' -out '" + dir + "/cert.pem' 2>/dev/null")
                              .c_str()),
              0);
    const int port = 20000 + ::getpid() % 10000;
    ASSERT_EQ(std::system(("radicale --config '' --server-hosts 127.0.0.1:" + std::to_string(port) +
                           " --auth-type none --storage-filesystem-folder '" + dir +
                           "/storage' --ssl --certificate '" + dir + "/cert.pem' --key '" + dir +
                           "/key.pem' > '" + dir + "/log' 2>&1 & echo $! > '" + dir + "/pid'")
                              .c_str()),
              0);
    struct Stop {
        std::string pid;
        ~Stop() { (void)std::system(("kill " + pid + " 2>/dev/null").c_str()); }
    } stop{testing::readText(folder.path() / "pid")};
    const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/anna/kalender/";
    HttpOptions trusting{.caFile = folder.path() / "cert.pem", .timeout = std::chrono::seconds(5)};
    HttpClient http(trusting);
    HttpResponse made;
    for (int attempt = 0; attempt < 100 && made.status == 0; ++attempt) {
        std::this_thread::sleep_for(100ms); // until the server listens
        made = http.sendAll({{"MKCOL", url.substr(0, url.find("kalender/")), {}, {}}}).front();
    }
    ASSERT_EQ(made.status, 201) << made.failure << testing::readText(folder.path() / "log");
    ASSERT_EQ(http.send({"MKCALENDAR", url, {}, {}}).status, 201);

    try {
        CalDavCalendar::open({.url = url, .timeZone = "Europe/Berlin"});
        ADD_FAILURE() << "an unknown certificate was accepted";
    } catch (const HostError& error) {
        EXPECT_NE(std::string(error.what()).find("--cacert"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(CalDavCalendar::open({.url = url, .timeZone = "Europe/Berlin", .http = trusting})
                    ->calendar()
                    .appointments()
                    .empty());
}

// The real server: each test works in a calendar collection of its own.
std::string radicale()
{
    return ZELVANT_TEST_CALDAV;
}

testing::TempDir& home()
{
    static testing::TempDir folder;
    return folder;
}

std::string freshCollection()
{
    static const bool once = [] {
        home().write(".netrc", "machine 127.0.0.1 login zelvant password geheim\n");
        ::setenv("HOME", home().path().c_str(), 1);
        return true;
    }();
    (void)once;
    static int count = 0;
    const std::string url =
        radicale() + "contract-" + std::to_string(::getpid()) + "-" + std::to_string(++count) + "/";
    HttpClient http;
    const HttpResponse made = http.send({"MKCALENDAR", url, {}, {}});
    if (made.status != 201)
        throw std::runtime_error("MKCALENDAR " + url + ": " + std::to_string(made.status));
    return url;
}

// An application over a server calendar that keeps the collection open; reopening writes the
// changes and reads the collection again, so everything the contract checks went through it.
class ServerApplication : public MemoryCalendarApplication {
public:
    explicit ServerApplication(std::unique_ptr<CalDavCalendar> server)
        : MemoryCalendarApplication(server->calendar()), server_(std::move(server))
    {
    }
    CalDavCalendar& server() { return *server_; }

private:
    std::unique_ptr<CalDavCalendar> server_;
};

struct ServerBackend {
    static std::unique_ptr<CalendarApplication> make()
    {
        return std::make_unique<ServerApplication>(CalDavCalendar::open(
            {.url = freshCollection(), .timeZone = "Europe/Berlin", .cacheFolder = home().path()}));
    }
    static void reopen(std::unique_ptr<CalendarApplication>& app)
    {
        CalDavCalendar& server = dynamic_cast<ServerApplication&>(*app).server();
        ASSERT_TRUE(server.save().failures.empty());
        const std::string url = server.url();
        app = std::make_unique<ServerApplication>(
            CalDavCalendar::open({.url = url, .timeZone = "Europe/Berlin", .cacheFolder = home().path()}));
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Server, CalendarContract, ::testing::Types<ServerBackend>);

} // namespace
} // namespace zelvant
