#include "platform/foundation/http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace brisel::platform::http {
namespace {

// curl_global_init is not thread-safe and must run before any handle exists;
// a function-local static makes the first caller do it exactly once.
void initialiseOnce() {
  static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)result;
}

const char* summary(TransportError::Kind kind) {
  using Kind = TransportError::Kind;
  switch (kind) {
    case Kind::badURL: return "The URL cannot be requested";
    case Kind::cannotFindHost: return "The server's name could not be found";
    case Kind::cannotConnect: return "Could not connect to the server";
    case Kind::timedOut: return "The request timed out";
    case Kind::connectionLost: return "The connection was lost before the response was complete";
    case Kind::badServerResponse: return "The server's reply is not a usable HTTP response";
    case Kind::secureConnectionFailed: return "A secure connection to the server could not be made";
    case Kind::tooManyRedirects: return "The server redirected too many times";
    case Kind::responseTooLarge: return "The response is too large";
    case Kind::other: break;
  }
  return "The request failed";
}

TransportError::Kind kindOf(CURLcode code) {
  using Kind = TransportError::Kind;
  switch (code) {
    case CURLE_URL_MALFORMAT:
      return Kind::badURL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return Kind::cannotFindHost;
    case CURLE_COULDNT_CONNECT:
      return Kind::cannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
      return Kind::timedOut;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return Kind::connectionLost;
    // The URL's own scheme was checked before the transfer, so an
    // unsupported protocol now is an HTTP/0.9 reply or a redirect elsewhere.
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
      return Kind::badServerResponse;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
      return Kind::secureConnectionFailed;
    case CURLE_TOO_MANY_REDIRECTS:
      return Kind::tooManyRedirects;
    case CURLE_FILESIZE_EXCEEDED:
      return Kind::responseTooLarge;
    default:
      return Kind::other;
  }
}

struct Transfer {
  std::string body;
  bool tooLarge = false;
};

size_t receive(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  size_t bytes = size * count;
  if (transfer->body.size() + bytes > maxBodySize) {
    transfer->tooLarge = true;
    return 0;  // anything but `bytes` makes curl abort with CURLE_WRITE_ERROR
  }
  transfer->body.append(data, bytes);
  return bytes;
}

struct HandleDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

// Why `url` cannot be requested at all, or nothing when it can.
std::optional<std::string> unusable(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
  if (!parsed) return "libcurl could not parse it";
  if (CURLUcode code = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0); code != CURLUE_OK)
    return std::string("it is not a URL: ") + curl_url_strerror(code);
  char* scheme = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return "it has no scheme";
  std::string name = scheme;
  curl_free(scheme);
  if (name != "http" && name != "https") return "only http and https are supported, not " + name;
  return std::nullopt;
}

}  // namespace

TransportError::TransportError(Kind kind, std::string url, const std::string& detail)
    : std::runtime_error(std::string(summary(kind)) + " (GET " + url + ")" + (detail.empty() ? "" : ": " + detail)),
      kind_(kind),
      url_(std::move(url)) {}

Response get(const std::string& url, std::chrono::milliseconds timeout) {
  initialiseOnce();
  if (auto reason = unusable(url)) throw TransportError(TransportError::Kind::badURL, url, *reason);
  std::unique_ptr<CURL, HandleDeleter> handle(curl_easy_init());
  if (!handle) throw TransportError(TransportError::Kind::other, url, "libcurl could not create a handle");
  CURL* h = handle.get();

  Transfer transfer;
  char errorText[CURL_ERROR_SIZE] = {};
  // curl treats 0 as "no limit"; a non-positive timeout means "expire at once".
  long ms = static_cast<long>(std::max<std::chrono::milliseconds::rep>(timeout.count(), 1));

  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  // A browser gives up after about twenty hops.
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 20L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // Accept every content encoding curl can decode, as a browser's session does.
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(h, CURLOPT_USERAGENT, "Brisel");
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, ms);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, ms);
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBodySize));
  // Signals cannot interrupt DNS lookups safely when several threads use
  // curl at once.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, receive);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);

  CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK) {
    if (transfer.tooLarge)
      throw TransportError(TransportError::Kind::responseTooLarge, url,
                           "the body exceeds " + std::to_string(maxBodySize) + " bytes");
    std::string detail = errorText[0] ? errorText : curl_easy_strerror(code);
    throw TransportError(kindOf(code), url, detail);
  }
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  return Response{static_cast<int>(status), std::move(transfer.body)};
}

}  // namespace brisel::platform::http
