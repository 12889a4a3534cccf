// The user's proxies. Each entry is an HTTP proxy (requests go to it in proxy form), an HTTP
// proxy that tunnels every request with CONNECT ("https://", the kind proxy lists call HTTPS),
// or a SOCKS5 proxy ("socks5://" resolves names here, "socks5h://" lets the proxy resolve them).
// An address without a scheme is an HTTP proxy. A user and a password may be written in the
// address ("http://user:secret@host:port", percent-encoded) or after it, apart
// ("host:port user secret"). The port is required.
//
// A list file holds one proxy a line; blank lines and lines starting with "#" are ignored. A bad
// line is reported with its number and the reason, and the good lines are still taken.
//
// Passwords: Display() is the only form for texts a person or a file other than the settings
// store sees (status texts, exports, crash output); it never holds the password.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vlmr {

enum class TProxyKind { Http, HttpsConnect, Socks5, Socks5Hostname };

struct TProxy {
  TProxyKind kind = TProxyKind::Http;
  std::string host;  // a name, an IPv4 address, or an IPv6 address without brackets
  int port = 0;
  std::string user;
  std::string password;

  // "http://user:***@host:port" (no user part without a user; "***" only with a password).
  std::string Display() const;
  // Kind, host and port: what identifies the exit address. No credentials.
  std::string Key() const;
  // The whole address with the credentials percent-encoded, for the settings store only.
  std::string StoredForm() const;
  // The address libcurl is given (credentials go apart).
  std::string CurlAddress() const;

  bool operator==(const TProxy&) const = default;
};

enum class TProxyError {
  None,
  Empty,
  BadScheme,       // a scheme other than http, https, socks5, socks5h
  BadHost,         // missing, or characters a host name cannot have
  BadPort,         // missing, not a number, or outside 1..65535
  BadPath,         // something after the port
  BadEncoding,     // a broken percent escape in the user or the password
  TwoCredentials,  // a user in the address and another one apart
  ExtraFields,     // more than address, user and password
};

// The reason in words (GBK), for the dialog and the command line.
std::string ProxyErrorText(TProxyError error);

// One proxy from one line (surrounding blanks ignored). On error `out` is left as it was.
TProxyError ParseProxy(std::string_view line, TProxy& out);

struct TProxyLineError {
  int line = 0;  // 1-based
  TProxyError error = TProxyError::None;
};

struct TProxyListParse {
  std::vector<TProxy> proxies;  // in file order, each key once (a later duplicate is dropped)
  std::vector<TProxyLineError> errors;
};

TProxyListParse ParseProxyList(std::string_view text);

}  // namespace vlmr
