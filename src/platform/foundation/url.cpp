/*
 * Joins URL parts into text and cuts text back into parts, without any shared state. Parsing works
 * from the outside in: scheme, then fragment, then query, and last the authority and path from
 * what remains. Names, values and the fragment pass through one encoder on the way out and one
 * decoder on the way in, while host and path are carried as written. A part that breaks a rule
 * makes the whole result none, not a partial URL.
 */
#include "platform/foundation/url.hpp"

#include <cctype>
#include <charconv>

namespace brisel::platform {
namespace {

// Takes unsigned char because std::isalnum is undefined for negative values, which bytes above 127
// would be as plain signed char.
bool isUnreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

bool validScheme(const std::string& s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (unsigned char c : s)
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

// Gives -1 for a character that is no hex digit, so callers must test the sign before using the
// result.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percentEncodeQueryValue(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    // Sub-delimiters that carry no meaning inside a query value stay readable
    // ("47.269,11.404"); "&", "=", "+", "#" and "%" never do.
    bool keep = isUnreserved(c) || c == '!' || c == '$' || c == '\'' || c == '(' || c == ')' || c == '*' || c == ',' ||
                c == ';' || c == ':' || c == '@' || c == '/' || c == '?';
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high four bits come first, then the low four: "&" is 0x26 and becomes "%26". Text is
      // encoded byte by byte, so a two-byte UTF-8 character gives two escapes.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> percentDecode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must exist: "%41" passes with i = 0 and size 3, while "%4" ends too early. A "+"
    // is copied as it stands, not read as a space.
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::optional<std::string> URLComponents::string() const {
  if (!validScheme(scheme)) return std::nullopt;
  std::string out = scheme + ":";
  if (host) {
    out += "//";
    // These characters would end the host or turn it into user information when the text is read
    // again.
    for (unsigned char c : *host)
      if (c == '/' || c == '?' || c == '#' || c == '@' || std::isspace(c)) return std::nullopt;
    out += *host;
    if (port) {
      if (*port < 0 || *port > 65535) return std::nullopt;
      out += ":" + std::to_string(*port);
    }
    // Without the slash the path would run into the host or port: "example" and "x" would read as
    // the host "examplex".
    if (!path.empty() && path[0] != '/') return std::nullopt;
  }
  out += path;
  // An empty list still writes "?", which parse reads back as an empty list, so it stays distinct
  // from having no query.
  if (queryItems) {
    out += '?';
    bool first = true;
    for (const auto& item : *queryItems) {
      if (!first) out += '&';
      first = false;
      out += percentEncodeQueryValue(item.name);
      if (item.value) out += "=" + percentEncodeQueryValue(*item.value);
    }
  }
  if (fragment) out += "#" + percentEncodeQueryValue(*fragment);
  return out;
}

std::optional<URLComponents> URLComponents::parse(const std::string& url) {
  URLComponents c;
  auto colon = url.find(':');
  if (colon == std::string::npos) return std::nullopt;
  c.scheme = url.substr(0, colon);
  if (!validScheme(c.scheme)) return std::nullopt;
  std::string rest = url.substr(colon + 1);

  // The fragment is cut before the query is looked for, since a "?" after "#" belongs to the
  // fragment.
  auto hash = rest.find('#');
  if (hash != std::string::npos) {
    auto frag = percentDecode(rest.substr(hash + 1));
    if (!frag) return std::nullopt;
    c.fragment = *frag;
    rest.resize(hash);
  }
  auto question = rest.find('?');
  std::optional<std::string> query;
  if (question != std::string::npos) {
    query = rest.substr(question + 1);
    rest.resize(question);
  }
  if (rest.rfind("//", 0) == 0) {
    auto slash = rest.find('/', 2);
    std::string authority = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
    c.path = slash == std::string::npos ? "" : rest.substr(slash);
    // User information up to the last "@" is dropped and not kept in any field.
    auto at = authority.rfind('@');
    if (at != std::string::npos) authority = authority.substr(at + 1);
    auto portColon = authority.rfind(':');
    if (portColon != std::string::npos && authority.find(']') == std::string::npos) {
      std::string portText = authority.substr(portColon + 1);
      authority.resize(portColon);
      if (!portText.empty()) {
        int port = 0;
        auto [ptr, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // The pointer check refuses trailing text such as "80x", which from_chars alone would
        // accept as 80. An empty port, as in "h:", leaves port unset.
        if (ec != std::errc() || ptr != portText.data() + portText.size() || port < 0 || port > 65535)
          return std::nullopt;
        c.port = port;
      }
    }
    c.host = authority;
  } else {
    c.path = rest;
  }
  if (query) {
    std::vector<QueryItem> items;
    if (!query->empty()) {
      std::size_t start = 0;
      while (true) {
        auto amp = query->find('&', start);
        std::string part = query->substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        // Only the first "=" splits, so "a=b=c" gives the value "b=c". "a=" has an empty value and
        // "a" has none; "a&&b" yields an item with an empty name between the two.
        auto eq = part.find('=');
        QueryItem item;
        auto name = percentDecode(part.substr(0, eq));
        if (!name) return std::nullopt;
        item.name = *name;
        if (eq != std::string::npos) {
          auto value = percentDecode(part.substr(eq + 1));
          if (!value) return std::nullopt;
          item.value = *value;
        }
        items.push_back(std::move(item));
        if (amp == std::string::npos) break;
        start = amp + 1;
      }
    }
    c.queryItems = std::move(items);
  }
  return c;
}

}  // namespace brisel::platform
