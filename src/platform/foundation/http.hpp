// The shared URL session: one HTTP(S) GET that hands back the body and the
// status, on libcurl, which is loaded by the first request. Safe to call from
// any number of threads at once; TLS certificates are verified and redirects
// are followed on the same host (an https address only to https).
#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace brisel::platform::http {

inline constexpr std::chrono::milliseconds defaultTimeout{60'000};

// Header fields as (name, value) pairs, in the order sent or received.
using Headers = std::vector<std::pair<std::string, std::string>>;

struct Response {
  int status = 0;
  std::string body;
  // The final response's header fields (after any redirects).
  Headers headers = {};

  // The value of the first field named `name`, compared without case.
  std::optional<std::string> header(const std::string& name) const;
};

// The request never produced a complete HTTP response. `what()` says what
// went wrong and for which URL, in words a person can act on.
class TransportError : public std::runtime_error {
 public:
  enum class Kind {
    badURL,                  // not an http(s) URL, or one curl cannot read
    cannotFindHost,          // the name does not resolve
    cannotConnect,           // refused or unreachable
    timedOut,                // no complete answer within the timeout
    connectionLost,          // reset or closed before the response was complete
    badServerResponse,       // the reply is not HTTP/1.0 or later, or redirects off the web
    secureConnectionFailed,  // TLS handshake or certificate verification failed
    tooManyRedirects,
    responseTooLarge,  // the body exceeds maxBodySize
    redirectRefused,   // to another host, or from https to http
    cancelled,         // cancelAll() was called
    other,
  };

  TransportError(Kind kind, std::string url, const std::string& detail);
  Kind kind() const { return kind_; }
  const std::string& url() const { return url_; }

 private:
  Kind kind_;
  std::string url_;
};

// What went wrong, in a few words without the URL: "The request timed out".
const char* describe(TransportError::Kind kind);

// A body larger than this ends the transfer with responseTooLarge, so a
// misbehaving server cannot make the process hold an unbounded buffer.
// A ten-day forecast is about 30 KB, six places at once under 300 KB.
inline constexpr std::size_t maxBodySize = 2u << 20;

// One GET without extra headers. `timeout` bounds the whole exchange, from
// connecting to the last byte. Any status is a response; only a transfer
// that fails throws TransportError.
Response get(const std::string& url, std::chrono::milliseconds timeout = defaultTimeout);
// The same GET with extra request header fields. Their values are never put
// into an error's text.
Response get(const std::string& url, const Headers& requestHeaders, std::chrono::milliseconds timeout = defaultTimeout);

// Whether a request for `from` may follow a redirect to `to`: only on the
// same host, and from an https address only to https, so that what comes
// back can pass for the answer of the address asked.
bool mayRedirect(const std::string& from, const std::string& to);

// Ends every transfer in flight, within a tenth of a second, and every
// later one at once, with TransportError::Kind::cancelled: for a process
// that is stopping and must not wait for a stalled server.
void cancelAll();

// Hands libcurl and the libraries it brought in back to the system when no
// request is in flight, and says whether it did; the next request loads it
// again. For a process that is done fetching for a while, such as a widget
// host that now only draws.
bool unloadIfIdle();

// Whether libcurl is loaded now.
bool isLoaded();

}  // namespace brisel::platform::http
