#include "hosts/caldav/HttpClient.h"

#include "hostapi/HostError.h"
#include "hostapi/Text.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace zelvant {

namespace {

// libcurl's global set-up, once per process, before the first handle.
void initCurl()
{
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    if (!done)
        throw HostError("Die HTTP-Bibliothek libcurl l\u00E4sst sich nicht starten.");
}

std::string hostOf(const std::string& url)
{
    CURLU* handle = curl_url();
    char* host = nullptr;
    std::string result;
    if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK)
        result = host;
    curl_free(host);
    curl_url_cleanup(handle);
    return result;
}

std::string failureText(CURLcode code, const std::string& url, std::chrono::seconds timeout)
{
    const std::string server = "Der Kalenderserver " + url;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return "Der Rechnername in " + url + " ist unbekannt. Bitte die Adresse pr\u00FCfen.";
    case CURLE_COULDNT_CONNECT:
        return server + " ist nicht erreichbar (keine Verbindung). L\u00E4uft der Server?";
    case CURLE_OPERATION_TIMEDOUT:
        return server + " hat nicht innerhalb von " + std::to_string(timeout.count()) + " s geantwortet.";
    case CURLE_SSL_CONNECT_ERROR:
        return "Mit dem Kalenderserver " + url + " kommt keine verschl\u00FCsselte Verbindung zustande (" +
               curl_easy_strerror(code) + "). Spricht er wirklich https?";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return server + " weist sich nicht mit einem vertrauensw\u00FCrdigen Zertifikat aus (" +
               curl_easy_strerror(code) +
               "). Bei einem selbst signierten Zertifikat bitte dessen CA-Datei mit --cacert angeben.";
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_WRITE_ERROR:
        return server + " hat eine zu gro\u00DFe Antwort geschickt; sie wurde abgebrochen.";
    case CURLE_UNSUPPORTED_PROTOCOL:
        return "Die Adresse " + url + " ist keine http(s)-Adresse.";
    default:
        return server + " ist nicht erreichbar: " + curl_easy_strerror(code) + ".";
    }
}

} // namespace

struct HttpClient::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpResponse response;
    CURLcode result = CURLE_OK;
    std::size_t limit = 0;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer()
    {
        curl_slist_free_all(headers);
        if (easy)
            curl_easy_cleanup(easy);
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self)
    {
        auto& transfer = *static_cast<Transfer*>(self);
        const std::size_t bytes = size * count;
        if (transfer.response.body.size() + bytes > transfer.limit) {
            transfer.tooLarge = true;
            return 0; // curl stops the transfer with CURLE_WRITE_ERROR
        }
        transfer.response.body.append(data, bytes);
        return bytes;
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self)
    {
        auto& transfer = *static_cast<Transfer*>(self);
        const std::string_view line(data, size * count);
        if (line.starts_with("HTTP/"))
            transfer.response.headers.clear(); // a new response (after 100 Continue)
        else if (const auto colon = line.find(':'); colon != std::string_view::npos)
            transfer.response.headers[lowerAscii(std::string(line.substr(0, colon)))] =
                std::string(trimmed(line.substr(colon + 1)));
        return size * count;
    }
};

HttpClient::HttpClient(HttpOptions options) : options_(std::move(options))
{
    initCurl();
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, long(std::max(1, options_.maxInFlight)));
    // One connection stays open between requests; the others a burst of writes opened are closed,
    // as a server serves only so many connections at once and an idle one holds a place.
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, 1L);
}

HttpClient::~HttpClient()
{
    curl_multi_cleanup(multi_);
}

namespace {

// True when the address carries a user name or password ("https://anna:geheim@host/").
bool carriesCredentials(const std::string& url)
{
    const auto scheme = url.find("://");
    const auto authority = scheme == std::string::npos ? 0 : scheme + 3;
    return url.substr(authority, url.find('/', authority) - authority).find('@') != std::string::npos;
}

} // namespace

std::optional<std::string> HttpClient::refusal(const std::string& url)
{
    if (carriesCredentials(url)) // the address itself is not repeated: it holds the password
        return "Zugangsdaten geh\u00F6ren nicht in die Adresse des Kalenderservers, wo jeder sie lesen "
               "kann: bitte die Adresse ohne sie angeben und Benutzer und Passwort in ~/.netrc eintragen "
               "oder am Terminal eingeben.";
    const std::string lower = lowerAscii(url);
    if (lower.starts_with("https://"))
        return std::nullopt;
    const std::string host = lower.starts_with("http://") ? hostOf(url) : std::string{};
    // 127.x.y.z as an address, not a name that merely starts so ("127.0.0.1.example.com").
    const bool loopbackAddress = host.starts_with("127.") && std::count(host.begin(), host.end(), '.') == 3 &&
                                 host.find_first_not_of("0123456789.") == std::string::npos;
    if (host == "localhost" || host == "[::1]" || host == "::1" || loopbackAddress)
        return std::nullopt;
    return "Die Adresse " + url +
           " wird nicht verwendet: Kalenderserver werden \u00FCber https:// angesprochen (http:// nur auf "
           "diesem Rechner), damit Zugangsdaten nicht unverschl\u00FCsselt \u00FCbers Netz gehen.";
}

bool HttpClient::isAllowedUrl(const std::string& url)
{
    return !refusal(url);
}

void HttpClient::prepare(Transfer& transfer, const HttpRequest& request)
{
    CURL* easy = transfer.easy = curl_easy_init();
    transfer.limit = options_.maxResponseBytes;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method == "HEAD")
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    if (!request.body.empty() || request.method == "PUT") {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }
    for (const std::string& header : request.headers)
        transfer.headers = curl_slist_append(transfer.headers, header.c_str());
    // No "Expect: 100-continue" round trip for the small bodies calendars send.
    transfer.headers = curl_slist_append(transfer.headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Zelvant");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L); // a redirect is reported, never followed
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (options_.caFile)
        curl_easy_setopt(easy, CURLOPT_CAINFO, options_.caFile->c_str());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, long(options_.timeout.count()));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options_.maxResponseBytes));
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ""); // whatever compression curl knows
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
    if (credentials_) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, credentials_->user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, credentials_->password.c_str());
    } else {
        curl_easy_setopt(easy, CURLOPT_NETRC, long(CURL_NETRC_OPTIONAL));
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
}

std::vector<HttpResponse> HttpClient::run(const std::vector<HttpRequest>& requests, int inFlight)
{
    for (const HttpRequest& request : requests)
        if (const auto problem = refusal(request.url))
            throw HostError(*problem);
    std::vector<std::unique_ptr<Transfer>> transfers(requests.size());
    const std::size_t window = std::size_t(std::max(1, inFlight > 0 ? inFlight : options_.maxInFlight));
    std::size_t next = 0, running = 0;
    const auto addNext = [&] {
        auto& transfer = transfers[next] = std::make_unique<Transfer>();
        prepare(*transfer, requests[next]);
        curl_multi_add_handle(multi_, transfer->easy);
        ++next, ++running, ++requestCount_;
    };
    while (next < requests.size() || running > 0) {
        while (next < requests.size() && running < window)
            addNext();
        int active = 0;
        curl_multi_perform(multi_, &active);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Transfer* done = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
            done->result = message->data.result;
            curl_easy_getinfo(done->easy, CURLINFO_RESPONSE_CODE, &done->response.status);
            curl_multi_remove_handle(multi_, done->easy);
            --running;
        }
        if (running > 0)
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    std::vector<HttpResponse> responses;
    responses.reserve(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        Transfer& transfer = *transfers[i];
        responses.push_back(std::move(transfer.response));
        if (transfer.result != CURLE_OK)
            responses.back() = {.failure =
                                    failureText(transfer.tooLarge ? CURLE_FILESIZE_EXCEEDED : transfer.result,
                                                requests[i].url, options_.timeout)};
    }
    return responses;
}

std::vector<HttpResponse> HttpClient::sendAll(const std::vector<HttpRequest>& requests, int inFlight)
{
    std::vector<HttpResponse> responses = run(requests, inFlight);
    const auto unauthorised = [](const HttpResponse& r) { return r.status == 401; };
    if (asked_ || !options_.askCredentials || std::none_of(responses.begin(), responses.end(), unauthorised))
        return responses;
    // The server wants credentials that ~/.netrc does not have: ask the user once.
    asked_ = true;
    credentials_ = options_.askCredentials(requests.front().url);
    if (!credentials_)
        return responses;
    std::vector<HttpRequest> again;
    for (std::size_t i = 0; i < requests.size(); ++i)
        if (unauthorised(responses[i]))
            again.push_back(requests[i]);
    std::vector<HttpResponse> retried = run(again, inFlight);
    for (std::size_t i = 0, j = 0; i < requests.size(); ++i)
        if (unauthorised(responses[i]))
            responses[i] = std::move(retried[j++]);
    return responses;
}

HttpResponse HttpClient::send(const HttpRequest& request)
{
    HttpResponse response = std::move(sendAll({request}).front());
    if (!response.failure.empty())
        throw HostError(response.failure);
    return response;
}

} // namespace zelvant
