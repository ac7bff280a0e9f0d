#include "presets/WebAccess.h"

#include "presets/UnicodeText.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

namespace hx {

const char* const WebAccess::DEFAULT_WEB_HOST = "www.norvantis.example";
const wxString WebAccess::DB_SCRIPT = wxString("http://") + WebAccess::DEFAULT_WEB_HOST + "/db.py";

namespace {

// Far longer than anyone waits for a preset; keeps the milliseconds in range.
constexpr long kMaxTimeoutSeconds = 3600;

WebAccess::Reply failure(wxString const& why)
{
    WebAccess::Reply reply;
    reply.error = why;
    return reply;
}

// What libcurl's callbacks saw of the reply.
struct Transfer
{
    std::string body;
    std::size_t headerBytes = 0;
    bool headersComplete = false;
    bool headersTooLong = false;
    bool bodyTooLong = false;
};

// libcurl hands over each header line whole, with its line end, and drops a
// last line that the connection's end cut off, ending the transfer without
// an error. Only the blank line shows that the headers were complete.
std::size_t onHeaderLine(char* data, std::size_t size, std::size_t count, void* user)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    std::size_t const length = size * count;
    transfer.headerBytes += length;
    if (transfer.headerBytes > WebAccess::MAX_HEADER_BYTES) {
        transfer.headersTooLong = true;
        return 0; // ends the transfer
    }
    std::string_view const line(data, length);
    // A status line after an interim (1xx) response starts the headers anew.
    if (line.substr(0, 5) == "HTTP/")
        transfer.headersComplete = false;
    else if (line == "\r\n" || line == "\n")
        transfer.headersComplete = true;
    return length;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    std::size_t const length = size * count;
    if (transfer.body.size() + length > WebAccess::MAX_REPLY_BYTES) {
        transfer.bodyTooLong = true;
        return 0; // ends the transfer
    }
    transfer.body.append(data, length);
    return length;
}

bool curlReady()
{
    // Once per process; never cleaned up, since other code in a host's
    // process may use the library too.
    static bool const ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// Only "http://host/...": libcurl would otherwise guess a scheme for a bare
// name, and it speaks many protocols besides.
UrlHandle parseHttpAddress(wxString const& address)
{
    UrlHandle url(curl_url(), curl_url_cleanup);
    char* scheme = nullptr;
    if (!url || curl_url_set(url.get(), CURLUPART_URL, UnicodeText::toUtf8(address).c_str(), 0) != CURLUE_OK ||
        curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK)
        return UrlHandle(nullptr, curl_url_cleanup);
    bool const http = std::string_view(scheme) == "http";
    curl_free(scheme);
    return http ? std::move(url) : UrlHandle(nullptr, curl_url_cleanup);
}

} // namespace

WebAccess::Reply WebAccess::callDb(wxString const& dbScript, wxString const& query, long timeoutSeconds)
{
    UrlHandle const url = parseHttpAddress(dbScript + query);
    if (!url)
        return failure("The address of the preset database is not valid.");
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> const handle(curlReady() ? curl_easy_init() : nullptr,
                                                                     curl_easy_cleanup);
    if (!handle)
        return failure("The network is not available.");

    CURL* const curl = handle.get();
    Transfer transfer;
    long const timeoutMs = std::clamp(timeoutSeconds, 1L, kMaxTimeoutSeconds) * 1000;
    bool const configured =
        curl_easy_setopt(curl, CURLOPT_CURLU, url.get()) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK &&
        // The request the service has always had: a plain HTTP/1.0 GET, whose
        // reply ends when the server closes.
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0)) == CURLE_OK &&
        // Always a direct connection: nothing in the environment redirects it.
        curl_easy_setopt(curl, CURLOPT_PROXY, "") == CURLE_OK &&
        // No signals in a host's process; the threaded resolver keeps name
        // look-ups within the timeout without them.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        // The whole request, connection, headers and body, in this time.
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MAX_REPLY_BYTES)) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeaderLine) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
    if (!configured)
        return failure("The network is not available.");

    CURLcode const result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (transfer.headersTooLong)
        return failure("The headers of the preset database's reply are too long.");
    if (result == CURLE_OPERATION_TIMEDOUT)
        return failure("The preset database took too long to answer.");
    if (result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_CONNECT)
        return failure("The preset database could not be reached.");
    if (result == CURLE_GOT_NOTHING)
        return failure("The preset database closed the connection without a reply.");
    // A reply that is not HTTP (CURLE_UNSUPPORTED_PROTOCOL: an HTTP/0.9 one),
    // or whose headers break the rules (a NUL byte in one).
    if (result == CURLE_WEIRD_SERVER_REPLY || result == CURLE_UNSUPPORTED_PROTOCOL)
        return failure("The reply of the preset database is not valid HTTP.");
    if (transfer.headersComplete && (status < 200 || status > 299))
        return failure(wxString::Format("The preset database answered with status %ld.", status));
    if (transfer.bodyTooLong || result == CURLE_FILESIZE_EXCEEDED)
        return failure("The reply of the preset database is too long.");
    // Headers without their end, or fewer bytes than announced.
    if (!transfer.headersComplete || result == CURLE_PARTIAL_FILE || result == CURLE_RECV_ERROR)
        return failure("The reply of the preset database was cut short.");
    if (result != CURLE_OK)
        return failure(wxString("The request to the preset database failed: ") + curl_easy_strerror(result) + ".");

    std::optional<wxString> text = UnicodeText::decode(transfer.body.data(), transfer.body.size(), "UTF-8");
    if (!text)
        return failure("The reply of the preset database is not text.");
    Reply reply;
    reply.text = *text;
    reply.ok = true;
    return reply;
}

wxString WebAccess::encodeQueryValue(wxString const& value)
{
    static char const hexDigits[] = "0123456789ABCDEF";
    std::string const utf8 = UnicodeText::toUtf8(value);
    std::string encoded;
    for (char const byte : utf8) {
        unsigned char const c = static_cast<unsigned char>(byte);
        bool const plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '@';
        if (plain) {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(hexDigits[c >> 4]);
            encoded.push_back(hexDigits[c & 15]);
        }
    }
    return wxString::FromAscii(encoded.c_str());
}

} // namespace hx
