// URL components with query items (RFC 3986). Building percent-encodes each
// query name and value as a query component, so no value can add, end or
// change a parameter; parsing gives the items back in order.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brisel::platform {

struct QueryItem {
  std::string name;
  std::optional<std::string> value;  // none for an item written without "="
  bool operator==(const QueryItem&) const = default;
};

struct URLComponents {
  std::string scheme;
  std::optional<std::string> host;
  std::optional<int> port;
  std::string path;  // as written, already percent-encoded
  std::optional<std::vector<QueryItem>> queryItems;
  std::optional<std::string> fragment;

  // The URL text; none when the parts cannot form a URL (an invalid scheme,
  // a path without "/" after a host, a port out of range).
  std::optional<std::string> string() const;
  // Splits a URL text; none when it is not a URL (no valid scheme, a bad
  // percent escape, a bad port).
  static std::optional<URLComponents> parse(const std::string& url);
};

// Percent-encodes text for use as a query name or value.
std::string percentEncodeQueryValue(const std::string& text);
// Decodes %XX escapes; none on a malformed escape.
std::optional<std::string> percentDecode(const std::string& text);

}  // namespace brisel::platform
