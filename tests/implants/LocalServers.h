// Servers on 127.0.0.1 for the web update tests: a static HTTP server, an FTP server with a
// user and password, and a server that accepts connections and never answers. Each runs as a
// child process that ends by itself after a while and is ended by the test before that.
#pragma once

#include <sys/types.h>

#include <string>

namespace zdtest {

class LocalServer {
 public:
  enum class Kind { Http, Ftp, Stall };
  // Serves `root` (ignored by the stall server); port() is 0 when it could not start.
  LocalServer(Kind kind, const std::string& root);
  ~LocalServer();
  int port() const { return m_port; }
  std::string url(const char* scheme) const;

 private:
  pid_t m_pid = -1;
  int m_port = 0;
};

}  // namespace zdtest
