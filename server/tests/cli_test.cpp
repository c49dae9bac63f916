// The executable: bad options and unreachable stores exit 2 with one line; a real run
// answers over HTTP, logs one line per request and stops on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support.h"

namespace {

// Runs the built server as a child process and judges it from outside: by its exit code, by the
// stderr text that comes back through a pipe and by its HTTP replies. One helper runs a start that
// should fail to its end and gathers everything. The serving test forks its own child instead,
// because it has to talk to the server while it runs. Its order matters: the first stderr line
// gives the port, then come the requests, their log lines, SIGTERM and the wait.
struct Outcome {
  int exitCode = -1;
  std::string err;
};

// Runs the server with `args` to its end, with stderr captured.
Outcome RunServer(const std::vector<std::string>& args) {
  int pipefd[2];
  // Without a pipe the default Outcome goes back, and its exit code -1 cannot match the expected
  // 2.
  if (pipe(pipefd) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 2);
    close(pipefd[0]);
    std::vector<char*> argv{const_cast<char*>(PLORVANE_SERVER_BIN)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(PLORVANE_SERVER_BIN, argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process, which would otherwise run or print twice.
    _exit(127);
  }
  // The parent must drop its copy of the write end, or the read loop would never see end of file.
  close(pipefd[1]);
  Outcome r;
  char buf[4096];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) r.err.append(buf, static_cast<size_t>(n));
  close(pipefd[0]);
  int status = 0;
  // Waiting comes after draining the pipe: a child blocked on a full pipe would never exit.
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(Cli, BadOptionsAndUnreachableStoresExit2WithOneLine) {
  lbtest::TempDir dir;
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--threads"},
      {"--threads", "0"},
      {"--threads", "many"},
      {"--rate-limit", "-5"},
      {"--listen", "127.0.0.1"},
      {"--listen", "127.0.0.1:99999"},
      {"--listen", "not-an-address:8080"},
      {"--store", "postgres://x"},
      {"--store", "redis://127.0.0.1:1"},
      {"--store=redis://127.0.0.1:99999"},
      {"--store", "sqlite:" + dir.path() + "/no/such/folder/lb.sqlite"},
  };
  for (const auto& args : cases) {
    std::vector<std::string> full = args;
    // Goes in front, so a case's own --listen comes later on the command line; port 0 asks the
    // system for a free one.
    full.insert(full.begin(), {"--listen", "127.0.0.1:0"});
    // rfind with position 0 is a "starts with" test. Cases about other options get a usable store,
    // so that only the option under test is at fault.
    if (args[0] != "--store" && args[0].rfind("--store=", 0) != 0) {
      full.push_back("--store");
      full.push_back("sqlite:" + dir.path() + "/lb.sqlite");
    }
    Outcome r = RunServer(full);
    EXPECT_EQ(r.exitCode, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("plorvane-server: ", 0), 0u) << r.err;
  }
}

TEST(Cli, ServesLogsAndStopsOnSigterm) {
  lbtest::TempDir dir;
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  std::string store = "sqlite:" + dir.path() + "/lb.sqlite";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 2);
    close(pipefd[0]);
    execl(PLORVANE_SERVER_BIN, PLORVANE_SERVER_BIN, "--listen", "127.0.0.1:0", "--store",
          store.c_str(), "--threads", "2", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipefd[1]);
  FILE* err = fdopen(pipefd[0], "r");
  char line[512];
  // Blocks until the server writes its first line, so this is also the wait for its start.
  ASSERT_NE(fgets(line, sizeof line, err), nullptr);
  std::string first = line;
  size_t at = first.find("http://127.0.0.1:");
  ASSERT_NE(at, std::string::npos) << first;
  int port = std::atoi(first.c_str() + at + 17);
  ASSERT_GT(port, 0);

  auto r = lbtest::Get(port, "/get_send_score_three_tab" +
                                 lbtest::GameQuery("dev", "Zumbar2Kt0808", 42, "Cli"));
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(r.body.find("\"score\":42"), std::string::npos);
  EXPECT_EQ(lbtest::Get(port, "/missing").status, 404);

  ASSERT_NE(fgets(line, sizeof line, err), nullptr);
  std::string log1 = line;
  EXPECT_NE(log1.find(" GET /get_send_score_three_tab 200 "), std::string::npos) << log1;
  EXPECT_NE(log1.find("ms"), std::string::npos) << log1;
  EXPECT_EQ(log1.find("dev"), std::string::npos) << "the query is not logged: " << log1;
  ASSERT_NE(fgets(line, sizeof line, err), nullptr);
  EXPECT_NE(std::string(line).find(" GET /missing 404 "), std::string::npos) << line;

  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  // The read end stays open until the child is gone, so its last writes to stderr do not hit a
  // broken pipe.
  fclose(err);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
