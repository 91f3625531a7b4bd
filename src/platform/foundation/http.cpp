#include "platform/foundation/http.hpp"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/foundation/localization.hpp"
#include "platform/foundation/url.hpp"

namespace brisel::platform::http {
namespace {

// libcurl is opened when a request needs it rather than linked: mapped and
// initialised, it and what it pulls in (OpenSSL, GnuTLS, Kerberos, LDAP)
// keep several megabytes resident, and a widget host fetches its forecasts
// first and then only draws. Version 4 is the ABI the curl headers describe.
constexpr const char* libraryName = "libcurl.so.4";

// The entry points we call. Members are not named after the functions:
// curl.h makes curl_easy_setopt a macro that would swallow the call.
struct Library {
  void* handle = nullptr;
  decltype(&::curl_global_init) globalInit = nullptr;
  decltype(&::curl_global_cleanup) globalCleanup = nullptr;
  decltype(&::curl_easy_init) easyInit = nullptr;
  decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&::curl_easy_setopt) setopt = nullptr;
  decltype(&::curl_easy_perform) perform = nullptr;
  decltype(&::curl_easy_getinfo) getinfo = nullptr;
  decltype(&::curl_easy_strerror) strerror = nullptr;
  decltype(&::curl_url) url = nullptr;
  decltype(&::curl_url_cleanup) urlCleanup = nullptr;
  decltype(&::curl_url_set) urlSet = nullptr;
  decltype(&::curl_url_get) urlGet = nullptr;
  decltype(&::curl_url_strerror) urlStrerror = nullptr;
  decltype(&::curl_free) free = nullptr;
  decltype(&::curl_slist_append) slistAppend = nullptr;
  decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
  decltype(&::curl_multi_init) multiInit = nullptr;
  decltype(&::curl_multi_cleanup) multiCleanup = nullptr;
  decltype(&::curl_multi_add_handle) multiAdd = nullptr;
  decltype(&::curl_multi_remove_handle) multiRemove = nullptr;
  decltype(&::curl_multi_perform) multiPerform = nullptr;
  decltype(&::curl_multi_poll) multiPoll = nullptr;
  decltype(&::curl_multi_info_read) multiInfoRead = nullptr;
};

// The library is loaded while `handle` is set and changes only while no
// request holds it, so a holder reads it without the lock.
std::mutex gMutex;
Library gLibrary;
int gHolders = 0;

// Why libcurl cannot be used, or nothing once it is loaded and initialised.
// curl_global_init is not thread-safe and must run before any handle exists,
// hence under the lock and before the first holder.
std::optional<std::string> load() {
  void* handle = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return std::string("libcurl could not be loaded: ") + dlerror();
  Library library;
  library.handle = handle;
  bool complete = true;
  auto bind = [&](auto& entry, const char* name) {
    entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(handle, name));
    complete = complete && entry;
  };
  bind(library.globalInit, "curl_global_init");
  bind(library.globalCleanup, "curl_global_cleanup");
  bind(library.easyInit, "curl_easy_init");
  bind(library.easyCleanup, "curl_easy_cleanup");
  bind(library.setopt, "curl_easy_setopt");
  bind(library.perform, "curl_easy_perform");
  bind(library.getinfo, "curl_easy_getinfo");
  bind(library.strerror, "curl_easy_strerror");
  bind(library.url, "curl_url");
  bind(library.urlCleanup, "curl_url_cleanup");
  bind(library.urlSet, "curl_url_set");
  bind(library.urlGet, "curl_url_get");
  bind(library.urlStrerror, "curl_url_strerror");
  bind(library.free, "curl_free");
  bind(library.slistAppend, "curl_slist_append");
  bind(library.slistFreeAll, "curl_slist_free_all");
  bind(library.multiInit, "curl_multi_init");
  bind(library.multiCleanup, "curl_multi_cleanup");
  bind(library.multiAdd, "curl_multi_add_handle");
  bind(library.multiRemove, "curl_multi_remove_handle");
  bind(library.multiPerform, "curl_multi_perform");
  bind(library.multiPoll, "curl_multi_poll");
  bind(library.multiInfoRead, "curl_multi_info_read");
  if (!complete) {
    dlclose(handle);
    return std::string(libraryName) + " lacks functions this program needs";
  }
  if (CURLcode code = library.globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    std::string reason = std::string("libcurl could not be initialised: ") + library.strerror(code);
    dlclose(handle);
    return reason;
  }
  gLibrary = library;
  return std::nullopt;
}

// A request's hold on the library, loading it first if need be.
class Hold {
 public:
  explicit Hold(const std::string& forURL) {
    std::lock_guard lock(gMutex);
    if (!gLibrary.handle)
      if (auto reason = load()) throw TransportError(TransportError::Kind::other, forURL, *reason);
    ++gHolders;
  }
  ~Hold() {
    std::lock_guard lock(gMutex);
    --gHolders;
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

  const Library& operator*() const { return gLibrary; }
  const Library* operator->() const { return &gLibrary; }
};

// Marked for the catalogues, whose entries read inside a sentence, after a
// colon ("no forecast for Paris: the request timed out").
const char* summary(TransportError::Kind kind) {
  using Kind = TransportError::Kind;
  switch (kind) {
    case Kind::badURL: return N_("The URL cannot be requested");
    case Kind::cannotFindHost: return N_("The server's name could not be found");
    case Kind::cannotConnect: return N_("Could not connect to the server");
    case Kind::timedOut: return N_("The request timed out");
    case Kind::connectionLost: return N_("The connection was lost before the response was complete");
    case Kind::badServerResponse: return N_("The server's reply is not a usable HTTP response");
    case Kind::secureConnectionFailed: return N_("A secure connection to the server could not be made");
    case Kind::tooManyRedirects: return N_("The server redirected too many times");
    case Kind::responseTooLarge: return N_("The response is too large");
    case Kind::redirectRefused: return N_("The server redirected to an address that is not allowed");
    case Kind::cancelled: return N_("The request was cancelled");
    case Kind::other: break;
  }
  return N_("The request failed");
}

TransportError::Kind kindOf(CURLcode code) {
  using Kind = TransportError::Kind;
  switch (code) {
    case CURLE_URL_MALFORMAT: return Kind::badURL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return Kind::cannotFindHost;
    case CURLE_COULDNT_CONNECT: return Kind::cannotConnect;
    case CURLE_OPERATION_TIMEDOUT: return Kind::timedOut;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return Kind::connectionLost;
    // The URL's own scheme was checked before the transfer, so an
    // unsupported protocol now is an HTTP/0.9 reply or a redirect elsewhere.
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY: return Kind::badServerResponse;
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
    case CURLE_USE_SSL_FAILED: return Kind::secureConnectionFailed;
    case CURLE_TOO_MANY_REDIRECTS: return Kind::tooManyRedirects;
    case CURLE_FILESIZE_EXCEEDED: return Kind::responseTooLarge;
    case CURLE_ABORTED_BY_CALLBACK: return Kind::cancelled;
    default: return Kind::other;
  }
}

struct Transfer {
  std::string body;
  bool tooLarge = false;
  Headers headers;
};

bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// One header line of a response. A status line starts a new response (a
// redirect's, or an interim 100), so only the last one's fields are kept.
size_t receiveHeader(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  size_t bytes = size * count;
  std::string line(data, bytes);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {
    transfer->headers.clear();
  } else if (auto colon = line.find(':'); colon != std::string::npos && colon > 0) {
    std::string value = line.substr(colon + 1);
    auto first = value.find_first_not_of(" \t");
    value = first == std::string::npos ? "" : value.substr(first);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    transfer->headers.emplace_back(line.substr(0, colon), std::move(value));
  }
  return bytes;
}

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

// Set once the process stops: every transfer ends at its next look.
std::atomic<bool> gCancelled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// How often a transfer that is waiting for the network looks at gCancelled.
constexpr int cancelCheckMs = 100;

// curl_easy_perform, run through a multi handle so that a stalled transfer
// can be given up on: the easy interface blocks until the timeout.
CURLcode performCancellable(const Library& curl, CURL* h) {
  if (gCancelled) return CURLE_ABORTED_BY_CALLBACK;
  std::unique_ptr<CURLM, decltype(curl.multiCleanup)> multi(curl.multiInit(), curl.multiCleanup);
  if (!multi || curl.multiAdd(multi.get(), h) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
  CURLcode result = CURLE_OK;
  while (true) {
    int running = 0;
    if (curl.multiPerform(multi.get(), &running) != CURLM_OK) {
      result = CURLE_RECV_ERROR;
      break;
    }
    if (running == 0) {
      int left = 0;
      while (CURLMsg* message = curl.multiInfoRead(multi.get(), &left))
        if (message->msg == CURLMSG_DONE) result = message->data.result;
      break;
    }
    if (gCancelled) {
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    curl.multiPoll(multi.get(), nullptr, 0, cancelCheckMs, nullptr);
  }
  curl.multiRemove(multi.get(), h);
  return result;
}

// Why `url` cannot be requested at all, or nothing when it can.
std::optional<std::string> unusable(const Library& curl, const std::string& url) {
  std::unique_ptr<CURLU, decltype(curl.urlCleanup)> parsed(curl.url(), curl.urlCleanup);
  if (!parsed) return "libcurl could not parse it";
  if (CURLUcode code = curl.urlSet(parsed.get(), CURLUPART_URL, url.c_str(), 0); code != CURLUE_OK)
    return std::string("it is not a URL: ") + curl.urlStrerror(code);
  char* scheme = nullptr;
  if (curl.urlGet(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return "it has no scheme";
  std::string name = scheme;
  curl.free(scheme);
  if (name != "http" && name != "https") return "only http and https are supported, not " + name;
  return std::nullopt;
}

}  // namespace

TransportError::TransportError(Kind kind, std::string url, const std::string& detail)
    : std::runtime_error(std::string(summary(kind)) + " (GET " + url + ")" + (detail.empty() ? "" : ": " + detail)),
      kind_(kind), url_(std::move(url)) {}

std::optional<std::string> Response::header(const std::string& name) const {
  for (const auto& [field, value] : headers)
    if (sameName(field, name)) return value;
  return std::nullopt;
}

Response get(const std::string& url, std::chrono::milliseconds timeout) { return get(url, Headers{}, timeout); }

Response get(const std::string& url, const Headers& requestHeaders, std::chrono::milliseconds timeout) {
  Hold curl(url);
  if (auto reason = unusable(*curl, url)) throw TransportError(TransportError::Kind::badURL, url, *reason);
  std::unique_ptr<CURL, decltype(curl->easyCleanup)> handle(curl->easyInit(), curl->easyCleanup);
  if (!handle) throw TransportError(TransportError::Kind::other, url, "libcurl could not create a handle");
  CURL* h = handle.get();

  Transfer transfer;
  char errorText[CURL_ERROR_SIZE] = {};
  // curl treats 0 as "no limit"; a non-positive timeout means "expire at once".
  long ms = static_cast<long>(std::max<std::chrono::milliseconds::rep>(timeout.count(), 1));

  curl->setopt(h, CURLOPT_URL, url.c_str());
  curl->setopt(h, CURLOPT_HTTPGET, 1L);
  curl->setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed here rather than by curl, which cannot be told
  // to stay on one host.
  curl->setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl->setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl->setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // Accept every content encoding curl can decode, as a browser's session does.
  curl->setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  curl->setopt(h, CURLOPT_USERAGENT, "Brisel");
  curl->setopt(h, CURLOPT_TIMEOUT_MS, ms);
  curl->setopt(h, CURLOPT_CONNECTTIMEOUT_MS, ms);
  curl->setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBodySize));
  // Signals cannot interrupt DNS lookups safely when several threads use
  // curl at once.
  curl->setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl->setopt(h, CURLOPT_ERRORBUFFER, errorText);
  curl->setopt(h, CURLOPT_WRITEFUNCTION, receive);
  curl->setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl->setopt(h, CURLOPT_HEADERFUNCTION, receiveHeader);
  curl->setopt(h, CURLOPT_HEADERDATA, &transfer);
  std::unique_ptr<curl_slist, decltype(curl->slistFreeAll)> fields(nullptr, curl->slistFreeAll);
  for (const auto& [name, value] : requestHeaders) {
    curl_slist* grown = curl->slistAppend(fields.get(), (name + ": " + value).c_str());
    if (!grown) throw TransportError(TransportError::Kind::other, url, "libcurl could not add a header field");
    fields.release();
    fields.reset(grown);
  }
  if (fields) curl->setopt(h, CURLOPT_HTTPHEADER, fields.get());

  std::string current = url;
  for (int hop = 0;; ++hop) {
    CURLcode code = performCancellable(*curl, h);
    if (code != CURLE_OK) {
      if (transfer.tooLarge)
        throw TransportError(TransportError::Kind::responseTooLarge, url,
                             "the body exceeds " + std::to_string(maxBodySize) + " bytes");
      std::string detail = errorText[0] ? errorText : curl->strerror(code);
      throw TransportError(kindOf(code), url, detail);
    }
    long status = 0;
    curl->getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    if (status < 300 || status > 399 || curl->getinfo(h, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location)
      return Response{static_cast<int>(status), std::move(transfer.body), std::move(transfer.headers)};
    std::string next = location;
    // A browser gives up after about twenty hops.
    if (hop == 20) throw TransportError(TransportError::Kind::tooManyRedirects, url, "more than 20 redirects");
    if (!mayRedirect(url, next)) throw TransportError(TransportError::Kind::redirectRefused, url, "to " + next);
    current = std::move(next);
    transfer.body.clear();
    transfer.headers.clear();
    errorText[0] = '\0';
    curl->setopt(h, CURLOPT_URL, current.c_str());
  }
}

const char* describe(TransportError::Kind kind) { return summary(kind); }

bool mayRedirect(const std::string& from, const std::string& to) {
  auto origin = URLComponents::parse(from), target = URLComponents::parse(to);
  if (!origin || !target || !origin->host || !target->host) return false;
  auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  };
  const std::string scheme = lower(target->scheme);
  const bool schemeAllowed = scheme == "https" || (scheme == "http" && lower(origin->scheme) == "http");
  return schemeAllowed && lower(*origin->host) == lower(*target->host);
}

void cancelAll() { gCancelled = true; }

bool unloadIfIdle() {
  std::lock_guard lock(gMutex);
  if (!gLibrary.handle || gHolders > 0) return false;
  // Every handle is cleaned up by now, and with CURLOPT_QUICK_EXIT left off
  // curl_easy_cleanup has waited for a resolver thread that was still
  // looking up a name: no code of the library runs any more.
  gLibrary.globalCleanup();
  dlclose(gLibrary.handle);
  gLibrary = {};
  return true;
}

bool isLoaded() {
  std::lock_guard lock(gMutex);
  return gLibrary.handle != nullptr;
}

}  // namespace brisel::platform::http
