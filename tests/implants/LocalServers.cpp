/*
 * Runs a small Python server as a child process and learns its port through a pipe. The
 * constructor forks, and the child makes the pipe its stdout and runs one of three scripts. Each
 * script binds port 0, so the system picks a free port, and prints that port as its first line.
 * The parent blocks until the line or end of file arrives, so the port is known, or still 0, once
 * construction ends. The destructor stops and reaps the child.
 */
#include "LocalServers.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zdtest {

namespace {

// Every server quits on its own after this many seconds, whatever happens to the test.
const char kLifetime[] = "120";

const char kHttp[] =
    "import http.server, os, sys, threading\n"
    "os.chdir(sys.argv[1])\n"
    "class H(http.server.SimpleHTTPRequestHandler):\n"
    "    def log_message(self, *a): pass\n"
    "s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)\n"
    "print(s.server_address[1], flush=True)\n"
    "threading.Timer(float(sys.argv[2]), lambda: os._exit(0)).start()\n"
    "s.serve_forever()\n";

const char kFtp[] =
    "import logging, os, sys, threading\n"
    "from pyftpdlib.authorizers import DummyAuthorizer\n"
    "from pyftpdlib.handlers import FTPHandler\n"
    "from pyftpdlib.servers import FTPServer\n"
    "logging.disable(logging.CRITICAL)\n"
    "a = DummyAuthorizer(); a.add_user('implants', 'pass word', sys.argv[1], perm='elr')\n"
    "FTPHandler.authorizer = a\n"
    "s = FTPServer(('127.0.0.1', 0), FTPHandler)\n"
    "print(s.address[1], flush=True)\n"
    "threading.Timer(float(sys.argv[2]), lambda: os._exit(0)).start()\n"
    "s.serve_forever()\n";

// Accepted sockets are kept in held, because Python closes a socket nobody refers to and the
// client would see the connection end.
const char kStall[] =
    "import os, socket, sys, threading\n"
    "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(8)\n"
    "print(s.getsockname()[1], flush=True)\n"
    "threading.Timer(float(sys.argv[2]), lambda: os._exit(0)).start()\n"
    "held = []\n"
    "while True:\n"
    "    c, _ = s.accept(); held.append(c)\n";

}  // namespace

LocalServer::LocalServer(Kind kind, const std::string& root) {
  const char* script = kind == Kind::Http ? kHttp : kind == Kind::Ftp ? kFtp : kStall;
  int channel[2];
  if (pipe(channel) != 0) return;
  m_pid = fork();
  if (m_pid == 0) {
    dup2(channel[1], STDOUT_FILENO);
    close(channel[0]);
    close(channel[1]);
    execl("/usr/bin/python3", "python3", "-c", script, root.c_str(), kLifetime,
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // While the parent held this write end, fgets would never see end of file from a child that
  // failed to start.
  close(channel[1]);
  if (m_pid < 0) {
    close(channel[0]);
    return;
  }
  FILE* in = fdopen(channel[0], "r");
  char line[32] = {0};
  if (in != nullptr && fgets(line, sizeof line, in) != nullptr) m_port = std::atoi(line);
  if (in != nullptr) fclose(in);
}

LocalServer::~LocalServer() {
  // A pid of -1 must not reach kill, where it means every process the caller may signal.
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
  }
}

std::string LocalServer::url(const char* scheme) const {
  return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port);
}

}  // namespace zdtest
